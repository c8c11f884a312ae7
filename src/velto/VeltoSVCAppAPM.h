#pragma once

/// A runner that holds a command line and pushes it onto the supervisor's stack when it ends, unless the
/// supervisor killed it.

#include <string>

#include "base/GTimeSource.h"
#include "velto/VeltoSVCAppBase.h"

class VeltoSVCAppAPM : public VeltoSVCAppBase, public GTimeWorker {
public:
    VeltoSVCAppAPM(VeltoSVC* supervisor, const std::string& name, const std::string& commandLine);
    ~VeltoSVCAppAPM() override;

    bool OnTimeout() override { return false; }
    const std::string& GetCommandLine() const { return m_commandLine; }

protected:
    void SetCommandLine(const std::string& line) { m_commandLine = line; }

private:
    std::string m_commandLine;  // encoded
};
