#pragma once

/// The application settings file: page settings by URL for the pages, script fixes for the engine.
///
/// Loaded on the main loop before the application starts, read-only afterwards.

#include <cjson/cJSON.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VeltoJScriptPatcher.h"
#include "web/VTSitePatch.h"

/// Textual fixes to one script, found by its exact URL.
struct VTJSPatch {
    bool enabled = false;
    std::string url;
    std::map<std::string, std::string> overrides;  // text to find -> replacement, applied in key order
};

class VTSitePatchImpl : public VTSitePatch, public VeltoJScriptPatcher {
public:
    VTSitePatchImpl() = default;
    /// Takes itself out of the engine first, whichever patcher was installed.
    ~VTSitePatchImpl() override;

    bool LoadAppSettings(const std::string& path);
    const std::string& GetSettingsFile() override { return m_settingsFile; }
    const VTPageSettings* GetPageSettings(const std::string& url) override;
    void PatchJScript(VeltoJScript* script) override;

private:
    bool ParseSettings(const cJSON* root);
    void ParseJsPatch(const cJSON* array);

    std::string m_settingsFile;
    std::vector<VTPageSettings> m_pageSettings;
    std::vector<VTJSPatch> m_jsPatches;
};

/// The settings file `name` from the home directory, else from the resource directory, installed as the
/// engine's script patcher; null when neither loads.
std::unique_ptr<VTSitePatchImpl> LoadSitePatch(const std::string& name);
