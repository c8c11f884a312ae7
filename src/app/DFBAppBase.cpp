#include "app/DFBAppBase.h"

#include "base/VTMainTask.h"

#include "app/DFBAppMgr.h"
#include "base/Log.h"

VELTO_LOG_MODULE("dfbapp");

DFBAppBase::DFBAppBase(DFBAppMgr* manager) : m_appmgr(manager) {
    VT_ASSERT(m_appmgr);
}

DFBAppBase::~DFBAppBase() = default;

bool DFBAppBase::Start() {
    VLOG_DBG("DFBAppBase[%p]::%s: not implemented\n", static_cast<void*>(this), "Start");
    return false;
}

bool DFBAppBase::NeedAppMgrStartDefaultApp() {
    VLOG_DBG("%s\n", __func__);
    return false;
}

void DFBAppBase::KillSelf() {
    VLOG_DBG("DFBAppBase[%p]::%s\n", static_cast<void*>(this), __func__);
    if (m_killing) {
        return;
    }
    VT_ASSERT(m_appmgr);
    VTMainTask* task = m_appmgr->MainTask();
    VT_ASSERT(task);
    m_killing = true;
    task->PostTask(new VeltoTask("killself", &DFBAppBase::DoKillSelf, GetAppWeakPtr()));
}

void DFBAppBase::DoKillSelf() {
    VT_ASSERT(m_appmgr);
    m_appmgr->KillApp(this, NeedAppMgrStartDefaultApp());
}
