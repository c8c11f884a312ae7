#pragma once

/// What the supervisor runs: a stand-in for whatever shows at the moment, an application process or the
/// wait for the platform's home request.
///
/// Supervisor's main loop thread.

#include <string>

#include "app/DFBAppBase.h"

class VeltoSVC;

class VeltoSVCAppBase : public DFBAppBase {
public:
    VeltoSVCAppBase(VeltoSVC* supervisor, const std::string& name);
    ~VeltoSVCAppBase() override;

    virtual bool IsChildProcess() { return false; }
    /// The supervisor itself ends the runner: it saves nothing on its way out.
    void MarkKilled() { m_killed = true; }
    bool IsKilled() const { return m_killed; }
    /// Pushes `line` onto the supervisor's stack unless killed.
    void SaveCommand(const std::string& line);
    const std::string& GetName() const { return m_name; }

protected:
    VeltoSVC* SVC() const { return m_supervisor; }

private:
    bool m_killed = false;
    std::string m_name;
    VeltoSVC* m_supervisor;
};
