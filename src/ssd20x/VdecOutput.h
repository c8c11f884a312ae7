#pragma once

/// The video decoder's output port, as the tokens of the hardware path see it: one decoded picture waits
/// there for every token sent on. A token that is shown moves the oldest picture to the scaler; one that
/// is dropped or flushed leaves a picture owed, which is discarded as soon as it can be taken, so that the
/// pictures never fall behind their tokens. Any thread.

#include <mutex>

class VdecOutput {
public:
    static VdecOutput& Get();

    /// Moves the next picture to the scaler, first discarding what is owed. False when none was ready.
    bool Show();
    /// One picture fewer is to be shown.
    void Discard();
    /// The channel is gone and with it every picture.
    void Reset();

private:
    /// Releases owed pictures while there are some to take; m_mutex held.
    void DropOwed();

    std::mutex m_mutex;  // guards m_owed and the port's buffer calls
    int m_owed = 0;
};
