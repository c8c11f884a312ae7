#pragma once

/// The OIPF DRM agent, "application/oipfDrmAgent": a page's "sendDRMMessage" goes to its page's DRM
/// context on the main loop, and the answer comes back as "onDRMMessageResult".

#include <string>

#include "VJSObject.h"
#include "base/WeakPtr.h"

class VTPage;

class OipfDrmAgent : public VJSVisualObject {
public:
    /// `context` is the engine view the agent was made for; null leaves it without a page.
    explicit OipfDrmAgent(webview_t* context);
    ~OipfDrmAgent() override;

    void Invalidate() override {}
    bool SetProperty(const char* name, VJSValue& value) override;
    bool GetProperty(const char* name, VJSValue& out) override;
    bool CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void* reserved) override;

private:
    void OnJSPsendDRMMessage(const std::string& msgType, const std::string& msg, const std::string& systemId);
    void onDRMMessageResult(const std::string& msgId, const std::string& resultMsg, int resultCode);

    int32_t m_messageId = 0;
    VTPage* m_page = nullptr;
    WeakPtrFactory<OipfDrmAgent> m_weakFactory{this};  // a message still queued finds the agent gone
};
