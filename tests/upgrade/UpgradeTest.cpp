#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "LoopbackServer.h"
#include "base/FileUtils.h"
#include "base/Paths.h"
#include "base/PosixHandles.h"
#include "downloader/RemoteFile.h"
#include "downloader/RemoteFileManager.h"
#include "upgrade/VeltoUpgrade.h"

namespace {

// The home directory is read once per process, so every test of this binary shares one.
const std::string& Home() {
    static const std::string home = [] {
        std::string dir = testing::TempDir() + "/upgrade-home" + std::to_string(getpid());
        RmDirRecursive(dir);
        MakeDir(dir);
        setenv("VELTO_HOME", dir.c_str(), 1);
        return dir;
    }();
    return home;
}

std::string Content(char seed, size_t size) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>(seed + i % 31);
    }
    return text;
}

std::string Md5(const std::string& text) {
    const std::string path = Home() + "/.digest";
    std::ofstream(path, std::ios::binary) << text;
    std::string digest;
    MD5OfFile(path, digest);
    unlink(path.c_str());
    return digest;
}

std::string ReadLocal(const std::string& name) {
    std::string text;
    ReadFileAsString(HomeFilePath(name), text);
    return text;
}

// "update " a thousand times, in gzip.
const std::string kGzipped(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xed\xc5\x31\x0d\x00\x30\x08\x00\x30\x2b\x58\x23\x61\xff"
    "\x0e\xf0\x8f\x02\x1c\xb4\x4f\xe7\x57\xf6\x8b\x91\x24\x49\x92\x24\x49\x92\x24\x49\x92\x74\xb7\x8a"
    "\x21\xa7\x49\x58\x1b\x00\x00",
    55);

class Upgrade : public testing::Test {
protected:
    void SetUp() override {
        Home();
        unlink(HomeFilePath("app.bin").c_str());
    }
    std::string Document(const std::string& name, const std::string& md5, const std::string& path) const {
        return R"({"version": 1, "jsonfile": [{"filename": ")" + name + R"(", "MD5": ")" + md5 +
               R"(", "url": ")" + (path.empty() ? "" : m_server.Url(path)) + "\"}]}";
    }

    const std::string m_new = Content('a', 300 * 1024);
    test::LoopbackServer m_server{
        [this](const test::HttpRequest& request, int, test::HttpConnection& connection) {
            if (request.path == "/app") {
                connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_new.size()) +
                                "\r\nConnection: close\r\n\r\n" + m_new);
            } else if (request.path == "/short") {
                connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_new.size()) +
                                "\r\nConnection: close\r\n\r\n" + m_new.substr(0, 1000));
            } else if (request.path == "/gzip") {
                connection.Send("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                                std::to_string(kGzipped.size()) + "\r\nConnection: close\r\n\r\n" + kGzipped);
            } else {
                connection.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            }
        }};
};

struct DocumentCase {
    const char* name;
    const char* text;  // null: no text at all
    bool result;
};

void PrintTo(const DocumentCase& c, std::ostream* os) {
    *os << c.name;
}

class UpgradeDocuments : public testing::TestWithParam<DocumentCase> {};

TEST_P(UpgradeDocuments, AnswerFalseOnlyWithoutAFileList) {
    Home();
    UpgradeFile upgrade;
    EXPECT_EQ(upgrade.ParserAndUpgradeFile(GetParam().text), GetParam().result);
}

const DocumentCase kDocuments[] = {
    {"Null", nullptr, false},
    {"NotJson", "jsonfile: []", false},
    {"ObjectInsteadOfArray", R"({"jsonfile": {}})", false},
    {"Missing", R"({"version": 3})", false},
    {"Empty", R"({"jsonfile": []})", true},
    {"KeyInCapitals", R"({"JSONFILE": []})", true},
};

INSTANTIATE_TEST_SUITE_P(Table, UpgradeDocuments, testing::ValuesIn(kDocuments),
                         [](const testing::TestParamInfo<DocumentCase>& param) { return param.param.name; });

TEST_F(Upgrade, DownloadsAMissingFileAndLeavesACurrentOneAlone) {
    UpgradeFile upgrade;
    ASSERT_TRUE(upgrade.ParserAndUpgradeFile(Document("app.bin", Md5(m_new), "/app").c_str()));
    EXPECT_TRUE(ReadLocal("app.bin") == m_new);
    ASSERT_EQ(upgrade.Records().size(), 1u);
    EXPECT_TRUE(upgrade.Records()[0].valid);
    EXPECT_TRUE(upgrade.Records()[0].needUpdate);
    EXPECT_EQ(m_server.Connections(), 1);

    UpgradeFile again;
    ASSERT_TRUE(again.ParserAndUpgradeFile(Document("app.bin", Md5(m_new), "/app").c_str()));
    EXPECT_FALSE(again.Records()[0].needUpdate);
    EXPECT_EQ(m_server.Connections(), 1);
}

