#include "TypedDocument.h"

#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <string.h>

#include <utility>

#include "EngineLog.h"

namespace {

// XHTML under the types of TV pages.
constexpr const char* kXhtmlTypes[] = {"application/vnd.hbbtv.xhtml+xml", "application/ce-html+xml"};
constexpr const char* kXhtml = "application/xhtml+xml";

}  // namespace

const char* TypedDocument::ShownType(const char* mime) {
    if (mime == nullptr) {
        return nullptr;
    }
    for (const char* type : kXhtmlTypes) {
        if (g_ascii_strcasecmp(mime, type) == 0) {
            return kXhtml;
        }
    }
    return nullptr;
}

TypedDocument::TypedDocument(std::string url, const char* shownType, std::string charset, Done done)
    : m_url(std::move(url)), m_type(shownType), m_charset(std::move(charset)), m_done(std::move(done)) {}

TypedDocument::~TypedDocument() {
    if (m_download) {
        webkit_download_cancel(Release().get());
    }
    RemoveFiles();
}

void TypedDocument::Take(WebKitDownload* download) {
    m_download.reset(WEBKIT_DOWNLOAD(g_object_ref(download)));
    g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), this);
    g_signal_connect(download, "received-data", G_CALLBACK(OnReceivedData), this);
    g_signal_connect(download, "finished", G_CALLBACK(OnFinished), this);
    g_signal_connect(download, "failed", G_CALLBACK(OnFailed), this);
}

GObjectPtr<WebKitDownload> TypedDocument::Release() {
    g_signal_handlers_disconnect_by_data(m_download.get(), this);
    return std::move(m_download);
}

void TypedDocument::RemoveFiles() {
    if (!m_file.empty()) {
        g_unlink(m_file.c_str());
        m_file.clear();
    }
    if (!m_folder.empty()) {
        g_rmdir(m_folder.c_str());
        m_folder.clear();
    }
}

gboolean TypedDocument::OnDecideDestination(WebKitDownload*, const char*, TypedDocument* self) {
    GError* error = nullptr;
    char* folder = g_dir_make_tmp("velto-document-XXXXXX", &error);
    if (folder == nullptr) {
        std::string reason = std::string("no folder for the document: ") + error->message;
        g_error_free(error);
        webkit_download_cancel(self->Release().get());
        self->Finish(false, {}, reason);
        return TRUE;
    }
    self->m_folder = folder;
    g_free(folder);
    self->m_file = self->m_folder + "/document";
    char* uri = g_filename_to_uri(self->m_file.c_str(), nullptr, nullptr);
    webkit_download_set_destination(self->m_download.get(), uri);
    g_free(uri);
    return TRUE;
}

void TypedDocument::OnReceivedData(WebKitDownload* download, guint64, TypedDocument* self) {
    if (webkit_download_get_received_data_length(download) > kMaxBody) {
        webkit_download_cancel(self->Release().get());
        self->Finish(false, {}, "the document is larger than " + std::to_string(kMaxBody >> 20) + " MiB");
    }
}

void TypedDocument::OnFailed(WebKitDownload*, GError* error, TypedDocument* self) {
    self->Finish(false, {}, error->message);
}

void TypedDocument::OnFinished(WebKitDownload* download, TypedDocument* self) {
    // WebKit ends a download where the connection ends: a body shorter than its length is cut off.
    WebKitURIResponse* response = webkit_download_get_response(download);
    guint64 expected = response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
    const char* coding =
        response != nullptr
            ? soup_message_headers_get_one(webkit_uri_response_get_http_headers(response), "Content-Encoding")
            : nullptr;
    guint64 received = webkit_download_get_received_data_length(download);
    if (expected > 0 && (coding == nullptr || g_ascii_strcasecmp(coding, "identity") == 0) &&
        received < expected) {
        self->Finish(false, {},
                     "the body ended after " + std::to_string(received) + " of " + std::to_string(expected) +
                         " bytes");
        return;
    }
    char* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (self->m_file.empty() || !g_file_get_contents(self->m_file.c_str(), &contents, &length, &error)) {
        std::string reason = error != nullptr ? error->message : "nothing was written";
        g_clear_error(&error);
        self->Finish(false, {}, reason);
        return;
    }
    std::string body(contents, length);
    g_free(contents);
    self->Finish(true, std::move(body), {});
}

void TypedDocument::Finish(bool ok, std::string body, const std::string& reason) {
    if (!m_done) {
        return;  // WebKit tells a failed download's end as well
    }
    if (m_download) {
        Release();
    }
    RemoveFiles();
    if (!ok) {
        VELTO_ENGINE_ERR("WebView: the document %s could not be read: %s", m_url.c_str(), reason.c_str());
    }
    Done done = std::move(m_done);
    m_done = nullptr;
    done(ok, std::move(body), reason);  // may end this object
}
