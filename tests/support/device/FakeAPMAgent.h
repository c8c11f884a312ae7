#pragma once

/// A platform agent for the tests of the folders below the platform's own: it answers as told and records
/// what it was asked.

#include <string>
#include <vector>

#include "device/APMAgent.h"

class FakeAPMAgent : public APMAgent {
public:
    static FakeAPMAgent& Get();

    bool Join(const char*, VeltoTask* exitTask) override {
        delete exitTask;
        return true;
    }
    bool Connect(const char*) override { return true; }
    void Exit() override {}
    bool RequestFocus() override { return true; }
    bool ReleaseFocus() override { return true; }
    bool CheckSuspend() override { return false; }
    int WaitHotKey(bool) override { return 0; }
    bool RunNativeApp(const char*) override { return true; }
    bool IsAppRunning(const char*) override { return false; }
    void SendApmEvent(const char* name, const char* argument) override {
        events.push_back(std::string(name) + " " + argument);
    }
    void SendApmEventToDefaultApp(const char*) override {}
    bool CheckNetWorkConnection() override { return true; }
    bool GetNetWorkType(std::string& prefix) override {
        prefix = m_networkType;
        return true;
    }
    bool GetInitTVSource(int& source) override {
        source = m_initSource;
        return m_answer;
    }
    bool GetOSDLanguage(std::string& language) override {
        language = "eng";
        return true;
    }
    bool GetHomeURL(std::string&) override { return false; }
    bool SetTVInputSource(int source) override {
        m_sourcesSet.push_back(source);
        return m_answer;
    }
    bool SendIPCEvent(const IPCEvent&) override { return true; }
    bool GetPanelSize(int& width, int& height) override {
        width = m_panelWidth;
        height = m_panelHeight;
        return m_panelWidth > 0;
    }
    bool OnIPCEvent(const IPCEvent&) override { return false; }

    bool m_answer = true;
    int m_initSource = 11;
    int m_panelWidth = 1920;
    int m_panelHeight = 1080;
    std::string m_networkType = "eth";
    std::vector<int> m_sourcesSet;
    std::vector<std::string> events;  // "name argument" of each platform event sent
};
