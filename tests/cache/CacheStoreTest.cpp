#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/FileUtils.h"
#include "cache/CacheFixture.h"
#include "cache/CacheIndex.h"
#include "cache/VeltoCacheDisablePolicy.h"
#include "cache/VeltoCacheImpl.h"
#include "cache/VeltoCachePersistPolicy.h"
#include "cache/VeltoCacheStorageImpl.h"
#include "support/FileTimes.h"

namespace {

constexpr uint32_t kLargeQuota = 1u << 20;

class CacheStore : public test::CacheDirTest {
protected:
    static void Cache(VeltoCacheStorageImpl& storage, const char* url, const std::string& body) {
        VeltoCacheEntry* entry = nullptr;
        ASSERT_TRUE(storage.CacheStart(url, &entry));
        storage.CacheHead(entry, "H: 1\n", 5);
        storage.CacheBody(entry, body.data(), static_cast<int>(body.size()));
        storage.CacheFinish(entry, false);
    }
    bool Has(const std::string& name) const {
        const auto dirs = Subdirectories();
        return std::find(dirs.begin(), dirs.end(), name) != dirs.end();
    }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(Path(name)) << text; }
};

// Where time_t has 32 bits, an entry written after January 2038 must still be found, measured and served,
// and of two entries of one URL the one saved last kept.
TEST_F(CacheStore, ServesEntriesWrittenAfter2038AndKeepsTheOneSavedLast) {
    {
        VeltoCacheStorageImpl storage(m_root, kLargeQuota);
        Cache(storage, "http://a.tv/x", "body");
    }
    ASSERT_EQ(Subdirectories().size(), 1u);
    const std::string first = Path(Subdirectories()[0]);
    const std::string second = Path("tmp_second");
    std::filesystem::copy(first, second);
    for (const char* name : {"/index", "/head", "/body", ""}) {
        ASSERT_TRUE(test::SetFileTime(first + name, test::kPast2038 + 60)) << name;
        ASSERT_TRUE(test::SetFileTime(second + name, test::kPast2038)) << name;
    }

    VeltoCacheStorageImpl storage(m_root, kLargeQuota);
    EXPECT_EQ(storage.Store().EntryCount(), 1u);
    EXPECT_EQ(Subdirectories(), std::vector<std::string>{first.substr(m_root.size() + 1)});
    test::RecordingClient client;
    ASSERT_TRUE(storage.LoadCache("http://a.tv/x", &client));
    EXPECT_EQ(client.body, "body");
}

TEST_F(CacheStore, LoadsItsEntriesAndDeletesOnlyTheBrokenOnesItMade) {
    {
        VeltoCacheStorageImpl storage(m_root, kLargeQuota);
        Cache(storage, "http://a.tv/x", "body");
    }
    ASSERT_EQ(Subdirectories().size(), 1u);
    ASSERT_TRUE(MakeDir(Path("tmp_broken")));  // an interrupted caching: no head, no body
    Write("tmp_broken/index", "http://a.tv/y");
    ASSERT_TRUE(MakeDir(Path("photos")));  // not the cache's: never touched
    Write("photos/holiday.jpg", "jpeg");
    ASSERT_TRUE(MakeDir(Path("tmp_albums")));  // named like an entry, but holding someone's files
    Write("tmp_albums/index", "list");
    Write("tmp_albums/cover.jpg", "jpeg");
    Write("notes.txt", "text");

    VeltoCacheStorageImpl storage(m_root, kLargeQuota);
    EXPECT_EQ(storage.Store().EntryCount(), 1u);
    test::RecordingClient client;
    EXPECT_TRUE(storage.LoadCache("http://a.tv/x", &client));
    EXPECT_FALSE(Has("tmp_broken"));
    EXPECT_TRUE(IsFile(Path("photos/holiday.jpg"), true));
    EXPECT_TRUE(IsFile(Path("tmp_albums/cover.jpg"), true));
    EXPECT_TRUE(IsFile(Path("notes.txt"), true));
}

// What a power cut, a full disk or another program can leave of an entry that was complete once.
struct Damage {
    const char* name;
    std::function<void(const std::string& dir)> apply;
    bool whileRunning = true;  // also found by a process that loaded the entry before the damage
};

void Truncate(const std::string& path, off_t length) {
    ASSERT_EQ(truncate(path.c_str(), length), 0) << path;
}

