#include "browser/ZPNURLStorage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/WallClock.h"
#include "browser/StorageLog.h"

namespace {

constexpr size_t kHeader = 16;  // magic, time and spare

}  // namespace

ZPNURLStorage::ZPNURLStorage(const std::string& name, const std::string& path, uint32_t capacity)
    : m_entry_cunt(capacity),
      m_name(name),
      m_path(path),
      m_slots(capacity, 0),
      m_disk(path, static_cast<int32_t>(URLRecord::kSize), static_cast<int32_t>(capacity)) {
    VT_DBG(StorageLog(), "ZPNURLStorage[%s]::%s\n", m_name.c_str(), "ZPNURLStorage");
}

ZPNURLStorage::~ZPNURLStorage() {
    VT_DBG(StorageLog(), "ZPNURLStorage[%s]::%s\n", m_name.c_str(), "~ZPNURLStorage");
    Term();
}

bool ZPNURLStorage::Init() {
    VT_DBG(StorageLog(), "ZPNURLStorage[%s]::%s\n", m_name.c_str(), "Init");
    if (!m_disk.Open()) {
        VT_ERR(StorageLog(), "ZPNURLStorage[%s]::cannot open %s (%s): nothing will be saved\n",
               m_name.c_str(), m_path.c_str(), strerror(errno));
        return false;
    }
    LoadEntries();
    return true;
}

bool ZPNURLStorage::Sync() {
    VT_DBG(StorageLog(), "ZPNURLStorage[%s]::%s\n", m_name.c_str(), "Sync");
    return m_disk.Sync();
}

void ZPNURLStorage::Term() {
    VT_DBG(StorageLog(), "ZPNURLStorage[%s]::%s\n", m_name.c_str(), "Term");
    m_disk.Close();
}

bool ZPNURLStorage::Persist(const char* what) {
    if (m_disk.Sync()) {
        return true;
    }
    VT_ERR(StorageLog(), "ZPNURLStorage[%s]::%s not on the disk of %s (%s)\n", m_name.c_str(), what,
           m_path.c_str(), strerror(errno));
    return false;
}

// An entry that can't reach the disk is not listed either: the lists, the file and the answer agree, and the
// entry it would have evicted stays.
bool ZPNURLStorage::SaveEntry(const std::string& title, const std::string& icon, const std::string& url) {
    VT_DBG(StorageLog(), "ZPNURLStorage[%s]::%s:%s\n", m_name.c_str(), "SaveEntry", title.c_str());
    if (!m_disk.IsOpen()) {
        return false;
    }
    URLRecord record;
    record.Fill(wall_clock::NowSeconds(), title, icon, url);
    const bool full = GetFreeCount() == 0;
    const EntryTimePair evicted = full && !m_times.empty() ? m_times.front() : EntryTimePair{m_entry_cunt, 0};
    const uint32_t idx = full ? RemoveOldestEntry() : FindFreeSlot();
    VT_DEBUG_ASSERT(StorageLog(), idx < m_entry_cunt);
    URLRecord previous;
    m_disk.ReadBlock(static_cast<int32_t>(idx), previous.Data());
    InsertEntryTimePair(idx, record.GetTime());
    if (m_disk.WriteBlock(static_cast<int32_t>(idx), record.Data()) && Persist("an entry")) {
        return true;
    }
    RemoveEntryTimePair(idx);
    m_disk.WriteBlock(static_cast<int32_t>(idx), previous.Data());
    if (evicted.entry < m_entry_cunt) {
        m_times.push_front(evicted);  // it was the oldest, before any of the same time
        m_slots[evicted.entry] = 1;
        ++m_count;
    }
    return false;
}

bool ZPNURLStorage::ReadValid(uint32_t slot, URLRecord& record) {
    VT_DBG(StorageLog(), "ZPNURLStorage[%s]::%s:%u\n", m_name.c_str(), "ReadEntry", slot);
    if (slot >= m_entry_cunt || m_slots[slot] == 0) {
        return false;
    }
    if (m_disk.ReadBlock(static_cast<int32_t>(slot), record.Data()) && record.IsValid()) {
        return true;
    }
    DeleteEntry(slot);
    return false;
}

bool ZPNURLStorage::ReadEntry(uint32_t slot, std::string& json) {
    URLRecord record;
    if (!ReadValid(slot, record)) {
        return false;
    }
    json = record.ToJSON();
    return true;
}

bool ZPNURLStorage::ReadEntry(uint32_t slot, const std::string& format, std::string& out) {
    URLRecord record;
    if (!ReadValid(slot, record)) {
        return false;
    }
    out = record.Format(format);
    return true;
}

bool ZPNURLStorage::ReadEntry(uint32_t slot, int64_t& time, std::string& title, std::string& icon,
                              std::string& url) {
    URLRecord record;
    if (!ReadValid(slot, record)) {
        return false;
    }
    record.GetFields(time, title, icon, url);
    return true;
}

