#pragma once

// What the player's tests on the board share: the clips, a server of them, and pixel checks.

#include <cstdint>
#include <string>

#include "downloader/LoopbackServer.h"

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

}  // namespace player_test
