// What one process leaves on the disk for the next: a page's white-listed responses, cached by the real
// storage, come from the disk with the server gone, and nothing else does; cookies set after the home
// object's RemoveCache are there after a restart.
#include <dirent.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "base/FileUtils.h"
#include "cehtml/ObjectHandler.h"
#include "display/VTScreen.h"
#include "support/display/MemorySurface.h"
#include "web/VTWebView.h"

extern char** environ;

namespace {

using enginetest::RunUntil;

constexpr const char kOfflineRun[] = "CacheAcrossARestart.OfflineRun";
constexpr const char kCookieRun[] = "CacheAcrossARestart.CookieRun";

class RecordingView : public VTWebView {
public:
    explicit RecordingView(VTScreen* screen)
        : VTWebView("cache", screen, VTRect(0, 0, 320, 240), nullptr, 0xFFFFFFFF, 1) {}
    void OnPlatformMessage(const char* name, const char* value) override {
        messages.push_back(std::string(name) + "=" + value);
    }
    bool Has(const std::string& message) const {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    bool WaitFor(const std::string& message) {
        return RunUntil([&] { return Has(message); });
    }
    std::vector<std::string> messages;
};

// What the page is made of. Only what lies under /app/ is white-listed.
std::string Document(const std::string& origin) {
    return "<html><head><link rel='stylesheet' href='app.css'></head><body>"
           "<img id='i' src='logo.svg' onload=\"velto.sendPlatformMessage('image', "
           "String(this.naturalWidth))\">"
           "<script src='app.js'></script>"
           "<script src='" +
           origin +
           "/other.js' onerror=\"velto.sendPlatformMessage('other', 'failed')\">"
           "</script><script>"
           "velto.sendPlatformMessage('colour', getComputedStyle(document.body).backgroundColor);"
           "</script></body></html>";
}

// Sets the white list through the page's cache object, which brings the storage up.
std::string Launcher(const std::string& origin) {
    return "<html><body><object id='c' type='velto/cache'></object><script>"
           "document.getElementById('c').whitelist = '" +
           origin +
           "/app/';"
           "velto.sendPlatformMessage('listed', '1');</script></body></html>";
}

class Fixture {
public:
    Fixture() : surface(320, 240), screen(&surface) {
        webview_install_plugin_factory(nullptr, GetObjectHandler());
    }
    ~Fixture() { webview_install_plugin_factory(nullptr, nullptr); }

    void Launch(const std::string& origin) {
        char* folder = g_path_get_dirname(getenv("VELTO_CACHE_DIR"));
        std::string path = std::string(folder) + "/launcher.html";
        g_free(folder);
        std::ofstream(path) << Launcher(origin);
        view.LoadURL(("file://" + path).c_str());
        ASSERT_TRUE(view.WaitFor("listed=1"));
    }

