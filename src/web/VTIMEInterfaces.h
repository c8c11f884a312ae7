#pragma once

/// How an application's input method, its keyboard view and its web views meet.

#include <string>

class VTIMEBase;
class VTWebView;

/// Makes the application's keyboard view on first use and answers it again afterwards.
class VTIMEFactory {
public:
    virtual ~VTIMEFactory() = default;
    virtual VTIMEBase* CreateIME() = 0;
};

/// What the keyboard view asks of the input method.
class VTIMEClient {
public:
    virtual ~VTIMEClient() = default;
    virtual void SendIMEKey(int key) = 0;
    virtual void SendIMEText(const std::string& text) = 0;
    virtual void HideIME() = 0;
};

/// What an application view tells the input method.
class VTIMEMethod {
public:
    virtual ~VTIMEMethod() = default;
    /// The view's page has (or no longer has) an active text input of `type`.
    virtual void OnIMEActive(VTWebView* view, bool active, int type) = 0;
};
