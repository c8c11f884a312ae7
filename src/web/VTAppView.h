#pragma once

/// The web view of an application: every platform message of its page's script runs the command
/// registered under its name as a main-loop task. An event that the view made up from the engine's report
/// runs the event handler of its name, or else the command of that name. Event handlers are out of the
/// script's reach: a page that sends a message of an event's name is only logged.
///
/// Main loop thread; the registry has its own lock. A handler may register, replace or remove commands,
/// its own too, while it runs.

#include <functional>
#include <map>
#include <memory>

#include "base/Lock.h"
#include "base/VTMainTask.h"
#include "base/WeakPtr.h"
#include "web/VTIMEInterfaces.h"
#include "web/VTWebView.h"

class VTAppView : public VTWebView {
public:
    using Command = std::function<void(std::string&)>;

    /// Borrows the main task and the screen.
    VTAppView(const std::string& name, VTMainTask* mainTask, VTScreen* screen, const VTRect& rect,
              std::unique_ptr<VTSurface> surface, uint32_t background);
    ~VTAppView() override;

    /// Replaces a command of the same name.
    void RegisterCommand(const char* name, const Command& handler);
    void UnregisterCommand(const char* name);
    /// A shared hold on the handler, or null.
    std::shared_ptr<const Command> FindCommand(const std::string& name);
    /// Replaces an event handler of the same name; only the view's own events reach it.
    void RegisterEvent(const char* name, const Command& handler);
    void PostTask(VeltoTask* task);
    /// Tells the page whether it is the active view, and the input method whether an input is active.
    void SetInputActive(bool active);
    void UpdateIMEState(bool imeState, int reason, bool activeState);

    /// The input method told of input activation; not owned, null at construction.
    VTIMEMethod* GetIMEMethod() { return GetAppValue(); }
    void SetIMEMethod(VTIMEMethod* method) { SetAppValue(method); }
    /// The same, as the operations a view may override.
    virtual VTIMEMethod* GetAppValue() { return m_imeMethod; }
    virtual void SetAppValue(VTIMEMethod* method) { m_imeMethod = method; }
    void OnPlatformMessage(const char* name, const char* value) override;
    void OnViewEvent(const char* name, const char* value) override;
    void OnIMEActive(bool active, int type, bool flag) override;
    void OnChangeURLAfterOOM(const char* url) override;

protected:
    void OnFocusChanged(bool focused) override;
    VTMainTask* GetMainTask() const { return m_mainTask; }

private:
    void HandlePlatformMessage(const std::string& name, std::string value);
    void HandleViewEvent(const std::string& name, std::string value);
    std::shared_ptr<const Command> FindEvent(const std::string& name);
    void ApplyIMEState(bool active, int type);
    void ApplyInputState(bool active);
    void ChangeURL(const std::string& url);

    VTMainTask* m_mainTask;
    VTIMEMethod* m_imeMethod = nullptr;
    bool m_imeState = false;     // the page reports an active text input
    bool m_inputActive = false;  // the application made the page's input active
    VT_Mutex m_lock;             // guards the two registries
    std::map<std::string, std::shared_ptr<const Command>> m_commands;
    std::map<std::string, std::shared_ptr<const Command>> m_events;
    WeakPtrFactory<VTAppView> m_weakFactory{this};  // last: tasks still queued find the view gone
};
