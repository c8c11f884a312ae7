#include "downloader/DLDCURLSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/ObjectTracer.h"

VELTO_LOG_MODULE("dldcurl");

namespace {

constexpr char kClassName[] = "DLDCURLSession";
constexpr char kDefaultAgent[] = "curl/7.35.0";
constexpr char kWebProtocols[] = "http,https";

// Read once per process, at the first transfer.
const std::string& CaBundlePath() {
    static const std::string path = [] {
        const char* value = getenv("CURL_CA_BUNDLE_PATH");
        return std::string(value ? value : "");
    }();
    return path;
}

constexpr const char* kDebugMarkers[] = {"* ", "< ", "> ", "{ ", "} ", "[ ", "] "};

}  // namespace

DLDCURLSession::DLDCURLSession(DLDTaskBase* task) : DLDSession(task) {
    ObjectTracer::Instance().TraceNew(kClassName);
}

DLDCURLSession::~DLDCURLSession() {
    if (m_multi != nullptr && m_curl) {
        curl_multi_remove_handle(m_multi, m_curl.get());
    }
    m_curl.reset();
    m_headerList.reset();
    ObjectTracer::Instance().TraceDelete(kClassName);
}

bool DLDCURLSession::UpdateFromTask() {
    if (m_curl) {
        return true;
    }
    m_curl.reset(curl_easy_init());
    if (!m_curl) {
        return false;
    }
    return WithTask([this](DLDTaskBase& task) { return Prepare(task); });
}

bool DLDCURLSession::Prepare(const DLDTaskBase& request) {
    CURL* curl = m_curl.get();
    curl_easy_setopt(curl, CURLOPT_PRIVATE, this);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, " ");
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 100L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // URLs come from pages, documents and servers: none may read a local file or have the transfer speak
    // another protocol to whatever listens on the network, also behind a redirect.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kWebProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols);
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &DLDCURLSession::HeaderCallback);
    if (request.m_noBody) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DLDCURLSession::WriteCallback);
        if (request.m_blockSize > 0) {
            curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(request.m_blockSize));
        }
    }
    ApplyCaBundle();
    ApplyUrlAndAgent(request);
    ApplyHeaders(request);
    ApplyCookies(request);
    if (!request.m_noBody) {
        if (request.m_hasRange) {
            ApplyRange(request.m_rangeStart, request.m_rangeEnd);
        }
        ApplyMethod(request);
    }
    if (request.m_verbose > 0 || VeltoLogModule().IsEnabled(LogLevel::Inf)) {
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &DLDCURLSession::DebugCallback);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    }
    return true;
}

void DLDCURLSession::ApplyCaBundle() {
    const std::string& path = CaBundlePath();
    if (path.empty()) {
        return;
    }
    FileFacts info;
    if (GetPathFacts(path, true, info)) {
        curl_easy_setopt(m_curl.get(), CURLOPT_CAINFO, path.c_str());
    } else {
        VLOG_OUT("CA Path : %s No exist!\n", path.c_str());
    }
}

void DLDCURLSession::ApplyUrlAndAgent(const DLDTaskBase& request) {
    if (!request.m_url.empty()) {
        curl_easy_setopt(m_curl.get(), CURLOPT_URL, request.m_url.c_str());
    }
    const char* agent = request.m_userAgent.empty() ? kDefaultAgent : request.m_userAgent.c_str();
    curl_easy_setopt(m_curl.get(), CURLOPT_USERAGENT, agent);
}

void DLDCURLSession::ApplyHeaders(const DLDTaskBase& request) {
    m_headerList.reset();
    curl_slist* list = nullptr;
    for (const auto& [key, value] : request.m_headers) {
        std::string line = key;
        line.append(": ").append(value);
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (grown == nullptr) {
            break;
        }
        list = grown;
    }
    m_headerList.reset(list);
    if (list != nullptr) {
        curl_easy_setopt(m_curl.get(), CURLOPT_HTTPHEADER, list);
    }
}

