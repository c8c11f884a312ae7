#include "ssd20x/VdecOutput.h"

#include "base/Log.h"
#include "mi_sys.h"

VELTO_LOG_MODULE("mmplat")

namespace {

constexpr MI_SYS_ChnPort_t kVdecOut{E_MI_MODULE_ID_VDEC, 0, 0, 0};
constexpr MI_SYS_ChnPort_t kDivpIn{E_MI_MODULE_ID_DIVP, 0, 0, 0};

bool Take(MI_SYS_BUF_HANDLE* handle) {
    MI_SYS_BufInfo_t info{};
    MI_SYS_SetChnOutputPortDepth(&kVdecOut, 2, 4);
    return MI_SYS_ChnOutputPortGetBuf(&kVdecOut, &info, handle) == MI_SUCCESS;
}

}  // namespace

VdecOutput& VdecOutput::Get() {
    static VdecOutput output;
    return output;
}

void VdecOutput::DropOwed() {
    MI_SYS_BUF_HANDLE handle = 0;
    while (m_owed > 0 && Take(&handle)) {
        MI_SYS_ChnOutputPortPutBuf(handle);
        --m_owed;
    }
}

bool VdecOutput::Show() {
    std::lock_guard<std::mutex> lock(m_mutex);
    DropOwed();
    MI_SYS_BUF_HANDLE handle = 0;
    if (m_owed > 0 || !Take(&handle)) {
        // Its picture is still in the decoder: the next token shows it, a frame late.
        return false;
    }
    const MI_S32 injected = MI_SYS_ChnPortInjectBuf(handle, &kDivpIn);
    if (injected != MI_SUCCESS) {
        VLOG_ERR("MI_SYS_ChnPortInjectBuf failed: 0x%x\n", unsigned(injected));
        MI_SYS_ChnOutputPortPutBuf(handle);
    }
    return injected == MI_SUCCESS;
}

void VdecOutput::Discard() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_owed;
    DropOwed();
}

void VdecOutput::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_owed = 0;
}
