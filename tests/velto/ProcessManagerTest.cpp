// The application process manager on its own: options, page commands into the outbox, records to the
// current application. The fixed paths live in a /tmp of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "BoardHarness.h"
#include "base/CommandLine.h"
#include "base/GMainTask.h"
#include "base/GMsgSource.h"
#include "base/Paths.h"
#include "velto/StringStack.h"
#include "velto/VeltoApp.h"

namespace {

[[maybe_unused]] const bool kPrivateTmp = (board_test::EnterPrivateTmp(), true);

// Records what the manager hands the current application.
class RecordingApp : public DFBAppBase {
public:
    RecordingApp(DFBAppMgr* manager, std::vector<VTEvent>* events, std::vector<bool>* inputs)
        : DFBAppBase(manager), m_events(events), m_inputs(inputs) {}
    bool Start() override { return true; }
    bool InjectEvent(const VTEvent& event) override {
        m_events->push_back(event);
        return true;
    }
    void EnableInput(bool enable) override { m_inputs->push_back(enable); }

private:
    std::vector<VTEvent>* m_events;
    std::vector<bool>* m_inputs;
};

class TestManager : public VeltoApp {
public:
    bool Parse(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/opt/velto/veltoapp");
        std::vector<char*> argv;
        argv.reserve(arguments.size());
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        return ParseCommandLine(int(argv.size()), argv.data());
    }
    void StartDefault() { DoStartDefaultApp(); }

