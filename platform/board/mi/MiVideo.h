#pragma once

/// What VDEC and DIVP offer MI SYS's buffer calls, each answering an MI result of its own module.

#include <memory>

#include "PictureStore.h"
#include "mi_sys.h"

namespace board {

/// Takes the oldest decoded picture of a VDEC channel's output port.
MI_S32 VdecTakePicture(MI_U32 channel, MI_SYS_BufInfo_t* info, MI_SYS_BUF_HANDLE* handle);
MI_S32 VdecSetDepth(MI_U32 channel, MI_U32 userDepth, MI_U32 queueDepth);
/// Whether a DIVP channel takes input pictures of this size now.
MI_S32 DivpAcceptsInput(MI_U32 channel, uint16_t width, uint16_t height);
/// Scales one picture and passes it on to whatever the channel's output is bound to.
MI_S32 DivpProcess(MI_U32 channel, std::unique_ptr<Picture> picture);

}  // namespace board
