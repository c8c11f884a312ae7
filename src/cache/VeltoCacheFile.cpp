#include "cache/VeltoCacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/PosixHandles.h"
#include "cache/VeltoCacheImpl.h"

VELTO_LOG_MODULE("cache");

namespace {

constexpr uint32_t kBodyChunk = 1024;
constexpr char kIndexDraft[] = "/index.new";

void CloseIfOpen(int& fd) {
    if (fd > 0) {
        CloseFile(fd);
        fd = -1;
    }
}

void OpenIfClosed(int& fd, const std::string& path) {
    if (fd < 0) {
        fd = OpenFile(path, true, true, true);
    }
}

}  // namespace

VeltoCacheFile::VeltoCacheFile(const std::string& dir, bool notCached, const char* url)
    : m_not_cached(notCached),
      m_dir(dir),
      m_index_path(dir + "/index"),
      m_head_path(dir + "/head"),
      m_body_path(dir + "/body"),
      m_url(url ? url : "") {
    VLOG_DBG("%s: %s\n", "VeltoCacheFile", m_url.c_str());
}

VeltoCacheFile::~VeltoCacheFile() {
    VLOG_DBG("%s: %s\n", "~VeltoCacheFile", m_url.c_str());
    CloseFiles();
    VLOG_DBG("%s ...End: %s\n", "~VeltoCacheFile", m_url.c_str());
}

