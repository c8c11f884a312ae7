#pragma once

/// The on-screen keyboard: a web view whose page sends editing commands, which it hands to the input method.

#include "web/VTAppView.h"

class VTIMEBase : public VTAppView {
public:
    VTIMEBase(VTMainTask* mainTask, VTScreen* screen, const VTRect& rect, std::unique_ptr<VTSurface> surface);

    /// An application's keyboard: its commands registered, its page `url` loaded, and what it types handed
    /// to `client`, which outlives it.
    static std::unique_ptr<VTIMEBase> Create(VTMainTask* mainTask, VTScreen* screen, const VTRect& rect,
                                             std::unique_ptr<VTSurface> surface, const std::string& url,
                                             VTIMEClient* client);

    void SendIMEKey(int key) override;
    void SendIMEText(const std::string& text) override;
    /// Borrowed; null drops the keyboard's commands.
    virtual void SetIMEClient(VTIMEClient* client) { m_client = client; }
    virtual void RegisterIMECommands();
    /// The same as `RegisterIMECommands`.
    void RegisterCommands() { RegisterIMECommands(); }
    virtual void ShowIMEView();
    virtual void HideIMEView();

    void LoadIME(const std::string& url);
    /// The same as `LoadIME`.
    void LoadIMEPage(const std::string& url) { LoadIME(url); }
    /// Shows the keyboard, reloading its page first when asked.
    void Activate(bool reload);
    /// Hides it and stops its page, ending the engine view when asked.
    void Deactivate(bool destroy);

private:
    void PreparePage();

    VTIMEClient* m_client = nullptr;
    std::string m_url;
};
