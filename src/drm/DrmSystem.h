#pragma once

/// One content-protection scheme behind a page's DRM context. Called only through the context, under its
/// lock, so a system never calls back into its context.

#include <cstdint>
#include <string>

class DrmSystem {
public:
    virtual ~DrmSystem() = default;
    virtual const std::string& GetName() = 0;
    virtual bool IsSystemId(int32_t id) { return false; }
    virtual bool MatchSystemId(const std::string& id) { return false; }
    /// Answers a message of a page's DRM agent; `result` is the answer text.
    virtual bool OIPF_SendDRMMessage(const std::string& msgType, const std::string& msg,
                                     std::string& result) {
        return false;
    }
    virtual bool CanPlay(const std::string& argument) { return false; }
    virtual bool HasRights(const std::string& argument) { return false; }
    virtual int32_t GetStatus() { return 2; }
    virtual bool GetSystemProperty(const std::string& key, std::string& out) { return false; }
};
