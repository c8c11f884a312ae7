#include "base/IPCPipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        m_fd.Reset(open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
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
    output.Write(event);
    output.Close();
    return true;
}
