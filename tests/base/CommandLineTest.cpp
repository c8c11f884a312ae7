#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CommandLine.h"
#include "base/OptionMap.h"

namespace {

TEST(OptionMapTest, ParsesItemsAsTheProcessesExpect) {
    struct Case {
        std::vector<const char*> items;
        OptionMap expected;
    };
    const Case cases[] = {
        {{"-t", "home", "-u", "lan/x.html", "-f", "3"}, {{"t", "home"}, {"u", "lan/x.html"}, {"f", "3"}}},
        {{"-s"}, {{"s", ""}}},
        {{"x", "-t"}, {{"t", ""}}},
        {{"-t", "-u", "x"}, {{"t", ""}, {"u", "x"}}},
        {{"-t", "--dfb:quiet"}, {{"t", "--dfb:quiet"}}},
        {{"-t", " text", "", "web"}, {{"t", "web"}}},
        {{"-abc", "1", "-", "--x"}, {{"abc", "1"}}},
        {{"-t", "a", "-t", "b"}, {{"t", "b"}}},
    };
    for (const Case& c : cases) {
        OptionMap options;
        Parse(options, static_cast<int>(c.items.size()), c.items.data());
        EXPECT_EQ(options, c.expected) << c.items.size();
    }
    OptionMap options{{"s", ""}};
    std::string value = "kept";
    EXPECT_TRUE(GetOption(options, "s"));
    EXPECT_TRUE(GetOptionVal(options, "s", value));
    EXPECT_EQ(value, "");
    value = "kept";
    EXPECT_FALSE(GetOptionVal(options, "t", value));
    EXPECT_EQ(value, "kept");
}

TEST(CommandLineTest, EncodedLinesDecodeToTheSameArguments) {
    const std::vector<std::string> arguments = {"/bin/a",     "",      "it's", "two words",
                                                "\"quoted\"", "$HOME", "-t"};
    const std::string line = EncodeCommandLine(arguments);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(line.find(R"('it'\''s')"), std::string::npos) << line;
    std::vector<std::string> decoded;
    ASSERT_TRUE(DecodeCommandLine(line, decoded));
    EXPECT_EQ(decoded,
              (std::vector<std::string>{"/bin/a", "it's", "two words", "\"quoted\"", "$HOME", "-t"}));
}

TEST(CommandLineTest, RefusesAnArgumentThatWouldBreakTheLine) {
    EXPECT_EQ(EncodeCommandLine({"/bin/a", "-u", "http://x/\n-t csp"}), "");
    EXPECT_EQ(EncodeCommandLine({"/bin/a", "carriage\rreturn"}), "");
}

TEST(CommandLineTest, MalformedLinesFailAndLeaveTheOutputAlone) {
    for (const char* line : {"'unbalanced", "\"open", "", "   ", "trailing\\"}) {
        std::vector<std::string> out = {"kept"};
        EXPECT_FALSE(DecodeCommandLine(line, out)) << line;
        EXPECT_EQ(out, std::vector<std::string>{"kept"});
    }
}

}  // namespace