void DLDCURLSession::ApplyCookies(const DLDTaskBase& request) {
    std::string cookies;
    for (const auto& [key, value] : request.m_cookies) {
        cookies.append(key).append("=").append(value).append("; ");
    }
    if (!cookies.empty()) {
        curl_easy_setopt(m_curl.get(), CURLOPT_COOKIE, cookies.c_str());
    }
}

void DLDCURLSession::ApplyRange(int64_t start, int64_t end) {
    char range[64] = {};
    const auto s = static_cast<long long>(start);
    const auto e = static_cast<long long>(end);
    if (start < end || (start == end && start != 0)) {
        snprintf(range, sizeof(range), "%lld-%lld", s, e);
    } else if (start > end && end == 0) {
        snprintf(range, sizeof(range), "%lld-", s);
    } else if (start > end) {
        VLOG_ERR("Invalid Range [%lld,%lld]\n", s, e);
    }
    if (range[0] != '\0') {
        curl_easy_setopt(m_curl.get(), CURLOPT_RANGE, range);
    }
}

void DLDCURLSession::ApplyMethod(const DLDTaskBase& request) {
    const std::string& method = request.m_method;
    CURL* curl = m_curl.get();
    if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        ApplyBody(request);
    } else if (method == "PUT") {
        ApplyUpload(request);
    } else if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (!method.empty()) {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
}

void DLDCURLSession::ApplyBody(const DLDTaskBase& request) {
    CURL* curl = m_curl.get();
    if (!request.m_body.empty()) {
        // Copied: the task may be destroyed while the transfer still runs.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.m_body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, request.m_body.data());
    }
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &DLDCURLSession::ReadCallback);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
}

void DLDCURLSession::ApplyUpload(const DLDTaskBase& request) {
    // An upload reads its body through the read function; post fields would not be sent with PUT.
    CURL* curl = m_curl.get();
    m_upload = request.m_body;
    m_uploaded = 0;
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(m_upload.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &DLDCURLSession::ReadCallback);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
}

size_t DLDCURLSession::HeaderCallback(char* data, size_t size, size_t count, void* session) {
    const size_t n = size * count;
    auto* self = static_cast<DLDCURLSession*>(session);
    if (self == nullptr || !self->DeliverHead(data, static_cast<int>(n))) {
        return 0;
    }
    return n;
}

size_t DLDCURLSession::WriteCallback(char* data, size_t size, size_t count, void* session) {
    const size_t n = size * count;
    auto* self = static_cast<DLDCURLSession*>(session);
    if (self == nullptr) {
        return 0;
    }
    return self->DeliverBody(data, static_cast<int>(n)) ? n : CURL_WRITEFUNC_PAUSE;
}

size_t DLDCURLSession::ReadCallback(char* buffer, size_t size, size_t count, void* session) {
    auto* self = static_cast<DLDCURLSession*>(session);
    if (self == nullptr || self->m_uploaded >= self->m_upload.size()) {
        return 0;
    }
    const size_t n = std::min(size * count, self->m_upload.size() - self->m_uploaded);
    memcpy(buffer, self->m_upload.data() + self->m_uploaded, n);
    self->m_uploaded += n;
    return n;
}

int DLDCURLSession::DebugCallback(CURL* handle, curl_infotype type, char* data, size_t size, void* session) {
    if (session == nullptr || type > CURLINFO_SSL_DATA_OUT) {
        return 0;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    char prefix[64];
    snprintf(prefix, sizeof(prefix), "CURL_DEBUG[%09ld.%09ld]-[%p]::%s", static_cast<long>(now.tv_sec),
             now.tv_nsec, handle, kDebugMarkers[type]);
    if (type > CURLINFO_HEADER_OUT) {
        printf("%s%u bytes\n", prefix, static_cast<unsigned>(size));
        return 0;
    }
    size_t begin = 0;
    while (begin < size) {
        size_t end = begin;
        while (end < size && data[end] != '\n') {
            ++end;
        }
        if (end > begin) {
            printf("%s%.*s\n", prefix, static_cast<int>(end - begin), data + begin);
        }
        begin = end + 1;
    }
    return 0;
}
