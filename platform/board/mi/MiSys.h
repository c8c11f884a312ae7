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

/// What VDEC and DIVP offer MI SYS's buffer calls, each answering an MI result of its own module. Their
/// library, which only what plays video loads, hands them over as it is loaded.
/// (MiVideo.h says what each does.)
struct VideoModules {
    MI_S32 (*vdecTakePicture)(MI_U32 channel, MI_SYS_BufInfo_t* info, MI_SYS_BUF_HANDLE* handle);
    MI_S32 (*vdecSetDepth)(MI_U32 channel, MI_U32 userDepth, MI_U32 queueDepth);
    MI_S32 (*divpAcceptsInput)(MI_U32 channel, uint16_t width, uint16_t height);
    MI_S32 (*divpProcess)(MI_U32 channel, std::unique_ptr<Picture> picture);
};
void ProvideVideoModules(const VideoModules* modules);

}  // namespace board
