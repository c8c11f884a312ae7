#pragma once

/// The input method of an application: shows the keyboard view while a page has an active text input and
/// carries the keyboard's keys and text to that page.
///
/// Main loop thread. The client view is held weakly: a destroyed view is forgotten.

#include "display/VTEvent.h"
#include "web/VTIMEInterfaces.h"
#include "web/VTWebView.h"

class VTIMEManager : public VTIMEClient, public VTIMEMethod {
public:
    /// `reloadOnShow`: showing reloads the keyboard page and hiding ends its engine view. `anyInputType`:
    /// show for every active input, not only for the types the view accepts.
    VTIMEManager(VTIMEFactory* factory, bool reloadOnShow, bool anyInputType);

    void SendIMEKey(int key) override;
    void SendIMEText(const std::string& text) override;
    void HideIME() override;
    void OnIMEActive(VTWebView* view, bool active, int type) override;
    /// For every input event before the screen: Enter on an active input opens the keyboard, and while the
    /// keyboard shows, a typed character goes into the input instead of to the keyboard.
    virtual bool OnPreKey(const VTEvent& event);
    /// Whether an input that `view` reports active opens the keyboard whatever its type; by default the
    /// any-input-type setting.
    virtual bool NeedShowIME(VTWebView* /*view*/) { return ShowsForAnyInput(); }
    virtual bool ShowsForAnyInput() { return m_anyInputType; }
    virtual void OnIMEShown() {}
    /// After the keyboard was hidden; by default `OnIMEHidden`.
    virtual void OnIMEHide() { OnIMEHidden(); }
    /// Gives the focus back to the client view.
    virtual void OnIMEHidden();

    bool ShowIME();
    bool IsShown() const { return m_shown; }
    VTWebView* GetClientView() const { return m_client.get(); }

private:
    bool m_shown = false;
    bool m_active = false;
    bool m_reloadOnShow;
    bool m_anyInputType;
    bool m_enterLatch = false;  // an Enter key down has opened the keyboard
    WeakPtr<VTWebView> m_client;
    VTIMEFactory* m_factory;
};