    test::MemorySurface surface;
    VTScreen screen;
    RecordingView view{&screen};
};

// The entries whose head has been written, which the storage does once the whole response is there.
size_t Entries(const std::string& root) {
    size_t count = 0;
    if (DIR* dir = opendir(root.c_str())) {
        while (dirent* entry = readdir(dir)) {
            struct stat head {};
            std::string path = root + "/" + entry->d_name + "/head";
            count += entry->d_name[0] != '.' && stat(path.c_str(), &head) == 0 && head.st_size > 0 ? 1 : 0;
        }
        closedir(dir);
    }
    return count;
}

// Runs one test of this program in a process of its own, with the origin of the server.
int RunNext(const char* test, const std::string& origin) {
    std::string self = "/proc/self/exe", filter = std::string("--gtest_filter=") + test;
    std::string env = "VELTO_TEST_ORIGIN=" + origin;
    std::vector<char*> argv = {self.data(), filter.data(), nullptr};
    std::vector<char*> envp;
    for (char** at = environ; *at != nullptr; ++at) {
        envp.push_back(*at);
    }
    envp.push_back(env.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CacheAcrossARestart, WhiteListedResponsesComeFromTheDiskWithTheServerGone) {
    char root[] = "/tmp/velto-cache-restart-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    std::string cache = std::string(root) + "/disk";
    setenv("VELTO_CACHE_DIR", cache.c_str(), 1);
    std::string origin;
    {
        enginetest::Server server;
        origin = server.Origin();
        server.Page("/app/page", Document(origin));
        server.Page("/app/app.css", "body { background: rgb(0, 128, 255) }", "text/css");
        server.Page("/app/app.js", "velto.sendPlatformMessage('script', 'ran')", "text/javascript");
        server.Page(
            "/app/logo.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='12'><rect width='24' height='12'/>"
            "</svg>",
            "image/svg+xml");
        server.Page("/other.js", "velto.sendPlatformMessage('other', 'ran')", "text/javascript");
        Fixture online;
        online.Launch(origin);
        online.view.LoadURL((origin + "/app/page").c_str());
        ASSERT_TRUE(online.view.WaitFor("other=ran")) << ::testing::PrintToString(online.view.messages);
        EXPECT_TRUE(online.view.WaitFor("script=ran"));
        // The document, its sheet, its script and its image.
        ASSERT_TRUE(RunUntil([&] { return Entries(cache) == 4; }, 10)) << Entries(cache);
    }
    EXPECT_EQ(RunNext(kOfflineRun, origin), 0) << "the page as the next process sees it";
    EXPECT_TRUE(RmDirRecursive(root));
}

// Run by the test above in a process of its own; on its own it has nothing to do.
TEST(CacheAcrossARestart, OfflineRun) {
    const char* origin = getenv("VELTO_TEST_ORIGIN");
    if (origin == nullptr) {
        GTEST_SKIP() << "the second process of the test above";
    }
    Fixture offline;
    offline.Launch(origin);
    offline.view.LoadURL((std::string(origin) + "/app/page").c_str());
    ASSERT_TRUE(offline.view.WaitFor("colour=rgb(0, 128, 255)"))
        << ::testing::PrintToString(offline.view.messages);
    EXPECT_TRUE(offline.view.WaitFor("script=ran"));
    EXPECT_TRUE(offline.view.WaitFor("image=24"));
    EXPECT_TRUE(offline.view.WaitFor("other=failed"))
        << "what isn't listed comes from the network, which is gone";
}

// The engine keeps its cookie database open: RemoveCache clears it through the engine, and what a page sets
// afterwards is stored for the next start.
TEST(CacheAcrossARestart, ACookieSetAfterRemoveCacheIsKept) {
    enginetest::Server server;
    server.Page("/set.html", R"(<html><body><object id="h" type="velto/home"></object><script>
        document.cookie = "early=yes; max-age=3600";
        velto.sendPlatformMessage("set", document.cookie);
        </script></body></html>)");
    server.Page("/read.html", R"(<html><body><script>
        velto.sendPlatformMessage("read", document.cookie);
        </script></body></html>)");
    Fixture fixture;
    RecordingView& view = fixture.view;
    view.LoadURL(server.Url("/set.html"));
    ASSERT_TRUE(view.WaitFor("set=early=yes")) << ::testing::PrintToString(view.messages);
    view.ExecuteScript(
        "velto.sendPlatformMessage('removed', String(document.getElementById('h').RemoveCache()))");
    ASSERT_TRUE(view.WaitFor("removed=true"));
    // The engine clears after the call has returned: read again until it has.
    ASSERT_TRUE(RunUntil([&] {
        view.messages.clear();
        view.LoadURL(server.Url("/read.html"));
        return RunUntil([&] { return !view.messages.empty(); }, 5) && view.messages.back() == "read=";
    })) << ::testing::PrintToString(view.messages);
    view.ExecuteScript(
        "document.cookie = 'late=yes; max-age=3600'; velto.sendPlatformMessage('late', document.cookie)");
    ASSERT_TRUE(view.WaitFor("late=late=yes")) << ::testing::PrintToString(view.messages);
    EXPECT_EQ(RunNext(kCookieRun, server.Origin()), 0) << "the cookie as the next process sees it";
}

// Run by the test above in a process of its own; on its own it has nothing to do.
TEST(CacheAcrossARestart, CookieRun) {
    const char* origin = getenv("VELTO_TEST_ORIGIN");
    if (origin == nullptr) {
        GTEST_SKIP() << "the second process of the test above";
    }
    Fixture next;
    // The same origin as the first process: the cookie is the host's, whatever serves the page now.
    next.view.LoadURL((std::string(origin) + "/read.html").c_str());
    EXPECT_TRUE(RunUntil([&] { return !next.view.messages.empty(); }, 10));
    EXPECT_TRUE(next.view.Has("read=late=yes")) << ::testing::PrintToString(next.view.messages);
}

}  // namespace
