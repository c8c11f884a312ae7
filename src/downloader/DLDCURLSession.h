#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <vector>

#include "downloader/CurlHandles.h"
#include "downloader/DLDSession.h"

/// A session over one libcurl easy handle: the task's request as transfer options, the response back into
/// the task. Used only on the scheduler's thread.
class DLDCURLSession : public DLDSession {
public:
    explicit DLDCURLSession(DLDTaskBase* task);
    ~DLDCURLSession() override;

    /// Prepares the easy handle once; a task restarted on a kept session repeats its first request.
    bool UpdateFromTask() override;

    CURL* GetHandle() const { return m_curl.get(); }
    /// The multi handle that the transfer is registered with, or null.
    CURLM* GetMulti() const { return m_multi; }
    void SetMulti(CURLM* multi) { m_multi = multi; }

    static size_t HeaderCallback(char* data, size_t size, size_t count, void* session);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* session);
    static size_t ReadCallback(char* buffer, size_t size, size_t count, void* session);
    static int DebugCallback(CURL* handle, curl_infotype type, char* data, size_t size, void* session);

private:
    bool Prepare(const DLDTaskBase& request);
    void ApplyUrlAndAgent(const DLDTaskBase& request);
    void ApplyHeaders(const DLDTaskBase& request);
    void ApplyCookies(const DLDTaskBase& request);
    void ApplyRange(int64_t start, int64_t end);
    void ApplyMethod(const DLDTaskBase& request);
    void ApplyBody(const DLDTaskBase& request);
    void ApplyUpload(const DLDTaskBase& request);
    void ApplyCaBundle();

    CurlEasyPtr m_curl;
    CurlSlistPtr m_headerList;
    CURLM* m_multi = nullptr;    // not owned
    std::vector<char> m_upload;  // a PUT body, read by the transfer
    size_t m_uploaded = 0;
};
