#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "cache/CacheFixture.h"
#include "cache/MemoryFile.h"
#include "cache/VeltoCacheFile.h"
#include "cache/VeltoCacheStorageImpl.h"

namespace {

constexpr uint32_t kLargeQuota = 1u << 20;

class CacheEntries : public test::CacheDirTest {
protected:
    // Streams one response into the storage as the engine would.
    static void Cache(VeltoCacheStorageImpl& storage, const char* url, const std::string& head,
                      const std::vector<std::string>& body, bool failed = false) {
        VeltoCacheEntry* entry = nullptr;
        ASSERT_TRUE(storage.CacheStart(url, &entry));
        ASSERT_NE(entry, nullptr);
        storage.CacheHead(entry, head.data(), static_cast<int>(head.size()));
        for (const std::string& chunk : body) {
            storage.CacheBody(entry, chunk.data(), static_cast<int>(chunk.size()));
        }
        storage.CacheFinish(entry, failed);
    }
};

TEST_F(CacheEntries, PlayBackEveryCompleteHeadLineAndTheBodyInChunksOf1024) {
    VeltoCacheStorageImpl storage(m_root, kLargeQuota);
    const std::string body(2500, 'b');
    Cache(storage, "http://a.tv/x", "HTTP/1.1 200 OK\nA: 1\nunterminated",
          {body.substr(0, 100), body.substr(100)});
    test::RecordingClient client;
    ASSERT_TRUE(storage.LoadCache("http://a.tv/x", &client));
    EXPECT_EQ(client.heads, (std::vector<std::string>{"HTTP/1.1 200 OK\n", "A: 1\n"}));
    EXPECT_EQ(client.chunks, (std::vector<int>{1024, 1024, 452}));
    EXPECT_EQ(client.body, body);
    EXPECT_EQ(client.calls, (std::vector<std::string>{"start", "finish"}));

    Cache(storage, "http://a.tv/empty", "", {});
    test::RecordingClient empty;
    ASSERT_TRUE(storage.LoadCache("http://a.tv/empty", &empty));
    EXPECT_EQ(empty.calls, (std::vector<std::string>{"start", "finish"}));
    EXPECT_TRUE(empty.heads.empty() && empty.chunks.empty());
}

TEST_F(CacheEntries, DiscardAFailedResponseWithItsDirectory) {
    VeltoCacheStorageImpl storage(m_root, kLargeQuota);
    Cache(storage, "http://a.tv/x", "H: 1\n", {"body"}, true);
    test::RecordingClient client;
    EXPECT_FALSE(storage.LoadCache("http://a.tv/x", &client));
    EXPECT_TRUE(client.calls.empty());
    EXPECT_TRUE(Subdirectories().empty());
}

TEST_F(CacheEntries, AreNotServedWhileBeingCached) {
    VeltoCacheStorageImpl storage(m_root, kLargeQuota);
    VeltoCacheEntry* entry = nullptr;
    ASSERT_TRUE(storage.CacheStart("http://a.tv/x", &entry));
    test::RecordingClient client;
    EXPECT_FALSE(storage.LoadCache("http://a.tv/x", &client));
    VeltoCacheEntry* second = nullptr;
    EXPECT_FALSE(storage.CacheStart("http://a.tv/x", &second));
    EXPECT_EQ(second, nullptr);
    storage.CacheFinish(entry, false);
    EXPECT_TRUE(storage.LoadCache("http://a.tv/x", &client));
}

TEST_F(CacheEntries, ReplaceAnIdleEntryOfTheSameURLOnceTheNewResponseIsComplete) {
    VeltoCacheStorageImpl storage(m_root, kLargeQuota);
    Cache(storage, "http://a.tv/x", "V: 1\n", {"old"});
    Cache(storage, "http://a.tv/x", "V: 2\n", {"new"}, true);
    test::RecordingClient kept;
    ASSERT_TRUE(storage.LoadCache("http://a.tv/x", &kept));
    EXPECT_EQ(kept.body, "old");
    Cache(storage, "http://a.tv/x", "V: 2\n", {"new"});
    test::RecordingClient replaced;
    ASSERT_TRUE(storage.LoadCache("http://a.tv/x", &replaced));
    EXPECT_EQ(replaced.body, "new");
    EXPECT_EQ(Subdirectories().size(), 1u);
}

TEST_F(CacheEntries, ThatCannotBeReadAreAMissBeforeTheClientHearsAnything) {
    VeltoCacheStorageImpl storage(m_root, kLargeQuota);
    Cache(storage, "http://a.tv/x", "H: 1\n", {"body"});
    ASSERT_EQ(Subdirectories().size(), 1u);
    ASSERT_TRUE(RemovePath(Path(Subdirectories()[0] + "/body")));
    test::RecordingClient client;
    EXPECT_FALSE(storage.LoadCache("http://a.tv/x", &client));
    EXPECT_TRUE(client.calls.empty());
    EXPECT_TRUE(Subdirectories().empty());
}

TEST_F(CacheEntries, WithADroppedChunkAreNeverServedEvenIfThePolicyStillWantsThem) {
    VeltoCacheStorageImpl storage(m_root, 4);
    VeltoCacheEntry* entry = nullptr;
    ASSERT_TRUE(storage.CacheStart("http://a.tv/x", &entry));
    const std::string big(8192, 'x');  // 16 blocks: past the quota, so dropped
    storage.CacheBody(entry, big.data(), static_cast<int>(big.size()));
    storage.OnWhiteListUpdated();  // the policy pass clears the purge mark of an accepted URL
    storage.CacheBody(entry, "tail", 4);
    storage.CacheFinish(entry, false);
    test::RecordingClient client;
    EXPECT_FALSE(storage.LoadCache("http://a.tv/x", &client));
    EXPECT_TRUE(Subdirectories().empty());
}

TEST_F(CacheEntries, WithAFailedWriteAreDiscarded) {
    // The file-size limit makes the body write fail; a child process keeps the limit to itself.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        VeltoCacheStorageImpl storage(m_root, kLargeQuota);
        VeltoCacheEntry* entry = nullptr;
        if (!storage.CacheStart("http://a.tv/x", &entry)) {
            _exit(2);
        }
        const std::string body(1000, 'b');
        storage.CacheHead(entry, "H: 1\n", 5);
        storage.CacheBody(entry, body.data(), static_cast<int>(body.size()));
        storage.CacheFinish(entry, false);
        test::RecordingClient client;
        _exit(storage.LoadCache("http://a.tv/x", &client) || !client.calls.empty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Subdirectories().empty());
}

TEST(MemoryFile, FillsBlocksInOrderAndReadsAcrossThem) {
    MemoryFile file(4);
    ASSERT_TRUE(file.Write("0123456789", 10));
    EXPECT_EQ(file.BlockCount(), 3u);
    char out[8] = {};
    EXPECT_EQ(file.PRead(5, out, 3), 3u);
    EXPECT_EQ(std::string(out, 3), "567");
    EXPECT_EQ(file.PRead(2, out, 8), 8u);
    EXPECT_EQ(std::string(out, 8), "23456789");
    EXPECT_EQ(file.PRead(9, out, 8), 1u);
}

}  // namespace
