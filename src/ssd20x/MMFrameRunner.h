#pragma once

#include <functional>

#include "ssd20x/MMFrameTask.h"

/// A frame task whose slice and start condition are given callables.
class MMFrameRunner : public MMFrameTask {
public:
    MMFrameRunner(std::string name, std::function<bool()> slice, std::function<bool()> wait)
        : MMFrameTask(std::move(name)), m_slice(std::move(slice)), m_wait(std::move(wait)) {}
    ~MMFrameRunner() override { TaskStop(); }

protected:
    bool TaskSlice() override { return m_slice(); }
    bool WaitForStart() override { return m_wait ? m_wait() : false; }

private:
    std::function<bool()> m_slice;
    std::function<bool()> m_wait;
};
