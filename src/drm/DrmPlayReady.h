#pragma once

/// The PlayReady scheme: takes a licence-server override out of initiator messages and answers them with a
/// small response document. It talks to no licence server itself.

#include <libxml/tree.h>

#include "drm/DrmSystem.h"

class DrmPlayReady : public DrmSystem {
public:
    static constexpr const char* kSystemId = "urn:dvb:casystemid:19219";
    static constexpr const char* kInitiatorType = "application/vnd.ms-playready.initiator+xml";
    static constexpr const char* kUrlProperty = "LA_URL_OVERRIDE";

    DrmPlayReady();
    ~DrmPlayReady() override;

    const std::string& GetName() override;
    bool MatchSystemId(const std::string& id) override { return id == kSystemId; }
    bool OIPF_SendDRMMessage(const std::string& msgType, const std::string& msg,
                             std::string& result) override;
    bool GetSystemProperty(const std::string& key, std::string& out) override;

    /// The attribute `name` of `node`; the empty text, with a line on standard output, when it has none.
    static std::string GetProp(xmlNode* node, const char* name);

private:
    bool ProcessNode(const std::string& name, xmlNode* node);
    bool ProcessChild(const std::string& name, xmlNode* parent, bool missing);

    std::string m_laUrl;
};
