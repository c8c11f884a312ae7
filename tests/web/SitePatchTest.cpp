#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "base/JsonGetters.h"
#include "web/JsonKeyCode.h"
#include "web/VTSitePatchImpl.h"

namespace {

// The home and resource directories are read once per process: give this one its own, before any use.
struct Directories {
    Directories() {
        char pattern[] = "/tmp/sitepatch-dirs.XXXXXX";
        base = mkdtemp(pattern);
        home = base + "/home";
        resources = base + "/rsrc";
        MakeDir(home);
        MakeDir(resources);
        setenv("VELTO_HOME", home.c_str(), 1);
        setenv("VELTO_RSRC", resources.c_str(), 1);
    }
    ~Directories() { RemoveFileOrDir(base); }
    std::string base, home, resources;
};
const Directories kDirectories;

class SitePatchTest : public ::testing::Test {
protected:
    SitePatchTest() {
        char pattern[] = "/tmp/sitepatch.XXXXXX";
        m_dir = mkdtemp(pattern);
    }
    ~SitePatchTest() override { RemoveFileOrDir(m_dir); }

    std::string Write(const std::string& name, const std::string& text) {
        std::string path = m_dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    VTSitePatchImpl& Load(const std::string& text) {
        EXPECT_TRUE(m_patch.LoadAppSettings(Write("app.json", text)));
        return m_patch;
    }

    std::string m_dir;
    VTSitePatchImpl m_patch;
};

// Records the replacements asked of it, in order.
class RecordingScript : public VeltoJScript {
public:
    explicit RecordingScript(std::string url) : m_url(std::move(url)) {}
    const char* GetURL() const override { return m_url.c_str(); }
    void Replace(const std::string& from, const std::string& to) override {
        replaced.push_back(from + ">" + to);
    }
    std::vector<std::string> replaced;

private:
    std::string m_url;
};

TEST_F(SitePatchTest, ReadsEveryMemberWithItsDefault) {
    VTSitePatchImpl& patch = Load(R"({"apps": [
        {"ui": "http://a.example/", "bc": 4278190080, "hb": 0, "sb": 1, "ws": true, "ua": "d", "cs": "style.css",
         "km": [{"f": 61448, "t": 61512}, {"f": 61448, "t": 61445}, {"f": "HOME", "t": 1}], "us": ["http://b.example/"]},
        {"ui": "http://c.example/", "bc": 255.9, "hb": "BACK", "ua": "D", "nv": "spatnav"},
        {"ui": "http://d.example/", "bc": -1},
        {"ui": "http://e.example/", "bc": 4294967296},
        {"ui": "http://f.example/", "bc": "red", "cw": false, "ld": false}]})");
    const VTPageSettings* a = patch.GetPageSettings("http://a.example/index.html");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->backgroundColor, 0xFF000000u);
    EXPECT_EQ(a->historyBackKey, 0);
    EXPECT_FALSE(a->Flag(PageFlag::Scrollbar));  // only the literal true counts
    EXPECT_TRUE(a->Flag(PageFlag::WebSecurity));
    EXPECT_TRUE(a->Flag(PageFlag::ScriptClose));
    EXPECT_EQ(a->userAgent.rfind("Mozilla/5.0 (linux) AppleWebKit/534.46", 0), 0u);
    EXPECT_EQ(a->userStyleSheet.substr(a->userStyleSheet.size() - 10), "/style.css");
    EXPECT_EQ(a->keyMap, (std::map<int32_t, int32_t>{{0xF008, 0xF005}}));
    EXPECT_EQ(a->navMode, "none");
    EXPECT_EQ(patch.GetPageSettings("http://b.example/x"), a);

    const VTPageSettings* c = patch.GetPageSettings("http://c.example/");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->backgroundColor, 255u);
    EXPECT_EQ(c->historyBackKey, 0xF048);
    EXPECT_EQ(c->userAgent, "D");
    EXPECT_EQ(c->navMode, "spatnav");
    EXPECT_TRUE(c->userStyleSheet.empty());
    for (const char* url : {"http://d.example/", "http://e.example/", "http://f.example/"}) {
        EXPECT_EQ(patch.GetPageSettings(url)->backgroundColor, 0u) << url;
    }
    const VTPageSettings* f = patch.GetPageSettings("http://f.example/");
    EXPECT_FALSE(f->Flag(PageFlag::ScriptClose));
    EXPECT_FALSE(f->Flag(PageFlag::LoadingIndicator));
    EXPECT_FALSE(f->Flag(PageFlag::WebSecurity));  // off unless a file turns it on
    EXPECT_EQ(patch.GetPageSettings("http://z.example/"), nullptr);
}

