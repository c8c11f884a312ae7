#include <glib.h>

#include "EngineTest.h"

using namespace enginetest;

namespace {

// The key codes and texts that the system's key tables send: every remote-control key, and the printable
// and control characters that map to a code.
struct SentKey {
    int code;
    uint32_t text;  // code point of the key's text, 0 for none
};

constexpr uint32_t kEsc = 0x1B;
constexpr SentKey kRemoteKeys[] = {
    {37, 37},    {39, 39},   {38, 38},   {40, 40},   {45, 45},   {36, 36},   {35, 35},   {33, 33},
    {34, 34},    {154, 154}, {19, 19},   {13, 13},   {12, 12},   {409, 409}, {462, 0},   {156, 156},
    {457, 457},  {458, 458}, {460, 460}, {31, 31},   {459, 459}, {403, 0},   {404, 0},   {405, 0},
    {406, 0},    {427, 427}, {428, 428}, {461, 461}, {424, 424}, {422, 422}, {423, 423}, {447, 447},
    {448, 448},  {449, 449}, {463, 463}, {415, 415}, {413, 413}, {416, 416}, {414, 414}, {412, 412},
    {417, 417},  {425, 425}, {27, 27},   {112, 112}, {113, 113}, {114, 114}, {115, 115}, {116, 116},
    {117, 117},  {118, 118}, {119, 119}, {120, 120}, {121, 121}, {122, 122}, {123, 123}, {890, kEsc},
    {219, kEsc},
};

constexpr SentKey kCharacterKeys[] = {
    {65, 'a'},  {65, 'A'},   {90, 'z'},  {90, 'Z'},  {48, '0'},  {57, '9'},  {32, ' '},   {127, 127},
    {8, 8},     {9, 9},      {13, 13},   {27, 27},   {24, 0},    {1, 0},     {7, 0},      {49, '!'},
    {50, '@'},  {51, '#'},   {52, '$'},  {53, '%'},  {54, '&'},  {54, '^'},  {57, '('},   {48, ')'},
    {56, '*'},  {186, ':'},  {186, ';'}, {187, '+'}, {187, '='}, {188, ','}, {188, '<'},  {189, '-'},
    {189, '_'}, {190, '.'},  {190, '>'}, {191, '/'}, {191, '?'}, {192, '`'}, {192, '~'},  {219, '['},
    {219, '{'}, {220, '\\'}, {220, '|'}, {221, ']'}, {221, '}'}, {222, '"'}, {222, '\''},
};

std::string Utf8(uint32_t codePoint) {
    if (codePoint == 0) {
        return "";
    }
    char buffer[8] = {};
    g_unichar_to_utf8(codePoint, buffer);
    return buffer;
}

const char kKeyPage[] = R"(
<script>
addEventListener('keydown', (e) => velto.sendPlatformMessage('down', e.keyCode + ',' + e.which));
addEventListener('keyup', (e) => velto.sendPlatformMessage('up', e.keyCode + ',' + e.which));
</script>)";

class Keys : public ::testing::Test {
protected:
    void SetUp() override {
        server.Page("/keys", Html(kKeyPage));
        server.Page("/form", Html("<input id='field'><a id='link' href='/next'>next</a>"
                                  "<input id='below' style='display:block'>"));
        server.Page("/next", Html("next"));
        server.Page("/tall", Html("<div style='height:3000px'>tall</div>"));
        ASSERT_NE(view.get(), nullptr);
        webview_set_active(view.get(), 1);
    }

    void ExpectSeen(const SentKey& key) {
        std::string text = Utf8(key.text);
        size_t ups = view.Count("platform:up=");
        view.Key(key.code, text.c_str());
        ASSERT_TRUE(RunUntil([&] { return view.Count("platform:up=") > ups; }, 10)) << key.code;
        std::string expected = std::to_string(key.code) + "," + std::to_string(key.code);
        EXPECT_EQ(view.Message("down"), expected) << "text U+" << std::hex << key.text;
        EXPECT_EQ(view.Message("up"), expected) << "text U+" << std::hex << key.text;
    }

    Server server;
    View view;
};

TEST_F(Keys, APageSeesEveryKeyOfTheTablesWithItsCodeOnKeydownAndKeyup) {
    ASSERT_TRUE(view.Load(server.Url("/keys")));
    for (const SentKey& key : kRemoteKeys) {
        ExpectSeen(key);
    }
    for (const SentKey& key : kCharacterKeys) {
        ExpectSeen(key);
    }
}

