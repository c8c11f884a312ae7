#include "velto/VeltoSVCAppAPMHotKey.h"

#include <algorithm>
#include <vector>

#include "base/CommandLine.h"
#include "base/Env.h"
#include "base/Log.h"
#include "device/APMAgent.h"
#include "display/DeviceConfig.h"

VELTO_LOG_MODULE("vltsvc");

namespace {

// The first wrapper of the supervisor's life has no screen to hand back.
bool g_firstHomeStart = true;

bool DemoWithoutHotKey() {
    static const bool demo = IsEnvSet("VELTO_DEMO_DISABLE_HOT_KEY");
    return demo;
}

}  // namespace

VeltoSVCAppAPMHotKey::VeltoSVCAppAPMHotKey(VeltoSVC* supervisor, const std::string& commandLine)
    : VeltoSVCAppAPM(supervisor, "HotKey", commandLine) {}

bool VeltoSVCAppAPMHotKey::Start() {
    APMAgent& agent = APMAgent::Instance();
    if (g_firstHomeStart) {
        g_firstHomeStart = false;
    } else {
        agent.SendApmEventToDefaultApp("VeltoExit");
        agent.ReleaseFocus();
    }
    agent.WaitHotKey(true);
    StartTimer(kPollMs);
    return true;
}

bool VeltoSVCAppAPMHotKey::OnTimeout() {
    APMAgent& agent = APMAgent::Instance();
    if (!DemoWithoutHotKey()) {
        if (agent.WaitHotKey(false) != DeviceConfig::Instance()->GetHomeKey()) {
            return true;
        }
        std::string url;
        if (agent.GetHomeURL(url)) {
            ReplaceHomeUrl(url);
        }
    }
    KillSelf();
    agent.RequestFocus();
    agent.SendApmEventToDefaultApp("VeltoStart");
    return false;
}

void VeltoSVCAppAPMHotKey::ReplaceHomeUrl(const std::string& url) {
    VLOG_DBG("home url is %s\n", url.c_str());
    VLOG_DBG("GetNextCMD is %s \n", GetCommandLine().c_str());
    SetCommandLine(ReplaceHomeUrlInLine(GetCommandLine(), url));
    VLOG_OUT("Udate Nex cmd : %s \n", GetCommandLine().c_str());
}

std::string ReplaceHomeUrlInLine(const std::string& line, const std::string& url) {
    std::vector<std::string> arguments;
    if (!DecodeCommandLine(line, arguments)) {
        VLOG_OUT("Parser false!!!\n");
        return line;
    }
    bool replaced = false;
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        VLOG_DBG("[%d]%s\n", int(i), arguments[i].c_str());
        if (arguments[i] != "-u") {
            continue;
        }
        std::string& value = arguments[i + 1];
        if (value.find("http") != std::string::npos || value.find("file") != std::string::npos) {
            value = url;
        } else {
            arguments.insert(arguments.begin() + long(i) + 1, url);
            ++i;
        }
        replaced = true;
    }
    if (!replaced) {
        arguments.insert(arguments.end(), {"-u", url});
    }
    const std::string result = EncodeCommandLine(arguments);
    return result.empty() ? line : result;
}
