#pragma once

#include "ssd20x/MMStreamSync.h"
#include "ssd20x/StcClock.h"

/// The display clock of one stream, used on its display thread only. A frame falls due when the clock,
/// relative to its anchor, reaches the end of the frame handled before it.
class FrameSyncCtx {
public:
    FrameSyncCtx(int32_t stream, MMStreamSync* client) : m_stream(stream), m_client(client) {}

    void Rebase(int64_t time, bool decoderBreak, bool streamBreak) {
        m_clock.Rebase();
        m_anchor = m_last = m_next = time;
        m_client->OnRebaseSTC(m_stream, time, decoderBreak, streamBreak);
    }
    void Sync(int64_t time) { m_client->OnSyncPTS(m_stream, time); }
    int64_t Elapsed() const { return m_clock.Elapsed(); }
    int64_t NextDisplay() const { return m_next - m_anchor; }
    int64_t SinceLast(int64_t time) const { return time - m_last; }
    int64_t SinceNext(int64_t time) const { return time - m_next; }
    void SetLast(int64_t time, int64_t duration) {
        m_last = time;
        m_next = time + duration;
    }

private:
    const int32_t m_stream;
    StcClock m_clock;
    int64_t m_anchor = 0;
    int64_t m_last = 0;
    int64_t m_next = 0;
    MMStreamSync* m_client;  // the owning stream
};
