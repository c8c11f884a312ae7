#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "LoopbackServer.h"
#include "TlsServer.h"
#include "downloader/RemoteFile.h"
#include "downloader/RemoteFileManager.h"
#include "support/RefusedPort.h"
#include "support/Wait.h"

namespace {

using test::HttpConnection;
using test::HttpRequest;
using test::ServeOptions;

constexpr int64_t kSize = 300 * 1024;
constexpr uint32_t kRing = 64 * 1024;  // far smaller than the file: the transfer pauses and resumes
const test::VirtualFile kFile{kSize};

// Connection 0 is served with `first`, every later one with `later`.
test::LoopbackServer::Handler FirstThen(ServeOptions first, ServeOptions later) {
    return [first, later](const HttpRequest& request, int index, HttpConnection& connection) {
        test::ServeFile(request, connection, kFile, index == 0 ? first : later);
    };
}

test::LoopbackServer::Handler Status(const char* line) {
    return [line](const HttpRequest&, int, HttpConnection& connection) {
        connection.Send(std::string("HTTP/1.1 ") + line +
                        "\r\nContent-Length: 5\r\nConnection: close\r\n\r\nerror");
    };
}

test::LoopbackServer::Handler Redirect() {
    return [](const HttpRequest& request, int, HttpConnection& connection) {
        if (request.path == "/moved") {
            connection.Send(
                "HTTP/1.1 302 Found\r\nLocation: /file\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            test::ServeFile(request, connection, kFile, {});
        }
    };
}

test::LoopbackServer::Handler DropThenFail() {
    return [](const HttpRequest& request, int index, HttpConnection& connection) {
        if (index == 0) {
            ServeOptions chunked;
            chunked.chunked = true;
            chunked.dropAfter = kSize / 2;
            test::ServeFile(request, connection, kFile, chunked);
        } else {
            connection.Send("HTTP/1.1 500 Internal\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        }
    };
}

// Answers with the head `lines` and then `length` bytes of the file from `from` on, whatever was asked.
test::LoopbackServer::Handler Answer(const std::string& lines, int64_t from, int64_t length) {
    return [lines, from, length](const HttpRequest&, int, HttpConnection& connection) {
        connection.Send("HTTP/1.1 " + lines + "Connection: close\r\n\r\n") &&
            connection.Send(test::VirtualFile::Bytes(from, length));
    };
}

// Connection 0 drops a third of the way in; every reconnection is answered by `later`.
test::LoopbackServer::Handler DroppedThen(const test::LoopbackServer::Handler& later) {
    ServeOptions dropped;
    dropped.dropAfter = kSize / 3;
    return [dropped, later](const HttpRequest& request, int index, HttpConnection& connection) {
        if (index == 0) {
            test::ServeFile(request, connection, kFile, dropped);
        } else {
            later(request, index, connection);
        }
    };
}

// A reconnection that serves from the asked offset, the range announced as `range` says.
test::LoopbackServer::Handler RangeFrom(const std::function<std::string(int64_t from)>& head,
                                        int64_t length) {
    return [head, length](const HttpRequest& request, int, HttpConnection& connection) {
        const int64_t from = std::max<int64_t>(request.rangeStart, 0);
        const int64_t sent = std::min(length, kSize - from);
        connection.Send("HTTP/1.1 " + head(from) + "Connection: close\r\n\r\n") &&
            connection.Send(test::VirtualFile::Bytes(from, sent));
    };
}

std::string Number(int64_t n) {
    return std::to_string(n);
}

ServeOptions Options(const std::function<void(ServeOptions&)>& change) {
    ServeOptions options;
    change(options);
    return options;
}

enum class Family { Simple, Policy };
enum class Expect { Exact, Failure };

struct ServerCase {
    const char* name;
    std::function<test::LoopbackServer::Handler()> handler;  // null: a port nobody listens on
    const char* path;
    Expect simple;
    Expect policy;
};

void PrintTo(const ServerCase& c, std::ostream* os) {
    *os << c.name;
}

struct Outcome {
    bool opened = false;
    std::string bytes;
    bool endOfStream = false;
};

Outcome Fetch(const std::string& url, Family family) {
    RemoteFile file(url, kRing);
    Outcome outcome;
    CancelCallback never;
    const RecoveryPolicy policy{10, 1, 1, 5000, 300};
    outcome.opened =
        family == Family::Simple ? file.Open(never, 0, 5000) : file.OpenWithPolicy(nullptr, &policy);
    if (!outcome.opened) {
        return outcome;
    }
    char buffer[10000];
    for (;;) {
        const uint32_t n = family == Family::Simple
                               ? file.Read(buffer, sizeof(buffer), never, 1, 5000)
                               : file.ReadWithPolicy(buffer, sizeof(buffer), nullptr, &policy);
        if (n == 0) {
            break;
        }
        outcome.bytes.append(buffer, n);
    }
    outcome.endOfStream = file.IsEndOfStream();
    return outcome;
}

void Check(const Outcome& outcome, Expect expect) {
    // Whatever the server did, a stream reported complete holds exactly the resource.
    if (outcome.endOfStream) {
        ASSERT_EQ(outcome.bytes.size(), static_cast<size_t>(kSize));
        EXPECT_TRUE(outcome.bytes == test::VirtualFile::Bytes(0, kSize));
    }
    EXPECT_EQ(outcome.endOfStream, expect == Expect::Exact);
}

const Expect kExact = Expect::Exact;
const Expect kFailure = Expect::Failure;

const ServerCase kServers[] = {
    {"Plain", [] { return FirstThen({}, {}); }, "/file", kExact, kExact},
    {"DroppedMidBody", [] { return FirstThen(Options([](auto& o) { o.dropAfter = kSize / 3; }), {}); },
     "/file", kExact, kExact},
    {"DroppedThenWrongRange",
     [] {
         return FirstThen(Options([](auto& o) { o.dropAfter = kSize / 3; }),
                          Options([](auto& o) { o.rangeShift = 7; }));
     },
     "/file", kFailure, kFailure},
    {"DroppedThenEmptyAtEveryReconnection",
     [] {
         return FirstThen(Options([](auto& o) { o.dropAfter = kSize / 3; }),
                          Options([](auto& o) { o.dropAfter = 0; }));
     },
     "/file", kFailure, kFailure},
    {"Redirect", Redirect, "/moved", kExact, kExact},
    {"NoRanges", [] { return FirstThen(Options([](auto& o) { o.acceptRanges = false; }), {}); }, "/file",
     kExact, kExact},
    {"ChunkedWithoutLength", [] { return FirstThen(Options([](auto& o) { o.chunked = true; }), {}); },
     "/file", kExact, kExact},
    {"ChunkedDroppedThenServerError", DropThenFail, "/file", kFailure, kFailure},
    {"NotFound", [] { return Status("404 Not Found"); }, "/file", kFailure, kFailure},
    {"ServerError", [] { return Status("500 Internal Server Error"); }, "/file", kFailure, kFailure},
    {"RefusedPort", nullptr, "/file", kFailure, kFailure},
    // Heads and ranges that no honest server sends: the reader fails, and writes nothing outside its ring.
    {"NegativeRangeStart",
     [] { return Answer("206 Partial\r\nContent-Range: bytes -4096-10/100\r\n", 0, 15); }, "/file", kFailure,
     kFailure},
    {"RangeStartNearTheLargestOffset",
     [] {
         return Answer("206 Partial\r\nContent-Range: bytes 9223372036854775000-9223372036854775806/*\r\n", 0,
                       5000);
     },
     "/file", kFailure, kFailure},
    {"RangeStartBeyondEveryOffset",
     [] {
         return Answer("206 Partial\r\nContent-Range: bytes 99999999999999999999-99999999999999999999/*\r\n",
                       0, 5000);
     },
     "/file", kFailure, kFailure},
    {"RangeLastNotANumber", [] { return Answer("206 Partial\r\nContent-Range: bytes 0-x/100\r\n", 0, 100); },
     "/file", kFailure, kFailure},
    {"PartialWithoutRange", [] { return Answer("206 Partial\r\nContent-Length: 5000\r\n", 0, 5000); },
     "/file", kFailure, kFailure},
    {"NegativeLength", [] { return Answer("200 OK\r\nContent-Length: -5\r\n", 0, kSize); }, "/file", kFailure,
     kFailure},
    {"LargestLength", [] { return Answer("200 OK\r\nContent-Length: 9223372036854775807\r\n", 0, kSize); },
     "/file", kFailure, kFailure},
    {"TwoDifferingLengths",
     [] {
         return Answer("200 OK\r\nContent-Length: " + Number(kSize / 2) +
                           "\r\nContent-Length: " + Number(kSize) + "\r\n",
                       0, kSize);
     },
     "/file", kFailure, kFailure},
    {"ChunkSizeNotHex", [] { return Answer("200 OK\r\nTransfer-Encoding: chunked\r\n", 0, 100); }, "/file",
     kFailure, kFailure},
    {"RangeWithUnknownTotal",
     [] {
         return DroppedThen(RangeFrom(
             [](int64_t from) {
                 return "206 Partial\r\nContent-Range: bytes " + Number(from) + "-" + Number(kSize - 1) +
                        "/*\r\nContent-Length: " + Number(kSize - from) + "\r\n";
             },
             kSize));
     },
     "/file", kExact, kExact},
    {"ReconnectionLengthHalfItsRange",
     [] {
         return DroppedThen(RangeFrom(
             [](int64_t from) {
                 return "206 Partial\r\nContent-Range: bytes " + Number(from) + "-" + Number(kSize - 1) +
                        "/" + Number(kSize) + "\r\nContent-Length: " + Number((kSize - from) / 2) + "\r\n";
             },
             kSize));
     },
     "/file", kFailure, kFailure},
    {"ReconnectionsOfShortRanges",
     [] {
         return DroppedThen(RangeFrom(
             [](int64_t from) {
                 const int64_t last = std::min(from + 49999, kSize - 1);
                 return "206 Partial\r\nContent-Range: bytes " + Number(from) + "-" + Number(last) + "/" +
                        Number(kSize) + "\r\nContent-Length: " + Number(last - from + 1) + "\r\n";
             },
             50000));
     },
     "/file", kExact, kExact},
    {"BodyOfHalfItsLength",
     [] { return Answer("200 OK\r\nContent-Length: " + Number(kSize) + "\r\n", 0, kSize / 2); }, "/file",
     kFailure, kFailure},
};

class MisbehavingServers : public testing::TestWithParam<ServerCase> {
protected:
    void Run(Family family, Expect expect) {
        const ServerCase& c = GetParam();
        std::unique_ptr<test::LoopbackServer> server;
        const test::RefusedPort refused;
        std::string url = refused.Url(c.path);
        if (c.handler) {
            server = std::make_unique<test::LoopbackServer>(c.handler());
            url = server->Url(c.path);
        }
        Check(Fetch(url, family), expect);
    }
    RemoteFileManager m_manager;
};

TEST_P(MisbehavingServers, GiveTheExactBytesOrAReportedFailureToTheSimpleReader) {
    Run(Family::Simple, GetParam().simple);
}

TEST_P(MisbehavingServers, GiveTheExactBytesOrAReportedFailureToThePolicyReader) {
    Run(Family::Policy, GetParam().policy);
}

INSTANTIATE_TEST_SUITE_P(Table, MisbehavingServers, testing::ValuesIn(kServers),
                         [](const testing::TestParamInfo<ServerCase>& param) { return param.param.name; });

TEST(RemoteFile, ReadsThroughARingSmallerThanTheServersBlocks) {
    RemoteFileManager manager;
    test::LoopbackServer server(FirstThen({}, {}));
    RemoteFile file(server.Url(), 8 * 1024);
    CancelCallback never;
    ASSERT_TRUE(file.Open(never, 0, 5000));
    std::string bytes;
    char buffer[3000];
    while (const uint32_t n = file.Read(buffer, sizeof(buffer), never, 0, 5000)) {
        bytes.append(buffer, n);
    }
    EXPECT_TRUE(file.IsEndOfStream());
    EXPECT_TRUE(bytes == test::VirtualFile::Bytes(0, kSize));
}

TEST(RemoteFile, ReconnectsAStalledTransferWhereTheReaderIs) {
    RemoteFileManager manager;
    test::LoopbackServer server(FirstThen(Options([](auto& o) { o.stallAfter = kSize / 2; }), {}));
    Check(Fetch(server.Url(), Family::Policy), kExact);
    EXPECT_EQ(server.Connections(), 2);
}

TEST(RemoteFile, RefusesAServerWhoseCertificateNobodyTrusts) {
    RemoteFileManager manager;
    test::TlsServer server(testing::TempDir());
    ASSERT_TRUE(server.IsRunning());
    for (const Family family : {Family::Simple, Family::Policy}) {
        const Outcome outcome = Fetch(server.Url(), family);
        EXPECT_FALSE(outcome.opened);
        EXPECT_TRUE(outcome.bytes.empty());
    }
}

TEST(RemoteFile, ReadsNothingAndWaitsForNothingWhenNotOpen) {
    RemoteFileManager manager;
    RemoteFile file("http://127.0.0.1:1/never", kRing);
    CancelCallback never;
    const RecoveryPolicy policy{10, 3, 1, 0, 0};
    char buffer[16];
    EXPECT_EQ(file.Read(buffer, sizeof(buffer), never, 3, 0), 0u);
    EXPECT_EQ(file.ReadWithPolicy(buffer, sizeof(buffer), nullptr, &policy), 0u);
    EXPECT_FALSE(file.IsEndOfStream());
}

TEST(RemoteFile, ReportsSizeCodeAndSeekabilityOnlyOnceTheHeadHasArrived) {
    RemoteFileManager manager;
    test::LoopbackServer server(FirstThen({}, {}));
    RemoteFile file(server.Url(), kRing);
    EXPECT_EQ(file.GetContentSize(), -1);
    EXPECT_EQ(file.GetHttpCode(), 0);
    EXPECT_FALSE(file.IsSeekable());
    CancelCallback never;
    ASSERT_TRUE(file.Open(never, 0, 5000));
    EXPECT_EQ(file.GetContentSize(), kSize);
    EXPECT_EQ(file.GetHttpCode(), 200);
    EXPECT_TRUE(file.IsSeekable());
}

// Lines after the body are trailers, however they are spelled: they end the transfer and are no new head,
// so the stream keeps the size, status and seekability its head gave.
TEST(RemoteFile, KeepsItsHeadWhateverTheTrailersAfterTheBodySay) {
    constexpr int64_t kLength = 10000;
    for (const char* trailers :
         {"X-Digest: abc\r\n", "X-Status: 206 Partial\r\nContent-Range: bytes 0-9/10\r\n"}) {
        test::LoopbackServer server([&](const HttpRequest&, int, HttpConnection& connection) {
            char size[32];
            snprintf(size, sizeof(size), "%llx\r\n", static_cast<unsigned long long>(kLength));
            connection.Send(
                "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nTransfer-Encoding: chunked\r\n"
                "Connection: close\r\n\r\n" +
                std::string(size) + test::VirtualFile::Bytes(0, kLength) + "\r\n0\r\n" + trailers + "\r\n");
        });
        RemoteFileManager manager;
        RemoteFile file(server.Url(), kRing);
        const RecoveryPolicy policy{10, 0, 1, 5000, 5000};
        ASSERT_TRUE(file.OpenWithPolicy(nullptr, &policy));
        std::string bytes;
        char buffer[4096];
        for (uint32_t n; (n = file.ReadWithPolicy(buffer, sizeof(buffer), nullptr, &policy)) > 0;) {
            bytes.append(buffer, n);
        }
        EXPECT_TRUE(bytes == test::VirtualFile::Bytes(0, kLength)) << trailers;
        EXPECT_TRUE(file.IsEndOfStream()) << trailers;
        EXPECT_EQ(file.GetHttpCode(), 200) << trailers;
        EXPECT_EQ(file.GetContentSize(), -1) << trailers;
        EXPECT_TRUE(file.IsSeekable()) << trailers;
        EXPECT_EQ(file.SeekOptimize(SEEK_SET, 5000, true, nullptr, &policy), 5000) << trailers;
    }
}

// The lengths of an encoded body's head are those of its encoding: whether the decoded bytes are fewer or
// more, the stream ends where the transfer does, and its size is unknown.
TEST(RemoteFile, EndsAnEncodedBodyWhereTheTransferEndsWhateverItsHeadsLength) {
    struct Case {
        std::string plain;
        std::string gzipped;
    };
    std::string often;
    for (int i = 0; i < 1000; ++i) {
        often += "update ";
    }
    const Case kCases[] = {
        {"tiny", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x2b\xc9\xcc\xab\x04\x00\xc9\x97\xb8"
                             "\x50\x04\x00\x00\x00",
                             24)},
        {often,
         std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xed\xc5\x31\x0d\x00\x30\x08\x00\x30\x2b\x58"
                     "\x23\x61\xff\x0e\xf0\x8f\x02\x1c\xb4\x4f\xe7\x57\xf6\x8b\x91\x24\x49\x92\x24\x49"
                     "\x92\x24\x49\x92\x74\xb7\x8a\x21\xa7\x49\x58\x1b\x00\x00",
                     55)},
    };
    for (const Case& c : kCases) {
        test::LoopbackServer server([&](const HttpRequest&, int, HttpConnection& connection) {
            connection.Send("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                            std::to_string(c.gzipped.size()) + "\r\nConnection: close\r\n\r\n" + c.gzipped);
        });
        RemoteFileManager manager;
        RemoteFile file(server.Url(), kRing);
        CancelCallback never;
        ASSERT_TRUE(file.Open(never, 0, 5000));
        EXPECT_EQ(file.GetContentSize(), -1) << c.plain.size();
        std::string bytes;
        char buffer[4096];
        for (uint32_t n; (n = file.Read(buffer, sizeof(buffer), never, 0, 5000)) > 0;) {
            bytes.append(buffer, n);
        }
        EXPECT_TRUE(bytes == c.plain) << c.plain.size();
        EXPECT_TRUE(file.IsEndOfStream()) << c.plain.size();
    }
}

// The server accepts and then says nothing: only the cancel callback can end the wait.
class Cancelling : public testing::Test {
protected:
    CancelCallback CancelOnceConnected() {
        CancelCallback cancel;
        cancel.callback = [this] { return m_server.Connections() > m_connectionsBefore; };
        return cancel;
    }
    std::atomic<bool> m_silent{true};
    int m_connectionsBefore = 0;
    test::LoopbackServer m_server{[this](const HttpRequest& request, int, HttpConnection& connection) {
        if (m_silent) {
            connection.Stall();
        } else {
            test::ServeOptions stall;
            stall.stallAfter = 1000;
            test::ServeFile(request, connection, kFile, stall);
        }
    }};
    RemoteFileManager m_manager;
};

TEST_F(Cancelling, EndsAnOpenThatWaitsWithoutLimit) {
    RemoteFile file(m_server.Url(), kRing);
    CancelCallback cancel = CancelOnceConnected();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(file.Open(cancel, 3, 0));
    RecoveryPolicy policy{10, 3, 1, 0, 0};
    EXPECT_FALSE(file.OpenWithPolicy(&cancel, &policy));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(Cancelling, EndsAReadOfAStalledStream) {
    m_silent = false;
    RemoteFile file(m_server.Url(), kRing);
    CancelCallback never;
    ASSERT_TRUE(file.Open(never, 0, 5000));
    char buffer[4096];
    size_t got = 0;
    while (got < 1000) {
        const uint32_t n = file.Read(buffer, sizeof(buffer), never, 0, 5000);
        ASSERT_GT(n, 0u);
        got += n;
    }
    // Answers true on its third question: the read has waited through two poll intervals by then.
    int asked = 0;
    CancelCallback cancel;
    cancel.callback = [&] { return ++asked % 3 == 0; };
    const auto start = std::chrono::steady_clock::now();
    RecoveryPolicy policy{10, 3, 1, 0, 0};
    EXPECT_EQ(file.ReadWithPolicy(buffer, sizeof(buffer), &cancel, &policy), 0u);
    EXPECT_EQ(file.Read(buffer, sizeof(buffer), cancel, 3, 0), 0u);
    EXPECT_FALSE(file.IsEndOfStream());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Like `test::WaitFor`, without sleeping: the two threads must meet within microseconds.
bool Spin(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + test::Scaled(test::kDeadline);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// The transfer's callbacks are driven by the test, over an opened file whose real transfer says nothing
// more. Each round begins a head, lets the reader read, and delivers the rest of the head, one block and
// the end: the read that answers the end must have taken the block.
TEST(RemoteFile, AnswersTheEndOnlyOnceEveryByteBeforeItIsRead) {
    RemoteFileManager manager;
    test::LoopbackServer server([](const HttpRequest&, int, HttpConnection& connection) {
        connection.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        connection.Stall();
    });
    RemoteFile file(server.Url(), kRing);
    const RecoveryPolicy policy{10, 0, 1, 5000, 0};
    ASSERT_TRUE(file.OpenWithPolicy(nullptr, &policy));
    constexpr int kRounds = 20000;
    constexpr unsigned kBlock = 16;
    const std::string block = test::VirtualFile::Bytes(0, kBlock);
    std::atomic<int> begun{0};
    std::atomic<int> reading{0};
    std::atomic<int> answered{0};
    std::atomic<int64_t> fed{0};
    std::thread feeder([&] {
        constexpr char kStatus[] = "HTTP/1.1 200 OK\r\n";
        constexpr char kEnd[] = "\r\n";
        for (int round = 0; round < kRounds; ++round) {
            file.OnHeadReceived(kStatus, sizeof(kStatus) - 1);  // no end of the last round stands now
            ++begun;
            if (!Spin([&] { return reading.load() > round; })) {
                return;
            }
            file.OnHeadReceived(kEnd, sizeof(kEnd) - 1);
            file.OnBodyReceived(block.data(), kBlock);
            fed += kBlock;
            file.OnHttpFinish(false, 0);
            if (!Spin([&] { return answered.load() > round; })) {
                return;
            }
        }
    });
    int early = 0;
    int64_t read = 0;
    char buffer[kBlock];
    for (int round = 0; round < kRounds; ++round) {
        if (!Spin([&] { return begun.load() > round; })) {
            break;
        }
        ++reading;
        while (const uint32_t n = file.ReadWithPolicy(buffer, sizeof(buffer), nullptr, &policy)) {
            read += n;
        }
        early += read != fed.load() ? 1 : 0;
        ++answered;
    }
    feeder.join();
    EXPECT_EQ(early, 0);
    EXPECT_EQ(read, int64_t{kRounds} * kBlock);
}

// Servers that never give up a byte, each with a policy of short times: the reader gives up within its
// patience, with few requests, however often it is asked to read.
struct HoldingCase {
    const char* name;
    std::function<void(HttpConnection&)> answer;
    bool opens;
    int mostConnections;
};

void PrintTo(const HoldingCase& c, std::ostream* os) {
    *os << c.name;
}

class HoldingServers : public testing::TestWithParam<HoldingCase> {};

TEST_P(HoldingServers, GetAFailureWithinTheReadersPatienceAndFewRequests) {
    const HoldingCase& c = GetParam();
    RemoteFileManager manager;
    test::LoopbackServer server(
        [&c](const HttpRequest&, int, HttpConnection& connection) { c.answer(connection); });
    RemoteFile file(server.Url(), kRing);
    const RecoveryPolicy policy{10, 2, 1, 300, 300};
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(file.OpenWithPolicy(nullptr, &policy), c.opens);
    char buffer[100];
    for (int read = 0; c.opens && read < 4; ++read) {
        ASSERT_EQ(file.ReadWithPolicy(buffer, sizeof(buffer), nullptr, &policy), 0u);
        EXPECT_FALSE(file.IsEndOfStream());
    }
    EXPECT_LE(server.Connections(), c.mostConnections);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

const HoldingCase kHolding[] = {
    // Each open attempt and its wait would take 300 ms and 1 s: the open ends after twice its time-out.
    {"SilentAfterAccepting", [](HttpConnection& connection) { connection.Stall(); }, false, 2},
    // One reconnection for a stall, and the read fails; later reads wait their stall time once more.
    {"SilentAfterItsHead",
     [](HttpConnection& connection) {
         connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
         connection.Stall();
     },
     true, 3},
    // Every connection fails at once: the policy's two reconnections, later each time, and then none.
    {"FailingAfterItsHead",
     [](HttpConnection& connection) {
         connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
     },
     true, 3},
};

INSTANTIATE_TEST_SUITE_P(Table, HoldingServers, testing::ValuesIn(kHolding),
                         [](const testing::TestParamInfo<HoldingCase>& param) { return param.param.name; });

}  // namespace
