#pragma once

/// The browser's history or bookmarks: a file of fixed-size records and the slots in use, ordered by time so
/// that a full store forgets its oldest entry first.
///
/// Main loop thread. Every change is written and flushed at once: a television is switched off at the wall.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "browser/URLRecord.h"
#include "browser/VirtualDiskBase.h"

class ZPNURLStorage {
public:
    static constexpr uint32_t kHistoryCapacity = 512;
    static constexpr uint32_t kBookmarkCapacity = 256;

    ZPNURLStorage(const std::string& name, const std::string& path, uint32_t capacity);
    virtual ~ZPNURLStorage();
    ZPNURLStorage(const ZPNURLStorage&) = delete;
    ZPNURLStorage& operator=(const ZPNURLStorage&) = delete;

    /// Opens or creates the file; false leaves the store closed (nothing is saved, and it says why).
    bool Init();
    bool Sync();
    void Term();

    /// A text that doesn't fit its field is cut to fit. False, with the store as it was, when the store isn't
    /// open or the entry couldn't be written to the disk.
    bool SaveEntry(const std::string& title, const std::string& icon, const std::string& url);
    bool ReadEntry(uint32_t slot, std::string& json);
    bool ReadEntry(uint32_t slot, const std::string& format, std::string& out);
    bool ReadEntry(uint32_t slot, int64_t& time, std::string& title, std::string& icon, std::string& url);
    bool DeleteEntry(uint32_t slot);
    /// Every removal written first, then one flush of the disk.
    void RemoveEntryFromList(const std::vector<int>& slots);
    void RemoveAllEntry();
    /// The slots in use, oldest first.
    void GetEntryList(std::vector<int>& slots) const;

    uint32_t GetCount() const { return m_count; }
    uint32_t GetFreeCount() const { return m_entry_cunt - m_count; }
    const std::string& GetName() const { return m_name; }
    bool IsOpen() const { return m_disk.IsOpen(); }

    /// Saves 2 x n entries into a store of capacity n at `path` and prints what it reads back.
    static void Test(const std::string& path, uint32_t n);

private:
    struct EntryTimePair {
        uint32_t entry;
        int64_t time;
    };

    bool ReadValid(uint32_t slot, URLRecord& record);
    /// Takes the entry out of the lists and zeroes its record, without flushing the disk.
    bool Remove(uint32_t slot);
    uint32_t FindFreeSlot() const;
    uint32_t RemoveOldestEntry();
    void InsertEntryTimePair(uint32_t slot, int64_t time);
    void RemoveEntryTimePair(uint32_t slot);
    void LoadEntries();
    bool Persist(const char* what);

    uint32_t m_count = 0;
    uint32_t m_entry_cunt;
    std::string m_name;
    std::string m_path;
    std::vector<int32_t> m_slots;      // 1 in use, 0 free
    std::list<EntryTimePair> m_times;  // oldest first
    VirtualDiskBase m_disk;
};