// The lengths of the head are those of the encoding: the file is the decoded bytes, and is installed.
TEST_F(Upgrade, InstallsAFileServedInAContentEncoding) {
    std::string plain;
    for (int i = 0; i < 1000; ++i) {
        plain += "update ";
    }
    UpgradeFile upgrade;
    ASSERT_TRUE(upgrade.ParserAndUpgradeFile(Document("app.bin", Md5(plain), "/gzip").c_str()));
    EXPECT_TRUE(ReadLocal("app.bin") == plain);
    EXPECT_EQ(m_server.Connections(), 1);
}

struct FailureCase {
    const char* name;
    const char* path;
    bool upperCaseDigest;
    int connections;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class UpgradeFailures : public Upgrade, public testing::WithParamInterface<FailureCase> {};

TEST_P(UpgradeFailures, TryEachEntrySixTimesAndKeepTheOldFile) {
    const FailureCase& c = GetParam();
    std::ofstream(HomeFilePath("app.bin")) << "old";
    std::string md5 = Md5(m_new);
    if (c.upperCaseDigest) {
        for (char& ch : md5) {
            ch = static_cast<char>(toupper(ch));
        }
    }
    UpgradeFile upgrade;
    ASSERT_TRUE(upgrade.ParserAndUpgradeFile(Document("app.bin", md5, c.path).c_str()));
    EXPECT_EQ(ReadLocal("app.bin"), "old");
    EXPECT_EQ(m_server.Connections(), c.connections);
}

const FailureCase kFailures[] = {
    {"NotFound", "/missing", false, 6},
    {"DigestInCapitals", "/app", true, 6},
    {"BodyCutShort", "/short", false, 6},
};

INSTANTIATE_TEST_SUITE_P(Table, UpgradeFailures, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST_F(Upgrade, LeavesTheTransfersOfOtherReadersRunning) {
    RemoteFileManager playerHolds;  // as the player does, for as long as it plays
    RemoteFile player(m_server.Url("/app"), 64 * 1024);
    CancelCallback never;
    ASSERT_TRUE(player.Open(never, 0, 5000));
    char buffer[4096];
    std::string got(buffer, player.Read(buffer, sizeof(buffer), never, 0, 5000));

    UpgradeFile upgrade;
    ASSERT_TRUE(upgrade.ParserAndUpgradeFile(Document("app.bin", Md5(m_new), "/app").c_str()));
    EXPECT_TRUE(ReadLocal("app.bin") == m_new);

    while (const uint32_t n = player.Read(buffer, sizeof(buffer), never, 0, 5000)) {
        got.append(buffer, n);
    }
    EXPECT_TRUE(player.IsEndOfStream());
    EXPECT_TRUE(got == m_new);
}

TEST_F(Upgrade, RefusesEntriesWithoutAURLOrWithANameOutsideTheHome) {
    for (const std::string name : {"../escaped.bin", "/tmp/escaped.bin", "sub/../../escaped.bin"}) {
        UpgradeFile upgrade;
        ASSERT_TRUE(upgrade.ParserAndUpgradeFile(Document(name, Md5(m_new), "/app").c_str()));
        EXPECT_FALSE(upgrade.Records()[0].valid) << name;
    }
    UpgradeFile noUrl;
    ASSERT_TRUE(noUrl.ParserAndUpgradeFile(Document("app.bin", Md5(m_new), "").c_str()));
    EXPECT_FALSE(noUrl.Records()[0].valid);
    EXPECT_EQ(m_server.Connections(), 0);
    EXPECT_FALSE(IsFile(HomeFilePath("app.bin"), false));
}

TEST_F(Upgrade, LeavesTheOldFileOrTheNewOneWhereverTheProcessDies) {
    const std::string old = Content('A', 200 * 1024);
    std::mt19937 random(777);
    for (int round = 0; round < 15; ++round) {
        std::ofstream(HomeFilePath("app.bin"), std::ios::binary | std::ios::trunc) << old;
        const std::string document = Document("app.bin", Md5(m_new), "/app");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UpgradeFile upgrade;
            upgrade.ParserAndUpgradeFile(document.c_str());
            _exit(0);
        }
        // A random point in the child's work: the delay is what picks it.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string now = ReadLocal("app.bin");
        EXPECT_TRUE(now == old || now == m_new) << "round " << round << ": " << now.size() << " bytes";
    }
    // What a kill during a download leaves goes at the next run; a name that only looks alike stays.
    std::ofstream(HomeFilePath("app.bin.upgrade-Ab12Cd")) << "half";
    std::ofstream(HomeFilePath("app.bin.upgrade-notes")) << "mine";
    UpgradeFile upgrade;
    ASSERT_TRUE(upgrade.ParserAndUpgradeFile(Document("app.bin", Md5(m_new), "/app").c_str()));
    EXPECT_EQ(ReadLocal("app.bin"), m_new);
    EXPECT_FALSE(IsFile(HomeFilePath("app.bin.upgrade-Ab12Cd"), false));
    EXPECT_TRUE(IsFile(HomeFilePath("app.bin.upgrade-notes"), false));
    size_t drafts = 0;
    const std::string file = HomeFilePath("app.bin");
    DirPtr home(opendir(file.substr(0, file.rfind('/')).c_str()));
    while (const dirent* item = home ? readdir(home.get()) : nullptr) {
        drafts += std::string(item->d_name).rfind("app.bin.upgrade-", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(drafts, 1u) << "only the look-alike";
}

}  // namespace
