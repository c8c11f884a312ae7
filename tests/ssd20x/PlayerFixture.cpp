#include "PlayerFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../platform/board/BoardHarness.h"

namespace player_test {
namespace {

[[maybe_unused]] const bool kSetUp = [] {
    board_test::EnterPrivateTmp();
    // The video plane is the board's panel, and the page's pixels are the panel's.
    setenv("VELTO_VIDEO_RES", "1280x720", 1);
    setenv("VELTO_PAGE_SIZE", "1280x720", 1);
    return true;
}();

}  // namespace

std::string ClipPath(const std::string& name) {
    return std::string(MEDIA_CLIPS) + "/" + name;
}

bool Near(uint32_t pixel, uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 48) {
            return false;
        }
    }
    return true;
}

uint32_t Centre() {
    const board_test::Picture picture = board_test::Screenshot();
    return picture.pixels.empty() ? 0xFFFFFFFF : picture.At(picture.width / 2, picture.height / 2);
}

void ServeClip(const test::HttpRequest& request, test::HttpConnection& connection) {
    ServeClipPart(request, connection, -1);
}

void ServeClipPart(const test::HttpRequest& request, test::HttpConnection& connection, int64_t limit) {
    std::ifstream in(ClipPath(request.path.substr(1)), std::ios::binary);
    if (!in) {
        connection.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string body = bytes.str();
    const auto size = int64_t(body.size());
    const int64_t from = request.rangeStart >= 0 ? std::min(request.rangeStart, size) : 0;
    const int64_t to = request.rangeEnd >= 0 ? std::min(request.rangeEnd + 1, size) : size;
    std::ostringstream head;
    if (request.rangeStart >= 0) {
        head << "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " << from << "-" << to - 1 << "/"
             << size << "\r\n";
    } else {
        head << "HTTP/1.1 200 OK\r\n";
    }
    head << "Accept-Ranges: bytes\r\nContent-Length: " << to - from << "\r\nConnection: close\r\n\r\n";
    if (connection.Send(head.str()) && request.method != "HEAD") {
        const int64_t length = limit >= 0 ? std::min(limit, to - from) : to - from;
        connection.Send(body.data() + from, size_t(length));
    }
}

}  // namespace player_test
