#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "base/FileUtils.h"
#include "cache/CacheFixture.h"
#include "cache/VeltoCacheStorageImpl.h"
#include "support/TimeScale.h"

namespace {

constexpr uint32_t kLargeQuota = 1u << 20;
constexpr int kUrls = 4;
// Rounds of killing the writer: at least the first, and up to the second while none has yet left an entry to
// serve and to cut, as a busy machine's writer may be too slow to finish one before it dies.
constexpr int kRounds = 20;
constexpr int kMostRounds = 200;

std::string Url(int i) {
    return "http://a.tv/" + std::to_string(i % kUrls);
}

// Each version of a response has its own head and a body that only it has, of its own length.
std::string Head(int version) {
    return "HTTP/1.1 200 OK\nX-Version: " + std::to_string(version) + "\n";
}

std::string Body(int version) {
    std::string body(static_cast<size_t>(3000 + (version % 7) * 1500), '\0');
    for (size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>('a' + (i + static_cast<size_t>(version)) % 26);
    }
    return body;
}

[[noreturn]] void CacheForEver(const std::string& root, int first) {
    VeltoCacheStorageImpl storage(root, kLargeQuota);
    for (int version = first;; ++version) {
        VeltoCacheEntry* entry = nullptr;
        if (!storage.CacheStart(Url(version).c_str(), &entry)) {
            continue;
        }
        const std::string head = Head(version);
        storage.CacheHead(entry, head.data(), static_cast<int>(head.size()));
        const std::string body = Body(version);
        for (size_t at = 0; at < body.size(); at += 1000) {
            const std::string chunk = body.substr(at, 1000);
            storage.CacheBody(entry, chunk.data(), static_cast<int>(chunk.size()));
        }
        storage.CacheFinish(entry, false);
    }
}

class CacheKill : public test::CacheDirTest {};

// Killed at a random point of its work, and then, as a power cut may leave it, with the body of some complete
// entries cut short after their index was in place: every entry served is whole, and none that was cut.
TEST_F(CacheKill, LeavesEveryEntryWholeOrGoneWhereverTheProcessDies) {
    std::mt19937 random(12345);
    int served = 0;
    int cut = 0;
    for (int round = 0; round < kRounds || ((served == 0 || cut == 0) && round < kMostRounds); ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CacheForEver(m_root, round * 1000);
        }
        // A random point in the child's work: the delay is what picks it. Where the tests run slower the
        // child's work takes longer, and the span of it that the delay picks from grows by the same factor.
        const std::chrono::duration<double, std::micro> delay(2000 + random() % 20000);
        std::this_thread::sleep_for(delay * test::TimeScale());
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        for (const std::string& name : Subdirectories()) {
            struct stat body {};
            const std::string dir = Path(name);
            if (random() % 3 == 0 && IsFile(dir + "/index", true) &&
                stat((dir + "/body").c_str(), &body) == 0) {
                ASSERT_EQ(truncate((dir + "/body").c_str(), body.st_size / 2), 0);
                ++cut;
            }
        }

        VeltoCacheStorageImpl storage(m_root, kLargeQuota);
        EXPECT_EQ(Subdirectories().size(), storage.Store().EntryCount()) << "round " << round;
        for (int i = 0; i < kUrls; ++i) {
            test::RecordingClient client;
            if (!storage.LoadCache(Url(i).c_str(), &client)) {
                continue;
            }
            ++served;
            const size_t at = client.head.find("X-Version: ");
            ASSERT_NE(at, std::string::npos) << client.head;
            const int version = std::stoi(client.head.substr(at + 11));
            EXPECT_EQ(client.head, Head(version));
            EXPECT_TRUE(client.body == Body(version)) << "round " << round << " version " << version;
        }
    }
    // Otherwise the rounds above proved nothing.
    EXPECT_GT(served, 0);
    EXPECT_GT(cut, 0);
}

}  // namespace
