#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "base/FileUtils.h"
#include "web/ZPNConfig.h"

namespace {

class ZPNConfigTest : public ::testing::Test {
protected:
    ZPNConfigTest() {
        char pattern[] = "/tmp/zpnconfig.XXXXXX";
        m_dir = mkdtemp(pattern);
    }
    ~ZPNConfigTest() override { RemoveFileOrDir(m_dir); }
    bool Load(const std::string& text) {
        const std::string path = m_dir + "/zpncfg.json";
        std::ofstream(path) << text;
        return m_config.LoadConfig(path);
    }

    std::string m_dir;
    ZPNConfig m_config;
};

TEST_F(ZPNConfigTest, ReadsTheViewsBoundsHotKeysAndPrompts) {
    ASSERT_TRUE(Load(R"({"views": [
        {"name": "toolbar", "bounds": {"l": 0, "t": 0, "r": 1280, "b": 80}, "bc": 0, "tp": true,
         "hk": [{"hotkey.home": "HOME"}, {"hotkey.menu": 61458}, {"hotkey.none": "NO_SUCH_KEY"},
                {"hotkey.bad": true}, {"hotkey.after": "RED"}],
         "ps": [{"exit": "Leave the browser?", "ignored": "x"}, {"empty": 3}, {"after": "y"}]},
        {"name": "dialog", "bounds": {"l": 100, "t": 50, "r": 100, "b": 80}},
        {"name": "hisbook"},
        {"bounds": {"l": 1, "t": 1, "r": 2, "b": 2}},
        {"name": "toolbar", "bc": 1}]})"));
    const ZPNViewConfig* toolbar = m_config.GetViewConfig("toolbar");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->right, 1280);
    EXPECT_EQ(toolbar->bottom, 80);
    EXPECT_EQ(toolbar->backgroundColor, 0u);  // the first of two entries of that name
    EXPECT_EQ(toolbar->GetHotKey("hotkey.home"), 0xF005);
    EXPECT_EQ(toolbar->GetHotKey("hotkey.menu"), 61458);
    EXPECT_EQ(toolbar->GetHotKey("hotkey.none"), 0);
    EXPECT_EQ(toolbar->GetHotKey("hotkey.after"), 0);  // the list ended at the bad element
    EXPECT_EQ(toolbar->GetPrompt("exit"), "Leave the browser?");
    EXPECT_EQ(toolbar->GetPrompt("ignored"), "");
    EXPECT_EQ(toolbar->GetPrompt("after"), "");

    const ZPNViewConfig* dialog = m_config.GetViewConfig("dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->left, 100);  // refused as a layout, but the edges stay
    EXPECT_EQ(dialog->right, 100);
    const ZPNViewConfig* hisbook = m_config.GetViewConfig("hisbook");
    ASSERT_NE(hisbook, nullptr);
    EXPECT_EQ(hisbook->backgroundColor, 0xFFFFFFFFu);
    EXPECT_EQ(hisbook->right, 0);
    EXPECT_EQ(m_config.GetViewConfig("pageview"), nullptr);
}

TEST_F(ZPNConfigTest, TakesHugeEdgesAsTheLargestAndStopsAtAFractionalOne) {
    struct Case {
        const char* bounds;
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {
        {R"({"l": 0, "t": 0, "r": 100000, "b": 720})", 0, 0, 32767, 720},
        {R"({"l": 0, "t": 0, "r": 2147483647, "b": 1e300})", 0, 0, 32767, 32767},
        {R"({"l": -1e300, "t": -2147483649, "r": 10, "b": 10})", -32767, -32767, 10, 10},
        {R"({"l": 0, "t": 0, "r": 40000.5, "b": 40000})", 0, 0, 0, 0},  // not read past the fraction
        {R"({"l": 2.5e-300, "t": 1, "r": 2, "b": 3})", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Load(std::string(R"({"views": [{"name": "v", "bounds": )") + c.bounds + "}]}"));
        const ZPNViewConfig* view = m_config.GetViewConfig("v");
        ASSERT_NE(view, nullptr) << c.bounds;
        EXPECT_EQ(view->left, c.left) << c.bounds;
        EXPECT_EQ(view->top, c.top) << c.bounds;
        EXPECT_EQ(view->right, c.right) << c.bounds;
        EXPECT_EQ(view->bottom, c.bottom) << c.bounds;
        m_config = ZPNConfig();
    }
}

TEST_F(ZPNConfigTest, EndsTheHotKeysAtACodeBeyondAnyKey) {
    for (const char* code : {"1e300", "-1e300", "2147483648", "-2147483649"}) {
        ASSERT_TRUE(Load(std::string(R"({"views": [{"name": "v", "hk": [{"first": 61458}, {"huge": )") +
                         code + R"(}, {"after": "RED"}]}]})"));
        const ZPNViewConfig* view = m_config.GetViewConfig("v");
        ASSERT_NE(view, nullptr) << code;
        EXPECT_EQ(view->GetHotKey("first"), 61458) << code;
        EXPECT_EQ(view->GetHotKey("huge"), 0) << code;
        EXPECT_EQ(view->GetHotKey("after"), 0) << code;
        m_config = ZPNConfig();
    }
    ASSERT_TRUE(Load(R"({"views": [{"name": "v", "hk": [{"largest": 2147483647}, {"cut": 61458.9}]}]})"));
    EXPECT_EQ(m_config.GetViewConfig("v")->GetHotKey("largest"), 2147483647);
    EXPECT_EQ(m_config.GetViewConfig("v")->GetHotKey("cut"), 61458);
}

TEST_F(ZPNConfigTest, RefusesFilesOfTheWrongShape) {
    for (const char* text : {"", "{views", R"({"views": {}})", R"({"velto": "settings"})"}) {
        ZPNConfig config;
        const std::string path = m_dir + "/bad.json";
        std::ofstream(path) << text;
        EXPECT_FALSE(config.LoadConfig(path)) << text;
    }
    // A pipe or a folder in the file's place is refused at once, not waited on.
    const std::string fifo = m_dir + "/fifo.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string dir = m_dir + "/dir.json";
    ASSERT_TRUE(MakeDir(dir));
    for (const std::string& path : {fifo, dir}) {
        ZPNConfig config;
        EXPECT_FALSE(config.LoadConfig(path)) << path;
    }
    EXPECT_TRUE(Load(R"({"views": []})"));
    EXPECT_EQ(m_config.GetViewConfig("toolbar"), nullptr);
}

}  // namespace
