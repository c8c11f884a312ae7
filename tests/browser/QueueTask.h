#pragma once

#include <memory>
#include <vector>

#include "base/VTMainTask.h"

/// A main task that keeps what is posted until the test runs it.
class QueueTask : public VTMainTask {
public:
    void Run() override {
        while (!m_tasks.empty()) {
            std::unique_ptr<VeltoMsg> task = std::move(m_tasks.front());
            m_tasks.erase(m_tasks.begin());
            task->Run();
        }
    }
    void Stop() override {}
    void PostTask(VeltoTask* task) override { m_tasks.emplace_back(task); }
    void OnIdle(VeltoMsg*) override {}
    size_t Pending() const { return m_tasks.size(); }

private:
    std::vector<std::unique_ptr<VeltoMsg>> m_tasks;
};
