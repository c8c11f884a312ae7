// The built-in browser on the board, driven by the remote over loopback pages: what its pages report comes
// back through the log of the views' commands, and what it shows through the panel's pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <filesystem>
#include "BoardHarness.h"
#include "support/HttpServer.h"
#include "support/RefusedPort.h"
#include "support/Wait.h"

namespace board_test {
namespace {

[[maybe_unused]] const bool kPrivateTmp = (EnterPrivateTmp(), true);

using namespace std::chrono_literals;

constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kStartPage = 0x0D1117;
constexpr uint32_t kFailure = 0xB3261E;  // the toolbar's failure message
constexpr const char* kFieldActive = "AppView[toolbar]::OnIMEActive(1,3)";
constexpr const char* kFieldInactive = "AppView[toolbar]::OnIMEActive(0,0)";
constexpr int kPageX = 640;  // a spot of the page view, below the toolbar
constexpr int kPageY = 400;

// Each page is known by the title the page view hears; A follows its link to B on OK.
constexpr const char* kPageA = R"(<html><head><title>Page A "quoted"</title></head>
    <body style="margin:0;background:#00ff00"><script>
      document.addEventListener("keydown", e => { if (e.keyCode == 13) location.href = "/b.html"; });
    </script></body></html>)";
constexpr const char* kPageB = R"(<html><head><title>Page B</title></head>
    <body style="margin:0;background:#0000ff"></body></html>)";
constexpr const char* kShownA = R"(AppView[pageview]::Handle ASYNC Command[page.title.get|Page A "quoted"])";
constexpr const char* kShownB = "AppView[pageview]::Handle ASYNC Command[page.title.get|Page B]";

bool IsDark(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) < 0x30 && ((rgb >> 8) & 0xFF) < 0x30 && (rgb & 0xFF) < 0x30;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

class BrowserOnBoard : public ::testing::Test {
protected:
    BrowserOnBoard() {
        char pattern[] = "/tmp/browserhome.XXXXXX";
        m_dir = mkdtemp(pattern);
        m_home = m_dir;
        m_server.Page("/a.html", kPageA);
        m_server.Page("/b.html", kPageB);
    }
    ~BrowserOnBoard() override {
        m_board.reset();
        std::filesystem::remove_all(m_dir);
    }

    /// Runs the browser with the toolbar page `toolbar`.
    void Launch(const std::string& toolbar, const std::string& rsrc = VELTO_RESOURCES) {
        m_board = std::make_unique<BoardProcess>(
            std::vector<std::string>{TestProgram("browser_client"), toolbar},
            std::vector<std::string>{"VELTO_RSRC=" + rsrc, "VELTO_HOME=" + m_home,
                                     "VELTO_DEBUG=vltapp=2,zpnview=2"});
    }

    /// Starts the browser and waits for its start page under the toolbar.
    void Start(const std::string& toolbar = "file://" VELTO_RESOURCES "/lan/zpn.html") {
        Launch(toolbar);
        ASSERT_TRUE(m_board->WaitForOutput("started\n")) << m_board->err();
        ASSERT_TRUE(m_board->WaitForOutput("OpenWebPage home[1],url[lan/start.html]")) << m_board->out();
        ASSERT_TRUE(Shows(kPageX, kPageY, kStartPage));
    }

    void Keys(const std::vector<std::string>& keys) {
        std::vector<std::string> args{"key"};
        args.insert(args.end(), keys.begin(), keys.end());
        ASSERT_EQ(Verb(args).status, 0);
    }

    /// Gives the toolbar the keys and its address field the focus. The field's page tells the browser of
    /// its active input in a later task; only then does OK open the keyboard instead of reaching the page.
    void FocusField() {
        const size_t before = Count(m_board->out(), kFieldActive);
        Keys({"HOME", "CURSOR_UP"});
        ASSERT_TRUE(Logged(kFieldActive, before + 1)) << m_board->out();
    }
    /// Leaves the field with `keys`, and waits until the browser knows.
    void LeaveField(const std::vector<std::string>& keys) {
        const size_t before = Count(m_board->out(), kFieldInactive);
        Keys(keys);
        ASSERT_TRUE(Logged(kFieldInactive, before + 1)) << m_board->out();
    }

