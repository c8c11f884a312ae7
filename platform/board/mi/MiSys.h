#pragma once

#include <memory>

#include "PictureStore.h"
#include "mi_sys.h"

namespace board {

/// Whether this process has opened MI SYS, which every MI call but those of GFX and of DISP's public
/// attributes needs.
bool MiSysOpen();

/// Where the buffers of an output port go; false when it is bound to nothing.
bool BoundTo(const MI_SYS_ChnPort_t& source, MI_SYS_ChnPort_t* destination);

// What the modules offer MI SYS's buffer calls. Each answers an MI result of its own module.

/// Takes the oldest decoded picture of a VDEC channel's output port.
MI_S32 VdecTakePicture(MI_U32 channel, MI_SYS_BufInfo_t* info, MI_SYS_BUF_HANDLE* handle);
MI_S32 VdecSetDepth(MI_U32 channel, MI_U32 userDepth, MI_U32 queueDepth);
/// Whether a DIVP channel takes input pictures of this size now.
MI_S32 DivpAcceptsInput(MI_U32 channel, uint16_t width, uint16_t height);
/// Scales one picture and passes it on to whatever the channel's output is bound to.
MI_S32 DivpProcess(MI_U32 channel, std::unique_ptr<Picture> picture);

}  // namespace board
