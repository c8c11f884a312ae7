// A web application view on the board: the page's pixels reach the panel and the remote's keys the page.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "BoardHarness.h"
#include "support/Wait.h"

namespace board_test {
namespace {

[[maybe_unused]] const bool kPrivateTmp = (EnterPrivateTmp(), true);

class Server {
public:
    Server() {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) {
            std::this_thread::yield();
        }
    }
    ~Server() {
        m_server.stop();
        m_thread.join();
    }
    void Page(const std::string& path, const std::string& body) {
        m_server.Get(path, [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "text/html");
        });
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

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
