#include "base/IPCPipe.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Log.h"

VELTO_LOG_MODULE("vltsvc");

IPCFifo::IPCFifo(const std::string& path) : m_path(path) {
    unlink(path.c_str());
    m_ok = mkfifo(path.c_str(), 0777) == 0;
}

IPCFifo::~IPCFifo() {
    unlink(m_path.c_str());
}

bool IPCOutput::Open() {
    if (!m_fd.IsValid()) {
        // Only a reader's pipe: a file or a link put at the path while none runs would take the record.
        m_fd.Reset(open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW));
        struct stat info {};
        if (m_fd.IsValid() && (fstat(m_fd.Get(), &info) != 0 || !S_ISFIFO(info.st_mode))) {
            VLOG_ERR("Refused %s: not a pipe (mode 0%o)\n", m_path.c_str(),
                     static_cast<unsigned>(info.st_mode));
            m_fd.Reset();
        }
    }
    return m_fd.IsValid();
}

bool IPCOutput::Write(const IPCEvent& event) {
    return m_fd.IsValid() && write(m_fd.Get(), &event, sizeof(event)) == static_cast<ssize_t>(sizeof(event));
}

void IPCOutput::Close() {
    m_fd.Reset();
}

bool IPCInputHandler::Open() {
    if (!m_fd.IsValid()) {
        m_fd.Reset(open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    }
    return m_fd.IsValid();
}

namespace {

constexpr size_t kRecordSize = sizeof(IPCEvent);
// More than a pipe holds by default; anything beyond stays for the next turn.
constexpr size_t kMaxDrain = 1 << 20;

bool IsWellFormed(const IPCEvent& event) {
    if (event.type != int32_t(IPCType::Key) && event.type != int32_t(IPCType::Control) &&
        event.type != int32_t(IPCType::LogLevel)) {
        return false;
    }
    const size_t length = strnlen(event.text, sizeof(event.text));
    for (size_t i = length; i < sizeof(event.text); ++i) {
        if (event.text[i] != '\0') {
            return false;
        }
    }
    return true;
}

// The records of `bytes` when the `stray` odd bytes stand before record `at`; empty when one is malformed.
bool RecordsAround(std::string_view bytes, size_t stray, size_t at, std::vector<IPCEvent>& out) {
    out.clear();
    const size_t count = bytes.size() / kRecordSize;
    for (size_t i = 0; i < count; ++i) {
        const size_t offset = i * kRecordSize + (i >= at ? stray : 0);
        IPCEvent event;
        memcpy(&event, bytes.data() + offset, kRecordSize);
        if (!IsWellFormed(event)) {
            return false;
        }
        out.push_back(event);
    }
    return true;
}

}  // namespace

std::vector<IPCEvent> RecoverIPCEvents(std::string_view bytes) {
    const size_t stray = bytes.size() % kRecordSize;
    const size_t count = bytes.size() / kRecordSize;
    std::vector<IPCEvent> found;
    size_t places = 0;
    size_t place = 0;
    std::vector<IPCEvent> records;
    for (size_t at = 0; at <= count && stray != 0; ++at) {
        if (RecordsAround(bytes, stray, at, records)) {
            ++places;
            place = at;
            found.swap(records);
        }
    }
    if (places != 1) {
        VLOG_ERR("Dropped %zu bytes of the pipe: %zu odd bytes among them, and %zu readings\n", bytes.size(),
                 stray, places);
        return {};
    }
    VLOG_ERR("Dropped %zu odd bytes of the pipe before record %zu of %zu\n", stray, place, count);
    return found;
}

bool IPCInputHandler::HandleRead() {
    int pending = 0;
    if (ioctl(m_fd.Get(), FIONREAD, &pending) != 0 || pending <= 0 ||
        static_cast<size_t>(pending) % kRecordSize == 0) {
        return false;
    }
    // Only the bytes counted are read: a write that arrives meanwhile stays whole for the next turn.
    std::string bytes(std::min(static_cast<size_t>(pending), kMaxDrain), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(m_fd.Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
    for (const IPCEvent& event : RecoverIPCEvents(bytes)) {
        m_target->OnIPCEvent(event);
    }
    return true;
}

void IPCInputHandler::Close() {
    m_fd.Reset();
}

IPCReader::IPCReader(const std::string& path, IPCEventTarget* target, int priority)
    : m_source(priority), m_handler(path, target), m_input(&m_handler) {}

IPCReader::~IPCReader() {
    m_source.WatchFile(nullptr);
    m_handler.Close();
}

bool IPCReader::Start() {
    if (!m_handler.Open()) {
        return false;
    }
    m_source.WatchFile(&m_input);
    return true;
}

IPCInput::IPCInput(const std::string& path, IPCEventTarget* target, int priority) : m_fifo(path) {
    if (m_fifo.IsOk()) {
        m_reader = std::make_unique<IPCReader>(path, target, priority);
        m_reader->Start();
    }
}

IPCInput::~IPCInput() {
    m_reader.reset();
}

bool SendIPCEvent(const std::string& path, const IPCEvent& event, bool splitPrefix) {
    IPCOutput output(path);
    if (!output.Open()) {
        VLOG_OUT("No reading process!!\n");
        return false;
    }
    if (splitPrefix) {
        VLOG_DBG("%s", "");
    }
    VLOG_DBG("Send EventType[%d] Date[%d]\n", event.type, event.data);
    const bool written = output.Write(event);
    if (!written) {
        VLOG_ERR("Record type(%d) data(%d) not written to %s: %s\n", event.type, event.data, path.c_str(),
                 strerror(errno));
    }
    output.Close();
    return written;
}
