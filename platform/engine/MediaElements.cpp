#include "MediaElements.h"

#include <glib.h>

#include <algorithm>
#include <vector>

#include "Json.h"
#include "MediaElement.h"
#include "VeltoPlayer.h"
#include "WebView.h"

namespace {

constexpr size_t kMaxUrl = 64 * 1024;
constexpr int kMaxCoordinate = 1 << 20;

std::string SchemeOf(const std::string& url) {
    char* scheme = g_uri_parse_scheme(url.c_str());
    std::string out = scheme != nullptr ? scheme : "";
    g_free(scheme);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return g_ascii_tolower(c); });
    return out;
}

std::string TypesReply() {
    std::vector<std::string> types;
    if (VeltoPlayerFactory* factory = GetVeltoPlayerFactory()) {
        factory->GetSupportedTypes(types);
    }
    JsonPtr reply(cJSON_CreateObject());
    cJSON* list = cJSON_AddArrayToObject(reply.get(), "types");
    for (const std::string& type : types) {
        cJSON_AddItemToArray(list, cJSON_CreateString(type.c_str()));
    }
    return JsonPrint(reply.get());
}

}  // namespace

MediaElements::MediaElements(WebView& view) : m_view(view) {}

MediaElements::~MediaElements() = default;

bool MediaElements::MayPlay(const std::string& url, const std::string& document) {
    std::string scheme = SchemeOf(url);
    if (scheme == "http" || scheme == "https") {
        return true;
    }
    // The players read other schemes too, files among them: a page of the web reaches none of them.
    return scheme == "file" && SchemeOf(document) == "file";
}

std::string MediaElements::Handle(const cJSON* call) {
    std::string cmd = JsonString(call, "cmd");
    if (cmd == "types") {
        return TypesReply();
    }
    if (cmd == "create") {
        uint32_t id = m_nextId++;
        auto frame = static_cast<uint64_t>(JsonInt(call, "frame", 0, INT64_MAX, 0));
        m_elements[id] = std::make_unique<MediaElement>(m_view, frame, id);
        return "{\"id\":" + std::to_string(id) + "}";
    }
    MediaElement* element = Find(call);
    if (element == nullptr) {
        return "null";
    }
    if (cmd == "load") {
        return Load(*element, call);
    }
    bool ok = true;
    if (cmd == "play") {
        ok = element->Play();
    } else if (cmd == "pause") {
        ok = element->Pause();
    } else if (cmd == "seek") {
        ok = element->Seek(JsonNumber(call, "t", -1));
    } else if (cmd == "volume") {
        element->SetVolume(std::clamp(JsonNumber(call, "volume", 1), 0.0, 1.0), JsonBool(call, "muted"));
    } else if (cmd == "window") {
        element->SetWindow(static_cast<int>(JsonInt(call, "x", 0, kMaxCoordinate, 0)),
                           static_cast<int>(JsonInt(call, "y", 0, kMaxCoordinate, 0)),
                           static_cast<int>(JsonInt(call, "w", 0, kMaxCoordinate, 0)),
                           static_cast<int>(JsonInt(call, "h", 0, kMaxCoordinate, 0)));
    } else if (cmd == "release") {
        element->Release();
    } else if (cmd == "forget") {
        m_elements.erase(static_cast<uint32_t>(JsonInt(call, "id", 1, UINT32_MAX, 0)));
    } else {
        ok = false;
    }
    return ok ? "{\"ok\":true}" : "{\"ok\":false}";
}

std::string MediaElements::Load(MediaElement& element, const cJSON* call) {
    std::string url = JsonString(call, "url");
    // The view knows its top document for itself; a frame's own URL is what the web process's side of the
    // bridge tells, not its script.
    std::string document = JsonBool(call, "main") && webkit_web_view_get_uri(m_view.View()) != nullptr
                               ? webkit_web_view_get_uri(m_view.View())
                               : JsonString(call, "document");
    if (url.empty() || url.size() > kMaxUrl || !MayPlay(url, document)) {
        element.Release();
        return "{\"ok\":false}";
    }
    uint32_t serial =
        element.Load(url, std::clamp(JsonNumber(call, "volume", 1), 0.0, 1.0), JsonBool(call, "muted"));
    return serial != 0 ? "{\"ok\":true,\"player\":" + std::to_string(serial) + "}" : "{\"ok\":false}";
}

MediaElement* MediaElements::Find(const cJSON* call) {
    auto found = m_elements.find(static_cast<uint32_t>(JsonInt(call, "id", 1, UINT32_MAX, 0)));
    // A frame reaches only its own elements.
    if (found == m_elements.end() ||
        found->second->Frame() != static_cast<uint64_t>(JsonInt(call, "frame", 0, INT64_MAX, 0))) {
        return nullptr;
    }
    return found->second.get();
}

void MediaElements::ForgetFrame(uint64_t frame) {
    for (auto entry = m_elements.begin(); entry != m_elements.end();) {
        entry = entry->second->Frame() == frame ? m_elements.erase(entry) : std::next(entry);
    }
}

void MediaElements::ForgetAll() {
    m_elements.clear();
}
