#include "cache/VeltoCacheStore.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/PosixHandles.h"
#include "cache/VeltoCacheImpl.h"

VELTO_LOG_MODULE("cache");

namespace {

constexpr uint32_t kBlockSize = 512;
constexpr char kEntryPrefix[] = "tmp_";
constexpr size_t kEntryNameLength = sizeof(kEntryPrefix) - 1 + 6;

// The names that MakeTempDir gives: "tmp_" and six more characters.
bool IsEntryName(const char* name) {
    return strlen(name) == kEntryNameLength && strncmp(name, kEntryPrefix, sizeof(kEntryPrefix) - 1) == 0;
}

// An entry directory holds nothing but the files an entry writes; one that holds anything else is not the
// cache's, whatever its name.
bool HoldsOnlyEntryFiles(const std::string& path) {
    static constexpr const char* kEntryFiles[] = {".", "..", "index", "head", "body", "index.new"};
    DirPtr dir(opendir(path.c_str()));
    if (!dir) {
        return false;
    }
    while (dirent* item = readdir(dir.get())) {
        const bool known = std::any_of(std::begin(kEntryFiles), std::end(kEntryFiles),
                                       [item](const char* name) { return strcmp(item->d_name, name) == 0; });
        if (!known) {
            return false;
        }
    }
    return true;
}

}  // namespace

VeltoCacheStore::VeltoCacheStore(const std::string& root, uint32_t quota)
    : m_quota_blocks(quota), m_root(root) {
    VLOG_DBG("%s\n", "VeltoCacheStore");
}

VeltoCacheStore::~VeltoCacheStore() {
    VLOG_DBG("%s\n", "~VeltoCacheStore");
}

bool VeltoCacheStore::HasRoom(uint32_t len) const {
    return m_used_blocks < m_quota_blocks && m_used_blocks + len / kBlockSize <= m_quota_blocks;
}

bool VeltoCacheStore::LoadStorage() {
    VLOG_DBG("%s\n", "LoadStorage");
    DirPtr dir(opendir(m_root.c_str()));
    if (!dir) {
        VLOG_DBG("%s...End\n", "LoadStorage");
        return false;
    }
    while (dirent* item = readdir(dir.get())) {
        if (item->d_type == DT_DIR && IsEntryName(item->d_name)) {
            LoadEntry(item->d_name);
        }
    }
    DropOlderDuplicates();
    VLOG_DBG("%s...End\n", "LoadStorage");
    return true;
}

void VeltoCacheStore::LoadEntry(const std::string& name) {
    const std::string path = m_root + "/" + name;
    auto entry = std::make_unique<VeltoCacheFile>(path, false, nullptr);
    if (!HoldsOnlyEntryFiles(path)) {
        VLOG_WRN("Leave foreign directory[%s]:\n", path.c_str());
        return;
    }
    // A caching stops once the quota's blocks are counted, and a block holds 512 bytes of a file that isn't
    // sparse: twice the quota's bytes leaves room for the last chunk and for a file system that packs
    // files, and none for the length that a sparse file of a few blocks can claim.
    if (!entry->LoadStorage(uint64_t{2} * m_quota_blocks * kBlockSize)) {
        VLOG_WRN("Remove invalid cache directory[%s]:\n", path.c_str());
        entry.reset();
        RemoveEntryDirectory(path);
        return;
    }
    if (!entry->FitsQuota(m_used_blocks, m_quota_blocks)) {
        VLOG_WRN("Disallow loading cache directory[%s]:\n", path.c_str());
        entry.reset();
        RemoveEntryDirectory(path);
        return;
    }
    VLOG_DBG("Load Cache[%s], Total[%lu]: %s \n", name.c_str(), static_cast<unsigned long>(m_used_blocks),
             entry->GetURL().c_str());
    m_used_blocks += entry->GetBlocks();
    m_entries.push_back(std::move(entry));
}

// A process that died between saving a replacement and deleting the entry it replaced leaves two entries
// for one URL: the one saved last is the response to keep.
void VeltoCacheStore::DropOlderDuplicates() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const auto newer = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& other) {
            return other != *it && other->GetURL() == (*it)->GetURL() &&
                   other->GetSavedTime() > (*it)->GetSavedTime();
        });
        if (newer != m_entries.end()) {
            const auto next = std::next(it);
            Destroy(it);
            it = next;
        } else {
            ++it;
        }
    }
    UpdateStorageBlocks();
}

VeltoCacheFile* VeltoCacheStore::LookupEntry(const std::string& url) {
    for (const auto& entry : m_entries) {
        if (entry->GetURL() == url) {
            return entry.get();
        }
    }
    return nullptr;
}

