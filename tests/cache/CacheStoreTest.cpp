#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "base/FileUtils.h"
#include "cache/CacheFixture.h"
#include "cache/VeltoCacheDisablePolicy.h"
#include "cache/VeltoCacheImpl.h"
#include "cache/VeltoCachePersistPolicy.h"
#include "cache/VeltoCacheStorageImpl.h"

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
