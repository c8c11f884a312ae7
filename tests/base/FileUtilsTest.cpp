#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "base/FileUtils.h"

namespace {

class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = testing::TempDir() + "/futils" + std::to_string(getpid());
        system(("rm -rf " + m_dir).c_str());
        ASSERT_TRUE(MakeDir(m_dir));
    }
    void TearDown() override { system(("rm -rf " + m_dir).c_str()); }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    void Touch(const std::string& name, const std::string& text = "x") const {
        std::ofstream(Path(name)) << text;
    }

    std::string m_dir;
};

TEST_F(FileUtilsTest, RemovesATreeButNeverFollowsOrRemovesALink) {
    ASSERT_TRUE(MakeDir(Path("tree")));
    ASSERT_TRUE(MakeDir(Path("tree/sub")));
    Touch("tree/sub/file");
    Touch("tree/file");
    EXPECT_TRUE(RmDirRecursive(Path("tree")));
    EXPECT_FALSE(IsDir(Path("tree")));

    ASSERT_TRUE(MakeDir(Path("kept")));
    Touch("kept/target");
    ASSERT_TRUE(MakeDir(Path("linked")));
    ASSERT_EQ(symlink(Path("kept").c_str(), Path("linked/link").c_str()), 0);
    EXPECT_FALSE(RmDirRecursive(Path("linked")));
    EXPECT_TRUE(IsDir(Path("linked")));
    EXPECT_TRUE(IsFile(Path("kept/target"), true));
    EXPECT_FALSE(IsDir(Path("linked/link")));  // a link to a directory is not one

    EXPECT_FALSE(RmDirRecursive(Path("missing")));
}

TEST_F(FileUtilsTest, RemovePathTakesFilesAndEmptyDirectoriesOnly) {
    Touch("file");
    ASSERT_TRUE(MakeDir(Path("full")));
    Touch("full/entry");
    ASSERT_TRUE(MakeDir(Path("empty")));
    struct Case {
        std::string path;
        bool removePath;
    };
    const Case cases[] = {
        {Path("file"), true}, {Path("full"), false}, {Path("empty"), true},
        {"..", false},        {".", false},          {Path("missing"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemovePath(c.path), c.removePath) << c.path;
    }
    EXPECT_TRUE(IsFile(Path("full/entry"), false));
    EXPECT_FALSE(RemoveFileOrDir(".."));
    EXPECT_TRUE(RemoveFileOrDir(Path("full")));
}

TEST_F(FileUtilsTest, MakesDirectoriesOnceAndTempDirectoriesWithinTheLengthLimit) {
    EXPECT_FALSE(MakeDir(m_dir));  // exists already
    std::string temp;
    ASSERT_TRUE(MakeTempDir(m_dir, temp));
    EXPECT_EQ(temp.rfind(m_dir + "/tmp_", 0), 0u);
    EXPECT_TRUE(IsDir(temp));
    EXPECT_FALSE(MakeTempDir(std::string(4032, 'a'), temp));
}

TEST_F(FileUtilsTest, WritesAndReadsWholeFiles) {
    const std::string text(10000, 'q');
    unsigned blocks = 0;
    ASSERT_TRUE(WriteFile(Path("data"), text, blocks));
    EXPECT_GT(blocks, 0u);
    std::string read;
    ASSERT_TRUE(ReadFileAsString(Path("data"), read));
    EXPECT_EQ(read, text);
    EXPECT_TRUE(HasFileBlocks(Path("data")));
    EXPECT_FALSE(ReadFileAsString(Path("missing"), read));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(WriteFile(Path("nodir/data"), text, blocks));
    EXPECT_EQ(GetFdBlocks(0), 0u);
}

TEST_F(FileUtilsTest, OpenFileNeedsReadOrWrite) {
    EXPECT_EQ(OpenFile(Path("none"), false, false, false), -1);
    EXPECT_FALSE(IsFile(Path("none"), false));
    Touch("trunc", "content");
    const int fd = OpenFile(Path("trunc"), false, true, true);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(CloseFile(fd), 0);
    EXPECT_FALSE(IsFile(Path("trunc"), true));
}

}  // namespace