TEST_F(SitePatchTest, TheFirstMatchInFileOrderWinsAndTheLastDefaultIsTheFallback) {
    VTSitePatchImpl& patch = Load(R"({"apps": [
        {"ui": "default", "nv": "first"}, {"nv": "no ui"}, {"ui": "http://x.example/", "nv": "short"},
        {"ui": "http://x.example/long", "nv": "long"}, {"ui": "default", "nv": "second"},
        {"ui": "http://y.example/", "us": [""], "nv": "everything"}]})");
    EXPECT_EQ(patch.GetPageSettings("http://x.example/long/page")->navMode, "short");
    EXPECT_EQ(patch.GetPageSettings("http://q.example/")->navMode, "everything");  // "" begins every URL

    VTSitePatchImpl other;
    ASSERT_TRUE(other.LoadAppSettings(Write("b.json", R"({"apps": [{"ui": "default", "nv": "first"},
        {"ui": "http://x.example/"}, {"ui": "default", "nv": "second"}]})")));
    EXPECT_EQ(other.GetPageSettings("http://q.example/")->navMode, "second");
}

TEST_F(SitePatchTest, PatchesScriptsByExactURLInTheOrderOfTheTextsToFind) {
    VTSitePatchImpl& patch = Load(R"({"jp": [
        {"ui": "http://s.example/a.js", "ov": [{"B": "b"}, {"A": "a", "ignored": "x"}]},
        {"ui": "http://s.example/a.js", "ov": [{"C": "c"}]},
        {"ui": "http://s.example/bad.js", "ov": [{"X": "x"}, {"Y": 1}]},
        {"ui": "http://s.example/none.js"}], "apps": []})");
    RecordingScript script("http://s.example/a.js");
    patch.PatchJScript(&script);
    EXPECT_EQ(script.replaced, (std::vector<std::string>{"A>a", "B>b", "C>c"}));
    for (const char* url :
         {"http://s.example/bad.js", "http://s.example/none.js", "http://s.example/a.js?x"}) {
        RecordingScript other(url);
        patch.PatchJScript(&other);
        EXPECT_TRUE(other.replaced.empty()) << url;
    }
    EXPECT_EQ(patch.GetPageSettings("http://s.example/"), nullptr);
}

TEST_F(SitePatchTest, BadFilesAreRefusedWhole) {
    const std::string deep = std::string(2000, '[') + std::string(2000, ']');
    const std::string huge = R"({"apps": [{"ui": ")" + std::string(8 << 20, 'x') + R"("}]})";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not json", "{apps"},
        {"no apps", R"({"velto": "settings"})"},
        {"apps of the wrong shape", R"({"apps": {"ui": "x"}})"},
        {"deeply nested", deep},
        {"huge", huge},
    };
    for (const auto& c : cases) {
        VTSitePatchImpl patch;
        EXPECT_FALSE(patch.LoadAppSettings(Write("bad.json", c.text))) << c.name;
        EXPECT_EQ(patch.GetPageSettings("http://a.example/"), nullptr) << c.name;
    }
    VTSitePatchImpl patch;
    EXPECT_FALSE(patch.LoadAppSettings(m_dir + "/missing.json"));
    EXPECT_FALSE(patch.LoadAppSettings(""));
}

// A pipe in a settings file's place would hold the main loop for ever, a folder would read as nothing.
TEST_F(SitePatchTest, APipeOrAFolderInTheFilesPlaceIsRefusedAtOnce) {
    const std::string fifo = m_dir + "/fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string dir = m_dir + "/dir.json";
    ASSERT_TRUE(MakeDir(dir));
    for (const std::string& path : {fifo, dir}) {
        VTSitePatchImpl patch;
        EXPECT_FALSE(patch.LoadAppSettings(path)) << path;
    }
}

