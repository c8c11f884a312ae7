// A web application view on the board: the page's pixels reach the panel and the remote's keys the page.
#include <gtest/gtest.h>

#include "BoardHarness.h"
#include "support/HttpServer.h"
#include "support/Wait.h"

namespace board_test {
namespace {

[[maybe_unused]] const bool kPrivateTmp = (EnterPrivateTmp(), true);

using Server = test::HttpServer;

TEST(WebOnBoard, ThePagePaintsThePanelAndHearsTheRemote) {
    Server server;
    server.Page("/tv.html", R"(<html><body style="margin:0;background:#0000ff">
        <div style="position:absolute;left:100px;top:100px;width:200px;height:100px;background:#ff0000"></div>
        <script>
          for (const type of ["keydown", "keyup"])
            document.addEventListener(type, e => velto.sendPlatformMessage(type, String(e.keyCode)));
        </script></body></html>)");
    BoardProcess board({TestProgram("web_board_client"), server.Url("/tv.html")});
    ASSERT_TRUE(board.WaitForOutput("page.loading.finished|\n")) << board.err();
    Picture picture;
    ASSERT_TRUE(test::WaitFor([&] {
        picture = Screenshot();
        return picture.width == 1280 && picture.At(150, 150) == 0xFF0000 && picture.At(600, 400) == 0x0000FF;
    })) << std::hex
        << (picture.width ? picture.At(150, 150) : 0);

    for (const auto& [key, code] :
         {std::pair{"BACK", "461"}, {"RED", "403"}, {"PLAY", "415"}, {"OK", "13"}}) {
        ASSERT_EQ(Verb({"key", key}).status, 0);
        EXPECT_TRUE(board.WaitForOutput(std::string("keyup|") + code + "\n")) << key << board.out();
    }
    ASSERT_EQ(Verb({"key", "EXIT"}).status, 0);
    EXPECT_EQ(board.Wait(), 0) << board.err();
}

}  // namespace
}  // namespace board_test
