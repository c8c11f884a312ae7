#pragma once

/// The home wrapper: current whenever the supervisor's stack is empty. It hands the screen back to the
/// platform and waits, polling every 50 ms, for the platform's home request (at once with
/// `VELTO_DEMO_DISABLE_HOT_KEY`); its end pushes the home command line, with the platform's home URL.

#include <string>

#include "velto/VeltoSVCAppAPM.h"

class VeltoSVCAppAPMHotKey : public VeltoSVCAppAPM {
public:
    VeltoSVCAppAPMHotKey(VeltoSVC* supervisor, const std::string& commandLine);

    bool Start() override;
    bool OnTimeout() override;
    /// Makes `url` the value of "-u", as one argument whatever it holds.
    virtual void ReplaceHomeUrl(const std::string& url);

    static constexpr int kPollMs = 50;
};

/// The command line `line` with `url` as its "-u" value: an http or file URL there is replaced, any other
/// value is kept after it, and a line without "-u" gets the pair at its end. `line` unchanged when it can't
/// be decoded.
std::string ReplaceHomeUrlInLine(const std::string& line, const std::string& url);
