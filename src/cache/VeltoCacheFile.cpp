#include "cache/VeltoCacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
constexpr char kIndexDraft[] = "/index.new";  // the index being written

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

// The whole of a regular file that should hold `expected` bytes; false for anything else, a read error or a
// length other than that, so that a file cut short, grown or swapped for a pipe is never taken for the entry.
bool ReadExactly(const std::string& path, uint64_t expected, std::string& out) {
    FileGuard guard;
    guard.maxBytes = static_cast<size_t>(expected);
    guard.followLinks = false;
    return ReadGuardedFile(path, guard, out) == GuardedRead::Done && out.size() == expected;
}

bool Matches(const std::string& bytes, uint64_t length, uint64_t digest) {
    CacheDigest computed;
    computed.Add(bytes.data(), bytes.size());
    return bytes.size() == length && computed.Value() == digest;
}

// The index reaches the disk before it stands in place, and its name before the caller goes on.
bool WriteDurably(const std::string& dir, const std::string& draft, const std::string& final,
                  const std::string& text, unsigned& blocks) {
    FileGuard guard;
    guard.followLinks = false;
    UniqueFd fd = OpenGuardedFileToWrite(draft, guard, 0666);
    if (!fd.IsValid()) {
        return false;
    }
    if (!WriteAll(fd.Get(), text)) {
        return false;
    }
    blocks = GetFdBlocks(fd.Get());
    if (fdatasync(fd.Get()) != 0 || !fd.Reset()) {
        return false;
    }
    if (rename(draft.c_str(), final.c_str()) != 0) {
        return false;
    }
    const UniqueFd folder(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.IsValid() && fsync(folder.Get()) == 0;
}

}  // namespace

bool RemoveEntryDirectory(const std::string& dir) {
    for (const char* name : {"/index", "/index.new", "/head", "/body"}) {
        const std::string path = dir + name;
        FileFacts info;
        if (!GetPathFacts(path, false, info)) {
            continue;
        }
        if (S_ISDIR(info.mode)) {
            RmDirRecursive(path);
        } else if (unlink(path.c_str()) != 0) {
            VLOG_ERR("Cannot remove %s: %s\n", path.c_str(), strerror(errno));
        }
    }
    return rmdir(dir.c_str()) == 0;
}

VeltoCacheFile::VeltoCacheFile(const std::string& dir, bool not_cached, const char* url)
    : m_not_cached(not_cached),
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
    FileFacts info;
    if (!GetPathFacts(m_index_path, false, info)) {
        return 0;
    }
    return info.mtimeNs;
}

void VeltoCacheFile::OnCacheStart() {
    VT_ASSERT(m_not_cached);
    VLOG_DBG("%s: %s\n", "OnCacheStart", m_url.c_str());
    m_in_caching = true;
    m_valid = false;
    m_broken = false;
    m_head_written = Written();
    m_body_written = Written();
    OpenFiles();
}

bool VeltoCacheFile::Write(int& fd, const char* operation, uint32_t& blocks, Written& record,
                           const void* data, uint32_t len) {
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
    record.length += len;
    record.digest.Add(data, len);
    return true;
}

bool VeltoCacheFile::OnCacheHead(const void* data, uint32_t len) {
    return Write(m_head_fd, "OnCacheHead", m_head_blocks, m_head_written, data, len);
}

bool VeltoCacheFile::OnCacheBody(const void* data, uint32_t len) {
    return Write(m_body_fd, "OnCacheBody", m_body_blocks, m_body_written, data, len);
}

bool VeltoCacheFile::SyncFiles() {
    const bool synced =
        m_head_fd > 0 && m_body_fd > 0 && fdatasync(m_head_fd) == 0 && fdatasync(m_body_fd) == 0;
    if (!synced) {
        VLOG_ERR("%s: %s: %s\n", "SyncFiles", strerror(errno), m_url.c_str());
    }
    return synced;
}

