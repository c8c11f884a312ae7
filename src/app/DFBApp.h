#pragma once

/// An application that shows something and takes input: it borrows the context's screen and input handler,
/// filters keys through its pre-key hook and hot keys before the screen gets them, and owns the cursor.
///
/// Main loop thread. Requests to the manager (quit, command, kill) are posted tasks that a gone application
/// never reaches.

#include <memory>
#include <string>

#include "app/DFBAppBase.h"
#include "app/DFBScreen.h"
#include "app/HotKeyTable.h"
#include "display/CursorInfo.h"
#include "display/DFBCursorFactory.h"
#include "display/DFBInputHandler.h"
#include "display/DFBSurfaceProvider.h"
#include "display/VeltoCursor.h"

class DFBAppCtx;

class DFBApp : public DFBAppBase, public EventTarget, public DFBCursorFactory {
public:
    explicit DFBApp(DFBAppMgr* manager);
    ~DFBApp() override;

    bool Start() override;
    bool IsDFBApp() override { return true; }
    bool InjectEvent(const VTEvent& event) override { return OnEvent(event); }
    void EnableInput(bool enable) override { m_inputEnabled = enable; }
    /// The pre-key hook, the key-code hot keys, then the screen.
    bool OnEvent(const VTEvent& event) override;

    /// Ends the process's main loop, from a later task.
    void Shutdown();
    /// Hands a command to the manager from a later task.
    void SendCommand(const std::string& command, const std::string& argument);
    bool ChangeCursor(int type);
    GMainTask* GetMainTask() const;
    DFBScreen* GetScreen() const { return m_screen; }
    DFBInputHandler* GetInput() const { return m_input; }
    DFBSurfaceProvider* GetSurfaceProvider() const;
    void RegisterHotKey(int keyCode, const KeyHandler& handler) {
        m_keyCodeHotKeys.Register(keyCode, handler);
    }
    void ClearHotKeys() { m_keyCodeHotKeys.Clear(); }
    /// The raw event callback of the input handler; true consumes the event unmapped.
    bool OnDFBEvent(const DFBEvent& event);

protected:
    /// May rewrite the key (an application's key map) for the hot keys and the screen.
    virtual bool OnPreKeyEvent(VTEvent& event) { return false; }
    virtual bool OnHotKeyEvent(const VTEvent& event);
    virtual bool OnScreenEvent(const VTEvent& event);
    virtual bool LoadApp() { return false; }
    virtual void StopApp() {}
    virtual bool NeedCursor() { return true; }
    virtual std::unique_ptr<VTSurface> GetScreenSurface(DFBSurfaceProvider* provider);
    virtual CursorInfo GetCursorInfo(int type);
    virtual bool InitAppCtx();
    virtual void TermAppCtx();
    /// Takes the screen and the input handler of `context` (null takes none); whether both exist.
    bool UseAppCtx(DFBAppCtx* context);
    virtual bool Init();
    virtual void Term();
    VeltoCursor* GetCursor() const { return m_cursor.get(); }

private:
    bool InitInput();
    void TermInput();
    bool InitCursorFactory();
    bool InitCursor();
    void TermCursor();
    void DoShutdown();
    void DoSendCommand(const std::string& command, const std::string& argument);

    DFBScreen* m_screen = nullptr;
    DFBInputHandler* m_input = nullptr;
    std::unique_ptr<VeltoCursor> m_cursor;
    bool m_inputEnabled = true;
    HotKeyTable<KeyHandler> m_keySymbolHotKeys;
    HotKeyTable<KeyHandler> m_keyIdHotKeys;
    HotKeyTable<KeyHandler> m_keyCodeHotKeys;
    WeakPtrFactory<DFBApp> m_weakFactory{this};
};
