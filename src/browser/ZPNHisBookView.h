#pragma once

/// The overlay that lists the history or the bookmarks. It owns both stores, offers them to its page as
/// "zpn/history" and "zpn/bookmark", saves entries for the page view and the dialog, and opens the entry
/// the user picks in the page view.
///
/// Main loop thread.

#include "browser/ZPNStoragePlugin.h"
#include "browser/ZPNView.h"
#include "web/VTPluginFactory.h"

class ZPNHisBookView : public VTPluginFactory, public ZPNView {
public:
    ZPNHisBookView(ZPNAppBase* app, VTMainTask* mainTask, VTScreen* screen, DFBInputHandler* input,
                   const VTRect& rect, std::unique_ptr<VTSurface> surface);
    ~ZPNHisBookView() override;

    /// A new wrapper, owned by the engine, or null for a type of no list.
    VJSObject* ResolveObject(webview_t* view, const char* type) override;
    void InstallHotKey() override;

    /// Shows the list `kind`, "history" or "bookmark", and takes the keys.
    void ShowList(const std::string& kind);
    bool SaveEntry(bool history, const std::string& title, const std::string& icon, const std::string& url);

    ZPNStoragePlugin& GetHistory() { return m_history; }
    ZPNStoragePlugin& GetBookmarks() { return m_bookmarks; }

private:
    void OpenEntry(std::string& url);

    ZPNStoragePlugin m_history;
    ZPNStoragePlugin m_bookmarks;
};
