#pragma once

/// What both loggers do once an assertion has failed.

#include <functional>

/// Writes "backtrace %d addresses" and, when the frames have names, one line for each between the two
/// rulers, each line through `line` (it ends with its "\n").
void WriteBacktrace(const std::function<void(const char* line)>& line);

/// Never returns. Without `VELTO_ASSERION_CRASH` (read once; any value counts) the thread sleeps in steps of
/// `hangSeconds` for a debugger to attach, the other threads running on; with it, it sleeps `crashSeconds`
/// and ends the process with a segmentation fault, so that a core dump or the crash handling takes over.
[[noreturn]] void StopAfterAssertion(unsigned hangSeconds, unsigned crashSeconds);