int64_t VeltoCacheFile::GetSavedTime() const {
    struct stat info {};
    if (lstat(m_index_path.c_str(), &info) != 0) {
        return 0;
    }
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

void VeltoCacheFile::OnCacheStart() {
    VT_ASSERT(m_not_cached);
    VLOG_DBG("%s: %s\n", "OnCacheStart", m_url.c_str());
    m_in_caching = true;
    m_valid = false;
    m_broken = false;
    OpenFiles();
}

bool VeltoCacheFile::Write(int& fd, const char* operation, uint32_t& blocks, const void* data, uint32_t len) {
    VT_ASSERT(m_not_cached);
    if (fd <= 0) {
        VLOG_ERR("%s(%lu) failed: %s\n", operation, static_cast<unsigned long>(len), m_url.c_str());
        m_broken = true;
        return false;
    }
    const ssize_t written = write(fd, data, len);
    if (written < 0 || static_cast<uint32_t>(written) != len) {
        VLOG_ERR("%s(%lu): %s\n", operation, static_cast<unsigned long>(len), m_url.c_str());
        CloseIfOpen(fd);
        m_broken = true;
        return false;
    }
    VLOG_LOG("%s(%lu): %s\n", operation, static_cast<unsigned long>(len), m_url.c_str());
    blocks = GetFdBlocks(fd);
    return true;
}

bool VeltoCacheFile::OnCacheHead(const void* data, uint32_t len) {
    return Write(m_head_fd, "OnCacheHead", m_head_blocks, data, len);
}

bool VeltoCacheFile::OnCacheBody(const void* data, uint32_t len) {
    return Write(m_body_fd, "OnCacheBody", m_body_blocks, data, len);
}

void VeltoCacheFile::OnCacheFinish(bool ok) {
    VT_ASSERT(m_not_cached);
    VLOG_DBG("%s(%d): %s\n", "OnCacheFinish", ok ? 1 : 0, m_url.c_str());
    if (ok && !m_broken) {
        CloseFiles();
        // Not served if the index could not be saved: the next start would find the entry invalid.
        m_valid = SaveURL();
        if (m_valid) {
            VeltoCacheImpl::Instance().OnCacheURL(m_url.c_str());
        }
    } else {
        TruncateFiles();
        CloseFiles();
        RemovePath(m_head_path);
        RemovePath(m_body_path);
        m_head_blocks = 0;
        m_body_blocks = 0;
        m_valid = false;
    }
    m_in_caching = false;
    VLOG_DBG("%s(%d) OK: %s\n", "OnCacheFinish", ok ? 1 : 0, m_url.c_str());
}

bool VeltoCacheFile::SaveURL() {
    if (!m_not_cached) {
        VLOG_ERR("%s not allowed: %s\n", "SaveURL", m_url.c_str());
        return false;
    }
    VLOG_DBG("%s: %s\n", "SaveURL", m_url.c_str());
    m_not_cached = false;
    // Written beside and renamed over, so that the index is whole or absent whenever the process dies.
    const std::string draft = m_dir + kIndexDraft;
    unsigned blocks = 0;
    struct stat written {};
    if (!WriteFile(draft, m_url, blocks) || lstat(draft.c_str(), &written) != 0 ||
        written.st_size != static_cast<off_t>(m_url.size())) {
        VLOG_ERR("%s: index not written: %s\n", "SaveURL", m_url.c_str());
        RemovePath(draft);
        return false;
    }
    if (rename(draft.c_str(), m_index_path.c_str()) != 0) {
        VLOG_ERR("%s: rename failed: %s\n", "SaveURL", strerror(errno));
        RemovePath(draft);
        return false;
    }
    m_index_blocks = blocks;
    return true;
}

void VeltoCacheFile::SetAutoPurge(bool flag) {
    VLOG_DBG("%s(%d): %s\n", "SetAutoPurge", flag ? 1 : 0, m_url.c_str());
    m_auto_purge = flag;
}

bool VeltoCacheFile::OnLoadCache(VeltoCacheClient* client) {
    if (client == nullptr) {
        VLOG_ERR("Invalid cache client: %s\n", m_url.c_str());
        return false;
    }
    if (m_in_caching) {
        VLOG_ERR("Try to load cache entry during cacheing process: %s\n", m_url.c_str());
        return false;
    }
    if (!m_valid) {
        VLOG_ERR("Try to load broken cache entry: %s\n", m_url.c_str());
        return false;
    }
    VT_ASSERT(m_head_fd < 0);
    VT_ASSERT(m_body_fd < 0);
    // Both files are opened before the client hears anything, so that an entry gone from the disk is a
    // miss rather than half a response.
    std::string head;
    const UniqueFd body(open(m_body_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!ReadFileAsString(m_head_path, head) || body.Get() < 1) {
        VLOG_ERR("Try to load unreadable cache entry: %s\n", m_url.c_str());
        return false;
    }
    VLOG_DBG("%s Start...: %s\n", "OnLoadCache", m_url.c_str());
    client->OnLoadStart();
    size_t start = 0;
    for (size_t i = 0; i < head.size(); ++i) {
        if (head[i] == '\n') {
            client->OnLoadHead(head.data() + start, static_cast<int>(i - start + 1));
            start = i + 1;
        }
    }
    char chunk[kBodyChunk];
    for (;;) {
        const ssize_t n = read(body.Get(), chunk, sizeof(chunk));
        if (n <= 0) {
            break;
        }
        client->OnLoadBody(chunk, static_cast<int>(n));
    }
    client->OnLoadFinish();
    VLOG_DBG("%s Finished: %s\n", "OnLoadCache", m_url.c_str());
    return true;
}

bool VeltoCacheFile::LoadStorage() {
    m_valid = CheckStorage();
    VLOG_DBG("%s(%d): %s\n", "LoadStorage", m_valid ? 1 : 0, m_url.c_str());
    return m_valid;
}

bool VeltoCacheFile::CheckStorage() {
    unsigned blocks = 0;
    if (!GetFileBlocks(m_index_path, blocks)) {
        return false;
    }
    m_index_blocks = blocks;
    if (!GetFileBlocks(m_head_path, blocks)) {
        return false;
    }
    m_head_blocks = blocks;
    if (!GetFileBlocks(m_body_path, blocks)) {
        return false;
    }
    m_body_blocks = blocks;
    return ReadFileAsString(m_index_path, m_url);
}

bool VeltoCacheFile::RemoveStorage() {
    VLOG_DBG("%s: %s\n", "RemoveStorage", m_url.c_str());
    CloseFiles();
    RemoveFiles();
    VeltoCacheImpl::Instance().OnRemoveURL(m_url.c_str());
    return true;
}

void VeltoCacheFile::RemoveFiles() {
    RemovePath(m_index_path);
    RemovePath(m_head_path);
    RemovePath(m_body_path);
    if (IsFile(m_dir + kIndexDraft, false)) {
        RemovePath(m_dir + kIndexDraft);
    }
    RemovePath(m_dir);
    m_head_blocks = 0;
    m_body_blocks = 0;
    m_valid = false;
}

void VeltoCacheFile::Flush() {
    VLOG_DBG("%s: %s\n", "Flush", m_url.c_str());
}

void VeltoCacheFile::DumpStatus() const {
    VLOG_DBG("Cache new[%d], valid[%d], lock(%d), auto_purge(%d), head_fd(%d), body_fd(%d), URL:%s\n",
             m_not_cached ? 1 : 0, m_valid ? 1 : 0, m_in_caching ? 1 : 0, m_auto_purge ? 1 : 0, m_head_fd,
             m_body_fd, m_url.c_str());
}

void VeltoCacheFile::OpenFiles() {
    OpenIfClosed(m_head_fd, m_head_path);
    OpenIfClosed(m_body_fd, m_body_path);
}

void VeltoCacheFile::CloseFiles() {
    CloseIfOpen(m_head_fd);
    CloseIfOpen(m_body_fd);
}

void VeltoCacheFile::TruncateFiles() {
    if (m_head_fd > 0) {
        TrunctFile(m_head_fd);
    }
    if (m_body_fd > 0) {
        TrunctFile(m_body_fd);
    }
}
