#include <dirent.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "VJSObject.h"
#include "support/TimeScale.h"

using namespace enginetest;

namespace {

// Descriptors but the files that WebKit's memory monitor opens once and reads for the process's life.
size_t OpenDescriptors() {
    size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (dirent* entry = readdir(dir)) {
            char target[256] = {};
            std::string link = std::string("/proc/self/fd/") + entry->d_name;
            if (readlink(link.c_str(), target, sizeof(target) - 1) > 0 && strncmp(target, "/proc/", 6) != 0 &&
                strncmp(target, "/sys/", 5) != 0) {
                ++count;
            }
        }
        closedir(dir);
    }
    return count;
}

// The ids of this process's children whose command is `name`.
std::vector<pid_t> Children(const std::string& name) {
    std::vector<pid_t> found;
    DIR* dir = opendir("/proc");
    if (dir == nullptr) {
        return found;
    }
    while (dirent* entry = readdir(dir)) {
        pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
        if (pid <= 0) {
            continue;
        }
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        std::string command = line.substr(open + 1, close - open - 1);
        char state = 0;
        pid_t parent = 0;
        if (sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == getpid() &&
            state != 'Z' && command == name) {
            found.push_back(pid);
        }
    }
    closedir(dir);
    return found;
}

TEST(Lifecycle, CreatingAndDestroyingAViewFiftyTimesLeavesNoProcessOrDescriptorBehind) {
    Server server;
    server.Page("/page", Html("<script>velto.sendPlatformMessage('ready')</script>"));
    {
        View warm;  // the engine and WebKit's network process stay for the application's life
        ASSERT_TRUE(warm.Load(server.Url("/page")));
    }
    ASSERT_TRUE(RunUntil([] { return Children("WPEWebProcess").empty(); }));
    size_t descriptors = OpenDescriptors();

    for (int i = 0; i < 50; ++i) {
        View view;
        ASSERT_NE(view.get(), nullptr);
        ASSERT_TRUE(view.Load(server.Url("/page")));
        ASSERT_TRUE(view.Has("platform:ready=")) << i;
    }
    EXPECT_TRUE(RunUntil([] { return Children("WPEWebProcess").empty(); }))
        << Children("WPEWebProcess").size();
    EXPECT_TRUE(RunUntil([&] { return OpenDescriptors() <= descriptors; }))
        << OpenDescriptors() << " descriptors, " << descriptors << " before";
    EXPECT_LE(Children("WPENetworkProcess").size(), 1u);
}

class NoObjects : public VJSObjectFactory {
public:
    VJSObject* ResolveObject(webview_t*, const char*) override { return nullptr; }
};

// The application process installs its factory before it sets up its display; the first view takes the
// web process that started then. The holder of that process goes before the process has run any of its
// documents: a call for that page must be answered at once, not held for the page to appear (the ten
// seconds of a page that WebKit has not named yet), or every page of the process waits behind it.
TEST(Lifecycle, TheFirstViewTakesTheWebProcessStartedWithTheFactory) {
    Server server;
    server.Page("/page", Html("<script>velto.sendPlatformMessage('ready')</script>"));
    NoObjects factory;
    webview_install_plugin_factory(nullptr, &factory);
    ASSERT_TRUE(RunUntil([] { return Children("WPEWebProcess").size() == 1; }));
    const std::vector<pid_t> ahead = Children("WPEWebProcess");
    {
        View view;
        webview_loadurl(view.get(), server.Url("/page").c_str());
        // Natively the page answers well inside the hold; under the emulator a first page alone may take as
        // long as the hold, so that the time tells nothing there and only the answer is waited for. Both
        // grow by the time scale, as every wait does.
        const double answered = test::Emulated() ? 30 : 8;
        EXPECT_TRUE(view.WaitFor("platform:ready=", answered));
        EXPECT_EQ(Children("WPEWebProcess"), ahead);
    }
    webview_install_plugin_factory(nullptr, nullptr);
}

// An application that shows no page (a native one) keeps no web process: it ends with the factory, or a
// few seconds after the start.
TEST(Lifecycle, AWebProcessStartedWithTheFactoryEndsWithTheFactory) {
    NoObjects factory;
    webview_install_plugin_factory(nullptr, &factory);
    ASSERT_TRUE(RunUntil([] { return Children("WPEWebProcess").size() == 1; }));
    webview_install_plugin_factory(nullptr, nullptr);
    EXPECT_TRUE(RunUntil([] { return Children("WPEWebProcess").empty(); }));
}

TEST(Lifecycle, AWebProcessStartedWithTheFactoryEndsWhenNoViewComes) {
    NoObjects factory;
    webview_install_plugin_factory(nullptr, &factory);
    ASSERT_TRUE(RunUntil([] { return Children("WPEWebProcess").size() == 1; }));
    EXPECT_TRUE(RunUntil([] { return Children("WPEWebProcess").empty(); }));
    webview_install_plugin_factory(nullptr, nullptr);
}

TEST(LifecycleDeathTest, TheApplicationEndsAsACrashWouldWhenTheWebProcessDies) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Server server;
            server.Page("/page", Html("page"));
            View view;
            view.Load(server.Url("/page"));
            for (pid_t pid : Children("WPEWebProcess")) {
                kill(pid, SIGKILL);
            }
            RunFor(30);
        },
        "the web process crashed");
}

}  // namespace
