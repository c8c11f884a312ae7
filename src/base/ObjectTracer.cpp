#include "base/ObjectTracer.h"

#include <cstdio>

ObjectTracer& ObjectTracer::Instance() {
    static ObjectTracer tracer;
    return tracer;
}

ObjectTracer::~ObjectTracer() {
    Dump();
}

void ObjectTracer::TraceNew(const char* name) {
    VT_AutoLock lock(m_lock);
    ++m_counts[name];
}

void ObjectTracer::TraceDelete(const char* name) {
    VT_AutoLock lock(m_lock);
    --m_counts[name];
}

int64_t ObjectTracer::Count(const char* name) {
    VT_AutoLock lock(m_lock);
    auto found = m_counts.find(name);
    return found == m_counts.end() ? 0 : found->second;
}

void ObjectTracer::Dump() {
    printf("=== OBJECT TRACE RESULT BEGIN ===\n");
    {
        VT_AutoLock lock(m_lock);
        for (const auto& [name, count] : m_counts) {
            printf("\t LEAK[%s]:%lld\n", name.c_str(), static_cast<long long>(count));
        }
    }
    printf("=== OBJECT TRACE RESULT END   ===\n");
}
