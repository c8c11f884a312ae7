#pragma once

/// Reading fixed-size records from a watched descriptor, a bounded number per wake-up.

#include <cstring>

#include "base/GIOSource.h"

/// Receives the records of one descriptor.
template <typename T>
class InputEventHandler {
public:
    virtual ~InputEventHandler() = default;
    virtual int GetFd() = 0;
    /// True when the handler has dealt with the readable descriptor itself; nothing is read for it then.
    virtual bool HandleRead() = 0;
    virtual void OnInputEvent(const T* record) = 0;
    /// Once after each read, also when it held no whole record.
    virtual void OnInputDone() = 0;
};

/// Reads at most `N` records of `T` per wake-up and hands them over one by one. A partial record at the end
/// of a read is dropped; more pending data makes the descriptor readable again.
template <typename T, size_t N>
class GInputHandler : public GIOHandler {
public:
    explicit GInputHandler(InputEventHandler<T>* handler) : m_handler(handler) {}

    void OnRead(GIOChannel* channel, GIOCondition) override {
        if (m_handler == nullptr) {
            FlushFile(channel);
            return;
        }
        if (m_handler->HandleRead()) {
            return;
        }
        memset(static_cast<void*>(m_records), 0, sizeof(m_records));
        size_t bytes = 0;
        if (!ReadFile(channel, m_records, sizeof(m_records), bytes) || bytes == 0) {
            return;
        }
        const size_t count = bytes / sizeof(T);
        for (size_t i = 0; i < count; ++i) {
            m_handler->OnInputEvent(&m_records[i]);
        }
        m_handler->OnInputDone();
    }

    int GetFd() override { return m_handler != nullptr ? m_handler->GetFd() : -1; }

private:
    InputEventHandler<T>* m_handler;
    T m_records[N];
};
