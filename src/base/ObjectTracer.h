#pragma once

/// Counts live objects by class name and prints what is still alive: a leak shows as a count that never
/// returns to zero. Any thread.

#include <cstdint>
#include <map>
#include <string>

#include "base/Lock.h"

class ObjectTracer {
public:
    static ObjectTracer& Instance();
    ~ObjectTracer();

    /// `name` is the class's name constant; entries are never removed.
    void TraceNew(const char* name);
    void TraceDelete(const char* name);
    int64_t Count(const char* name);
    /// Prints every count, zeros included, straight to standard output.
    void Dump();

private:
    ObjectTracer() = default;

    VT_Mutex m_lock;  // guards the field below
    std::map<std::string, int64_t> m_counts;
};