    std::vector<VTEvent> events;
    std::vector<bool> inputs;

protected:
    std::unique_ptr<DFBAppBase> CreateApplication(const std::string& type, const std::string& url) override {
        return std::make_unique<RecordingApp>(this, &events, &inputs);
    }
};

std::vector<std::vector<std::string>> Outbox() {
    std::vector<std::vector<std::string>> lines;
    std::ifstream file(kCommandOutbox);
    for (std::string line; std::getline(file, line);) {
        std::vector<std::string> arguments;
        EXPECT_TRUE(DecodeCommandLine(line, arguments)) << line;
        lines.push_back(arguments);
    }
    return lines;
}

TEST(ProcessManager, ReadsTypeUrlAndFocusWithTheirDefaults) {
    struct Case {
        std::vector<std::string> arguments;
        std::string type;
        std::string url;
        std::string patch;
    };
    const Case cases[] = {
        {{}, "home", ResourceFileURL("lan/home.html"), "app.json"},
        {{"-t", "zpn"}, "zpn", ResourceFileURL("lan/zpn.html"), "zpn.json"},
        {{"-t", "pirel", "-u", "http://h/"}, "pirel", "http://h/", "pirel.json"},
        {{"-t", "nonsense", "-u", "http://h/"}, "home", "http://h/", "app.json"},
        {{"-t", "csp"}, "csp", "", "app.json"},
        {{"-t", "web"}, "web", "http://launcher.example.com/ytbtv2", "app.json"},
        {{"-t", "sto"}, "sto", "http://appstore.example.com/orvane/", "app.json"},
        {{"-t", "pirel"}, "pirel", "http://appstore-test.example.com/", "pirel.json"},
    };
    for (const Case& c : cases) {
        TestManager manager;
        ASSERT_TRUE(manager.Parse(c.arguments));
        EXPECT_EQ(manager.GetType(), c.type);
        EXPECT_EQ(manager.GetURL(), c.url);
        EXPECT_EQ(manager.GetSitePatchFile(), c.patch);
    }
    setenv("VELTO_SITE_PATCH", "mine.json", 1);
    TestManager manager;
    ASSERT_TRUE(manager.Parse({"-t", "zpn"}));
    EXPECT_EQ(manager.GetSitePatchFile(), "mine.json");
    unsetenv("VELTO_SITE_PATCH");
}

TEST(ProcessManager, AStartEmptiesTheOutboxAndKeepsTheLastDirectFBArgument) {
    {
        StringStack outbox(kCommandOutbox);
        outbox.push("'stale'");
    }
    TestManager manager;
    ASSERT_TRUE(manager.Parse({"--dfb:quiet", "-t", "home", "-u", "http://h/", "--dfb:no-vt"}));
    EXPECT_TRUE(Outbox().empty());
    manager.SendCommand("loadappwidget", "tv:input");
    const std::vector<std::vector<std::string>> expected = {
        {"/opt/velto/veltoapp", "--dfb:no-vt", "-t", "sys", "-u", "tv:input"}};
    EXPECT_EQ(Outbox(), expected);
    EXPECT_TRUE(manager.IsShuttingDown());
}

TEST(ProcessManager, LeavingHomeWritesTheNextApplicationThenHomeWithItsFocusInTheUrl) {
    TestManager manager;
    ASSERT_TRUE(manager.Parse({"-u", "http://h/home?focus_item=old"}));
    manager.SendCommand("focus_item", "row 2&col=3");
    EXPECT_FALSE(manager.IsShuttingDown());
    manager.SendCommand("loadappwebui", "http://w/app");
    const std::string home = "http://h/home?focus_item=row%202%26col%3D3";
    const std::vector<std::vector<std::string>> expected = {
        {"/opt/velto/veltoapp", "-t", "web", "-u", "http://w/app"},
        {"/opt/velto/veltoapp", "-t", "home", "-u", home}};
    EXPECT_EQ(Outbox(), expected);
    EXPECT_TRUE(manager.IsShuttingDown());
    // A second request before the process has gone adds nothing.
    manager.SendCommand("loadappwebui", "http://w/other");
    EXPECT_EQ(Outbox(), expected);
}

TEST(ProcessManager, RefusesPageValuesThatWouldChangeTheCommandLineOrLeaveTheResources) {
    TestManager manager;
    ASSERT_TRUE(manager.Parse({"-t", "home"}));
    const std::pair<const char*, const char*> refused[] = {
        {"loadappwebui", "-s"},
        {"loadappwebui", "http://w/\n'-t' 'csp'"},
        {"loadappnative", "--dfb:system=x"},
        {"surfdeck", "../../etc/passwd"},
        {"surfdeck", "/etc/passwd"},
    };
    for (const auto& [command, value] : refused) {
        manager.SendCommand(command, value);
        EXPECT_TRUE(Outbox().empty()) << command << " " << value;
        EXPECT_FALSE(manager.IsShuttingDown()) << command << " " << value;
    }
    manager.SendCommand("surfdeck", "apps/deck.html");
    ASSERT_EQ(Outbox().size(), 2u);
    EXPECT_EQ(Outbox()[0].back(), ResourceFileURL("apps/deck.html"));
}

TEST(ProcessManager, OnlyHomeChangesApplicationButAnyTypePowersDown) {
    TestManager manager;
    ASSERT_TRUE(manager.Parse({"-t", "web", "-u", "http://w/"}));
    manager.SendCommand("loadappwebui", "http://x/");
    manager.SendCommand("focus_item", "3");
    EXPECT_TRUE(Outbox().empty());
    EXPECT_FALSE(manager.IsShuttingDown());
    manager.SendCommand("PowerDown", "True");
    EXPECT_TRUE(manager.IsShuttingDown());
    EXPECT_TRUE(Outbox().empty());
}

TEST(ProcessManager, RecordsReachTheCurrentApplication) {
    TestManager manager;
    ASSERT_TRUE(manager.Parse({"-t", "csp", "-u", "tv"}));
    const IPCEvent key = MakeIPCEvent(int32_t(IPCType::Key), 0xF00D);
    EXPECT_TRUE(manager.OnIPCEvent(key));  // nobody to take it yet
    manager.StartDefault();
    ASSERT_NE(manager.GetCurrentApp(), nullptr);

    EXPECT_TRUE(manager.OnIPCEvent(key));
    ASSERT_EQ(manager.events.size(), 2u);
    EXPECT_EQ(manager.events[0].type, int32_t(VTEventType::KeyDown));
    EXPECT_EQ(manager.events[1].type, int32_t(VTEventType::KeyUp));
    EXPECT_EQ(manager.events[1].key, 0xF00D);

    EXPECT_TRUE(manager.OnIPCEvent(MakeIPCEvent(int32_t(IPCType::Control), int32_t(IPCControl::InputOff))));
    EXPECT_TRUE(manager.OnIPCEvent(MakeIPCEvent(int32_t(IPCType::Control), int32_t(IPCControl::InputOn))));
    EXPECT_EQ(manager.inputs, (std::vector<bool>{false, true}));
    EXPECT_FALSE(manager.OnIPCEvent(MakeIPCEvent(int32_t(IPCType::Control), 77)));
    EXPECT_FALSE(manager.IsShuttingDown());
    EXPECT_TRUE(manager.OnIPCEvent(MakeIPCEvent(int32_t(IPCType::Control), int32_t(IPCControl::Quit))));
    EXPECT_TRUE(manager.IsShuttingDown());
}

// Several source files log under "gloop": a level sent by record reaches each of them.
TEST(ProcessManager, ALogLevelRecordReachesEveryModuleOfItsTag) {
    TestManager manager;
    const auto printed = [] {
        testing::internal::CaptureStdout();
        GMainTask::Instance().PostTask(new VeltoTask("nothing", [] {}));
        { GMsgSource source; }
        return testing::internal::GetCapturedStdout();
    };
    const std::string before = printed();
    EXPECT_EQ(before.find("PostTask::[nothing]"), std::string::npos) << before;
    EXPECT_EQ(before.find("GMsgSource["), std::string::npos) << before;
    EXPECT_FALSE(manager.OnIPCEvent(MakeIPCEvent(int32_t(IPCType::LogLevel), 4, "gloop")));
    const std::string after = printed();
    EXPECT_NE(after.find("[base/GMainTask "), std::string::npos) << after;
    EXPECT_NE(after.find("[base/GMsgSource "), std::string::npos) << after;
    EXPECT_FALSE(manager.OnIPCEvent(MakeIPCEvent(int32_t(IPCType::LogLevel), 0, "gloop")));
    const std::string reset = printed();
    EXPECT_EQ(reset.find("[base/GMsgSource "), std::string::npos) << reset;
}

}  // namespace
