#pragma once

/// A stack of encoded command lines kept in a plain text file, one line each, the last line on top.
///
/// Every use is one object on the caller's stack: it loads the whole file when made and writes it all back
/// when destroyed. No file locking: the supervisor and the application process never use one file at the
/// same time.

#include <cstddef>
#include <string>

/// The supervisor's stack of next applications, and the application's outbox (in run order).
constexpr const char kCommandFile[] = "/tmp/velto_cmd_file";
constexpr const char kCommandOutbox[] = "/tmp/velto_cmd_pipe";

class CommandStack {
public:
    virtual ~CommandStack() = default;
    virtual void push(const std::string& line) = 0;
    virtual void clear() = 0;
    virtual bool empty() = 0;
    /// The last line, removed; empty when there is none.
    virtual std::string pop() = 0;
    virtual size_t size() = 0;
};