    /// Types an address into the toolbar's field and opens it.
    void Open(const std::string& address) {
        FocusField();
        std::vector<std::string> characters;
        for (char c : address) {
            characters.emplace_back(1, c);
        }
        Keys(characters);
        LeaveField({"CURSOR_RIGHT"});
        Keys({"OK"});
    }

    bool Shows(int x, int y, uint32_t rgb) {
        return Shows(x, y, [rgb](uint32_t pixel) { return pixel == rgb; });
    }
    bool Shows(int x, int y, const std::function<bool(uint32_t)>& matches) {
        return test::WaitFor([&] {
            const Picture picture = Screenshot();
            return picture.width > 0 && matches(picture.At(x, y));
        });
    }

    /// Waits for the dialog over a page of the colour `page`: its page takes keys once its shade shows, which
    /// the script that asks the question draws.
    void AwaitDialog(uint32_t page) {
        ASSERT_TRUE(m_board->WaitForOutput("App[dialog]:OnStackAppend")) << m_board->out();
        const auto shaded = [page](uint32_t rgb) {
            for (int shift : {0, 8, 16}) {
                if (((rgb >> shift) & 0xFF) > ((page >> shift) & 0xFF)) {
                    return false;
                }
            }
            return rgb != page;
        };
        ASSERT_TRUE(Shows(640, 700, shaded)) << "the dialog's shade";
    }

    /// Waits until the log holds `text` at least `times` times.
    bool Logged(const std::string& text, size_t times = 1) {
        return test::WaitFor([&] {
            m_board->WaitForOutput("\x01", 20ms);
            return Count(m_board->out(), text) >= times;
        });
    }

    std::string Command(const std::string& view, const std::string& command) {
        return "AppView[" + view + "]::Handle ASYNC Command[" + command + "]";
    }

    std::string m_dir;
    std::string m_home;  // the browser's, the folder unless a test says otherwise
    test::HttpServer m_server;
    std::unique_ptr<BoardProcess> m_board;
};

TEST_F(BrowserOnBoard, EndsOnlyWhenTheExitQuestionIsAnsweredYes) {
    Start();
    Keys({"EXIT"});
    AwaitDialog(kStartPage);
    Keys({"OK"});  // "Stay" has the focus
    ASSERT_TRUE(Logged(Command("dialog", "dialog:no|")));
    ASSERT_TRUE(Shows(640, 700, kStartPage));
    Keys({"EXIT"});
    AwaitDialog(kStartPage);
    Keys({"CURSOR_LEFT", "OK"});
    EXPECT_TRUE(m_board->WaitForOutput("ended\n")) << m_board->out();
    EXPECT_EQ(m_board->Wait(), 0) << m_board->err();
}

// OK on the address field opens the on-screen keyboard over the lower part of the screen; once it has been
// used, EXIT ends the browser without asking.
TEST_F(BrowserOnBoard, TheKeyboardTypesIntoTheAddressFieldAndAfterItExitEndsAtOnce) {
    Start();
    FocusField();
    Keys({"OK"});
    ASSERT_TRUE(Logged("App[toolbar]:OnIMEChanged(1)")) << m_board->out();
    EXPECT_TRUE(Shows(640, 505, 0x161C27)) << "the keyboard below the start page";
    ASSERT_TRUE(test::WaitFor([&] {  // the keyboard's page takes keys once it is there
        Keys({"CURSOR_DOWN", "OK"});
        return m_board->WaitForOutput("AppView[webime]::Handle ASYNC Command[insert|", 500ms);
    })) << m_board->out();
    Keys({"BACK"});
    ASSERT_TRUE(Logged("App[toolbar]:OnIMEChanged(0)")) << m_board->out();
    EXPECT_TRUE(Shows(640, 505, kStartPage));
    Keys({"EXIT"});
    EXPECT_TRUE(m_board->WaitForOutput("ended\n")) << m_board->out();
    EXPECT_EQ(m_board->out().find("App[dialog]:OnStackAppend"), std::string::npos);
}

