#include "velto/StringStack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/PosixHandles.h"

VELTO_LOG_MODULE("vltsvc");

namespace {

// The stack files lie in /tmp, where anyone may put a pipe, a folder or a link to another file in their
// place: only our own regular file is read or written.
FileGuard StackFileGuard() {
    FileGuard guard;
    guard.maxBytes = StringStack::kMaxFileBytes;
    guard.followLinks = false;
    guard.ownedBySelf = true;
    return guard;
}

constexpr char kDraftInfix[] = ".draft-";

// The lines go to a draft beside the file that is then renamed over it, so that a kill, or a write that
// fails half way, leaves the old lines or the new and never a part of them: a torn last line can still read
// as a command. The stacks are emptied at each start, so only a kill matters, not a power cut.
bool ReplaceWhole(const std::string& path, mode_t mode, const std::string& text) {
    std::string draft = path + kDraftInfix + std::string(kDraftSuffixLength, 'X');
    const UniqueFd file(mkostemp(draft.data(), O_CLOEXEC));
    if (!file.IsValid()) {
        return false;
    }
    if (fchmod(file.Get(), mode) != 0 || !WriteAll(file.Get(), text) ||
        rename(draft.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(draft.c_str());
        errno = error;
        return false;
    }
    return true;
}

}  // namespace

StringStack::StringStack(const std::string& path) : m_path(path) {
    std::string text;
    if (ReadGuardedFile(m_path, StackFileGuard(), text) != GuardedRead::Done) {
        VLOG_ERR("Error opening file:%s\n", m_path.c_str());
        return;
    }
    std::string_view rest(text);
    for (int count = 0; !rest.empty(); ++count) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty()) {
            m_lines.emplace_back(line);
            VLOG_DBG("Read line[%d]:%s\n", count, m_lines.back().c_str());
        }
    }
}

StringStack::~StringStack() {
    // What stands at the path is checked first: another's file, a link or a pipe there stays as it is.
    FileFacts current;
    {
        const UniqueFd file = OpenGuardedFileToUpdate(m_path, StackFileGuard(), 0666);
        if (!file.IsValid() || !GetFdFacts(file.Get(), current)) {
            VLOG_ERR("Lost %zu command lines: %s can't be written\n", m_lines.size(), m_path.c_str());
            return;
        }
    }
    std::string text;
    for (const std::string& line : m_lines) {
        text.append(line).push_back('\n');
    }
    if (!ReplaceWhole(m_path, current.mode & 07777, text)) {
        VLOG_ERR("Failed to write %s: %s\n", m_path.c_str(), strerror(errno));
    }
}

void StringStack::Reset(const std::string& path) {
    FileFacts info;
    if (GetPathFacts(path, false, info) && (!S_ISREG(info.mode) || info.uid != geteuid())) {
        const bool removed = S_ISDIR(info.mode) ? rmdir(path.c_str()) == 0 : unlink(path.c_str()) == 0;
        VLOG_ERR("%s %s: not our command file (mode 0%o, user %u)\n",
                 removed ? "Removed" : "Failed to remove", path.c_str(), static_cast<unsigned>(info.mode),
                 static_cast<unsigned>(info.uid));
    }
    for (const std::string& draft : RemoveDrafts(path, kDraftInfix)) {
        VLOG_OUT("Removed the draft of a writer that was killed: %s\n", draft.c_str());
    }
    StringStack stack(path);
    stack.clear();
}

void StringStack::push(const std::string& line) {
    VLOG_OUT("Push command: %s\n", line.c_str());
    m_lines.push_back(line);
}

void StringStack::clear() {
    VLOG_OUT("Clear commands\n");
    m_lines.clear();
}

std::string StringStack::pop() {
    if (m_lines.empty()) {
        VLOG_OUT("Pop empty command\n");
        return {};
    }
    std::string line = std::move(m_lines.back());
    m_lines.pop_back();
    VLOG_OUT("Pop command:%s\n", line.c_str());
    return line;
}

void SaveNextCommand(const std::string& line) {
    StringStack stack(kCommandFile);
    stack.push(line);
}

void SaveNextCommands(const std::list<std::string>& lines) {
    StringStack stack(kCommandFile);
    for (const std::string& line : lines) {
        stack.push(line);
    }
}
