// The command stack files: what a stack loads, pops and writes back.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "velto/StringStack.h"

namespace {

namespace fs = std::filesystem;

class CommandStackTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("velto-stack-" + std::to_string(getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        m_path = (m_dir / "stack").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void Write(const std::string& text) { std::ofstream(m_path) << text; }
    std::string Read() const {
        std::ifstream file(m_path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    static std::string Slurp(const std::string& path) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path m_dir;
    std::string m_path;
};

TEST_F(CommandStackTest, SkipsEmptyLinesAndKeepsTheRestAsTheyStand) {
    Write("A\n\nB \r\n");
    {
        StringStack stack(m_path);
        EXPECT_EQ(stack.size(), 2u);
    }
    EXPECT_EQ(Read(), "A\nB \r\n");
}

TEST_F(CommandStackTest, PopTakesTheLastLineAndTheFileKeepsTheOthers) {
    Write("A\nB\n");
    {
        StringStack stack(m_path);
        EXPECT_EQ(stack.pop(), "B");
    }
    EXPECT_EQ(Read(), "A\n");
    StringStack stack(m_path);
    EXPECT_EQ(stack.pop(), "A");
    EXPECT_EQ(stack.pop(), "");
    EXPECT_TRUE(stack.empty());
}

TEST_F(CommandStackTest, PushCreatesAMissingFileAndClearLeavesItEmpty) {
    {
        StringStack stack(m_path);
        EXPECT_TRUE(stack.empty());
        stack.push("'a' 'b c'");
    }
    EXPECT_EQ(Read(), "'a' 'b c'\n");
    {
        StringStack stack(m_path);
        stack.clear();
    }
    ASSERT_TRUE(fs::exists(m_path));
    EXPECT_EQ(fs::file_size(m_path), 0u);
}

TEST_F(CommandStackTest, AnUnwritableFileLosesTheChangesQuietly) {
    const std::string inside = (m_dir / "missing" / "stack").string();
    {
        StringStack stack(inside);
        stack.push("A");
    }
    EXPECT_FALSE(fs::exists(inside));
}

// /tmp is writable by all: whatever else stands at a stack file's path is neither read nor written, nor is
// what a link there points at, and none of it blocks.
TEST_F(CommandStackTest, OnlyItsOwnRegularFileIsReadOrWritten) {
    const std::string target = (m_dir / "target").string();
    std::ofstream(target) << "precious\n";
    const bool canChown = chown(target.c_str(), geteuid() + 1, static_cast<gid_t>(-1)) == 0;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"directory", [](const std::string& path) { fs::create_directory(path); }},
        {"link", [&](const std::string& path) { fs::create_symlink(target, path); }},
        {"another user's file", [&](const std::string& path) { fs::create_hard_link(target, path); }},
    };
    for (const Case& c : cases) {
        if (std::string(c.name) == "another user's file" && !canChown) {
            continue;
        }
        SCOPED_TRACE(c.name);
        fs::remove_all(m_path);
        c.make(m_path);
        {
            StringStack stack(m_path);
            EXPECT_TRUE(stack.empty());
            stack.push("'a'");
        }
        EXPECT_EQ(Slurp(target), "precious\n");
        // A process that takes the file over at its start puts its own in the place.
        StringStack::Reset(m_path);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(m_path)));
        EXPECT_EQ(fs::file_size(m_path), 0u);
        {
            StringStack stack(m_path);
            stack.push("'b'");
        }
        EXPECT_EQ(Read(), "'b'\n");
        EXPECT_EQ(Slurp(target), "precious\n");
    }
}

// The file is replaced whole: a writer that dies or fails half way must not leave a torn last line, which
// can still read as a command. A size limit cuts the write short as a full disk would.
TEST_F(CommandStackTest, AWriteCutShortLeavesTheOldLinesWhole) {
    const std::string old = "'prog' '-t' 'home' '-u' 'lan/home.html?focus_item=3'\n";
    Write(old);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{512, 512};
        setrlimit(RLIMIT_FSIZE, &limit);
        {
            StringStack stack(m_path);
            stack.push("'prog' '-t' 'web' '-u' 'http://host/" + std::string(4096, 'a') + "'");
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(Read(), old);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"stack"}) << "no draft stays beside the file";
}

// A writer killed between its draft and the rename leaves the draft: the next start takes it away.
TEST_F(CommandStackTest, ResetRemovesTheDraftsOfAKilledWriterAndNothingElse) {
    const std::string draft = m_path + ".draft-Ab3xYz";
    const std::string other = m_path + ".draft-kept";
    std::ofstream(draft) << "'prog' '-t' 'we";
    std::ofstream(other) << "x\n";
    StringStack::Reset(m_path);
    EXPECT_FALSE(fs::exists(draft));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(fs::file_size(m_path), 0u);
}

}  // namespace