TEST_F(BrowserOnBoard, GoesBackAndForwardBetweenATypedAddressAndItsLink) {
    Start();
    Open(m_server.Url("/a.html").substr(7));  // without "http://", which the toolbar adds
    ASSERT_TRUE(Logged(kShownA)) << m_board->out();
    ASSERT_TRUE(Shows(kPageX, kPageY, kGreen));
    Keys({"OK"});
    ASSERT_TRUE(Logged(kShownB));
    ASSERT_TRUE(Shows(kPageX, kPageY, kBlue));
    Keys({"BACK"});
    ASSERT_TRUE(Logged(kShownA, 2));
    EXPECT_TRUE(Shows(kPageX, kPageY, kGreen));
    Keys({"BLUE"});
    ASSERT_TRUE(Logged(kShownB, 2));
    EXPECT_TRUE(Shows(kPageX, kPageY, kBlue));
    EXPECT_EQ(Count(m_board->out(), "Command[page.title.get|Page "), 4u) << m_board->out();
}

TEST_F(BrowserOnBoard, KeepsABookmarkAndTheHistoryAndOpensTheirEntries) {
    Start();
    const std::string a = m_server.Url("/a.html");
    const std::string b = m_server.Url("/b.html");
    Open(a);
    ASSERT_TRUE(Logged(kShownA)) << m_board->out();
    Keys({"GREEN"});
    AwaitDialog(kGreen);
    Keys({"OK"});  // "Keep"
    ASSERT_TRUE(Logged(Command("dialog", "dialog:yes|")));
    EXPECT_TRUE(test::WaitFor([&] {
        std::ifstream stored(m_home + "/book.dat", std::ios::binary);
        const std::string records((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
        return records.find(a) != std::string::npos &&
               records.find(R"(Page A "quoted")") != std::string::npos;
    })) << "the bookmark on the disk, its title whole through the question's script";

    Keys({"OK"});
    ASSERT_TRUE(Logged(kShownB));
    // The address field with its text selected, its end, Go, History, Bookmarks.
    FocusField();
    LeaveField({"CURSOR_RIGHT", "CURSOR_RIGHT"});
    Keys({"CURSOR_RIGHT", "CURSOR_RIGHT", "OK"});
    ASSERT_TRUE(m_board->WaitForOutput("App[hisbook]:OnStackAppend")) << m_board->out();
    EXPECT_TRUE(Shows(1000, 600, IsDark)) << "the list's panel over the page";
    EXPECT_TRUE(Shows(300, 600, kBlue)) << "the page beside the panel";
    Keys({"OK"});  // the one bookmark
    ASSERT_TRUE(Logged(Command("hisbook", "webOpen|" + a))) << m_board->out();
    ASSERT_TRUE(Logged(kShownA, 2));
    EXPECT_TRUE(Shows(1000, 600, kGreen)) << "the list went with the page it opened";

    FocusField();
    LeaveField({"CURSOR_RIGHT", "CURSOR_RIGHT"});
    Keys({"CURSOR_RIGHT", "OK"});  // History
    ASSERT_TRUE(Logged("App[hisbook]:OnStackAppend", 2));
    ASSERT_TRUE(Shows(1000, 600, IsDark));
    Keys({"CURSOR_DOWN", "OK"});  // the newest entry but one: B
    ASSERT_TRUE(Logged(Command("hisbook", "webOpen|" + b))) << m_board->out();
    EXPECT_TRUE(Shows(kPageX, kPageY, kBlue));
}

TEST_F(BrowserOnBoard, RemovesHistoryEntriesOneAtATimeAndAll) {
    Start();
    const std::string a = m_server.Url("/a.html");
    const std::string b = m_server.Url("/b.html");
    Open(a);
    ASSERT_TRUE(Logged(kShownA)) << m_board->out();
    Keys({"OK"});
    ASSERT_TRUE(Logged(kShownB)) << m_board->out();
    const auto stored = [&](const std::string& url) {
        std::ifstream file(m_home + "/hist.dat", std::ios::binary);
        const std::string records((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return records.find(url) != std::string::npos;
    };
    ASSERT_TRUE(test::WaitFor([&] { return stored(a) && stored(b); }));

    FocusField();
    LeaveField({"CURSOR_RIGHT", "CURSOR_RIGHT"});
    Keys({"CURSOR_RIGHT", "OK"});  // History
    ASSERT_TRUE(Logged("App[hisbook]:OnStackAppend")) << m_board->out();
    ASSERT_TRUE(Shows(1000, 600, IsDark));
    Keys({"RED"});  // the newest: B
    EXPECT_TRUE(test::WaitFor([&] { return !stored(b); })) << "B off the disk";
    EXPECT_TRUE(stored(a));
    Keys({"CURSOR_DOWN", "OK"});  // "Remove all"
    EXPECT_TRUE(test::WaitFor([&] { return !stored(a); })) << "A off the disk";
}

// With a pointer, which stays on the page while the page has the keys: once out of the page, the toolbar's
// buttons work, a click beside the list closes it, a click on the page gives it the keys and a click on
// the address field gives them back to the toolbar for typing.
TEST_F(BrowserOnBoard, APointerUsesTheToolbarTheListsAndThePage) {
    Start();
    Keys({"HOME"});
    ASSERT_EQ(Verb({"click", "1027", "39"}).status, 0);  // History
    ASSERT_TRUE(Logged("App[hisbook]:OnStackAppend")) << m_board->out();
    ASSERT_TRUE(Shows(1000, 600, IsDark));
    // Nothing of the toolbar shows through the lists' header: its Bookmarks button lies beneath this point.
    EXPECT_TRUE(Shows(1180, 45, 0x0D1117)) << std::hex << Screenshot().At(1180, 45);
    ASSERT_EQ(Verb({"click", "300", "400"}).status, 0);
    ASSERT_TRUE(Logged(Command("hisbook", "close|"))) << m_board->out();
    EXPECT_TRUE(Logged("App[hisbook]:OnStackRemove")) << m_board->out();
    ASSERT_EQ(Verb({"click", "300", "400"}).status, 0);
    ASSERT_TRUE(Logged("App[pageview]:OnStackChange(1)", 2)) << m_board->out();
    Keys({"HOME"});

    const size_t before = Count(m_board->out(), kFieldActive);
    ASSERT_EQ(Verb({"click", "600", "39"}).status, 0);
    ASSERT_TRUE(Logged("App[toolbar]:OnStackChange(1)")) << m_board->out();
    ASSERT_TRUE(Logged(kFieldActive, before + 1));
    std::vector<std::string> characters;
    for (char c : m_server.Url("/a.html")) {
        characters.emplace_back(1, c);
    }
    Keys(characters);
    LeaveField(
        {"CURSOR_RIGHT"});  // a pointer may overtake the typed keys: they are all in once the field is left
    ASSERT_EQ(Verb({"click", "922", "39"}).status, 0);  // Go
    ASSERT_TRUE(Logged(kShownA)) << m_board->out();
    EXPECT_TRUE(Shows(kPageX, kPageY, kGreen));
}

TEST_F(BrowserOnBoard, SaysClearlyThatAPageOnARefusedPortFailedToLoad) {
    Start();
    const test::RefusedPort port;
    const std::string refused = port.Url("/");
    Open(refused);
    ASSERT_TRUE(Logged(Command("pageview", "page.loading.failed|1"))) << m_board->out();
    EXPECT_TRUE(test::WaitFor([&] {
        const Picture picture = Screenshot();
        for (int x = 20; picture.width > 0 && x < 400; ++x) {
            if (picture.At(x, 97) == kFailure) {
                return true;
            }
        }
        return false;
    })) << "the failure message under the toolbar";
}

TEST_F(BrowserOnBoard, RefusesToStartOnALayoutThatLacksAView) {
    const std::string rsrc = m_dir + "/rsrc";
    std::filesystem::create_directory(rsrc);
    std::ofstream(rsrc + "/zpncfg.json") << R"({"velto": "settings", "views": [
        {"name": "toolbar", "bounds": {"l": 0, "t": 0, "r": 1280, "b": 120}},
        {"name": "pageview", "bounds": {"l": 0, "t": 120, "r": 1280, "b": 720}},
        {"name": "hisbook", "bounds": {"l": 0, "t": 0, "r": 1280, "b": 720}}]})";
    Launch("file://" + rsrc + "/lan/zpn.html", rsrc);
    EXPECT_TRUE(m_board->WaitForOutput("failed\n")) << m_board->out() << m_board->err();
    EXPECT_NE(m_board->out().find("the layout has no view \"dialog\""), std::string::npos) << m_board->out();
    EXPECT_EQ(m_board->Wait(), 0) << m_board->err();
}

// The page view hears its page's loads, titles and icons from the engine alone: a page that sends their
// messages itself writes no history, moves nothing that BACK loads and adds no page to go back to.
TEST_F(BrowserOnBoard, APageCannotForgeTheEventsOfItsOwnLoad) {
    constexpr const char* kForged[][2] = {
        {"page.url.change", "file:///etc/passwd"},
        {"page.url.redrct", "file:///etc/hosts"},
        {"page.url.history", "file:///etc/group"},
        {"page.title.get", "Forged title"},
        {"page.favicon.get", "forged.ico"},
        {"page.loading.started", ""},
        {"page.loading.progress", "50"},
        {"page.loading.finished", ""},
        {"page.loading.failed", "7"},
    };
    std::string sends;
    for (const auto& [name, value] : kForged) {
        sends += std::string("velto.sendPlatformMessage(\"") + name + "\", \"" + value + "\");\n";
    }
    m_server.Page("/forger.html", std::string(R"(<html><head><title>Forger</title></head>
        <body style="margin:0;background:#00ff00"><script>
        for (let i = 0; i < 3; ++i) {
        )") + sends + "}\n</script></body></html>");
    Start();
    Open(m_server.Url("/forger.html"));
    ASSERT_TRUE(Logged(Command("pageview", "page.title.get|Forger"))) << m_board->out();
    for (const auto& [name, value] : kForged) {
        EXPECT_TRUE(
            Logged("AppView[pageview]::the page may not send the event [" + std::string(name) + "]", 3))
            << name;
    }
    ASSERT_TRUE(Shows(kPageX, kPageY, kGreen));
    Keys({"BACK"});  // to the start page, the one page before
    EXPECT_TRUE(Shows(kPageX, kPageY, kStartPage));
    const std::string out = m_board->out();
    for (const char* forged : {"file:///etc/", "Forged title", "forged.ico"}) {
        std::ifstream stored(m_home + "/hist.dat", std::ios::binary);
        const std::string records((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
        EXPECT_EQ(records.find(forged), std::string::npos) << forged;
    }
    EXPECT_EQ(out.find("]::file:///etc/passwd"), std::string::npos) << "a page context of the forged address";
    EXPECT_EQ(out.find("]::Reset:file:///etc/passwd"), std::string::npos);
}

// Page-view bounds that no view can be made of: each is taken within the screen, or refused with a line
// before any view exists.
TEST_F(BrowserOnBoard, TakesHugeBoundsWithinTheScreenAndRefusesThoseThatLeaveNoRoom) {
    struct Case {
        const char* bounds;
        const char* refusal;  // null when the browser starts
    };
    const Case cases[] = {
        {R"({"l": 0, "t": 120, "r": 100000, "b": 720})", nullptr},
        {R"({"l": 0, "t": 120, "r": 2147483647, "b": 1e300})", nullptr},
        {R"({"l": 0, "t": 120, "r": 40000, "b": 40000})", nullptr},
        {R"({"l": 0.5, "t": 120, "r": 1280, "b": 720})", "edge \"l\" is no whole number of pixels: 0.5"},
        {R"({"l": 100000, "t": 120, "r": 200000, "b": 720})",
         "the view \"pageview\" has no room in the layout"},
        {R"({"l": 2000, "t": 120, "r": 3000, "b": 720})", "has no room on the 1280x720 screen"},
        {R"({"l": 10, "t": 130, "r": 11, "b": 131})", "has no room on the 1280x720 screen"},
    };
    const std::string rsrc = m_dir + "/rsrc";
    std::filesystem::create_directory(rsrc);
    for (const auto& entry : std::filesystem::directory_iterator(VELTO_RESOURCES)) {
        if (entry.path().filename() != "zpncfg.json") {
            std::filesystem::create_symlink(entry.path(), rsrc / entry.path().filename());
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounds);
        std::ofstream(rsrc + "/zpncfg.json", std::ios::trunc) << R"({"velto": "settings", "views": [
            {"name": "toolbar", "bounds": {"l": 0, "t": 0, "r": 1280, "b": 120}},
            {"name": "pageview", "bounds": )" << c.bounds << R"(},
            {"name": "hisbook", "bounds": {"l": 0, "t": 0, "r": 1280, "b": 720}},
            {"name": "dialog", "bounds": {"l": 0, "t": 0, "r": 1280, "b": 720}}]})";
        Launch("file://" + rsrc + "/lan/zpn.html", rsrc);
        if (c.refusal == nullptr) {
            ASSERT_TRUE(m_board->WaitForOutput("started\n")) << m_board->out() << m_board->err();
            ASSERT_TRUE(m_board->WaitForOutput("OpenWebPage home[1],url[lan/start.html]")) << m_board->out();
            EXPECT_TRUE(Shows(kPageX, kPageY, kStartPage));
        } else {
            EXPECT_TRUE(m_board->WaitForOutput(c.refusal)) << m_board->out();
            EXPECT_TRUE(m_board->WaitForOutput("\nfailed\n")) << m_board->out() << m_board->err();
            EXPECT_EQ(m_board->out().find("ASSERTION"), std::string::npos) << m_board->out();
        }
        m_board.reset();
    }
}

// A toolbar page of the test's own drives the navigator and hears its events.
TEST_F(BrowserOnBoard, TheNavigatorRefusesAHomeOutsideTheResourcesAndRelaysADialogsAnswer) {
    m_server.Page("/toolbar.html", R"(<html><body style="margin:0;background:#000">
        <object id="nav" type="zpn/navigator"></object><script>
          const tell = (name) => (...args) => velto.sendPlatformMessage(name, args.join(" "));
          nav.onURLChanged = tell("url");
          nav.onHistoryStackChanged = tell("stack");
          nav.onDialogResponse = tell("answer");
          nav.Home("lan/../../outside.html");
          nav.Home("lan/start.html");
          document.addEventListener("keydown", e => {
            if (e.keyCode == 13) nav.ShowDialog(2, 'A "quoted" title', "two\nlines");
          });
        </script></body></html>)");
    Start(m_server.Url("/toolbar.html"));
    EXPECT_NE(m_board->out().find("refused a home page outside the resources: lan/../../outside.html"),
              std::string::npos);
    ASSERT_TRUE(Logged(Command("toolbar", "url|file://" VELTO_RESOURCES "/lan/start.html")))
        << m_board->out();
    EXPECT_TRUE(Logged(Command("toolbar", "stack|false false")));

    Keys({"HOME", "OK"});
    AwaitDialog(kStartPage);
    Keys({"OK"});  // "Yes"
    ASSERT_TRUE(Logged(Command("dialog", "dialogresponse|yes")));
    EXPECT_TRUE(Logged(Command("toolbar", "answer|yes"))) << m_board->out();
}

// A home that is no directory keeps nothing, says so, and the browser browses all the same.
TEST_F(BrowserOnBoard, BrowsesOnAHomeWhereNothingCanBeSaved) {
    m_home = m_dir + "/not-a-directory";
    std::ofstream(m_home) << "x";
    Start();
    EXPECT_NE(m_board->out().find("hist.dat (Not a directory): nothing will be saved"), std::string::npos)
        << m_board->out();
    Open(m_server.Url("/a.html"));
    ASSERT_TRUE(Logged(kShownA)) << m_board->out();
    EXPECT_TRUE(Shows(kPageX, kPageY, kGreen));
    Keys({"GREEN"});
    AwaitDialog(kGreen);
    Keys({"OK"});
    EXPECT_TRUE(Logged("the bookmark of " + m_server.Url("/a.html") + " was not saved")) << m_board->out();
    Keys({"OK"});
    EXPECT_TRUE(Logged(kShownB));
}

}  // namespace
}  // namespace board_test
