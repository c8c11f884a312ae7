#include "velto/VeltoSVCAppBase.h"

#include "base/Log.h"
#include "velto/StringStack.h"
#include "velto/VeltoSVC.h"

VELTO_LOG_MODULE("vltsvc");

VeltoSVCAppBase::VeltoSVCAppBase(VeltoSVC* supervisor, const std::string& name)
    : DFBAppBase(supervisor), m_name(name), m_supervisor(supervisor) {
    VLOG_DBG("VeltoSVCAppBase[%p](%s)\n", static_cast<void*>(this), m_name.c_str());
}

VeltoSVCAppBase::~VeltoSVCAppBase() {
    VLOG_DBG("~VeltoSVCAppBase[%p](%s)\n", static_cast<void*>(this), m_name.c_str());
}

void VeltoSVCAppBase::SaveCommand(const std::string& line) {
    if (!m_killed) {
        SaveNextCommand(line);
    }
}
