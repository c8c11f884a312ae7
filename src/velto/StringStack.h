#pragma once

#include <list>
#include <string>

#include "velto/CommandStack.h"

/// The command stack of one file. A file that cannot be read gives an empty stack; one that cannot be
/// written loses the changes. Only a regular file of this process's user is read or written: a pipe, a
/// folder or a symbolic link in its place is refused with a line, and left as it is.
class StringStack : public CommandStack {
public:
    explicit StringStack(const std::string& path);
    ~StringStack() override;
    StringStack(const StringStack&) = delete;
    StringStack& operator=(const StringStack&) = delete;

    void push(const std::string& line) override;
    void clear() override;
    bool empty() override { return m_lines.empty(); }
    std::string pop() override;
    size_t size() override { return m_lines.size(); }

    /// Empties the file when a process takes it over at its start. Whatever else stands at the path (a pipe,
    /// a link, an empty folder, another user's file) is removed first, as a pipe's reader does with its pipe,
    /// and so are the drafts that a writer killed before it replaced the file left beside it.
    static void Reset(const std::string& path);

    /// A stack file is a few lines; a longer one is not ours and is read as empty.
    static constexpr size_t kMaxFileBytes = 1 << 20;

private:
    std::string m_path;
    std::list<std::string> m_lines;  // in file order
};

/// Pushes onto the supervisor's stack.
void SaveNextCommand(const std::string& line);
void SaveNextCommands(const std::list<std::string>& lines);
