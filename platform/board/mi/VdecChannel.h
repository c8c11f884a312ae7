#pragma once

/// One channel of the board's VDEC: decodes each coded frame it is sent with libavcodec and keeps the
/// pictures, converted to NV12 at the output port's size, until they are taken from its output port.
///
/// Pictures leave in presentation order, as the stream's reordering delay lets them: a stream with
/// B-frames delivers its first picture a few frames after its first send, and the rest when the end of
/// the stream is sent. Calls may come from any thread; the channel serialises them.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "AvHandles.h"
#include "PictureStore.h"
#include "mi_vdec.h"

namespace board {

class VdecChannel {
public:
    /// Null when no decoder for the attributes' codec opens.
    static std::unique_ptr<VdecChannel> Create(const MI_VDEC_ChnAttr_t& attr);

    void Start();
    /// Drops what is decoded and what the decoder still holds, and wakes a sender waiting for room.
    void Stop();
    bool started();
    void SetOutputSize(uint16_t width, uint16_t height);
    /// Answers a VDEC result: MI_SUCCESS, or out of order, full after the wait, or refused by the decoder.
    MI_S32 Send(const MI_VDEC_VideoStream_t& stream, int32_t timeoutMs);
    /// MI_SUCCESS with the oldest picture lent under `handle`, or the output is empty.
    MI_S32 Take(MI_SYS_BufInfo_t* info, MI_SYS_BUF_HANDLE* handle);

private:
    VdecChannel(const MI_VDEC_ChnAttr_t& attr, AvCodecContextPtr codec);
    bool WaitForRoom(std::unique_lock<std::mutex>& lock, int32_t timeoutMs);
    MI_S32 Decode(const AVPacket* packet);
    MI_S32 Receive();
    void Reset();

    const MI_VDEC_ChnAttr_t m_attr;
    std::mutex m_mutex;  // guards the fields below
    std::condition_variable m_room;
    AvCodecContextPtr m_codec;
    AvFramePtr m_frame;
    SwsPtr m_converter;
    bool m_started = false;
    uint16_t m_outWidth = 0;  // 0: the decoded size
    uint16_t m_outHeight = 0;
    std::deque<std::unique_ptr<Picture>> m_ready;
};

}  // namespace board
