// MI SYS: opening the media layer. Binding and buffers come with the video path.
#include <mutex>

#include "BoardLink.h"
#include "MiSys.h"
#include "mi_sys.h"

namespace {

std::mutex g_mutex;
int g_opened = 0;  // guarded by g_mutex

}  // namespace

bool board::MiSysOpen() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_opened > 0;
}

extern "C" MI_S32 MI_SYS_Init(void) {
    if (board::BoardLink::Get() == nullptr) {
        return MI_DEF_ERR(E_MI_MODULE_ID_SYS, E_MI_ERR_SYS_NOTREADY);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_opened;
    return MI_SUCCESS;
}

extern "C" MI_S32 MI_SYS_Exit(void) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_opened == 0) {
        return MI_DEF_ERR(E_MI_MODULE_ID_SYS, E_MI_ERR_SYS_NOTREADY);
    }
    --g_opened;
    return MI_SUCCESS;
}
