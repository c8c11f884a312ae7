#pragma once

/// The display's end of the video path: shows a picture in the window of DISP's input port, on the
/// board's video plane, when the port is enabled. Any thread; one picture at a time.

#include <mutex>
#include <vector>

#include "AvHandles.h"
#include "PictureStore.h"

namespace board {

class VideoPlane {
public:
    static VideoPlane& Get();

    /// Scales the picture into the window and counts it as a video frame; false when nothing shows it.
    bool Show(const Picture& picture);

private:
    std::mutex m_mutex;  // guards the members, and the plane against a second writer of this process
    SwsPtr m_scaler;     // kept for the next picture of the same shape
    // The picture's chroma as two planes: the scaler's fast conversion to RGB takes planar input only.
    std::vector<uint8_t> m_u, m_v;
};

}  // namespace board
