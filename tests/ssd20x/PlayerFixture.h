#pragma once

// What the player's tests on the board share: the clips, a server of them, pixel checks, and a fixture
// that gives each test a board, the platform's system and the demuxers.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "../platform/board/BoardHarness.h"
#include "downloader/LoopbackServer.h"
#include "media/DemuxerRegistry.h"
#include "media/MMPlayer.h"
#include "mi_sys.h"
#include "support/media/RecordingClient.h"

namespace player_test {

std::string ClipPath(const std::string& name);
/// Within a tolerance per channel, for colours that went through YUV and scaling.
bool Near(uint32_t pixel, uint32_t expected);
/// The pixel at the panel's centre; all ones when no screenshot could be taken.
uint32_t Centre();
/// Serves the clips' folder with byte ranges, as a web server would.
void ServeClip(const test::HttpRequest& request, test::HttpConnection& connection);
/// The same, but the connection drops after `limit` bytes of the body.
void ServeClipPart(const test::HttpRequest& request, test::HttpConnection& connection, int64_t limit);

/// A board of the test's own with the platform's system and the demuxers up, and a player's place beside
/// the client that records what it hears; the player goes before the system does. `Base` is gtest's
/// `Test` or a `TestWithParam`.
template <class Base = testing::Test>
class BoardPlayerTest : public Base {
protected:
    void SetUp() override {
        ASSERT_TRUE(board_test::WaitForBoard());
        ASSERT_EQ(MI_SYS_Init(), MI_SUCCESS);
        InitDemuxerRegistry();
    }
    void TearDown() override {
        m_player.reset();
        TermDemuxerRegistry();
        MI_SYS_Exit();
    }

    board_test::BoardProcess m_board{board_test::Idle()};
    test::RecordingClient m_client;
    std::unique_ptr<MMPlayer> m_player;
};

}  // namespace player_test
