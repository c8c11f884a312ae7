#pragma once

/// The common part of the browser's four views: an application web view over its own page and surface that
/// lies on the browser's view stack, with hot keys and prompts from its layout entry, and the choice between
/// a pointer moved by the cursor keys and spatial navigation between links.
///
/// Main loop thread. Borrows the application, screen and input handler, which outlive it.

#include <functional>
#include <memory>
#include <string>

#include "app/HotKeyTable.h"
#include "browser/StackedView.h"
#include "browser/ZPNAppBase.h"
#include "display/DFBInputHandler.h"
#include "web/VTAppView.h"

class ZPNView : public StackedView, public VTAppView {
public:
    using Action = std::function<void()>;

    /// How a view is built: its background is the page's, ARGB.
    struct Style {
        uint32_t background;
        bool transparent;   // blended onto the screen through its alpha channel
        bool managesInput;  // the page's input follows the view's place on the stack
        bool cursorMode;    // the pointer rather than spatial navigation
    };

    ZPNView(ZPNAppBase* app, const std::string& name, VTMainTask* mainTask, VTScreen* screen,
            DFBInputHandler* input, const VTRect& rect, std::unique_ptr<VTSurface> surface,
            const Style& style);
    ~ZPNView() override;

    void OnStackChange(bool top) override;
    void OnStackAppend() override;
    void OnStackRemove() override;
    void OnIMEChanged(bool shown) override;
    bool OnHotKeyEvent(const VTEvent& event) override;
    bool OnPreKeyEvent(VTEvent& event) override;

    virtual void InstallHotKey();
    virtual void SetCursorMode(bool enabled, bool center);
    virtual void StackViewTop();
    virtual void StackViewPop();
    /// The key configured for `name`, 0 when none is.
    virtual int GetHotKey(const std::string& name);
    virtual void GetPrompt(const std::string& name, std::string& out);
    /// Hands the prompt of `name` to the prompt receiver.
    virtual void ShowPrompt(const std::string& name);
    virtual void SetMouseRange() {}

    void OpaqueRegion(VTRegion& out) override;
    void OnPageSettings(const VTPageSettings* settings) override;

    bool IsActive() const { return m_active; }
    bool IsCursorMode() const { return m_cursorMode; }
    const std::string& GetViewName() const { return GetName(); }

protected:
    void PaintOnTarget(VTSurface* target, VTRegion& region) override;
    void CopyToTarget(VTSurface* target, int x, int y, const VTRect& source) override;
    void OnFocusChanged(bool focused) override;

    void RegisterHotKey(int key, const Action& action) { m_hotKeys.Register(key, action); }
    /// Registers `action` under the key configured for `name`, when one is.
    void RegisterConfiguredKey(const char* name, const Action& action);
    void OnHotKeyQuit();
    ZPNAppBase* GetApp() const { return m_app; }
    DFBInputHandler* GetInput() const { return m_input; }

private:
    void RaiseFocused();
    void ApplyInputState();
    void ApplyCursorState(bool center);
    void CenterPointer();

    bool m_inStack = false;
    bool m_active = false;
    bool m_cursorMode;
    bool m_imeShown = false;
    bool m_transparent;
    bool m_managesInput;
    ZPNAppBase* m_app;
    VTScreen* m_screen;
    DFBInputHandler* m_input;
    const ZPNViewConfig* m_config;  // owned by the application's configuration, or null
    HotKeyTable<Action> m_hotKeys;
    WeakPtrFactory<ZPNView> m_weakFactory{this};  // last: a queued prompt finds the view gone
};
