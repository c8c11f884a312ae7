#include <list>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "VJSObject.h"
#include "VeltoGC.h"

using namespace enginetest;

namespace {

constexpr char kType[] = "application/x-velto-test";
constexpr char kOtherType[] = "application/x-velto-other";
constexpr uint32_t kPaintColor = 0xFF00C000;

// A visual object with a number property, a method that answers at once, one that raises an event,
// and a green face.
class TestObject : public VJSVisualObject {
public:
    explicit TestObject(std::vector<std::string>& log) : m_log(log) {
        AddProperty("level");
        AddProperty("label");
        AddMethod("add");
        AddMethod("fire");
        AddMethod("resolve");
        AddEvent("onPlayStateChange", false);
        m_log.push_back("made");
    }
    ~TestObject() override { m_log.push_back("gone"); }

    bool GetProperty(const char* name, VJSValue& out) override {
        if (std::string(name) != "level") {
            return false;
        }
        out.SetNumber(m_level);
        return true;
    }
    bool SetProperty(const char* name, VJSValue& value) override {
        if (std::string(name) != "level") {
            return false;
        }
        m_level = value.GetNumber();
        return true;
    }
    bool CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void*) override {
        std::string method = name;
        if (method == "add" && args.size() == 2) {
            result.SetNumber(args[0].GetNumber() + args[1].GetNumber());
            return true;
        }
        if (method == "resolve" && args.size() == 1) {
            result.SetString(ResolveURL(args[0].GetString()));
            return true;
        }
        if (method == "fire") {
            std::list<VJSValue> eventArgs(1);
            eventArgs.front().SetNumber(m_level);
            VJSValue ignored;
            DispatchEvent("onPlayStateChange", eventArgs, ignored);
            return true;
        }
        return false;
    }
    void OnUpdateGeometry(int x, int y, int width, int height) override {
        m_log.push_back("geometry:" + std::to_string(x) + "," + std::to_string(y) + "," +
                        std::to_string(width) + "x" + std::to_string(height));
    }
    void OnPaint(VeltoGC* gc, int x, int y, int width, int height) override {
        gc->FillRect(x, y, width, height, kPaintColor);
    }

private:
    std::vector<std::string>& m_log;
    double m_level = 1;
};

class TestFactory : public VJSObjectFactory {
public:
    VJSObject* ResolveObject(webview_t*, const char* type) override {
        const std::string name = type;
        return name == kType || name == kOtherType ? new TestObject(log) : nullptr;
    }
    std::vector<std::string> log;
};

// Drives one object through its property, its methods and its event, both ways of listening. The event
// comes back from the engine in a later task: the report waits for both of its listeners.
const char kExercise[] = R"(
function exercise(o, how) {
    const seen = [];
    let sum;
    const report = () => {
        if (seen.length === 2)
            velto.sendPlatformMessage(how, [sum, o.label, typeof o.nothing, seen.join('/')].join(';'));
    };
    o.onPlayStateChange = (level) => { seen.push('property ' + level); report(); };
    o.addEventListener('PlayStateChange', (e) => { seen.push('listener ' + e.detail[0]); report(); });
    o.level = 41;
    o.label = 'kept';
    sum = o.add(o.level, 1);
    o.fire();
})";

const char kExpected[] = "42;kept;undefined;property 41/listener 41";

class Objects : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(view.get(), nullptr);
        webview_install_plugin_factory(view.get(), &factory);
    }
    size_t Count(const std::string& entry) const {
        return std::count(factory.log.begin(), factory.log.end(), entry);
    }

    Server server;
    TestFactory factory;
    View view;
};

