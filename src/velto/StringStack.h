#pragma once

#include <list>
#include <string>

#include "velto/CommandStack.h"

/// The command stack of one file. A file that cannot be read gives an empty stack; one that cannot be
/// written loses the changes.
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

private:
    std::string m_path;
    std::list<std::string> m_lines;  // in file order
};

/// Pushes onto the supervisor's stack.
void SaveNextCommand(const std::string& line);
void SaveNextCommands(const std::list<std::string>& lines);
