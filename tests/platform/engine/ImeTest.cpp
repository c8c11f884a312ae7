#include "EngineTest.h"

using namespace enginetest;

namespace {

void SendIme(webview_t* view, int code, const char* text = nullptr) {
    webview_key_input_t key{1, 0, code, text};
    webview_keyboard_input(view, &key);
}

class InputMethod : public ::testing::Test {
protected:
    void SetUp() override {
        server.Page("/form", Html("<input id='text'><input id='number' type='number'><input id='secret' "
                                  "type='password'><textarea id='area'></textarea>"));
        ASSERT_NE(view.get(), nullptr);
        ASSERT_TRUE(view.Load(server.Url("/form")));
    }

    // Whether the field comes to hold `expected`: edits are handled in order, but after this call returns.
    bool Holds(const char* id, const std::string& expected) {
        std::string script =
            std::string("velto.sendPlatformMessage('value', document.getElementById('") + id + "').value)";
        return RunUntil([&] { return view.Eval(script) && view.Message("value") == expected; }, 10);
    }

    Server server;
    View view;
};

TEST_F(InputMethod, ReportsTheKindOfEachFocusedField) {
    const struct {
        const char* id;
        int type;
    } fields[] = {{"text", WEBVIEW_INPUT_TEXT},
                  {"number", WEBVIEW_INPUT_NUMBER},
                  {"secret", WEBVIEW_INPUT_PASSWORD},
                  {"area", WEBVIEW_INPUT_TEXT}};
    for (const auto& field : fields) {
        view.events.clear();
        ASSERT_TRUE(view.Eval(std::string("document.getElementById('") + field.id + "').focus()"));
        EXPECT_TRUE(view.WaitFor("ime:1:" + std::to_string(field.type))) << field.id;
    }
    ASSERT_TRUE(view.Eval("document.activeElement.blur()"));
    EXPECT_TRUE(view.WaitFor("ime:0:0"));
}

TEST_F(InputMethod, InsertsTextAndEditsTheFocusedField) {
    ASSERT_TRUE(view.Eval("document.getElementById('text').focus()"));
    ASSERT_TRUE(view.WaitFor("ime:1:3"));
    SendIme(view.get(), WEBVIEW_IME_INSERT, "h\xC3\xA9llo");
    EXPECT_TRUE(Holds("text", "h\xC3\xA9llo"));
    SendIme(view.get(), WEBVIEW_IME_LEFT);
    SendIme(view.get(), WEBVIEW_IME_BACKSPACE);
    EXPECT_TRUE(Holds("text", "h\xC3\xA9lo"));
    SendIme(view.get(), WEBVIEW_IME_HOME);
    SendIme(view.get(), WEBVIEW_IME_DELETE);
    EXPECT_TRUE(Holds("text", "\xC3\xA9lo"));
    SendIme(view.get(), WEBVIEW_IME_INSERT, "J");
    SendIme(view.get(), WEBVIEW_IME_INSERT, "\xFF\xFE");  // not UTF-8: dropped
    EXPECT_TRUE(Holds("text", "J\xC3\xA9lo"));
    SendIme(view.get(), WEBVIEW_IME_END);
    EXPECT_TRUE(Holds("text", "J\xC3\xA9lo"));
    SendIme(view.get(), WEBVIEW_IME_INSERT, "!");
    EXPECT_TRUE(Holds("text", "J\xC3\xA9lo!"));
    SendIme(view.get(), WEBVIEW_IME_CLEAR);
    EXPECT_TRUE(Holds("text", ""));
}

}  // namespace