VeltoCacheFile* VeltoCacheStore::CacheEntry(const std::string& url) {
    if (!VeltoCacheImpl::Instance().ShouldCacheURL(url.c_str())) {
        VLOG_LOG("Ignore : %s\n", url.c_str());
        return nullptr;
    }
    VLOG_LOG("CacheEntry: %s\n", url.c_str());
    const bool busy = std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& entry) {
        return entry->GetURL() == url && entry->IsInCacheing();
    });
    if (busy) {
        return nullptr;
    }
    std::string dir;
    if (!MakeTempDir(m_root, dir)) {
        return nullptr;
    }
    m_entries.push_back(std::make_unique<VeltoCacheFile>(dir, true, url.c_str()));
    return m_entries.back().get();
}

void VeltoCacheStore::Write(VeltoCacheFile* entry, const void* data, uint32_t len, bool head) {
    if (!HasRoom(len)) {
        entry->SetAutoPurge(true);
        entry->MarkBroken();
        return;
    }
    const uint32_t before = entry->GetBlocks();
    const bool written = head ? entry->OnCacheHead(data, len) : entry->OnCacheBody(data, len);
    if (written && entry->GetBlocks() > before) {
        m_used_blocks += entry->GetBlocks() - before;
    }
}

void VeltoCacheStore::WriteHead(VeltoCacheFile* entry, const void* data, uint32_t len) {
    Write(entry, data, len, true);
}

void VeltoCacheStore::WriteBody(VeltoCacheFile* entry, const void* data, uint32_t len) {
    Write(entry, data, len, false);
}

VeltoCacheStore::EntryList::iterator VeltoCacheStore::Find(const VeltoCacheFile* entry) {
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [entry](const auto& e) { return e.get() == entry; });
}

void VeltoCacheStore::Destroy(EntryList::iterator it) {
    std::unique_ptr<VeltoCacheFile> entry = std::move(*it);
    m_entries.erase(it);
    entry->RemoveStorage();
}

void VeltoCacheStore::OnFinisEntry(VeltoCacheFile* entry, bool failed) {
    VT_ASSERT(!entry->IsInCacheing());
    const auto it = Find(entry);
    if (it == m_entries.end()) {
        return;
    }
    if (entry->IsAutoPurge() || failed || !entry->IsValid()) {
        VLOG_DBG("Destroy Cache: %s\n", entry->GetURL().c_str());
        Destroy(it);
    } else {
        // The new response replaces whatever was listed for its URL.
        for (auto old = m_entries.begin(); old != m_entries.end();) {
            const auto next = std::next(old);
            if (old->get() != entry && (*old)->GetURL() == entry->GetURL() && !(*old)->IsInCacheing()) {
                Destroy(old);
            }
            old = next;
        }
    }
    UpdateStorageBlocks();
}

void VeltoCacheStore::DiscardEntry(VeltoCacheFile* entry) {
    const auto it = Find(entry);
    if (it != m_entries.end() && !entry->IsInCacheing()) {
        Destroy(it);
        UpdateStorageBlocks();
    }
}

void VeltoCacheStore::DiscardAll() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto next = std::next(it);
        if (!(*it)->IsInCacheing()) {
            Destroy(it);
        }
        it = next;
    }
    UpdateStorageBlocks();
}

void VeltoCacheStore::UpdateStorageBlocks() {
    m_used_blocks = 0;
    for (const auto& entry : m_entries) {
        VT_ASSERT(entry);
        m_used_blocks += entry->GetBlocks();
    }
}

void VeltoCacheStore::ApplyAutoPurge() {
    for (const auto& entry : m_entries) {
        VT_ASSERT(entry);
        if (VeltoCacheImpl::Instance().ShouldCacheURL(entry->GetURL().c_str())) {
            VLOG_DBG("Reserve Cache: %s\n", entry->GetURL().c_str());
            entry->SetAutoPurge(false);
        } else {
            VLOG_DBG("AutoPurge Cache: %s\n", entry->GetURL().c_str());
            entry->SetAutoPurge(true);
        }
    }
}

void VeltoCacheStore::CleanAutoPurge() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const auto next = std::next(it);
        if ((*it)->IsAutoPurge() && !(*it)->IsInCacheing()) {
            VLOG_DBG("Remove Cache: %s\n", (*it)->GetURL().c_str());
            Destroy(it);
        }
        it = next;
    }
}

void VeltoCacheStore::FlushStorage() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const auto next = std::next(it);
        VeltoCacheFile& entry = **it;
        VLOG_DBG("Flush Cache: %s\n", entry.GetURL().c_str());
        if (!entry.IsInCacheing()) {
            entry.Flush();
            m_entries.erase(it);
        } else {
            VLOG_WRN("Cache still in using: %s\n", entry.GetURL().c_str());
            entry.RemoveStorage();
        }
        it = next;
    }
}

void VeltoCacheStore::RefreshStorage() {
    ApplyAutoPurge();
    CleanAutoPurge();
    UpdateStorageBlocks();
}

void VeltoCacheStore::CloseStorage() {
    CleanAutoPurge();
    FlushStorage();
    UpdateStorageBlocks();
}
