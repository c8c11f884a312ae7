// The command stack files: what a stack loads, pops and writes back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace
