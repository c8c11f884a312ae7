#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "base/FileUtils.h"
#include "support/FileTimes.h"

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

// On the chip time_t has 32 bits: a file written after January 2038 must still be a file, a directory, a size
// and a thing to remove.
TEST_F(FileUtilsTest, TellsTheFactsOfFilesWrittenAfter2038) {
    Touch("file", std::string(5000, 'f'));
    ASSERT_TRUE(MakeDir(Path("dir")));
    ASSERT_EQ(symlink(Path("file").c_str(), Path("link").c_str()), 0);
    for (const char* name : {"file", "dir", "link"}) {
        ASSERT_TRUE(test::SetFileTime(Path(name), test::kPast2038)) << name;
    }

    FileFacts facts;
    ASSERT_TRUE(GetPathFacts(Path("file"), false, facts));
    EXPECT_EQ(facts.mtimeNs, test::kPast2038 * 1000000000);
    EXPECT_EQ(facts.size, 5000);
    EXPECT_TRUE(S_ISREG(facts.mode));
    ASSERT_TRUE(GetPathFacts(Path("link"), false, facts));
    EXPECT_TRUE(S_ISLNK(facts.mode));
    ASSERT_TRUE(GetPathFacts(Path("link"), true, facts));
    EXPECT_EQ(facts.size, 5000);

    EXPECT_TRUE(IsFile(Path("file"), true));
    EXPECT_FALSE(IsFile(Path("link"), false));
    EXPECT_TRUE(IsDir(Path("dir")));
    unsigned blocks = 0;
    EXPECT_TRUE(GetFileBlocks(Path("file"), blocks));
    EXPECT_GT(blocks, 0u);
    std::string text;
    EXPECT_EQ(ReadGuardedFile(Path("file"), FileGuard{}, text), GuardedRead::Done);
    EXPECT_EQ(text.size(), 5000u);

    EXPECT_TRUE(RemovePath(Path("file")));
    EXPECT_TRUE(RemovePath(Path("dir")));
    EXPECT_FALSE(IsFile(Path("file"), false));
    EXPECT_FALSE(IsDir(Path("dir")));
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

// Every kind of thing that outside hands can put where a file is expected, with what the guarded reader
// makes of it. None of them may block.
TEST_F(FileUtilsTest, AGuardedReadTakesOnlyARegularFileWithinItsLimit) {
    Touch("file", "content");
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    ASSERT_TRUE(MakeDir(Path("dir")));
    ASSERT_EQ(symlink(Path("file").c_str(), Path("link").c_str()), 0);
    Touch("long", std::string(101, 'x'));
    Touch("foreign", "theirs");
    const bool canChown = chown(Path("foreign").c_str(), geteuid() + 1, static_cast<gid_t>(-1)) == 0;
    FileGuard strict;
    strict.maxBytes = 100;
    strict.followLinks = false;
    strict.ownedBySelf = true;
    struct Case {
        const char* name;
        FileGuard guard;
        GuardedRead result;
        const char* text;
    };
    const Case cases[] = {
        {"file", strict, GuardedRead::Done, "content"},
        {"missing", strict, GuardedRead::Missing, ""},
        {"fifo", FileGuard(), GuardedRead::Refused, ""},
        {"dir", FileGuard(), GuardedRead::Refused, ""},
        {"link", FileGuard(), GuardedRead::Done, "content"},
        {"link", strict, GuardedRead::Refused, ""},
        {"long", strict, GuardedRead::Refused, ""},
        {"long", FileGuard(), GuardedRead::Done, nullptr},
        {"foreign", FileGuard(), GuardedRead::Done, "theirs"},
        {"foreign", strict, canChown ? GuardedRead::Refused : GuardedRead::Done, canChown ? "" : "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "left over";
        EXPECT_EQ(ReadGuardedFile(Path(c.name), c.guard, text), c.result);
        if (c.text != nullptr) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(IsGuardedFile(Path(c.name), c.guard), c.result == GuardedRead::Done);
    }
}

TEST_F(FileUtilsTest, AGuardedWriteNeverReachesThroughALinkOrIntoAPipe) {
    Touch("target", "precious");
    ASSERT_EQ(symlink(Path("target").c_str(), Path("link").c_str()), 0);
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    ASSERT_TRUE(MakeDir(Path("dir")));
    FileGuard guard;
    guard.followLinks = false;
    guard.ownedBySelf = true;
    for (const char* name : {"link", "fifo", "dir"}) {
        EXPECT_FALSE(OpenGuardedFileToWrite(Path(name), guard, 0600).IsValid()) << name;
        EXPECT_FALSE(OpenGuardedFileToUpdate(Path(name), guard, 0600).IsValid()) << name;
    }
    std::string text;
    ASSERT_EQ(ReadGuardedFile(Path("target"), guard, text), GuardedRead::Done);
    EXPECT_EQ(text, "precious");

    EXPECT_TRUE(OpenGuardedFileToUpdate(Path("target"), guard, 0600).IsValid());
    ASSERT_EQ(ReadGuardedFile(Path("target"), guard, text), GuardedRead::Done);
    EXPECT_EQ(text, "precious");
    EXPECT_TRUE(OpenGuardedFileToWrite(Path("target"), guard, 0600).IsValid());
    EXPECT_TRUE(IsFile(Path("target"), false));
    EXPECT_FALSE(IsFile(Path("target"), true));
    EXPECT_TRUE(OpenGuardedFileToWrite(Path("new"), guard, 0600).IsValid());
    EXPECT_TRUE(IsFile(Path("new"), false));
}

}  // namespace