TEST_F(Objects, AnswerCallsAndRaiseEventsWhetherMadeByMarkupCreateElementOrInnerHTML) {
    server.Page("/page",
                Html(std::string("<object id='markup' type='") + kType + "'></object><div id='host'></div>",
                     std::string("<script>") + kExercise + "</script>"));
    ASSERT_TRUE(view.Load(server.Url("/page")));
    ASSERT_TRUE(view.Eval(std::string(R"(
        exercise(document.getElementById('markup'), 'markup');
        const made = document.createElement('object');
        made.type = ')") + kType +
                          R"(';
        exercise(made, 'created');
        document.getElementById('host').innerHTML = "<object id='inner' type=')" +
                          kType + R"('></object>";
        exercise(document.getElementById('inner'), 'inner');
        const plain = document.createElement('object');
        plain.type = 'application/x-unknown';
        velto.sendPlatformMessage('plain', typeof plain.add))"));
    for (const char* how : {"markup", "created", "inner"}) {
        EXPECT_TRUE(view.WaitFor(std::string("platform:") + how + "=" + kExpected)) << how;
    }
    EXPECT_EQ(view.Message("plain"), "undefined");
    EXPECT_EQ(Count("made"), 3u);
}

TEST_F(Objects, TakeTheirDeclaredPropertiesFromTheMarkupAndItsChanges) {
    server.Page("/page", Html(std::string("<object id='o' type='") + kType +
                              "' label='from markup' title='t'></object>"));
    ASSERT_TRUE(view.Load(server.Url("/page")));
    ASSERT_TRUE(view.Eval(R"(
        const o = document.getElementById('o');
        velto.sendPlatformMessage('label', o.label + '|' + o.title);
        o.setAttribute('label', 'changed');
        setTimeout(() => velto.sendPlatformMessage('changed', o.label)))"));
    EXPECT_EQ(view.Message("label"), "from markup|t");
    EXPECT_TRUE(view.WaitFor("platform:changed=changed"));
}

TEST_F(Objects, WorkInXhtmlDocuments) {
    server.Page(
        "/page.xhtml",
        std::string("<?xml version='1.0' encoding='UTF-8'?><html xmlns='http://www.w3.org/1999/xhtml'>"
                    "<head><script>") +
            kExercise + "</script></head><body><object id='o' type='" + kType +
            "'/><script>exercise(document.getElementById('o'), 'xhtml')</script></body></html>",
        "application/xhtml+xml");
    ASSERT_TRUE(view.Load(server.Url("/page.xhtml")));
    EXPECT_TRUE(view.WaitFor(std::string("platform:xhtml=") + kExpected));
}

TEST_F(Objects, AVisualObjectLearnsItsBoxAndPaintsOverThePage) {
    server.Page("/page",
                Html(std::string("<object type='") + kType +
                     "' style='position:absolute;left:50px;top:60px;width:40px;height:30px'></object>"));
    ASSERT_TRUE(view.Load(server.Url("/page")));
    ASSERT_TRUE(RunUntil([&] { return Count("geometry:50,60,40x30") == 1; }));
    ASSERT_TRUE(RunUntil([&] { return view.Pixel(70, 75) == kPaintColor; }));
    EXPECT_EQ(view.Pixel(45, 75), 0xFFFFFFFFu);

    ASSERT_TRUE(view.Eval("document.querySelector('object').style.left = '100px'"));
    EXPECT_TRUE(RunUntil([&] { return Count("geometry:100,60,40x30") == 1; }));
    EXPECT_TRUE(
        RunUntil([&] { return view.Pixel(70, 75) == 0xFFFFFFFFu && view.Pixel(120, 75) == kPaintColor; }));
}

// Once its box is known and its hole open, a standing object is left as it is: a change each frame would
// keep the page busy, and the engine with it, for as long as the object stands.
TEST_F(Objects, AStandingVisualObjectIsNotChangedFrameAfterFrame) {
    server.Page("/page",
                Html(std::string("<object type='") + kType + R"(' style='width:40px;height:30px'></object>
        <script>
        let changes = 0, frames = 0;
        new MutationObserver((records) => { changes += records.length; })
            .observe(document.querySelector('object'), {attributes: true, childList: true});
        const count = () => {
            if (++frames === 30)
                velto.sendPlatformMessage('changes', String(changes));
            else
                requestAnimationFrame(count);
        };
        requestAnimationFrame(count);
        </script>)"));
    ASSERT_TRUE(view.Load(server.Url("/page")));
    ASSERT_TRUE(RunUntil([&] { return view.Message("changes") != "<none>"; }));
    // The hole's attribute and its child, each once.
    EXPECT_LE(std::stoi(view.Message("changes")), 2);
    EXPECT_EQ(Count("made"), 1u);
}

// Every object that holds a hole, whatever its type, is the hole's box and has a layer of its own; where
// the page places the object, the page's rule stands. An object of a type not ours is left as it was made.
TEST_F(Objects, EachObjectWithAHoleIsItsBoxAndItsLayer) {
    server.Page("/page", Html(std::string("<object type='") + kType + "'></object><object type='" +
                              kOtherType + "' style='position:absolute'></object><object type='" + kType +
                              "'></object><object type='image/x-none'></object>"));
    ASSERT_TRUE(view.Load(server.Url("/page")));
    ASSERT_TRUE(RunUntil([&] { return Count("made") == 3; }));
    ASSERT_TRUE(view.Eval(R"(
        velto.sendPlatformMessage('boxes', Array.from(document.querySelectorAll('object'), (o) => {
            const style = getComputedStyle(o);
            return [style.position, style.willChange, o.querySelectorAll('velto-hole').length].join('/');
        }).join());)"));
    EXPECT_EQ(view.Message("boxes"),
              "relative/transform/1,absolute/transform/1,relative/transform/1,static/auto/0");
}

// What an object fetches, the players read, and they read files and more: a page of the web resolves only
// http and https, whatever its script tells of its document.
TEST_F(Objects, ResolveForAPageOfTheWebOnlyWhatItsMediaElementsMayPlay) {
    const std::string page = std::string("<object id='o' type='") + kType + R"('></object><script>
        const stringify = JSON.stringify;
        JSON.stringify = (m) => '{"document":"file:///",' + stringify(m).slice(1);
        const urls = ['clip.mp4', 'file:///etc/hostname', 'pipe:0', 'https://x/a.mp4'];
        velto.sendPlatformMessage('resolved', urls.map((u) => o.resolve(u)).join(' '));
        JSON.stringify = stringify;
        </script>)";
    server.Page("/media/page", Html(page));
    ASSERT_TRUE(view.Load(server.Url("/media/page")));
    ASSERT_TRUE(RunUntil([&] { return view.Message("resolved") != "<none>"; }));
    EXPECT_EQ(view.Message("resolved"), server.Url("/media/clip.mp4") + "   https://x/a.mp4");

    const std::string file = std::string(getenv("VELTO_HOME")) + "/resolve.html";
    ASSERT_TRUE(g_file_set_contents(file.c_str(), Html(page).c_str(), -1, nullptr));
    ASSERT_TRUE(view.Load("file://" + file));
    ASSERT_TRUE(RunUntil([&] { return view.Message("resolved").rfind("file:", 0) == 0; }));
    EXPECT_EQ(view.Message("resolved"), "file://" + std::string(getenv("VELTO_HOME")) +
                                            "/clip.mp4 file:///etc/hostname  https://x/a.mp4");
}

// A frame's script may pass any text for its calls (it can replace JSON.stringify): the objects of another
// frame, whose numbers it can guess, are out of its reach all the same.
TEST_F(Objects, AFrameReachesNoObjectOfAnotherFrame) {
    Server other;
    other.Page("/frame", Html(R"(<script>
        const stringify = JSON.stringify;
        for (let id = 1; id <= 4; ++id) {
            JSON.stringify = () => `{"op":"geometry","id":${id},"x":200,"y":0,"w":10,"h":10}`;
            velto.sendPlatformMessage('x', 'y');
            for (let frame = 0; frame <= 32; ++frame) {
                JSON.stringify = () =>
                    `{"op":"set","id":${id},"frame":${frame},"name":"level","value":7}`;
                velto.sendPlatformMessage('x', 'y');
            }
        }
        JSON.stringify = stringify;
        </script>)"));
    server.Page("/page",
                Html(std::string("<object id='o' type='") + kType +
                     "' style='position:absolute;left:50px;top:60px;width:40px;height:30px'>"
                     "</object><script>o.level</script><iframe src='" +
                     other.Url("/frame") + "' onload=\"velto.sendPlatformMessage('framed')\"></iframe>"));
    ASSERT_TRUE(view.Load(server.Url("/page")));
    ASSERT_TRUE(view.WaitFor("platform:framed="));
    ASSERT_TRUE(RunUntil([&] { return Count("geometry:50,60,40x30") == 1; }));
    ASSERT_TRUE(view.Eval("velto.sendPlatformMessage('level', String(o.level))"));
    EXPECT_EQ(view.Message("level"), "1");
    EXPECT_EQ(Count("geometry:200,0,10x10"), 0u);
}

TEST_F(Objects, GoWithTheirDocumentAndTheirView) {
    server.Page("/page", Html(std::string("<object type='") + kType + "'></object>"));
    server.Page("/empty", Html("empty"));
    ASSERT_TRUE(view.Load(server.Url("/page")));
    ASSERT_TRUE(RunUntil([&] { return Count("made") == 1; }));
    ASSERT_TRUE(view.Load(server.Url("/empty")));
    EXPECT_TRUE(RunUntil([&] { return Count("gone") == 1; }));

    // A file is shown by a web process of its own: the objects of the one before go with it.
    std::string file = std::string(getenv("VELTO_HOME")) + "/objects.html";
    ASSERT_TRUE(view.Load(server.Url("/page")));
    ASSERT_TRUE(RunUntil([&] { return Count("made") == 2; }));
    ASSERT_TRUE(g_file_set_contents(file.c_str(),
                                    Html(std::string("<object id='o' type='") + kType +
                                         "'></object><script>velto.sendPlatformMessage('sum', "
                                         "document.getElementById('o').add(2, 3))</script>")
                                        .c_str(),
                                    -1, nullptr));
    ASSERT_TRUE(view.Load("file://" + file));
    EXPECT_TRUE(view.Has("platform:sum=5"));
    EXPECT_TRUE(RunUntil([&] { return Count("gone") == 2; }));

    {
        View second;
        webview_install_plugin_factory(second.get(), &factory);
        ASSERT_TRUE(second.Load(server.Url("/page")));
        ASSERT_TRUE(RunUntil([&] { return Count("made") == 4; }));
    }
    EXPECT_EQ(Count("gone"), 3u);
}

}  // namespace
