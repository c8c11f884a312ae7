#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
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

TEST(IPCPipeTest, MakeIPCEventCutsTheTextToFitItsTerminator) {
    const IPCEvent event = MakeIPCEvent(1, 9, std::string(400, 'x'));
    EXPECT_EQ(event.Text().size(), 255u);
    EXPECT_EQ(event.text[255], '\0');
}

}  // namespace
