#include <gtest/gtest.h>

#include <ostream>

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

    std::mutex m_lock;
    test::HttpRequest m_seen;
    test::LoopbackServer m_server{
        [this](const test::HttpRequest& request, int, test::HttpConnection& connection) {
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_seen = request;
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

}  // namespace