// A frame without the focus that asks for key codes all the time (its script may make its calls say
// anything) takes none of the keys that the focused document is given.
TEST_F(Keys, AFrameWithoutTheFocusTakesNoCodeOfTheFocusedDocumentsKeys) {
    Server other;
    other.Page("/taker", Html(R"(<script>
        const stringify = JSON.stringify;
        const take = () => {
            for (const down of [true, false]) {
                JSON.stringify = () => `{"op":"key","down":${down}}`;
                velto.sendPlatformMessage('x', 'y');
            }
            JSON.stringify = stringify;
            setTimeout(take, 0);
        };
        take();
        </script>)"));
    server.Page("/framed",
                Html(std::string(kKeyPage) + "<iframe src='" + other.Url("/taker") + "'></iframe>"));
    ASSERT_TRUE(view.Load(server.Url("/framed")));
    for (const SentKey& key : kRemoteKeys) {
        ExpectSeen(key);
    }

    // A frame that has the focus is given the keys, and their codes with them.
    server.Page("/focused", Html("<input id='field'><script>addEventListener('keydown', (e) => "
                                 "parent.say(e.keyCode));"
                                 "</script>"));
    server.Page("/focus",
                Html("<script>function say(code) { velto.sendPlatformMessage('framed', String(code)); }"
                     "</script><iframe src='/focused' onload=\"this.contentDocument.getElementById('field')"
                     ".focus(); velto.sendPlatformMessage('focused')\"></iframe>"));
    ASSERT_TRUE(view.Load(server.Url("/focus")));
    ASSERT_TRUE(view.WaitFor("platform:focused="));
    view.Key(461, "");
    EXPECT_TRUE(view.WaitFor("platform:framed=461")) << view.Message("framed");
}

TEST_F(Keys, TypingEnterOnALinkAndArrowsOutOfATextFieldKeepTheirDefaultActions) {
    webview_set_spatnav_enabled(view.get(), 1);
    ASSERT_TRUE(view.Load(server.Url("/form")));
    ASSERT_TRUE(view.Eval(R"(
        const field = document.getElementById('field');
        field.focus();
        addEventListener('keyup', () => velto.sendPlatformMessage('after-key',
                                                                 field.value + '|' + document.activeElement.id)))"));
    // The last is what the Play key carries: it types nothing.
    for (const SentKey& key : {SentKey{72, 'h'}, SentKey{73, 'i'}, SentKey{415, 415}}) {
        view.Key(key.code, Utf8(key.text).c_str());
    }
    ASSERT_TRUE(RunUntil([&] { return view.Count("platform:after-key=") == 3; }));
    EXPECT_EQ(view.Message("after-key"), "hi|field");

    view.Key(39, "");  // at the end of the field: the focus moves on, to the link
    ASSERT_TRUE(RunUntil([&] { return view.Count("platform:after-key=") == 4; }));
    EXPECT_EQ(view.Message("after-key"), "hi|link");
    view.Key(40, "");  // and from the link down to the field below it
    ASSERT_TRUE(RunUntil([&] { return view.Count("platform:after-key=") == 5; }));
    EXPECT_EQ(view.Message("after-key"), "hi|below");

    ASSERT_TRUE(view.Eval("document.getElementById('link').focus()"));
    view.Key(13, "\r");
    EXPECT_TRUE(view.WaitFor("url:0:" + server.Url("/next")));
    EXPECT_TRUE(RunUntil([&] { return view.Count("finished") >= 2; }));
}

TEST_F(Keys, PointerClicksAndWheelReachThePage) {
    ASSERT_TRUE(view.Load(server.Url("/tall")));
    ASSERT_TRUE(view.Eval(R"(
        addEventListener('click', (e) => velto.sendPlatformMessage('click', e.clientX + ',' + e.clientY + ',' + e.button));
        addEventListener('contextmenu', (e) => e.preventDefault());
        addEventListener('scroll', () => velto.sendPlatformMessage('scrolled', String(scrollY > 0))))"));
    webview_mouse_event(view.get(), WEBVIEW_MOUSE_MOVE, 0, 30, 40);
    webview_mouse_event(view.get(), WEBVIEW_MOUSE_PRESS, WEBVIEW_BUTTON_LEFT, 30, 40);
    webview_mouse_event(view.get(), WEBVIEW_MOUSE_RELEASE, WEBVIEW_BUTTON_LEFT, 30, 40);
    EXPECT_TRUE(view.WaitFor("platform:click=30,40,0"));
    // A wheel scrolls only what the engine has laid out as taller than the view.
    ASSERT_TRUE(view.WaitFor("resized:320x3000"));
    webview_srcoll_event(view.get(), 0, 3, 30, 40);
    EXPECT_TRUE(view.WaitFor("platform:scrolled=true"));
}

}  // namespace