bool ZPNURLStorage::Remove(uint32_t slot) {
    VT_DBG(StorageLog(), "ZPNURLStorage[%s]::%s(%u)\n", m_name.c_str(), "DeleteEntry", slot);
    if (slot >= m_entry_cunt || m_slots[slot] == 0) {
        return false;
    }
    RemoveEntryTimePair(slot);
    const URLRecord empty;
    return m_disk.WriteBlock(static_cast<int32_t>(slot), empty.Data());
}

bool ZPNURLStorage::DeleteEntry(uint32_t slot) {
    return Remove(slot) && Persist("a removal");
}

void ZPNURLStorage::RemoveEntryFromList(const std::vector<int>& slots) {
    VT_DBG(StorageLog(), "ZPNURLStorage[%s]::%s\n", m_name.c_str(), "RemoveEntryFromList");
    bool removed = false;
    for (int slot : slots) {
        if (slot >= 0) {
            removed = Remove(static_cast<uint32_t>(slot)) || removed;
        }
    }
    if (removed) {
        Persist("a removal");
    }
}

void ZPNURLStorage::RemoveAllEntry() {
    VT_DBG(StorageLog(), "ZPNURLStorage[%s]::%s\n", m_name.c_str(), "RemoveAllEntry");
    const URLRecord empty;
    for (uint32_t slot = 0; slot < m_entry_cunt; ++slot) {
        m_disk.WriteBlock(static_cast<int32_t>(slot), empty.Data());
    }
    m_count = 0;
    std::fill(m_slots.begin(), m_slots.end(), 0);
    m_times.clear();
    Persist("the removal of every entry");
}

void ZPNURLStorage::GetEntryList(std::vector<int>& slots) const {
    VT_DBG(StorageLog(), "ZPNURLStorage[%s]::%s\n", m_name.c_str(), "GetEntryList");
    slots.clear();
    for (const EntryTimePair& pair : m_times) {
        slots.push_back(static_cast<int>(pair.entry));
    }
}

uint32_t ZPNURLStorage::FindFreeSlot() const {
    for (uint32_t slot = 0; slot < m_entry_cunt; ++slot) {
        if (m_slots[slot] == 0) {
            return slot;
        }
    }
    return m_entry_cunt;
}

uint32_t ZPNURLStorage::RemoveOldestEntry() {
    if (m_times.empty()) {
        return m_entry_cunt;
    }
    const EntryTimePair p = m_times.front();
    m_times.pop_front();
    VT_DEBUG_ASSERT(StorageLog(), p.entry < m_entry_cunt);
    m_slots[p.entry] = 0;
    --m_count;
    return p.entry;
}

void ZPNURLStorage::InsertEntryTimePair(uint32_t idx, int64_t time) {
    VT_DEBUG_ASSERT(StorageLog(), idx < m_entry_cunt);
    auto later = std::find_if(m_times.begin(), m_times.end(), [time](const EntryTimePair& pair) {
        return static_cast<uint64_t>(pair.time) > static_cast<uint64_t>(time);
    });
    m_times.insert(later, EntryTimePair{idx, time});
    m_slots[idx] = 1;
    ++m_count;
}

void ZPNURLStorage::RemoveEntryTimePair(uint32_t idx) {
    VT_DEBUG_ASSERT(StorageLog(), idx < m_entry_cunt);
    auto found = std::find_if(m_times.begin(), m_times.end(),
                              [idx](const EntryTimePair& pair) { return pair.entry == idx; });
    if (found == m_times.end()) {
        return;
    }
    m_times.erase(found);
    m_slots[idx] = 0;
    --m_count;
}

void ZPNURLStorage::LoadEntries() {
    m_count = 0;
    m_times.clear();
    for (uint32_t slot = 0; slot < m_entry_cunt; ++slot) {
        URLRecord record;
        if (m_disk.Read(static_cast<int64_t>(slot) * URLRecord::kSize, record.Data(), kHeader) &&
            record.HasMagic()) {
            InsertEntryTimePair(slot, record.GetTime());
        } else {
            m_slots[slot] = 0;
        }
    }
}

void ZPNURLStorage::Test(const std::string& path, uint32_t n) {
    ZPNURLStorage store("test", path, n);
    store.Init();
    for (uint32_t i = 0; i < 2 * n; ++i) {
        const std::string stars(i, '*');
        store.SaveEntry("TITLE:" + stars, "ICON:" + stars, "URL:" + stars);
        store.Sync();
    }
    VT_OUT(StorageLog(), "storage count:%u\n", store.GetCount());
    for (uint32_t i = 0; i < 2 * n; ++i) {
        std::string entry;
        if (store.ReadEntry(i, "time:%lld, title:%s, icon:%s, url:%s", entry)) {
            VT_OUT(StorageLog(), "entry[%u]::%s\n", i, entry.c_str());
        }
    }
}
