#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "base/WallClock.h"
#include "browser/ZPNURLStorage.h"
#include "support/FileTimes.h"

// The disk's flushes, counted, and failed on demand as a full or failing disk fails them.
int g_syncs = 0;
bool g_failSyncs = false;

extern "C" int __real_fdatasync(int fd);
extern "C" int __wrap_fdatasync(int fd) {
    ++g_syncs;
    if (g_failSyncs) {
        errno = ENOSPC;
        return -1;
    }
    return __real_fdatasync(fd);
}

namespace {

class URLStorageTest : public ::testing::Test {
protected:
    URLStorageTest() {
        char pattern[] = "/tmp/urlstore.XXXXXX";
        m_dir = mkdtemp(pattern);
        m_path = m_dir + "/hist.dat";
    }
    ~URLStorageTest() override { RemoveFileOrDir(m_dir); }

    int64_t FileSize() const {
        FileFacts facts;
        return GetPathFacts(m_path, true, facts) ? facts.size : -1;
    }
    static std::vector<int> List(const ZPNURLStorage& store) {
        std::vector<int> slots;
        store.GetEntryList(slots);
        return slots;
    }

    std::string m_dir;
    std::string m_path;
};

TEST_F(URLStorageTest, AFullStoreForgetsItsOldestEntryFirst) {
    ZPNURLStorage store("history", m_path, 4);
    ASSERT_TRUE(store.Init());
    EXPECT_EQ(FileSize(), 4 * 512);
    EXPECT_EQ(store.GetCount(), 0u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(
            store.SaveEntry("title " + std::to_string(i), "", "http://127.0.0.1/" + std::to_string(i)));
    }
    EXPECT_EQ(List(store), (std::vector<int>{1, 2, 3, 0}));  // slot 0 held the oldest, and took the fifth
    int64_t time = 0;
    std::string title, icon, url;
    ASSERT_TRUE(store.ReadEntry(0, time, title, icon, url));
    EXPECT_EQ(title, "title 4");
    EXPECT_EQ(url, "http://127.0.0.1/4");

    EXPECT_FALSE(store.DeleteEntry(7));
    EXPECT_TRUE(store.DeleteEntry(2));
    EXPECT_FALSE(store.DeleteEntry(2));
    store.RemoveAllEntry();
    EXPECT_TRUE(List(store).empty());
    store.SaveEntry("again", "", "u");
    EXPECT_EQ(List(store), (std::vector<int>{0}));
}

int64_t g_clock = 0;

// Entries are stamped with the wall clock, and the oldest goes first, on either side of January 2038.
TEST_F(URLStorageTest, StampsEntriesWithTheClockPast2038) {
    wall_clock::SetSourceForTesting([] { return g_clock; });
    ZPNURLStorage store("history", m_path, 2);
    ASSERT_TRUE(store.Init());
    const int64_t stamps[] = {test::kPast2038 - 1, test::kPast2038, test::kPast2038 + 1};
    for (size_t i = 0; i < 3; ++i) {
        g_clock = stamps[i];
        ASSERT_TRUE(store.SaveEntry("t" + std::to_string(i), "", "http://127.0.0.1/" + std::to_string(i)));
    }
    wall_clock::SetSourceForTesting(nullptr);
    EXPECT_EQ(List(store), (std::vector<int>{1, 0}));  // the oldest gave its slot to the third
    int64_t time = 0;
    std::string title, icon, url;
    ASSERT_TRUE(store.ReadEntry(1, time, title, icon, url));
    EXPECT_EQ(time, test::kPast2038);
    ASSERT_TRUE(store.ReadEntry(0, time, title, icon, url));
    EXPECT_EQ(time, test::kPast2038 + 1);
    EXPECT_EQ(title, "t2");
}

// A store file last written after January 2038 still holds its entries where time_t has 32 bits: its size
// is read with the rest of its facts.
TEST_F(URLStorageTest, KeepsTheEntriesOfAFileWrittenAfter2038) {
    {
        ZPNURLStorage store("history", m_path, 4);
        ASSERT_TRUE(store.Init());
        ASSERT_TRUE(store.SaveEntry("kept", "", "http://127.0.0.1/kept"));
    }
    ASSERT_TRUE(test::SetFileTime(m_path, test::kPast2038));
    ZPNURLStorage store("history", m_path, 4);
    ASSERT_TRUE(store.Init());
    ASSERT_EQ(List(store), (std::vector<int>{0}));
    int64_t time = 0;
    std::string title, icon, url;
    ASSERT_TRUE(store.ReadEntry(0, time, title, icon, url));
    EXPECT_EQ(title, "kept");
    EXPECT_EQ(FileSize(), 4 * 512);
}

TEST_F(URLStorageTest, TextsThatDoNotFitAreCutAtACharacterAndKept) {
    const std::string e = "\xC3\xA9";  // é, two bytes
    struct Case {
        std::string title, icon, url;
        std::string storedTitle, storedIcon, storedUrl;
    };
    std::string accents;
    for (int i = 0; i < 60; ++i) {
        accents += e;
    }
    const Case cases[] = {
        {std::string(95, 't'), std::string(143, 'i'), std::string(255, 'u'), std::string(95, 't'),
         std::string(143, 'i'), std::string(255, 'u')},
        {std::string(100, 't'), "", "", std::string(95, 't'), "", ""},
        {accents, "", "", accents.substr(0, 94), "", ""},  // 47 whole characters; the 48th would need 96
        {"", std::string(144, 'i'), std::string(300, 'u'), "", std::string(143, 'i'), std::string(255, 'u')},
        {"a" + accents, "", "", "a" + accents.substr(0, 94), "", ""},
    };
    ZPNURLStorage store("history", m_path, 8);
    ASSERT_TRUE(store.Init());
    for (const Case& c : cases) {
        ASSERT_TRUE(store.SaveEntry(c.title, c.icon, c.url));
    }
    const std::vector<int> slots = List(store);
    ASSERT_EQ(slots.size(), std::size(cases));
    for (size_t i = 0; i < slots.size(); ++i) {
        int64_t time = 0;
        std::string title, icon, url;
        ASSERT_TRUE(store.ReadEntry(static_cast<uint32_t>(slots[i]), time, title, icon, url));
        EXPECT_EQ(title, cases[i].storedTitle) << "case " << i;
        EXPECT_EQ(icon, cases[i].storedIcon) << "case " << i;
        EXPECT_EQ(url, cases[i].storedUrl) << "case " << i;
    }
}

// Another program, a cut or a damaged disk may leave bytes in a field that start no character: the entry is
// read with them replaced, and the good entries beside it are read as they were.
TEST_F(URLStorageTest, ATitleThatIsNoTextIsReadWithItsBadBytesReplaced) {
    {
        ZPNURLStorage store("history", m_path, 4);
        ASSERT_TRUE(store.Init());
        store.SaveEntry("good", "", "http://127.0.0.1/good");
        store.SaveEntry("bad", "", "http://127.0.0.1/bad");
        store.SaveEntry("cut", "", "http://127.0.0.1/cut");
    }
    {
        std::fstream file(m_path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(512 + 16);
        file.write("\xFF\xFE\xC3\x28", 4);
        file.seekp(2 * 512 + 16);
        file.write("caf\xC3", 4);  // cut inside é
    }
    ZPNURLStorage store("history", m_path, 4);
    ASSERT_TRUE(store.Init());
    ASSERT_EQ(List(store).size(), 3u);
    const char* expected[] = {"\"title\":\"good\"", "\"title\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD(\"",
                              "\"title\":\"caf\xEF\xBF\xBD\""};
    for (uint32_t slot = 0; slot < 3; ++slot) {
        std::string json;
        ASSERT_TRUE(store.ReadEntry(slot, json)) << slot;
        EXPECT_TRUE(g_utf8_validate(json.c_str(), static_cast<gssize>(json.size()), nullptr)) << json;
        EXPECT_NE(json.find(expected[slot]), std::string::npos) << json;
        std::string text;
        ASSERT_TRUE(store.ReadEntry(slot, "%s %s", text));
        EXPECT_TRUE(g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr)) << text;
    }
}

TEST_F(URLStorageTest, ABulkRemovalFlushesTheDiskOnce) {
    ZPNURLStorage store("history", m_path, ZPNURLStorage::kHistoryCapacity);
    ASSERT_TRUE(store.Init());
    for (uint32_t i = 0; i < ZPNURLStorage::kHistoryCapacity; ++i) {
        ASSERT_TRUE(store.SaveEntry("t", "", "http://127.0.0.1/" + std::to_string(i)));
    }
    const int before = g_syncs;
    store.RemoveEntryFromList(List(store));
    EXPECT_EQ(g_syncs - before, 1);
    EXPECT_EQ(store.GetCount(), 0u);
    ZPNURLStorage reopened("history", m_path, ZPNURLStorage::kHistoryCapacity);
    ASSERT_TRUE(reopened.Init());
    EXPECT_EQ(reopened.GetCount(), 0u);
}

// A full disk, or one that fails: the answer, the list and the file agree, and the entry that the new one
// would have evicted is kept.
TEST_F(URLStorageTest, AnEntryThatDoesNotReachTheDiskIsNeitherListedNorKept) {
    {
        ZPNURLStorage store("bookmark", m_path, 2);
        ASSERT_TRUE(store.Init());
        ASSERT_TRUE(store.SaveEntry("one", "", "http://127.0.0.1/1"));
        ASSERT_TRUE(store.SaveEntry("two", "", "http://127.0.0.1/2"));
        g_failSyncs = true;
        EXPECT_FALSE(store.SaveEntry("three", "", "http://127.0.0.1/3"));
        g_failSyncs = false;
        EXPECT_EQ(List(store), (std::vector<int>{0, 1}));
        std::string json;
        ASSERT_TRUE(store.ReadEntry(0, json));
        EXPECT_NE(json.find("http://127.0.0.1/1"), std::string::npos) << json;
        store.Sync();  // what is written later doesn't bring the refused entry back
    }
    ZPNURLStorage store("bookmark", m_path, 2);
    ASSERT_TRUE(store.Init());
    EXPECT_EQ(List(store), (std::vector<int>{0, 1}));
    for (uint32_t slot = 0; slot < 2; ++slot) {
        std::string json;
        ASSERT_TRUE(store.ReadEntry(slot, json));
        EXPECT_EQ(json.find("http://127.0.0.1/3"), std::string::npos) << json;
    }
}

TEST_F(URLStorageTest, ReadsEntriesAsJsonAndThroughAPagesTemplateSafely) {
    ZPNURLStorage store("bookmark", m_path, 4);
    ASSERT_TRUE(store.Init());
    ASSERT_TRUE(store.SaveEntry("a \"quoted\"\\ title\n", "http://127.0.0.1/i.png", "http://127.0.0.1/"));
    std::string json;
    ASSERT_TRUE(store.ReadEntry(0, json));
    EXPECT_NE(json.find(R"("title":"a \"quoted\"\\ title\u000a","icon":"http://127.0.0.1/i.png",)"
                        R"("url":"http://127.0.0.1/"})"),
              std::string::npos)
        << json;
    EXPECT_EQ(json.rfind("{\"time\":", 0), 0u);
    std::string text;
    // A page's template: the fields in order, "%%" is one sign, %n and a fifth conversion give nothing.
    ASSERT_TRUE(store.ReadEntry(0, "<%s|%-20s|%s>%% %s%n%s", text));
    EXPECT_EQ(text.substr(text.find('|')),
              "|a \"quoted\"\\ title\n|http://127.0.0.1/i.png>% http://127.0.0.1/");
}

TEST_F(URLStorageTest, ASavedEntrySurvivesAProcessThatIsKilled) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ZPNURLStorage store("history", m_path, 8);
        const bool saved = store.Init() && store.SaveEntry("kept", "", "http://127.0.0.1/kept");
        _exit(saved ? 0 : 1);  // no destructor, no clean close: as when the power goes
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ZPNURLStorage store("history", m_path, 8);
    ASSERT_TRUE(store.Init());
    std::string json;
    ASSERT_TRUE(store.ReadEntry(0, json));
    EXPECT_NE(json.find("http://127.0.0.1/kept"), std::string::npos);
}

