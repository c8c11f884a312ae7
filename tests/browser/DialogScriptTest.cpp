#include <gtest/gtest.h>

#include <string>

#include "browser/DialogScript.h"

namespace {

TEST(DialogScriptTest, EscapesEverythingThatCouldEndTheString) {
    const struct {
        const char* text;
        const char* literal;
    } cases[] = {
        {"say \"hi\"", R"("say \"hi\"")"},     {"back\\slash", R"("back\\slash")"},
        {"two\nlines\r", R"("two\nlines\r")"}, {"</script>", R"("</script>")"},
        {"\x01\x7f", R"("\u0001\u007F")"},     {"sep\xE2\x80\xA8par\xE2\x80\xA9", R"("sep\u2028par\u2029")"},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},    {"bad\xC3(\xFF", R"("bad\uFFFD(\uFFFD")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DialogScript::Call("f", {c.text}), std::string("f(") + c.literal + ");") << c.text;
    }
    EXPECT_EQ(DialogScript::Call("init_dialog", {"1", "a", "b"}), R"(init_dialog("1", "a", "b");)");
}

TEST(DialogScriptTest, ALongCallShortensItsLongestArgumentsAtCharacterBoundaries) {
    const std::string title(600, 'T');
    std::string url = "http://x/";
    while (url.size() < 2000) {
        url += "\xE2\x82\xAC\"";  // a three-byte character and a quote that takes two
    }
    const std::string script = DialogScript::Call("init_bookmark_dialog", {title, "icon", url});
    EXPECT_LE(script.size(), DialogScript::kMaxLength);
    EXPECT_GE(script.size(), DialogScript::kMaxLength - 3);
    EXPECT_EQ(script.rfind("init_bookmark_dialog(\"", 0), 0u);
    EXPECT_EQ(script.substr(script.size() - 3), "\");");
    EXPECT_NE(script.find(", \"icon\", "), std::string::npos);  // the short one stays whole
    // The address was cut between whole characters and whole escapes.
    std::string rest = script.substr(script.find("\"http://x/") + 10);
    rest.resize(rest.size() - 3);
    const std::string unit = "\xE2\x82\xAC\\\"";
    while (rest.compare(0, unit.size(), unit) == 0) {
        rest.erase(0, unit.size());
    }
    EXPECT_TRUE(rest.empty() || rest == "\xE2\x82\xAC") << rest;
    EXPECT_EQ(DialogScript::Call("f", {"abc"}, 4), "");  // not even the frame fits
}

}  // namespace
