#include "downloader/DLDCURLMultiScheduleHelper.h"

#include "base/Log.h"
#include "downloader/DLDCURLSession.h"

VELTO_LOG_MODULE("dldcurl");

namespace {

constexpr int kSliceMs = 100;

DLDCURLSession* AsCurl(DLDSession* session) {
    return static_cast<DLDCURLSession*>(session);
}

}  // namespace

DLDCURLMultiScheduleHelper::DLDCURLMultiScheduleHelper(const char* name) : DLDMultiSchedulerHelper(name) {
    curl_global_init(CURL_GLOBAL_ALL);
    m_multi.reset(curl_multi_init());
}

DLDCURLMultiScheduleHelper::~DLDCURLMultiScheduleHelper() {
    if (m_multi) {
        m_multi.reset();
    }
    curl_global_cleanup();
}

DLDSessionPtr DLDCURLMultiScheduleHelper::CreateSession(DLDTaskBase* task) {
    if (task == nullptr) {
        return nullptr;
    }
    auto session = std::make_unique<DLDCURLSession>(task);
    VLOG_DBG("CreateSession(%s) = %p\n", task->GetName(), static_cast<void*>(session.get()));
    return session;
}

void DLDCURLMultiScheduleHelper::DestorySession(DLDSessionPtr session) {
    VLOG_DBG("DestorySession(%p)\n", static_cast<void*>(session.get()));
    if (session) {
        RemoveSession(session.get());
    }
}

void DLDCURLMultiScheduleHelper::AppendSession(DLDSession* session) {
    VLOG_DBG("%s[%p]\n", "AppendSession", static_cast<void*>(session));
    if (!m_multi || session == nullptr) {
        return;
    }
    DLDCURLSession* curl = AsCurl(session);
    if (curl->GetHandle() == nullptr) {
        return;
    }
    if (curl->GetMulti() != nullptr) {
        // Paused by an explicit Pause and still registered: it goes on where it stopped.
        curl_easy_pause(curl->GetHandle(), CURLPAUSE_CONT);
        return;
    }
    session->SetCode(0);
    if (curl_multi_add_handle(m_multi.get(), curl->GetHandle()) == CURLM_OK) {
        curl->SetMulti(m_multi.get());
    }
}

void DLDCURLMultiScheduleHelper::PauseSession(DLDSession* session) {
    VLOG_DBG("%s[%p]\n", "PauseSession", static_cast<void*>(session));
    if (session != nullptr && AsCurl(session)->GetHandle() != nullptr) {
        curl_easy_pause(AsCurl(session)->GetHandle(), CURLPAUSE_RECV);
    }
}

void DLDCURLMultiScheduleHelper::ResumeSession(DLDSession* session) {
    VLOG_DBG("%s[%p]\n", "ResumeSession", static_cast<void*>(session));
    if (session != nullptr && AsCurl(session)->GetHandle() != nullptr) {
        curl_easy_pause(AsCurl(session)->GetHandle(), CURLPAUSE_CONT);
    }
}

void DLDCURLMultiScheduleHelper::RemoveSession(DLDSession* session) {
    VLOG_DBG("%s[%p]\n", "RemoveSession", static_cast<void*>(session));
    if (!m_multi || session == nullptr) {
        return;
    }
    DLDCURLSession* curl = AsCurl(session);
    if (curl->GetMulti() != nullptr) {
        curl_multi_remove_handle(m_multi.get(), curl->GetHandle());
        curl->SetMulti(nullptr);
    }
}

bool DLDCURLMultiScheduleHelper::RunOnce(bool* done, std::list<DLDSession*>& fin,
                                         std::list<DLDSession*>& err) {
    CURLM* multi = m_multi.get();
    VLOG_DBG("%s\n", "RunOnce");
    VT_ASSERT(fin.empty());
    VT_ASSERT(err.empty());
    if (multi == nullptr) {
        return false;
    }
    const CURLMcode waited = curl_multi_poll(multi, nullptr, 0, kSliceMs, nullptr);
    if (waited != CURLM_OK) {
        VLOG_ERR("error: curl_multi_wait() returned %d\n", static_cast<int>(waited));
        *done = false;
        return false;
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    *done = running == 0;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        DLDSession* session = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &session);
        VT_ASSERT(session);
        if (message->data.result == CURLE_OK) {
            fin.push_back(session);
            continue;
        }
        long response = 0;
        long connect = 0;
        curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &response);
        curl_easy_getinfo(message->easy_handle, CURLINFO_HTTP_CONNECTCODE, &connect);
        VLOG_ERR("CURLINFO_RESPONSE_CODE(%d), CURLINFO_HTTP_CONNECTCODE(%d)\n", static_cast<int>(response),
                 static_cast<int>(connect));
        session->SetCode(static_cast<int32_t>(response));
        err.push_back(session);
    }
    return true;
}

void DLDCURLMultiScheduleHelper::Wakeup() {
    if (m_multi) {
        curl_multi_wakeup(m_multi.get());
    }
}
