#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/GMainTask.h"
#include "base/IPCPipe.h"
#include "support/Wait.h"

namespace {

class Receiver : public IPCEventTarget {
public:
    bool OnIPCEvent(const IPCEvent& event) override {
        m_events.push_back({event.type, event.data, event.Text()});
        return true;
    }
    struct Seen {
        int32_t type;
        int32_t data;
        std::string text;
        bool operator==(const Seen& other) const {
            return type == other.type && data == other.data && text == other.text;
        }
    };
    std::vector<Seen> m_events;
};

std::string PipePath(const char* name) {
    return testing::TempDir() + "/" + name + std::to_string(getpid());
}

TEST(IPCPipeTest, SendingWithNoReaderFailsWithoutBlocking) {
    const std::string path = PipePath("noreader");
    IPCFifo fifo(path);
    ASSERT_TRUE(fifo.IsOk());
    EXPECT_FALSE(SendIPCEvent(path, MakeIPCEvent(1, 0)));
    EXPECT_FALSE(SendIPCEvent(PipePath("missing"), MakeIPCEvent(1, 0)));
}

// The pipes lie in /tmp: while no reader has made its pipe, anyone may put a file there, or a link to one of
// ours. A record goes into a pipe alone; into a file it would be written where nobody reads, as a success.
TEST(IPCPipeTest, SendingWritesIntoNothingButAPipe) {
    const std::string path = PipePath("notapipe");
    const std::string target = PipePath("target");
    std::ofstream(target) << "precious\n";
    struct Case {
        const char* name;
        bool link;
    };
    for (const Case& c : {Case{"regular file", false}, Case{"link to a file", true}}) {
        SCOPED_TRACE(c.name);
        unlink(path.c_str());
        if (c.link) {
            ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        } else {
            std::ofstream(path) << "";
        }
        EXPECT_FALSE(SendIPCEvent(path, MakeIPCEvent(1, 0)));
        std::ifstream file(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "precious\n");
        struct stat info {};
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        if (!c.link) {
            EXPECT_EQ(info.st_size, 0);
        }
    }
    unlink(path.c_str());
    unlink(target.c_str());
}

TEST(IPCPipeTest, ReceivesRecordsInOrderAndSkipsGarbledOnes) {
    const std::string path = PipePath("input");
    {
        std::ofstream stale(path);  // a stale file of that name is replaced by the pipe
        stale << "stale";
    }
    Receiver receiver;
    GMainTask::Instance();
    IPCInput input(path, &receiver, 0);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    EXPECT_TRUE(SendIPCEvent(path, MakeIPCEvent(2, 4, "gloop")));
    EXPECT_TRUE(SendIPCEvent(path, MakeIPCEvent(0, 0xF005)));
    // A record cut short by its writer, then one whose text has no NUL.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    IPCEvent shortRecord = MakeIPCEvent(1, 0);
    ASSERT_EQ(write(fd, &shortRecord, 100), 100);
    ASSERT_TRUE(test::SpinLoopUntil([&] { return receiver.m_events.size() == 2; }));
    for (int i = 0; i < 5; ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
    IPCEvent unterminated = MakeIPCEvent(1, 9);
    memset(unterminated.text, 'u', sizeof(unterminated.text));
    ASSERT_EQ(write(fd, &unterminated, sizeof(unterminated)), static_cast<ssize_t>(sizeof(unterminated)));
    close(fd);
    ASSERT_TRUE(test::SpinLoopUntil([&] { return receiver.m_events.size() == 3; }));
    const std::vector<Receiver::Seen> expected = {
        {2, 4, "gloop"},
        {0, 0xF005, ""},
        {1, 9, std::string(256, 'u')},
    };
    EXPECT_EQ(receiver.m_events, expected);
}

std::string Bytes(const IPCEvent& event, size_t size = sizeof(IPCEvent)) {
    return std::string(reinterpret_cast<const char*>(&event), size);
}

// What the reader makes of the bytes pending on its pipe when they make no whole number of records.
TEST(IPCPipeTest, OddBytesAmongRecordsAreDroppedAndTheRecordsAroundThemKept) {
    const IPCEvent key = MakeIPCEvent(int32_t(IPCType::Key), 0xF005);
    const IPCEvent down = MakeIPCEvent(int32_t(IPCType::Key), 0xF001);
    const IPCEvent level = MakeIPCEvent(int32_t(IPCType::LogLevel), 4, "gloop");
    IPCEvent padded = MakeIPCEvent(int32_t(IPCType::Control), 9, "http://h/");
    padded.text[200] = 'x';  // a byte after the text's end: not well formed
    const std::string quit4 = Bytes(MakeIPCEvent(int32_t(IPCType::Control), 0), 4);
    const std::string stray100(100, '\x7f');
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Receiver::Seen> kept;
    };
    const Case cases[] = {
        {"a fragment before a key", Bytes(key).insert(0, std::string(4, '\x55')), {{0, 0xF005, ""}}},
        {"stray bytes before three keys",
         stray100 + Bytes(key) + Bytes(down) + Bytes(key),
         {{0, 0xF005, ""}, {0, 0xF001, ""}, {0, 0xF005, ""}}},
        {"a short record after two",
         Bytes(level) + Bytes(key) + Bytes(key, 100),
         {{2, 4, "gloop"}, {0, 0xF005, ""}}},
        {"stray bytes between records",
         Bytes(level) + stray100 + Bytes(down),
         {{2, 4, "gloop"}, {0, 0xF001, ""}}},
        {"a record's first part", Bytes(key, 100), {}},
        {"a record's last part", Bytes(key).substr(100), {}},
        // A quit fragment before a key reads as a quit as well as the key: neither is taken.
        {"an ambiguous fragment", quit4 + Bytes(key), {}},
        {"no well-formed reading", Bytes(padded) + stray100, {}},
    };
    for (const Case& c : cases) {
        std::vector<Receiver::Seen> kept;
        for (const IPCEvent& event : RecoverIPCEvents(c.bytes)) {
            kept.push_back({event.type, event.data, event.Text()});
        }
        EXPECT_EQ(kept, c.kept) << c.name;
    }
}

// The same through a pipe: odd bytes written before, among and after records never shift a later one.
TEST(IPCPipeTest, ARecordAfterStrayOrSplitWritesArrivesWhole) {
    const std::string path = PipePath("stray");
    Receiver receiver;
    GMainTask::Instance();
    IPCInput input(path, &receiver, 0);
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const auto pending = [fd] {
        int bytes = 0;
        return ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
    };
    const auto put = [fd](const std::string& bytes) {
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    };
    const IPCEvent key = MakeIPCEvent(int32_t(IPCType::Key), 0xF005);
    put(std::string(4, '\x01'));
    put(Bytes(key));
    ASSERT_TRUE(test::SpinLoopUntil([&] { return receiver.m_events.size() == 1; }));
    // A record written in two parts, the reader draining the pipe in between: both parts go.
    put(Bytes(key, 50));
    ASSERT_TRUE(test::SpinLoopUntil([&] { return pending() == 0; }));
    put(Bytes(key).substr(50));
    ASSERT_TRUE(test::SpinLoopUntil([&] { return pending() == 0; }));
    put(Bytes(MakeIPCEvent(int32_t(IPCType::LogLevel), 3, "proc")));
    ASSERT_TRUE(test::SpinLoopUntil([&] { return receiver.m_events.size() == 2; }));
    close(fd);
    const std::vector<Receiver::Seen> expected = {{0, 0xF005, ""}, {2, 3, "proc"}};
    EXPECT_EQ(receiver.m_events, expected);
}

TEST(IPCPipeTest, MakeIPCEventCutsTheTextToFitItsTerminator) {
    const IPCEvent event = MakeIPCEvent(1, 9, std::string(400, 'x'));
    EXPECT_EQ(event.Text().size(), 255u);
    EXPECT_EQ(event.text[255], '\0');
}

}  // namespace
