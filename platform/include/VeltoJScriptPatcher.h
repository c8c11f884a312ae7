#pragma once

#include <string>

/// A script that an http or https page is about to load.
class VeltoJScript {
public:
    virtual ~VeltoJScript() = default;
    virtual const char* GetURL() const = 0;
    /// Replaces every occurrence of `from` in the script's text by `to`, in the order of the calls.
    virtual void Replace(const std::string& from, const std::string& to) = 0;
};

/// Changes the text of scripts before they run.
class VeltoJScriptPatcher {
public:
    virtual ~VeltoJScriptPatcher() = default;
    /// Asked on the main loop for each resource that http and https pages request, before it is fetched:
    /// whether it is a script shows only in its URL. One it asks no replacement for is fetched as usual.
    virtual void PatchJScript(VeltoJScript* script) = 0;

    /// Keeps `patcher`; null removes it. Not owned.
    static void InstallVeltoJScriptPatcher(VeltoJScriptPatcher* patcher);
};
