// The platform agent on the board: the records it sends to the platform, the home request it receives,
// and the panel it brings up.
#include "ssd20x/VeltoAPM.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "BoardHarness.h"
#include "base/IPCPipe.h"
#include "mi_disp.h"

namespace {

[[maybe_unused]] const bool kPrivateTmp = (board_test::EnterPrivateTmp(), true);

constexpr int kHome = 0xF005;

IPCEvent HomeRecord(const char* url) {
    return MakeIPCEvent(int32_t(IPCType::Control), int32_t(IPCControl::HomeRequest), url);
}

// Reads what the agent sent to the platform's pipe, in order.
std::vector<int32_t> ReadControls(int fd) {
    std::vector<int32_t> controls;
    IPCEvent event;
    while (read(fd, &event, sizeof(event)) == sizeof(event)) {
        EXPECT_EQ(event.type, int32_t(IPCType::Control));
        EXPECT_EQ(event.Text(), "");
        controls.push_back(event.data);
    }
    return controls;
}

TEST(SSDAPMAgent, FocusGoesToThePlatformAndTheHomeKeyFollowsIt) {
    APMAgent& agent = APMAgent::Instance();
    ASSERT_TRUE(agent.Connect("VeltoApp"));
    // Nobody reads the platform's pipe yet: the records are lost, the calls still succeed.
    EXPECT_TRUE(agent.ReleaseFocus());
    EXPECT_EQ(agent.WaitHotKey(false), 0);

    IPCFifo platform(kApmInputPipe);
    ASSERT_TRUE(platform.IsOk());
    const int fd = open(kApmInputPipe, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(agent.RequestFocus());
    EXPECT_EQ(agent.WaitHotKey(false), kHome);
    EXPECT_EQ(agent.WaitHotKey(false), kHome);  // the focus stays until it is released
    EXPECT_EQ(agent.WaitHotKey(true), 0);
    EXPECT_TRUE(agent.ReleaseFocus());
    EXPECT_EQ(agent.WaitHotKey(false), 0);
    EXPECT_EQ(ReadControls(fd),
              (std::vector<int32_t>{int32_t(IPCControl::RequestFocus), int32_t(IPCControl::ReleaseFocus)}));
    close(fd);
}

TEST(SSDAPMAgent, TheHomeRequestWakesTheHomeKeyAndKeepsTheLastURL) {
    APMAgent& agent = APMAgent::Instance();
    ASSERT_TRUE(agent.ReleaseFocus());
    std::string url = "unchanged";
    EXPECT_TRUE(agent.OnIPCEvent(HomeRecord("")));
    EXPECT_EQ(agent.WaitHotKey(false), kHome);
    EXPECT_FALSE(agent.GetHomeURL(url));
    EXPECT_EQ(url, "unchanged");

    ASSERT_TRUE(agent.ReleaseFocus());
    EXPECT_TRUE(agent.OnIPCEvent(HomeRecord("http://127.0.0.1/home.html")));
    EXPECT_EQ(agent.WaitHotKey(false), kHome);
    ASSERT_TRUE(agent.GetHomeURL(url));
    EXPECT_EQ(url, "http://127.0.0.1/home.html");

    ASSERT_TRUE(agent.ReleaseFocus());
    EXPECT_FALSE(agent.OnIPCEvent(MakeIPCEvent(int32_t(IPCType::Control), int32_t(IPCControl::Quit))));
    EXPECT_FALSE(agent.OnIPCEvent(MakeIPCEvent(int32_t(IPCType::Key), kHome)));
    EXPECT_EQ(agent.WaitHotKey(false), 0);
}

TEST(SSDAPMAgent, AnswersAsThisPlatformDoes) {
    APMAgent& agent = APMAgent::Instance();
    std::string text;
    ASSERT_TRUE(agent.GetNetWorkType(text));
    EXPECT_EQ(text, "eth");
    ASSERT_TRUE(agent.GetOSDLanguage(text));
    EXPECT_EQ(text, "eng");
    int source = 0;
    ASSERT_TRUE(agent.GetInitTVSource(source));
    EXPECT_EQ(source, 11);
    EXPECT_TRUE(agent.SetTVInputSource(23));
    ASSERT_TRUE(agent.GetInitTVSource(source));
    EXPECT_EQ(source, 23);
    EXPECT_TRUE(agent.CheckNetWorkConnection());
    EXPECT_FALSE(agent.CheckSuspend());
    EXPECT_TRUE(agent.RunNativeApp("tv"));
    EXPECT_FALSE(agent.RunNativeApp(nullptr));
    EXPECT_FALSE(agent.IsAppRunning("tv"));
}

TEST(SSDAPMAgent, NamesThePlatformsHotKeys) {
    const std::pair<const char*, int32_t> cases[] = {
        {"F1", 0xF101},  {"F9", 0xF109},   {"F10", 0xF10A}, {"F12", 0xF10C},
        {"RED", 0xF042}, {"BLUE", 0xF045}, {"EPG", 0xF01B}, {"HOME", 0xF005},
        {"F13", 0},      {"red", 0},       {"", 0},
    };
    for (const auto& [name, key] : cases) {
        EXPECT_EQ(PlatformHotKey(name), key) << name;
    }
}

TEST(SSDAPMAgent, TheSupervisorBringsUpThePanelWhenAsked) {
    APMAgent& agent = APMAgent::Instance();
    int width = 0, height = 0;
    EXPECT_FALSE(agent.GetPanelSize(width, height));  // no board: no display to ask

    board_test::BoardProcess board(board_test::Idle());
    ASSERT_TRUE(board_test::WaitForBoard());
    ASSERT_TRUE(agent.GetPanelSize(width, height));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);

    setenv("VELTO_INIT_PANEL", "1", 1);
    bool exitTaskRan = false;
    EXPECT_TRUE(agent.Join("VeltoSVC", new VeltoTask("exit", [&] { exitTaskRan = true; })));
    unsetenv("VELTO_INIT_PANEL");
    EXPECT_FALSE(exitTaskRan);
    ASSERT_TRUE(agent.GetPanelSize(width, height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 600);
    MI_DISP_PubAttr_t attr{};
    ASSERT_EQ(MI_DISP_GetPubAttr(0, &attr), MI_SUCCESS);
    EXPECT_EQ(attr.eIntfSync, E_MI_DISP_OUTPUT_USER);
    EXPECT_EQ(attr.stSyncInfo.u32FrameRate, 59u);
    EXPECT_EQ(attr.stSyncInfo.u16Vfb, 2);
    EXPECT_EQ(attr.stSyncInfo.u16Hfb, 90);
    EXPECT_EQ(attr.u32BgColor, 0x800080u);
    const board_test::Picture panel = board_test::Screenshot();
    EXPECT_EQ(panel.width, 1024);
    EXPECT_EQ(panel.height, 600);

    // Taken down in the reverse order: the device is off, so its layer can't be bound again.
    setenv("VELTO_INIT_PANEL", "1", 1);
    EXPECT_TRUE(SysDeInit());
    unsetenv("VELTO_INIT_PANEL");
    EXPECT_EQ(MI_SYS_Exit(), MI_DEF_ERR(E_MI_MODULE_ID_SYS, E_MI_ERR_SYS_NOTREADY));
    ASSERT_EQ(MI_SYS_Init(), MI_SUCCESS);
    EXPECT_EQ(MI_DISP_BindVideoLayer(0, 0), MI_DEF_ERR(E_MI_MODULE_ID_DISP, E_MI_ERR_NOT_PERM));
    EXPECT_EQ(MI_SYS_Exit(), MI_SUCCESS);
}

}  // namespace
