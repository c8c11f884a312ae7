#include "media/MMDecoderSink.h"

#include <unistd.h>

#include <cmath>

MMDecoderSink::MMDecoderSink(MMDecoder* decoder) : m_decoder(decoder), m_injectedUpTo(std::nan("")) {}

bool MMDecoderSink::Flush() {
    if (m_decoder == nullptr) {
        return false;
    }
    const bool flushed = m_decoder->Flush();
    usleep(3000);
    return flushed;
}

bool MMDecoderSink::Push(MMSample* sample) {
    if (m_decoder == nullptr) {
        delete sample;
        return false;
    }
    const double pts = sample->GetPTS();
    if (std::isfinite(pts) && !(pts <= m_injectedUpTo.load())) {
        m_injectedUpTo = pts;
    }
    return m_decoder->Inject(sample);
}