TEST_F(URLStorageTest, OpensADamagedOrNoisyFileWithItsSoundRecordsKept) {
    {
        ZPNURLStorage store("history", m_path, 4);
        ASSERT_TRUE(store.Init());
        store.SaveEntry("one", "", "http://127.0.0.1/1");
        store.SaveEntry("two", "", "http://127.0.0.1/2");
    }
    {
        // Record 1 loses its last zero byte; noise follows the records.
        std::fstream file(m_path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(512 + 511);
        file.put('x');
        file.seekp(0, std::ios::end);
        std::mt19937 random(3);
        for (int i = 0; i < 3000; ++i) {
            file.put(static_cast<char>(random()));
        }
    }
    {
        ZPNURLStorage store("history", m_path, 4);
        ASSERT_TRUE(store.Init());
        EXPECT_EQ(FileSize(), 4 * 512);
        EXPECT_EQ(List(store), (std::vector<int>{0, 1}));
        std::string json;
        EXPECT_TRUE(store.ReadEntry(0, json));
        EXPECT_FALSE(store.ReadEntry(1, json));  // damaged: removed on reading
        EXPECT_EQ(List(store), (std::vector<int>{0}));
    }
    // A store of another size keeps the records that fit.
    ZPNURLStorage smaller("history", m_path, 2);
    ASSERT_TRUE(smaller.Init());
    EXPECT_EQ(FileSize(), 2 * 512);
    EXPECT_EQ(List(smaller), (std::vector<int>{0}));
}

TEST_F(URLStorageTest, AStoreThatCannotBeOpenedSavesNothing) {
    ZPNURLStorage store("history", "/dev/null/hist.dat", 4);  // no folder can hold it, whoever runs this
    EXPECT_FALSE(store.Init());
    EXPECT_FALSE(store.SaveEntry("t", "", "u"));
    EXPECT_EQ(store.GetCount(), 0u);
    std::string json;
    EXPECT_FALSE(store.ReadEntry(0, json));
}

// A link where the store's file should be would have the records written into what it points at.
TEST_F(URLStorageTest, ALinkOrAPipeInPlaceOfTheFileIsRefusedAndItsTargetKept) {
    const std::string target = m_dir + "/target";
    std::ofstream(target) << "precious";
    ASSERT_EQ(symlink(target.c_str(), m_path.c_str()), 0);
    const std::string fifo = m_dir + "/book.dat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {m_path, fifo}) {
        ZPNURLStorage store("history", path, 4);
        EXPECT_FALSE(store.Init()) << path;
        EXPECT_FALSE(store.SaveEntry("t", "", "u")) << path;
        store.Sync();
    }
    std::string text;
    ASSERT_TRUE(ReadFileAsString(target, text));
    EXPECT_EQ(text, "precious");
}

}  // namespace
