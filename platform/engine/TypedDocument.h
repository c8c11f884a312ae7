#pragma once

#include <wpe/webkit.h>

#include <functional>
#include <string>

#include "GObjectPtr.h"

/// A top document that is XHTML under a type of its own, which WebKit doesn't show (the types TV pages are
/// served as): its response goes on as a download into a private folder, and its body is handed back to
/// be shown as XHTML under its own URL. The document is fetched once, with the request the engine made.
/// Main loop only.
class TypedDocument {
public:
    /// The body of a document is read into memory: larger than this, it is no document.
    static constexpr guint64 kMaxBody = 16 << 20;

    /// The type that a top document served as `mime` is shown as, or nullptr when WebKit shows it as it is.
    static const char* ShownType(const char* mime);

    /// Called once, with the body, or with `ok` false and the reason; never after destruction.
    using Done = std::function<void(bool ok, std::string body, const std::string& reason)>;

    TypedDocument(std::string url, const char* shownType, std::string charset, Done done);
    /// Cancels the download, if it still runs, and removes what it wrote.
    ~TypedDocument();
    TypedDocument(const TypedDocument&) = delete;
    TypedDocument& operator=(const TypedDocument&) = delete;

    const std::string& Url() const { return m_url; }
    const char* Type() const { return m_type; }
    /// Empty when the response named none.
    const std::string& Charset() const { return m_charset; }

    /// Takes over the download that the engine started for this document.
    void Take(WebKitDownload* download);

private:
    static gboolean OnDecideDestination(WebKitDownload* download, const char* suggested, TypedDocument* self);
    static void OnReceivedData(WebKitDownload* download, guint64 length, TypedDocument* self);
    static void OnFinished(WebKitDownload* download, TypedDocument* self);
    static void OnFailed(WebKitDownload* download, GError* error, TypedDocument* self);
    /// Ends the download's part; `this` may be gone when it returns.
    void Finish(bool ok, std::string body, const std::string& reason);
    /// Disconnects from the download and hands over the reference to it.
    GObjectPtr<WebKitDownload> Release();
    void RemoveFiles();

    std::string m_url;
    const char* m_type;
    std::string m_charset;
    Done m_done;
    GObjectPtr<WebKitDownload> m_download;
    std::string m_folder;  // private to this document, removed with it
    std::string m_file;
};
