#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "LoopbackServer.h"
#include "downloader/RemoteFile.h"
#include "downloader/RemoteFileManager.h"

namespace {

constexpr int64_t kFourGiB = int64_t{1} << 32;

class RemoteFileSeek : public testing::Test {
protected:
    std::string ReadExactly(RemoteFile& file, uint32_t length) {
        std::string bytes;
        char buffer[4096];
        while (bytes.size() < length) {
            const uint32_t n = file.ReadWithPolicy(
                buffer, std::min<uint32_t>(sizeof(buffer), length - bytes.size()), nullptr, &m_policy);
            if (n == 0) {
                break;
            }
            bytes.append(buffer, n);
        }
        return bytes;
    }

    // Five GiB and a little, computed byte by byte: nothing of it exists on disk.
    test::VirtualFile m_file{5 * (int64_t{1} << 30) + 100};
    test::LoopbackServer m_server{
        [this](const test::HttpRequest& request, int, test::HttpConnection& connection) {
            test::ServeFile(request, connection, m_file, {});
        }};
    RemoteFileManager m_manager;
    RecoveryPolicy m_policy{10, 1, 1, 5000, 5000};
};

TEST_F(RemoteFileSeek, ReadsTheRightBytesPastFourGiB) {
    RemoteFile file(m_server.Url(), 256 * 1024);
    ASSERT_TRUE(file.OpenWithPolicy(nullptr, &m_policy));
    EXPECT_EQ(file.GetContentSize(), m_file.size);
    for (const int64_t target : {kFourGiB + 1000, kFourGiB - 10, m_file.size - 50}) {
        ASSERT_EQ(file.SeekOptimize(SEEK_SET, target, false, nullptr, &m_policy), target);
        EXPECT_TRUE(ReadExactly(file, 50) == test::VirtualFile::Bytes(target, 50)) << target;
    }
    CancelCallback never;
    ASSERT_TRUE(file.Seek(SEEK_SET, kFourGiB + 7, never, 0, 5000));
    char byte = 0;
    ASSERT_EQ(file.Read(&byte, 1, never, 0, 5000), 1u);
    EXPECT_EQ(byte, test::VirtualFile::ByteAt(kFourGiB + 7));
}

TEST_F(RemoteFileSeek, StaysInTheRingOrWaitsForNearDataAndReopensOnlyForFarTargets) {
    RemoteFile file(m_server.Url(), 4 * 1024 * 1024);
    ASSERT_TRUE(file.OpenWithPolicy(nullptr, &m_policy));
    ASSERT_EQ(ReadExactly(file, 100000).size(), 100000u);
    const int connections = m_server.Connections();

    EXPECT_EQ(file.SeekOptimize(SEEK_SET, 500, true, nullptr, &m_policy), 500);
    EXPECT_TRUE(ReadExactly(file, 10) == test::VirtualFile::Bytes(500, 10));
    const int64_t near = file.GetPosition() + 900 * 1024;
    EXPECT_EQ(file.SeekOptimize(SEEK_SET, near, true, nullptr, &m_policy), near);
    EXPECT_TRUE(ReadExactly(file, 10) == test::VirtualFile::Bytes(near, 10));
    EXPECT_EQ(m_server.Connections(), connections);

    const int64_t far = file.GetPosition() + 8 * 1024 * 1024;
    EXPECT_EQ(file.SeekOptimize(SEEK_CUR, far - file.GetPosition(), true, nullptr, &m_policy), far);
    EXPECT_TRUE(ReadExactly(file, 10) == test::VirtualFile::Bytes(far, 10));
    EXPECT_EQ(m_server.Connections(), connections + 1);
}

TEST(RemoteFileSeekWithoutRanges, MovesOnlyInsideTheRing) {
    test::VirtualFile file{1024 * 1024};
    test::ServeOptions noRanges;
    noRanges.acceptRanges = false;
    test::LoopbackServer server([&](const test::HttpRequest& request, int, test::HttpConnection& connection) {
        test::ServeFile(request, connection, file, noRanges);
    });
    RemoteFileManager manager;
    RemoteFile remote(server.Url(), 128 * 1024);
    CancelCallback never;
    ASSERT_TRUE(remote.Open(never, 0, 5000));
    EXPECT_FALSE(remote.IsSeekable());
    char buffer[1000];
    ASSERT_GT(remote.Read(buffer, sizeof(buffer), never, 0, 5000), 0u);
    const int64_t position = remote.GetPosition();
    RecoveryPolicy policy{10, 0, 1, 5000, 0};
    EXPECT_EQ(remote.SeekOptimize(SEEK_SET, 0, true, nullptr, &policy), position);
    EXPECT_FALSE(remote.Seek(SEEK_SET, 0, never, 0, 5000));
    EXPECT_EQ(remote.SeekInBuffer(SEEK_SET, 0), 0);
    char byte = 1;
    ASSERT_EQ(remote.Read(&byte, 1, never, 0, 5000), 1u);
    EXPECT_EQ(byte, test::VirtualFile::ByteAt(0));
    EXPECT_EQ(remote.SeekInBuffer(SEEK_SET, 900 * 1024), 1);
}

TEST_F(RemoteFileSeek, EndsTheStreamAtOrPastItsSizeWithoutARequest) {
    RemoteFile file(m_server.Url(), 256 * 1024);
    ASSERT_TRUE(file.OpenWithPolicy(nullptr, &m_policy));
    const int connections = m_server.Connections();
    char buffer[100];
    for (const int64_t target : {m_file.size, m_file.size + 4096}) {
        ASSERT_EQ(file.SeekOptimize(SEEK_SET, target, false, nullptr, &m_policy), target);
        EXPECT_EQ(file.ReadWithPolicy(buffer, sizeof(buffer), nullptr, &m_policy), 0u);
        EXPECT_TRUE(file.IsEndOfStream());
        EXPECT_EQ(file.GetContentSize(), m_file.size);
    }
    EXPECT_EQ(m_server.Connections(), connections);
    // And back from the end into the stream.
    ASSERT_EQ(file.SeekOptimize(SEEK_SET, 1000, true, nullptr, &m_policy), 1000);
    EXPECT_TRUE(ReadExactly(file, 50) == test::VirtualFile::Bytes(1000, 50));
}

// The server gives no size, and refuses a range that starts at or past the end.
TEST(RemoteFileSeekWithoutSize, TakesARefusedRangeForTheEnd) {
    constexpr int64_t kSize = 100000;
    const test::VirtualFile file{kSize};
    test::LoopbackServer server([&](const test::HttpRequest& request, int, test::HttpConnection& connection) {
        if (request.rangeStart >= kSize) {
            connection.Send("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" +
                            std::to_string(kSize) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        test::ServeOptions chunked;
        chunked.chunked = true;
        test::ServeFile(request, connection, file, chunked);
    });
    RemoteFileManager manager;
    RemoteFile remote(server.Url(), 128 * 1024);
    const RecoveryPolicy policy{10, 0, 1, 5000, 5000};
    ASSERT_TRUE(remote.OpenWithPolicy(nullptr, &policy));
    ASSERT_TRUE(remote.IsSeekable());
    EXPECT_EQ(remote.GetContentSize(), -1);
    EXPECT_EQ(remote.SeekOptimize(SEEK_SET, kSize + 2 * 1024 * 1024, false, nullptr, &policy),
              kSize + 2 * 1024 * 1024);
    char byte = 0;
    EXPECT_EQ(remote.ReadWithPolicy(&byte, 1, nullptr, &policy), 0u);
    EXPECT_TRUE(remote.IsEndOfStream());
}

// Serves the first connection with `options` and refuses every one after it.
test::LoopbackServer::Handler RefusingReconnections(const test::VirtualFile& file,
                                                    test::ServeOptions options) {
    return [&file, options](const test::HttpRequest& request, int index, test::HttpConnection& connection) {
        if (index > 0) {
            connection.Send(
                "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        test::ServeFile(request, connection, file, options);
    };
}

// Every reconnection is refused: a seek that needs one answers no position, not its target.
TEST(RemoteFileSeekWithoutServer, AnswersNoPositionWhenTheReopenFails) {
    const test::VirtualFile file{8 * 1024 * 1024};
    test::LoopbackServer server(RefusingReconnections(file, {}));
    RemoteFileManager manager;
    RemoteFile remote(server.Url(), 128 * 1024);
    const RecoveryPolicy policy{10, 0, 1, 5000, 5000};
    ASSERT_TRUE(remote.OpenWithPolicy(nullptr, &policy));
    EXPECT_EQ(remote.SeekOptimize(SEEK_SET, 4 * 1024 * 1024, false, nullptr, &policy), -1);
    char byte = 0;
    EXPECT_EQ(remote.ReadWithPolicy(&byte, 1, nullptr, &policy), 0u);
    EXPECT_FALSE(remote.IsEndOfStream());
}

// The first connection stops sending while the reader waits for data a short way ahead: after the stall
// time it reconnects at its target instead of waiting for as long as the connection stays open.
TEST(RemoteFileSeekOnAStall, ReconnectsAtTheTargetOfAWaitAhead) {
    const test::VirtualFile file{1024 * 1024};
    test::LoopbackServer server(
        [&](const test::HttpRequest& request, int index, test::HttpConnection& connection) {
            test::ServeOptions options;
            options.stallAfter = index == 0 ? 64 * 1024 : -1;
            test::ServeFile(request, connection, file, options);
        });
    RemoteFileManager manager;
    RemoteFile remote(server.Url(), 4 * 1024 * 1024);
    const RecoveryPolicy policy{10, 1, 1, 5000, 300};
    ASSERT_TRUE(remote.OpenWithPolicy(nullptr, &policy));
    char buffer[100];
    ASSERT_GT(remote.ReadWithPolicy(buffer, sizeof(buffer), nullptr, &policy), 0u);
    // Only a deadline far beyond the stall time ends the wait of a reader that never gives up.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    CancelCallback late;
    late.callback = [&] { return std::chrono::steady_clock::now() > giveUp; };
    constexpr int64_t kTarget = 200 * 1024;
    ASSERT_EQ(remote.SeekOptimize(SEEK_SET, kTarget, true, &late, &policy), kTarget);
    EXPECT_FALSE(late.last);
    ASSERT_EQ(remote.ReadWithPolicy(buffer, sizeof(buffer), nullptr, &policy), sizeof(buffer));
    EXPECT_TRUE(std::string(buffer, sizeof(buffer)) == test::VirtualFile::Bytes(kTarget, sizeof(buffer)));
    EXPECT_EQ(server.Connections(), 2);
}

// The transfer breaks while the reader waits for data a short way ahead, and every reconnection is refused:
// no position, not the target that nothing was fetched from.
TEST(RemoteFileSeekWithoutServer, AnswersNoPositionWhenAWaitAheadCannotReconnect) {
    const test::VirtualFile file{1024 * 1024};
    test::ServeOptions dropped;
    dropped.dropAfter = 64 * 1024;
    test::LoopbackServer server(RefusingReconnections(file, dropped));
    RemoteFileManager manager;
    RemoteFile remote(server.Url(), 4 * 1024 * 1024);
    const RecoveryPolicy policy{10, 1, 1, 5000, 5000};
    ASSERT_TRUE(remote.OpenWithPolicy(nullptr, &policy));
    char buffer[100];
    ASSERT_GT(remote.ReadWithPolicy(buffer, sizeof(buffer), nullptr, &policy), 0u);
    EXPECT_EQ(remote.SeekOptimize(SEEK_SET, 200 * 1024, true, nullptr, &policy), -1);
    EXPECT_EQ(remote.ReadWithPolicy(buffer, sizeof(buffer), nullptr, &policy), 0u);
    EXPECT_FALSE(remote.IsEndOfStream());
}

// Offsets that the stream's own contents may give: none makes a target, nor moves the reader.
TEST_F(RemoteFileSeek, RefusesOffsetsThatNoStreamReaches) {
    RemoteFile file(m_server.Url(), 256 * 1024);
    ASSERT_TRUE(file.OpenWithPolicy(nullptr, &m_policy));
    ASSERT_EQ(ReadExactly(file, 100).size(), 100u);
    for (const int64_t offset : {INT64_MAX, INT64_MIN, INT64_MAX - 50, INT64_MIN + 50}) {
        for (const int whence : {SEEK_SET, SEEK_CUR}) {
            const int64_t answer = file.SeekOptimize(whence, offset, true, nullptr, &m_policy);
            EXPECT_TRUE(answer == 100 || answer == -1) << offset << " " << whence << " " << answer;
            EXPECT_EQ(file.SeekInBuffer(whence, offset), 100) << offset << " " << whence;
        }
    }
    EXPECT_TRUE(ReadExactly(file, 10) == test::VirtualFile::Bytes(100, 10));
}

}  // namespace
