// The OIPF video object on the board: a page's object plays a clip onto the video plane and reports its
// play states.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "../platform/board/BoardHarness.h"
#include "EngineTest.h"
#include "cehtml/ObjectHandler.h"
#include "display/VTScreen.h"
#include "media/DemuxerRegistry.h"
#include "media/VeltoPlayerFactoryImpl.h"
#include "mi_sys.h"
#include "support/display/MemorySurface.h"
#include "web/VTWebView.h"

namespace {

[[maybe_unused]] const bool kPrivateTmp = (board_test::EnterPrivateTmp(), true);

class RecordingView : public VTWebView {
public:
    explicit RecordingView(VTScreen* screen)
        : VTWebView("video", screen, VTRect(0, 0, 1280, 720), nullptr, 0xFFFFFFFF, 1) {}
    void OnPlatformMessage(const char* name, const char* value) override {
        messages.push_back(std::string(name) + "=" + value);
    }
    bool Saw(const std::string& message) const {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }
    std::vector<std::string> messages;
};

bool Near(uint32_t pixel, uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                     static_cast<int>((expected >> shift) & 0xFF)) > 40) {
            return false;
        }
    }
    return true;
}

TEST(VideoObjectOnBoard, PlaysItsClipOnTheVideoPlaneAndReportsItsStates) {
    board_test::BoardProcess board({"/bin/sleep", "60"});
    ASSERT_TRUE(board_test::WaitForBoard());
    ASSERT_EQ(MI_SYS_Init(), MI_SUCCESS);
    InitDemuxerRegistry();
    InitVideoPlayback();
    webview_install_plugin_factory(nullptr, GetObjectHandler());
    {
        test::MemorySurface surface(1280, 720);
        VTScreen screen(&surface);
        RecordingView view(&screen);
        const std::string page = std::string(getenv("VELTO_HOME")) + "/video.html";
        std::ofstream(page) << R"(<html><body style="margin:0">
            <object id="v" type="video/mp4" style="width:1280px;height:720px"
                    data="file://)" MEDIA_CLIPS R"(/index-last.mp4"></object><script>
            const v = document.getElementById("v");
            v.onPlayStateChange = (state) => velto.sendPlatformMessage("state", String(state));
            v.addEventListener("PlaySpeedChanged", (e) => velto.sendPlatformMessage("speed", String(e.detail[0])));
            velto.sendPlatformMessage("before", v.playState + "|" + v.error + "|" + v.nrTracks + "|" + v.play(2));
            velto.sendPlatformMessage("play", String(v.play(1)));
            </script></body></html>)";
        view.LoadURL("file://" + page);
        ASSERT_TRUE(enginetest::RunUntil([&] { return view.Saw("state=1"); }))
            << ::testing::PrintToString(view.messages);
        EXPECT_TRUE(view.Saw("before=0|2|1|false"));
        EXPECT_TRUE(view.Saw("play=true"));
        EXPECT_TRUE(view.Saw("state=3"));
        EXPECT_TRUE(view.Saw("speed=1"));
        board_test::Picture picture;
        EXPECT_TRUE(enginetest::RunUntil([&] {
            picture = board_test::Screenshot();
            return picture.width > 0 && Near(picture.At(640, 360), 0xFF0000);
        })) << std::hex
            << (picture.width > 0 ? picture.At(640, 360) : 0);
        // Pause, seek while paused, resume: the states follow, and the object stays paused through the seek.
        auto states = [&] {
            std::vector<std::string> seen;
            for (const std::string& message : view.messages) {
                if (message.rfind("state=", 0) == 0) {
                    seen.push_back(message.substr(6));
                }
            }
            return seen;
        };
        const size_t before = states().size();
        view.ExecuteScript("velto.sendPlatformMessage('pause', String(v.play(0)))");
        ASSERT_TRUE(enginetest::RunUntil([&] { return states().size() == before + 1; }));
        view.ExecuteScript("velto.sendPlatformMessage('seek', String(v.seek(500)))");
        ASSERT_TRUE(enginetest::RunUntil([&] { return states().size() == before + 2; }));
        view.ExecuteScript("velto.sendPlatformMessage('resume', String(v.play(1)))");
        ASSERT_TRUE(enginetest::RunUntil([&] { return states().size() == before + 3; }));
        const std::vector<std::string> seen = states();
        EXPECT_EQ(std::vector<std::string>(seen.begin() + before, seen.end()),
                  (std::vector<std::string>{"2", "2", "1"}))
            << ::testing::PrintToString(view.messages);
        EXPECT_TRUE(view.Saw("pause=true") && view.Saw("seek=true"))
            << ::testing::PrintToString(view.messages);
        EXPECT_TRUE(enginetest::RunUntil([&] { return view.Saw("state=5"); }, 60))
            << ::testing::PrintToString(view.messages);
    }
    webview_install_plugin_factory(nullptr, nullptr);
    TermVideoPlayback();
    TermDemuxerRegistry();
    MI_SYS_Exit();
}

}  // namespace
