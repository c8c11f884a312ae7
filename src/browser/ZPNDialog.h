#pragma once

/// The overlay that asks the browser's questions: whether to quit, whether to keep a bookmark, and a
/// generic dialog that a script object asks for. One question is armed at a time; the page answers through
/// named commands.
///
/// Main loop thread.

#include "browser/ZPNDialogClient.h"
#include "browser/ZPNView.h"

class ZPNDialog : public ZPNView {
public:
    ZPNDialog(ZPNAppBase* app, VTMainTask* mainTask, VTScreen* screen, DFBInputHandler* input,
              const VTRect& rect, std::unique_ptr<VTSurface> surface);

    void InstallHotKey() override;

    void ShowExitDialog();
    void ShowBookmarkDialog(const std::string& title, const std::string& icon, const std::string& url);
    /// Holds `client` weakly until it answers: a client gone by then is forgotten.
    void PopupGenericDialog(ZPNDialogClient* client, int type, const std::string& title,
                            const std::string& message);

private:
    /// Drops every earlier answer handler.
    void ClearCommands();
    void OnDialogResponse(std::string& text);
    void SaveBookmark();
    void Run(const std::string& script);

    std::string m_title;
    std::string m_icon;
    std::string m_url;
    WeakPtr<ZPNDialogClient> m_client;
};