void Overwrite(const std::string& path, const std::function<void(std::string&)>& change) {
    std::string bytes;
    ASSERT_TRUE(ReadFileAsString(path, bytes));
    change(bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void Replace(const std::string& path, const std::function<int(const char*)>& make) {
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(make(path.c_str()), 0) << path;
}

const Damage kDamages[] = {
    {"BodyCutToHalf", [](const std::string& dir) { Truncate(dir + "/body", 2048); }},
    {"BodyEmptied", [](const std::string& dir) { Truncate(dir + "/body", 0); }},
    {"BodyZeroed",
     [](const std::string& dir) {
         Overwrite(dir + "/body", [](std::string& b) { b.assign(b.size(), '\0'); });
     }},
    {"BodyScrambled",
     [](const std::string& dir) {
         Overwrite(dir + "/body", [](std::string& b) { std::swap(b[10], b[11]); });
     }},
    {"BodyGrown",
     [](const std::string& dir) { Overwrite(dir + "/body", [](std::string& b) { b += "more"; }); }},
    {"HeadCut", [](const std::string& dir) { Truncate(dir + "/head", 3); }},
    {"HeadChanged",
     [](const std::string& dir) { Overwrite(dir + "/head", [](std::string& h) { h[0] = 'X'; }); }},
    {"IndexWithoutItsLengths",
     [](const std::string& dir) {
         Overwrite(dir + "/index", [](std::string& i) { i.resize(i.find('\n')); });
     },
     false},
    {"IndexCutInItsLengths",
     [](const std::string& dir) {
         Overwrite(dir + "/index", [](std::string& i) { i.resize(i.size() - 5); });
     },
     false},
    {"BodyAPipe",
     [](const std::string& dir) { Replace(dir + "/body", [](const char* p) { return mkfifo(p, 0600); }); }},
    {"BodyALink",
     [](const std::string& dir) {
         Replace(dir + "/body", [&](const char* p) { return symlink("/etc/hostname", p); });
     }},
    {"BodyAFolder",
     [](const std::string& dir) { Replace(dir + "/body", [](const char* p) { return mkdir(p, 0700); }); }},
    {"HeadAPipe",
     [](const std::string& dir) { Replace(dir + "/head", [](const char* p) { return mkfifo(p, 0600); }); }},
};

class DamagedEntries : public CacheStore, public testing::WithParamInterface<Damage> {};

// Damaged at rest (found at the next start) or under a running process (found when it is served): never
// served, its directory gone, and the next load goes to the network.
TEST_P(DamagedEntries, AreDroppedAndNeverServed) {
    std::string body(4096, '\0');
    for (size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>('a' + i % 26);
    }
    for (const bool restart : {true, false}) {
        if (!restart && !GetParam().whileRunning) {
            continue;
        }
        {
            VeltoCacheStorageImpl storage(m_root, kLargeQuota);
            Cache(storage, "http://a.tv/x", body);
        }
        ASSERT_EQ(Subdirectories().size(), 1u);
        auto storage = std::make_unique<VeltoCacheStorageImpl>(m_root, kLargeQuota);
        GetParam().apply(Path(Subdirectories()[0]));
        if (restart) {
            storage = std::make_unique<VeltoCacheStorageImpl>(m_root, kLargeQuota);
        }
        test::RecordingClient client;
        EXPECT_FALSE(storage->LoadCache("http://a.tv/x", &client))
            << (restart ? "after a restart" : "running");
        EXPECT_TRUE(client.calls.empty());
        EXPECT_TRUE(Subdirectories().empty());
        storage.reset();
        VeltoCacheStorageImpl again(m_root, kLargeQuota);
        EXPECT_EQ(again.Store().EntryCount(), 0u);
        EXPECT_TRUE(Subdirectories().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedEntries, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST_F(CacheStore, DiscardingEverythingServesNothingStaleAndGoesOnCaching) {
    VeltoCacheStorageImpl storage(m_root, kLargeQuota);
    Cache(storage, "http://a.tv/x", "body");
    ASSERT_TRUE(MakeDir(Path("photos")));  // not the cache's: never touched
    Write("photos/holiday.jpg", "jpeg");
    storage.Store().DiscardAll();
    test::RecordingClient client;
    EXPECT_FALSE(storage.LoadCache("http://a.tv/x", &client));
    EXPECT_EQ(Subdirectories(), (std::vector<std::string>{"photos"}));
    Cache(storage, "http://a.tv/x", "again");
    test::RecordingClient again;
    EXPECT_TRUE(storage.LoadCache("http://a.tv/x", &again));
    EXPECT_EQ(again.body, "again");
}

TEST_F(CacheStore, DeletesAtStartTheEntriesBeyondTheQuota) {
    uint32_t perEntry = 0;
    {
        VeltoCacheStorageImpl storage(m_root, kLargeQuota);
        for (const char* url : {"http://a.tv/1", "http://a.tv/2", "http://a.tv/3"}) {
            Cache(storage, url, std::string(4096, 'x'));
        }
        perEntry = storage.Store().UsedBlocks() / 3;
        ASSERT_GT(perEntry, 0u);
    }
    VeltoCacheStorageImpl storage(m_root, perEntry * 2 + perEntry / 2);
    EXPECT_EQ(storage.Store().EntryCount(), 2u);
    EXPECT_EQ(Subdirectories().size(), 2u);
    EXPECT_EQ(storage.Store().UsedBlocks(), perEntry * 2);
}

// A sparse file takes few blocks whatever its length: an entry that no caching under the quota could have
// written is not loaded, so that its files are never read into memory.
TEST_F(CacheStore, DeletesAtStartAnEntryLongerThanTheQuotaHolds) {
    constexpr uint32_t kQuota = 2048;
    constexpr off_t kLength = 64 << 20;
    for (const char* grown : {"/body", "/index"}) {
        {
            VeltoCacheStorageImpl storage(m_root, kQuota);
            Cache(storage, "http://a.tv/x", "body");
        }
        ASSERT_EQ(Subdirectories().size(), 1u);
        const std::string dir = Path(Subdirectories()[0]);
        Truncate(dir + grown, kLength);
        std::string text;
        ASSERT_TRUE(ReadFileAsString(dir + "/index", text));
        CacheIndex index;
        if (std::string(grown) == "/body" && CacheIndex::Decode(text, index)) {
            std::string body;
            ASSERT_TRUE(ReadFileAsString(dir + "/body", body));
            CacheDigest digest;
            digest.Add(body.data(), body.size());
            index.bodyLength = body.size();
            index.bodyDigest = digest.Value();
            std::ofstream(dir + "/index", std::ios::binary | std::ios::trunc) << index.Encode();
        }
        VeltoCacheStorageImpl storage(m_root, kQuota);
        EXPECT_EQ(storage.Store().EntryCount(), 0u) << grown;
        test::RecordingClient client;
        EXPECT_FALSE(storage.LoadCache("http://a.tv/x", &client)) << grown;
        EXPECT_TRUE(client.body.empty()) << grown;
        EXPECT_TRUE(Subdirectories().empty()) << grown;
    }
}

TEST_F(CacheStore, RefusesNewEntriesOnceFull) {
    uint32_t used = 0;
    {
        VeltoCacheStorageImpl storage(m_root, kLargeQuota);
        Cache(storage, "http://a.tv/1", "body");
        used = storage.Store().UsedBlocks();
    }
    VeltoCacheStorageImpl storage(m_root, used);
    ASSERT_TRUE(storage.Store().IsFull());
    VeltoCacheEntry* entry = reinterpret_cast<VeltoCacheEntry*>(&storage);
    EXPECT_FALSE(storage.CacheStart("http://a.tv/2", &entry));
    EXPECT_EQ(entry, nullptr);
}

TEST_F(CacheStore, RemovesWhatAWhiteListNoLongerAcceptsIdleAtOnceAndInCachingAtItsEnd) {
    VeltoCacheStorageImpl storage(m_root, kLargeQuota);
    Cache(storage, "http://a.tv/idle", "body");
    Cache(storage, "http://b.tv/kept", "body");
    VeltoCacheEntry* caching = nullptr;
    ASSERT_TRUE(storage.CacheStart("http://a.tv/busy", &caching));
    ASSERT_EQ(Subdirectories().size(), 3u);

    VeltoCachePersistPolicy::Instance().SetWhiteList({"http://b.tv/"});
    storage.OnWhiteListUpdated();
    EXPECT_EQ(Subdirectories().size(), 2u);
    test::RecordingClient client;
    EXPECT_FALSE(storage.LoadCache("http://a.tv/idle", &client));
    EXPECT_TRUE(storage.LoadCache("http://b.tv/kept", &client));

    storage.CacheBody(caching, "body", 4);
    storage.CacheFinish(caching, false);
    EXPECT_EQ(Subdirectories().size(), 1u);
    EXPECT_FALSE(storage.LoadCache("http://a.tv/busy", &client));
}

TEST_F(CacheStore, KeepsNothingAndCachesNothingUnderTheDisablePolicy) {
    VeltoCacheStorageImpl storage(m_root, kLargeQuota);
    Cache(storage, "http://a.tv/x", "body");
    VeltoCacheImpl::Instance().SetPolicy(&VeltoCacheDisablePolicy::Instance());
    storage.OnWhiteListUpdated();
    EXPECT_TRUE(Subdirectories().empty());
    VeltoCacheEntry* entry = nullptr;
    EXPECT_FALSE(storage.CacheStart("http://a.tv/x", &entry));
}

TEST_F(CacheStore, InstallsItselfOnlyOverAUsableRoot) {
    {
        VeltoCacheStorageImpl storage(m_root, kLargeQuota);
        EXPECT_EQ(VeltoCacheStorage::GetCacheStorage(), &storage);
    }
    EXPECT_EQ(VeltoCacheStorage::GetCacheStorage(), nullptr);
    VeltoCacheStorageImpl off("", kLargeQuota);
    EXPECT_EQ(VeltoCacheStorage::GetCacheStorage(), nullptr);
    VeltoCacheEntry* entry = nullptr;
    EXPECT_FALSE(off.CacheStart("http://a.tv/x", &entry));
    test::RecordingClient client;
    EXPECT_FALSE(off.LoadCache("http://a.tv/x", &client));
}

}  // namespace
