#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <ostream>
#include <thread>

#include <memory>
#include <mutex>
#include <string>

#include "LoopbackServer.h"
#include "downloader/DLDCURLHelpers.h"
#include "downloader/DLDHttpClient.h"
#include "downloader/DLDSingleScheduler.h"
#include "downloader/DLDTaskBase.h"
#include "support/RefusedPort.h"

namespace {

class Recorder : public DLDHttpClient {
public:
    bool OnBodyReceived(const void* data, unsigned size) override {
        body.append(static_cast<const char*>(data), size);
        return true;
    }
    void OnHttpFinish(bool failed_, int code_) override {
        finished = true;
        failed = failed_;
        code = code_;
    }
    std::string body;
    bool finished = false;
    bool failed = false;
    int code = -1;
};

// One transfer on the caller's thread, against a server that keeps what it was sent.
class CurlSession : public testing::Test {
protected:
    void Run(const std::function<void(DLDTaskBase&)>& fill, const std::string& path = "/echo") {
        DLDTaskBase task("task", &m_scheduler, &m_client);
        task.SetURL(m_server.Url(path));
        fill(task);
        m_scheduler.Start();
    }
    test::HttpRequest Seen() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen;
    }

    std::string Redirect() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_redirect;
    }

    std::mutex m_lock;  // guards the two fields below
    test::HttpRequest m_seen;
    std::string m_redirect;
    test::LoopbackServer m_server{
        [this](const test::HttpRequest& request, int, test::HttpConnection& connection) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_seen = request;
            }
            if (request.path == "/elsewhere") {
                connection.Send("HTTP/1.1 302 Found\r\nLocation: " + Redirect() +
                                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                return;
            }
            if (request.path == "/missing") {
                connection.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                return;
            }
            connection.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(request.body.size()) +
                            "\r\nConnection: close\r\n\r\n" + request.body);
        }};
    std::unique_ptr<DLDSingleScheduleHelper> m_helper = CreateSingleHelper("CURL");
    DLDSingleScheduler m_scheduler{"single", m_helper.get()};
    Recorder m_client;
};

struct RangeCase {
    const char* name;
    int64_t start;
    int64_t end;
    const char* header;  // null: no Range header
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

class CurlRanges : public CurlSession, public testing::WithParamInterface<RangeCase> {};

TEST_P(CurlRanges, AreSentAsTheRangeHeader) {
    const RangeCase& c = GetParam();
    Run([&](DLDTaskBase& task) { task.SetRange(c.start, c.end); });
    const test::HttpRequest seen = Seen();
    const auto range = seen.headers.find("range");
    if (c.header == nullptr) {
        EXPECT_EQ(range, seen.headers.end());
    } else {
        ASSERT_NE(range, seen.headers.end());
        EXPECT_EQ(range->second, c.header);
    }
}

const RangeCase kRanges[] = {
    {"None", 0, 0, nullptr},
    {"ToTheEnd", 100, 0, "bytes=100-"},
    {"Closed", 100, 199, "bytes=100-199"},
    {"OneByte", 5, 5, "bytes=5-5"},
    {"Inverted", 200, 100, nullptr},
    {"BeyondFourGiB", (int64_t{1} << 32) + 1, 0, "bytes=4294967297-"},
};

INSTANTIATE_TEST_SUITE_P(Table, CurlRanges, testing::ValuesIn(kRanges),
                         [](const testing::TestParamInfo<RangeCase>& param) { return param.param.name; });

struct BodyCase {
    const char* method;
};

void PrintTo(const BodyCase& c, std::ostream* os) {
    *os << c.method;
}

class CurlBodies : public CurlSession, public testing::WithParamInterface<BodyCase> {};

TEST_P(CurlBodies, AreSentWithTheirMethod) {
    Run([](DLDTaskBase& task) {
        task.m_method = GetParam().method;
        const std::string payload = "payload=1&more";
        task.m_body.assign(payload.begin(), payload.end());
    });
    EXPECT_EQ(Seen().method, GetParam().method);
    EXPECT_EQ(Seen().body, "payload=1&more");
    EXPECT_EQ(m_client.body, "payload=1&more");
}

INSTANTIATE_TEST_SUITE_P(Methods, CurlBodies, testing::Values(BodyCase{"POST"}, BodyCase{"PUT"}),
                         [](const testing::TestParamInfo<BodyCase>& param) { return param.param.method; });

TEST_F(CurlSession, SendsHeadersCookiesAgentAndCustomMethods) {
    Run([](DLDTaskBase& task) {
        task.m_method = "DELETE";
        task.m_headers["X-Token"] = "abc";
        task.m_cookies["a"] = "1";
        task.m_cookies["b"] = "2";
    });
    const test::HttpRequest seen = Seen();
    EXPECT_EQ(seen.method, "DELETE");
    EXPECT_EQ(seen.headers.at("x-token"), "abc");
    EXPECT_EQ(seen.headers.at("cookie"), "a=1; b=2; ");
    EXPECT_EQ(seen.headers.at("user-agent"), "curl/7.35.0");
    EXPECT_TRUE(m_client.finished);
    EXPECT_FALSE(m_client.failed);
}

TEST_F(CurlSession, ReportsAnHttpErrorWithItsStatusAndNoResponseAsZero) {
    Run([](DLDTaskBase&) {}, "/missing");
    EXPECT_TRUE(m_client.failed);
    EXPECT_EQ(m_client.code, 404);

    Recorder refused;
    DLDTaskBase task("task", &m_scheduler, &refused);
    const test::RefusedPort port;
    task.SetURL(port.Url("/"));
    m_scheduler.Start();
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(refused.code, 0);
}

// A port on loopback that counts the connections made to it and closes each at once, whatever it was sent.
class CountingPort {
public:
    CountingPort() {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // A port that isn't there would make the test below pass for nothing.
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
        m_number = ntohs(address.sin_port);
        EXPECT_EQ(listen(m_fd, 8), 0);
        m_thread = std::thread([this] {
            for (int fd; (fd = accept(m_fd, nullptr, nullptr)) >= 0;) {
                ++m_connections;
                close(fd);
            }
        });
    }
    ~CountingPort() {
        shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        close(m_fd);
    }
    int Number() const { return m_number; }
    int Connections() const { return m_connections; }

private:
    int m_fd = -1;
    int m_number = 0;
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// Only HTTP and HTTPS are fetched, also behind a redirect: a URL from a page, a document or a server must
// not read a local file or make the transfer speak another protocol to a local service.
TEST_F(CurlSession, FetchesNothingButHttpAndHttps) {
    const std::string local = testing::TempDir() + "curl-local-file-" + std::to_string(getpid());
    std::ofstream(local) << "local secret";
    const CountingPort port;
    const std::string service = "127.0.0.1:" + std::to_string(port.Number());
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_redirect = "ftp://" + service + "/";
    }
    for (const std::string& url :
         {"file://" + local, "gopher://" + service + "/_SET%20key", "ftp://" + service + "/",
          "telnet://" + service, m_server.Url("/elsewhere")}) {
        Recorder client;
        DLDTaskBase task("task", &m_scheduler, &client);
        task.SetURL(url);
        m_scheduler.Start();
        EXPECT_TRUE(client.failed) << url;
        EXPECT_EQ(client.body, "") << url;
    }
    EXPECT_EQ(port.Connections(), 0);
    unlink(local.c_str());
}

}  // namespace
