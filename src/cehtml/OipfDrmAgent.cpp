#include "cehtml/OipfDrmAgent.h"

#include <cstdio>
#include <cstring>
#include <list>

#include "base/GMainTask.h"
#include "base/Log.h"
#include "drm/DrmContext.h"
#include "web/VTPage.h"

VELTO_LOG_MODULE("oipf");

namespace {

constexpr int kResultOk = 0;
constexpr int kResultFailed = 1;

bool AllStrings(const std::vector<VJSValue>& args) {
    for (const VJSValue& arg : args) {
        if (arg.GetType() != VJSValue::String) {
            return false;
        }
    }
    return true;
}

}  // namespace

OipfDrmAgent::OipfDrmAgent(webview_t* context) {
    AddProperty("type");
    AddProperty("data");
    for (const char* event : {"onDRMRightsError", "onDRMMessageResult"}) {
        AddEvent(event, false);
        AddEvent(event, true);
    }
    AddMethod("sendDRMMessage");
    AddMethod("stop");
    if (context != nullptr) {
        m_page = static_cast<VTPage*>(webview_get_private(context, 0));
        if (m_page != nullptr && m_page->GetDrmContext() != nullptr) {
            m_messageId = m_page->GetDrmContext()->NextMessageId();
        }
    }
    VLOG_OUT("OipfDrmAgent[%p]::%s, data(%p), VTPage(%p)\n", static_cast<void*>(this), "OipfDrmAgent",
             static_cast<void*>(context), static_cast<void*>(m_page));
}

OipfDrmAgent::~OipfDrmAgent() {
    VLOG_OUT("OipfDrmAgent[%p]::%s, VTPage(%p)\n", static_cast<void*>(this), "~OipfDrmAgent",
             static_cast<void*>(m_page));
}

bool OipfDrmAgent::GetProperty(const char* name, VJSValue& out) {
    out.SetUndefined();
    VLOG_DBG("OipfDrmAgent[%p]::GetProperty(%s)\n", static_cast<void*>(this), name);
    return true;
}

bool OipfDrmAgent::SetProperty(const char* name, VJSValue&) {
    VLOG_DBG("OipfDrmAgent[%p]::SetProperty(%s)\n", static_cast<void*>(this), name);
    return true;
}

bool OipfDrmAgent::CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void*) {
    result.SetUndefined();
    VLOG_DBG("OipfDrmAgent[%p]::CallMethod(%s)\n", static_cast<void*>(this), name);
    if (strcmp(name, "sendDRMMessage") != 0 || args.size() != 3 || !AllStrings(args)) {
        return true;
    }
    const std::string msgType = args[0].GetString();
    const std::string msg = args[1].GetString();
    const std::string systemId = args[2].GetString();
    VLOG_OUT("msgType: %s\n", msgType.c_str());
    VLOG_OUT("msg: %s\n", msg.c_str());
    VLOG_OUT("DRMSystemID: %s\n", systemId.c_str());
    GMainTask::Instance().PostTask(new VeltoTask("jsp:sendDRMMessage", &OipfDrmAgent::OnJSPsendDRMMessage,
                                                 m_weakFactory.GetWeakPtr(), msgType, msg, systemId));
    return true;
}

void OipfDrmAgent::OnJSPsendDRMMessage(const std::string& msgType, const std::string& msg,
                                       const std::string& systemId) {
    DrmContext* context = m_page != nullptr ? m_page->GetDrmContext() : nullptr;
    std::string resultMsg;
    const bool ok = context != nullptr && context->SendDRMMessage(systemId, msgType, msg, resultMsg);
    char id[32];
    snprintf(id, sizeof(id), "%d", m_messageId);
    VLOG_OUT("DRMMessageResult[%d]: %s\n", ok, resultMsg.c_str());
    onDRMMessageResult(id, resultMsg, ok ? kResultOk : kResultFailed);
}

void OipfDrmAgent::onDRMMessageResult(const std::string& msgId, const std::string& resultMsg,
                                      int resultCode) {
    VLOG_OUT("resultCode: %d\n", resultCode);
    std::list<VJSValue> args(3);
    auto it = args.begin();
    (it++)->SetString(msgId);
    (it++)->SetString(resultMsg);
    it->SetNumber(resultCode);
    VJSValue result;
    DispatchEvent("onDRMMessageResult", args, result);
    VLOG_OUT("finish\n");
}
