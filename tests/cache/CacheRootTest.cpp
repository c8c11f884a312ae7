#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "base/FileUtils.h"
#include "base/Paths.h"
#include "cache/CacheRoot.h"

namespace {

struct RootCase {
    const char* name;
    const char* value;  // null: unset
    bool refused;
};

void PrintTo(const RootCase& c, std::ostream* os) {
    *os << c.name;
}

class CacheRootChoice : public testing::TestWithParam<RootCase> {
protected:
    void TearDown() override { unsetenv("VELTO_CACHE_DIR"); }
};

TEST_P(CacheRootChoice, FallsBackToTheHomeForSystemDirectoriesHoweverSpelt) {
    const RootCase& c = GetParam();
    if (c.value == nullptr) {
        unsetenv("VELTO_CACHE_DIR");
    } else {
        setenv("VELTO_CACHE_DIR", c.value, 1);
    }
    EXPECT_EQ(ChooseCacheDir(), c.refused ? HomeFilePath("disk") : std::string(c.value));
}

const RootCase kRoots[] = {
    {"Unset", nullptr, true},
    {"Empty", "", true},
    {"Root", "/", true},
    {"Usr", "/usr", true},
    {"TrailingSlash", "/etc/", true},
    {"DoubledSlashes", "//usr//", true},
    {"DotDot", "/opt/../etc", true},
    {"Dot", "/./lib/.", true},
    {"BelowASystemDirectory", "/var/cache/velto", false},
    {"Elsewhere", "/srv/velto-cache", false},
};

INSTANTIATE_TEST_SUITE_P(Table, CacheRootChoice, testing::ValuesIn(kRoots),
                         [](const testing::TestParamInfo<RootCase>& param) { return param.param.name; });

TEST(CacheRoot, RefusesALinkToASystemDirectoryAndPreparesOnlyARealDirectory) {
    const std::string dir = testing::TempDir() + "/root" + std::to_string(getpid());
    RmDirRecursive(dir);
    ASSERT_TRUE(MakeDir(dir));
    const std::string link = dir + "/etc-link";
    ASSERT_EQ(symlink("/etc", link.c_str()), 0);
    EXPECT_TRUE(IsRefusedCacheRoot(link));
    EXPECT_TRUE(IsRefusedCacheRoot(link + "/"));

    EXPECT_EQ(PrepareCacheDir(dir + "/fresh"), dir + "/fresh");
    EXPECT_TRUE(IsDir(dir + "/fresh"));
    EXPECT_EQ(PrepareCacheDir(dir + "/missing/child"), "");
    const std::string toDir = dir + "/dir-link";
    ASSERT_EQ(symlink((dir + "/fresh").c_str(), toDir.c_str()), 0);
    EXPECT_EQ(PrepareCacheDir(toDir), "");
    unlink(link.c_str());
    unlink(toDir.c_str());
    RmDirRecursive(dir);
}

}  // namespace
