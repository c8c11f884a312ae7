#include "cache/CacheFixture.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

#include "base/FileUtils.h"
#include "cache/VeltoCacheImpl.h"
#include "cache/VeltoCachePersistPolicy.h"

namespace test {

void CacheDirTest::SetUp() {
    m_root = testing::TempDir() + "/cache" + std::to_string(getpid());
    RmDirRecursive(m_root);
    ASSERT_TRUE(MakeDir(m_root));
    VeltoCachePersistPolicy::Instance().SetWhiteList({"http://"});
    VeltoCacheImpl::Instance().SetPolicy(&VeltoCachePersistPolicy::Instance());
}

void CacheDirTest::TearDown() {
    RmDirRecursive(m_root);
    VeltoCacheImpl::Instance().SetPolicy(nullptr);
}

std::vector<std::string> CacheDirTest::Subdirectories() const {
    std::vector<std::string> names;
    DIR* dir = opendir(m_root.c_str());
    while (dir != nullptr) {
        dirent* item = readdir(dir);
        if (item == nullptr) {
            break;
        }
        const std::string name = item->d_name;
        if (name != "." && name != ".." && IsDir(m_root + "/" + name)) {
            names.push_back(name);
        }
    }
    if (dir != nullptr) {
        closedir(dir);
    }
    return names;
}

}  // namespace test