TEST_F(SitePatchTest, UnusableMembersGiveTheirDefaultsAndTheRestOfTheFileStays) {
    const std::string long_text(1 << 20, 'l');
    VTSitePatchImpl& patch = Load(R"({"velto": ["not", "a", "string"], "jp": {"ui": "x"}, "apps": [
        {"ui": "http://a.example/", "hb": 1e300, "bc": 1e300, "km": [{"f": 1e300, "t": -1e300}, 7, null],
         "us": [1, null, {}, "http://b.example/"], "nv": ")" +
                                  long_text + R"(", "ua": ")" + long_text + R"("},
        {"ui": "http://c.example/", "js": "../outside.js", "cs": "../../etc/style.css"},
        {"ui": "http://d.example/", "js": "/abs/script.js", "cs": "/abs/style.css"},
        {"ui": "http://e.example/", "js": "user/script.js", "cs": "user/style.css"},
        {"ui": 5}, [], "text", null, {"ui": ""}]})");
    const VTPageSettings* a = patch.GetPageSettings("http://a.example/");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->backgroundColor, 0u);
    EXPECT_EQ(a->navMode.size(), long_text.size());
    EXPECT_EQ(a->userAgent.size(), long_text.size());
    EXPECT_EQ(a->urlList, (std::list<std::string>{"http://b.example/"}));
    EXPECT_EQ(patch.GetPageSettings("http://b.example/"), a);
    // A name that leaves its folder is no user script or style sheet at all.
    for (const char* url : {"http://c.example/", "http://d.example/"}) {
        const VTPageSettings* s = patch.GetPageSettings(url);
        ASSERT_NE(s, nullptr) << url;
        EXPECT_TRUE(s->userScript.empty()) << url;
        EXPECT_TRUE(s->userStyleSheet.empty()) << url;
    }
    const VTPageSettings* e = patch.GetPageSettings("http://e.example/");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->userScript, "user/script.js");
    EXPECT_EQ(e->userStyleSheet, kDirectories.resources + "/user/style.css");
    EXPECT_EQ(patch.GetPageSettings("http://z.example/"), nullptr);
}

TEST(LoadSitePatchTest, TheHomeFileWinsOverTheResourceFileUnlessItIsUnusable) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "installs the patcher into the engine, which starts WebKit";
#endif
    std::ofstream(kDirectories.resources + "/one.json")
        << R"({"apps": [{"ui": "default", "nv": "resource"}]})";
    std::ofstream(kDirectories.home + "/one.json") << R"({"apps": [{"ui": "default", "nv": "home"}]})";
    std::ofstream(kDirectories.resources + "/two.json")
        << R"({"apps": [{"ui": "default", "nv": "resource"}]})";
    std::ofstream(kDirectories.home + "/two.json") << R"({"no apps": []})";
    auto one = LoadSitePatch("one.json");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetPageSettings("x")->navMode, "home");
    one.reset();
    auto two = LoadSitePatch("two.json");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetPageSettings("x")->navMode, "resource");
    EXPECT_EQ(LoadSitePatch("missing.json"), nullptr);
}

TEST(JsonKeyCodeTest, TakesNumbersAndKeyNames) {
    CJsonPtr root(cJSON_Parse(R"({"a": 61445, "b": "BACK", "c": "nothing", "d": true})"));
    int32_t code = -1;
    EXPECT_TRUE(JsonGetKeyCode(root.get(), "a", code, false));
    EXPECT_EQ(code, 0xF005);
    EXPECT_TRUE(JsonGetKeyCode(root.get(), "b", code, false));
    EXPECT_EQ(code, 0xF048);
    EXPECT_TRUE(JsonGetKeyCode(root.get(), "c", code, false));
    EXPECT_EQ(code, 0);
    code = 7;
    EXPECT_FALSE(JsonGetKeyCode(root.get(), "d", code, false));
    EXPECT_EQ(code, 7);
}

}  // namespace
