#pragma once

/// Everything a page reports about its engine view, with nothing done by default.

#include <string>

#include "display/VTRect.h"
#include "web/VTPageSettings.h"

class VTPage;

class VTPageObserver {
public:
    virtual ~VTPageObserver() = default;
    virtual void OnWebViewCreated() {}
    virtual void OnPageUpdated(VTPage* page, const VTRect& rect) {}
    virtual void OnDocumentResize(int width, int height) {}
    virtual void OnConsoleMessage(const char* message) {}
    virtual void OnPlatformMessage(const char* name, const char* value) {}
    virtual void OnJavascriptAlert(const char* message) {}
    /// `current` is the URL that was being loaded.
    virtual void OnRedirectURL(const char* url, const char* current) {}
    /// `oom`: the page is marked out of memory and the engine did not follow.
    virtual bool OnHistoryLoad(const char* url, bool oom) { return true; }
    virtual bool OnChangeURL(int kind, const char* url, bool oom) { return true; }
    virtual bool OnJavascriptConfirm(const char* message) { return false; }
    virtual bool OnJavascriptPrompt(const char* message, const char* defaultText, int extra) { return false; }
    virtual void OnIMEActive(bool active, int type, bool flag) {}
    virtual void OnBeforeFirstScript(bool flag) {}
    /// The application's own script, from the home directory.
    virtual void OnBeforeFirstScript(bool flag, const std::string& scriptPath) {}
    virtual void OnScriptCloseWindow() {}
    /// Null when no entry applies.
    virtual void OnPageSettings(const VTPageSettings* settings) {}
    virtual void OnCursorChange(int type) {}
    virtual void OnScriptHistoryAction(int steps, bool ok, bool flag) {}
    virtual void OnLoadingStarted() {}
    virtual void OnLoadingProgress(double progress) {}
    virtual void OnGetTitle(const char* title) {}
    virtual void OnGetFavicon(const char* favicon) {}
    virtual void OnLoadingFinished() {}
    virtual void OnLoadingFailed(int code, const char* first, const char* second) {}
    virtual void OnNetworkInfoActive(bool active) {}
};
