#include "downloader/DLDCURLSingleScheduleHelper.h"

#include "base/Log.h"
#include "downloader/DLDCURLSession.h"

VELTO_LOG_MODULE("dldcurl");

DLDSessionPtr DLDCURLSingleScheduleHelper::CreateSession(DLDTaskBase* task) {
    if (task == nullptr) {
        return nullptr;
    }
    auto session = std::make_unique<DLDCURLSession>(task);
    VLOG_DBG("%s::CreateSession(%s) = %p\n", GetName(), task->GetName(), static_cast<void*>(session.get()));
    return session;
}

void DLDCURLSingleScheduleHelper::DestorySession(DLDSessionPtr session) {}

void DLDCURLSingleScheduleHelper::RunSession(DLDSession* session) {
    auto* curl = static_cast<DLDCURLSession*>(session);
    if (curl == nullptr || curl->GetHandle() == nullptr) {
        return;
    }
    if (curl_easy_perform(curl->GetHandle()) == CURLE_OK) {
        session->NotifyComplete();
    } else {
        // The status, so that a failure says why as it does on the shared thread.
        long code = 0;
        curl_easy_getinfo(curl->GetHandle(), CURLINFO_RESPONSE_CODE, &code);
        session->SetCode(static_cast<int32_t>(code));
        session->NotifyError();
    }
}
