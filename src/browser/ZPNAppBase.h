#pragma once

/// What the browser's views ask of their application.
///
/// Main loop thread.

#include <string>

#include "web/ZPNConfig.h"

class StackedView;
class VTIMEMethod;
class ZPNDialogClient;
class ZPNHisBookView;
class ZPNPageView;
class ZPNToolbar;

class ZPNAppBase {
public:
    virtual ~ZPNAppBase() = default;

    /// Each null before the views exist.
    virtual ZPNToolbar* GetToolbar() = 0;
    virtual ZPNPageView* GetPageView() = 0;
    virtual ZPNHisBookView* GetHisBookView() = 0;
    virtual VTIMEMethod* GetIMEMethod() = 0;
    /// The layout entry of the view of that name, or null.
    virtual const ZPNViewConfig* GetViewConfig(const std::string& name) = 0;
    virtual void QuitApp() = 0;
    virtual void StackViewTop(StackedView* view) = 0;
    /// Pops only when `view` is the top; answers the top as it was.
    virtual StackedView* StackViewPop(StackedView* view) = 0;
    virtual void StackShowExitDialog() = 0;
    virtual void StackShowBookmarkDialog(const std::string& title, const std::string& icon,
                                         const std::string& url) = 0;
    /// Borrows `client` until it answers or another dialog replaces it.
    virtual void StackShowDialog(ZPNDialogClient* client, int type, const std::string& title,
                                 const std::string& message) = 0;
};
