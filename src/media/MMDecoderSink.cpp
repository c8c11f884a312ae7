#include "media/MMDecoderSink.h"

#include <unistd.h>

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
    return m_decoder->Inject(sample);
}