void VeltoCacheFile::OnCacheFinish(bool ok) {
    VT_ASSERT(m_not_cached);
    VLOG_DBG("%s(%d): %s\n", "OnCacheFinish", ok ? 1 : 0, m_url.c_str());
    if (ok && !m_broken && SyncFiles()) {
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
    if (m_url.find('\n') != std::string::npos) {
        VLOG_ERR("%s: a line break in the URL: not saved\n", "SaveURL");
        return false;
    }
    CacheIndex index;
    index.url = m_url;
    index.headLength = m_head_written.length;
    index.bodyLength = m_body_written.length;
    index.headDigest = m_head_written.digest.Value();
    index.bodyDigest = m_body_written.digest.Value();
    // Written beside and renamed over, so that the index is whole or absent whenever the process dies.
    const std::string draft = m_dir + kIndexDraft;
    unsigned blocks = 0;
    if (!WriteDurably(m_dir, draft, m_index_path, index.Encode(), blocks)) {
        VLOG_ERR("%s: index not written: %s: %s\n", "SaveURL", strerror(errno), m_url.c_str());
        RemovePath(draft);
        return false;
    }
    m_index_blocks = blocks;
    m_index = index;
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
    // Both files are read whole and checked before the client hears anything, so that an entry gone from
    // the disk, cut short or damaged is a miss rather than half a response.
    std::string head;
    std::string body;
    if (!ReadExactly(m_head_path, m_index.headLength, head) ||
        !ReadExactly(m_body_path, m_index.bodyLength, body)) {
        VLOG_ERR("Try to load unreadable cache entry: %s\n", m_url.c_str());
        return false;
    }
    if (!Matches(head, m_index.headLength, m_index.headDigest) ||
        !Matches(body, m_index.bodyLength, m_index.bodyDigest)) {
        VLOG_ERR("Drop damaged cache entry: %s\n", m_url.c_str());
        return false;
    }
    VLOG_DBG("%s Start...: %s\n", "OnLoadCache", m_url.c_str());
    client->OnLoadStart();
    LoadHead(head, client);
    LoadBody(body, client);
    client->OnLoadFinish();
    VLOG_DBG("%s Finished: %s\n", "OnLoadCache", m_url.c_str());
    return true;
}

// Line by line, each with its newline; bytes after the last newline are no line.
void VeltoCacheFile::LoadHead(const std::string& head, VeltoCacheClient* client) {
    size_t start = 0;
    for (size_t i = 0; i < head.size(); ++i) {
        if (head[i] == '\n') {
            client->OnLoadHead(head.data() + start, static_cast<int>(i - start + 1));
            start = i + 1;
        }
    }
}

void VeltoCacheFile::LoadBody(const std::string& body, VeltoCacheClient* client) {
    for (size_t at = 0; at < body.size(); at += kBodyChunk) {
        const size_t n = std::min<size_t>(kBodyChunk, body.size() - at);
        client->OnLoadBody(body.data() + at, static_cast<int>(n));
    }
}

bool VeltoCacheFile::LoadStorage(uint64_t maxBytes) {
    m_valid = CheckStorage(maxBytes);
    VLOG_DBG("%s(%d): %s\n", "LoadStorage", m_valid ? 1 : 0, m_url.c_str());
    return m_valid;
}

bool VeltoCacheFile::CheckStorage(uint64_t maxBytes) {
    FileFacts index;
    FileFacts head;
    FileFacts body;
    if (!GetPathFacts(m_index_path, false, index) || !S_ISREG(index.mode)) {
        return false;
    }
    m_index_blocks = static_cast<uint32_t>(index.blocks);
    if (!GetPathFacts(m_head_path, false, head) || !S_ISREG(head.mode)) {
        return false;
    }
    m_head_blocks = static_cast<uint32_t>(head.blocks);
    if (!GetPathFacts(m_body_path, false, body) || !S_ISREG(body.mode)) {
        return false;
    }
    m_body_blocks = static_cast<uint32_t>(body.blocks);
    // Blocks count what a file takes on the disk, and a sparse file takes little whatever its length:
    // lengths beyond what any caching could write are never read.
    const uint64_t length = static_cast<uint64_t>(index.size) + static_cast<uint64_t>(head.size) +
                            static_cast<uint64_t>(body.size);
    if (length > maxBytes) {
        VLOG_WRN("Entry of %llu bytes, more than the cache holds: %s\n",
                 static_cast<unsigned long long>(length), m_dir.c_str());
        return false;
    }
    std::string text;
    if (!ReadExactly(m_index_path, static_cast<uint64_t>(index.size), text) ||
        !CacheIndex::Decode(text, m_index)) {
        VLOG_WRN("No complete index: %s\n", m_dir.c_str());
        return false;
    }
    m_url = m_index.url;
    if (static_cast<uint64_t>(head.size) != m_index.headLength ||
        static_cast<uint64_t>(body.size) != m_index.bodyLength) {
        VLOG_WRN("Head or body not of the length its index gives: %s\n", m_url.c_str());
        return false;
    }
    return true;
}

bool VeltoCacheFile::RemoveStorage() {
    VLOG_DBG("%s: %s\n", "RemoveStorage", m_url.c_str());
    CloseFiles();
    RemoveFiles();
    VeltoCacheImpl::Instance().OnRemoveURL(m_url.c_str());
    return true;
}

void VeltoCacheFile::RemoveFiles() {
    RemoveEntryDirectory(m_dir);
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
