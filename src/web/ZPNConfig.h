#pragma once

/// The built-in browser's layout file: the bounds, hot keys and prompts of each of its views.
///
/// Loaded once on the main loop, only read afterwards.

#include <cjson/cJSON.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ZPNViewConfig {
    bool valid = false;  // the entry had its "name"
    int32_t left = 0;    // edges in screen pixels
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    uint32_t backgroundColor = 0xFFFFFFFF;
    bool transparent = false;
    std::string name;
    std::map<std::string, int32_t> hotKeys;
    std::map<std::string, std::string> prompts;

    /// "" when the view has no such prompt.
    const std::string& GetPrompt(const std::string& prompt) const;
    /// 0 when the view has no such hot key.
    int32_t GetHotKey(const std::string& hotKey) const;
    void Dump() const;
};

class ZPNConfig {
public:
    ZPNConfig() = default;
    virtual ~ZPNConfig() = default;

    virtual bool LoadConfig(const std::string& path);
    /// The first valid entry of that name, or null; owned by the configuration.
    virtual const ZPNViewConfig* GetViewConfig(const std::string& name) const;

private:
    bool ParseZPNConfig(const cJSON* root);

    std::vector<ZPNViewConfig> m_views;
};
