#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "browser/ZPNURLStorage.h"

namespace {

class URLStorageTest : public ::testing::Test {
protected:
    URLStorageTest() {
        char pattern[] = "/tmp/urlstore.XXXXXX";
        m_dir = mkdtemp(pattern);
        m_path = m_dir + "/hist.dat";
    }
    ~URLStorageTest() override { RemoveFileOrDir(m_dir); }

    off_t FileSize() const {
        struct stat info {};
        return stat(m_path.c_str(), &info) == 0 ? info.st_size : -1;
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

TEST_F(URLStorageTest, TextsThatDoNotFitAreRefusedNotCut) {
    ZPNURLStorage store("history", m_path, 4);
    ASSERT_TRUE(store.Init());
    EXPECT_TRUE(store.SaveEntry(std::string(95, 't'), std::string(143, 'i'), std::string(255, 'u')));
    EXPECT_FALSE(store.SaveEntry(std::string(96, 't'), "", ""));
    EXPECT_FALSE(store.SaveEntry("", std::string(144, 'i'), ""));
    EXPECT_FALSE(store.SaveEntry("", "", std::string(256, 'u')));
    EXPECT_EQ(store.GetCount(), 1u);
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
