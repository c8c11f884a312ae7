#include "MediaElement.h"

#include <glib.h>

#include <cmath>

#include "EngineLog.h"
#include "Json.h"
#include "WebView.h"

namespace {

// By `Note`.
constexpr const char* kNoteNames[] = {"meta",     "buffering", "buffered", "seeked", "eos",
                                      "position", "neterror",  "decerror", "revoked"};

}  // namespace

MediaElement::MediaElement(WebView& view, uint64_t frame, uint32_t id)
    : m_view(view), m_frame(frame), m_id(id) {
    m_inbox->element = this;
}

MediaElement::~MediaElement() {
    DropPlayer();
    m_inbox->element = nullptr;
}

void MediaElement::DropPlayer() {
    if (m_player) {
        m_player->stop();
        m_player.reset();
    }
    // Its threads are gone: what it queued is of a player that no longer is.
    std::lock_guard<std::mutex> lock(m_inbox->mutex);
    m_inbox->events.clear();
}

uint32_t MediaElement::Load(const std::string& url, double volume, bool muted) {
    DropPlayer();
    VeltoPlayerFactory* factory = GetVeltoPlayerFactory();
    if (factory == nullptr) {
        VELTO_ENGINE_ERR("MediaElement %u: no player factory for %s", m_id, url.c_str());
        return 0;
    }
    m_player.reset(factory->CreatePlayer(this));
    if (!m_player) {
        return 0;
    }
    ++m_serial;
    m_volume = volume;
    m_muted = muted;
    m_applyAtPosition = false;
    if (!m_player->load(url)) {
        VELTO_ENGINE_ERR("MediaElement %u: the player refused %s", m_id, url.c_str());
        DropPlayer();
        return 0;
    }
    // A player keeps its window only once it has loaded.
    if (m_window[2] > 0 && m_window[3] > 0) {
        m_player->setWindow(m_window[0], m_window[1], m_window[2], m_window[3]);
    }
    ApplyVolume();
    return m_serial;
}

bool MediaElement::Play() {
    m_applyAtPosition = true;
    return m_player && m_player->play();
}

bool MediaElement::Pause() {
    return m_player && m_player->pause();
}

bool MediaElement::Seek(double seconds) {
    return m_player && std::isfinite(seconds) && m_player->setPosition(seconds);
}

void MediaElement::SetVolume(double volume, bool muted) {
    m_volume = volume;
    m_muted = muted;
    ApplyVolume();
}

void MediaElement::ApplyVolume() {
    if (m_player) {
        m_player->setVolume(m_volume);
        m_player->setMute(m_muted);
    }
}

void MediaElement::SetWindow(int x, int y, int width, int height) {
    m_window[0] = x;
    m_window[1] = y;
    m_window[2] = width;
    m_window[3] = height;
    if (m_player && width > 0 && height > 0) {
        m_player->setWindow(x, y, width, height);
    }
}

void MediaElement::Release() {
    DropPlayer();
}

webview_t* MediaElement::GetWebView() {
    return m_view.Handle();
}

void MediaElement::notifyMetaReady(int width, int height, double duration, bool hasVideo, bool hasAudio) {
    Event event{Note::Meta, duration};
    event.width = width;
    event.height = height;
    event.video = hasVideo;
    event.audio = hasAudio;
    Post(event);
}

void MediaElement::notifyBuffering() {
    Post(Event{Note::Buffering});
}

void MediaElement::notifyBuffered() {
    Post(Event{Note::Buffered});
}

void MediaElement::notfiySeeked(bool ok) {
    Post(Event{Note::Seeked, ok ? 1.0 : 0.0});
}

void MediaElement::notifyEOS() {
    Post(Event{Note::Ended});
}

void MediaElement::notifyPosition(double seconds) {
    Post(Event{Note::Position, seconds});
}

void MediaElement::notifyNetworkError() {
    Post(Event{Note::NetworkError});
}

void MediaElement::notifyDecoderError() {
    Post(Event{Note::DecoderError});
}

void MediaElement::notifyResourceRevoked() {
    Post(Event{Note::Revoked});
}

// Any thread; one main-loop task drains what has come since the last one ran.
void MediaElement::Post(const Event& event) {
    {
        std::lock_guard<std::mutex> lock(m_inbox->mutex);
        m_inbox->events.push_back(event);
        if (m_inbox->events.size() > 1) {
            return;
        }
    }
    // A source of its own, so that it runs on the main loop even while no one iterates it.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) {
            Drain(*static_cast<std::weak_ptr<Inbox>*>(data));
            return G_SOURCE_REMOVE;
        },
        new std::weak_ptr<Inbox>(m_inbox),
        [](gpointer data) { delete static_cast<std::weak_ptr<Inbox>*>(data); });
    g_source_attach(source, nullptr);
    g_source_unref(source);
}

void MediaElement::Drain(const std::weak_ptr<Inbox>& weak) {
    std::shared_ptr<Inbox> inbox = weak.lock();
    for (;;) {
        if (!inbox || inbox->element == nullptr) {
            return;
        }
        Event event;
        {
            std::lock_guard<std::mutex> lock(inbox->mutex);
            if (inbox->events.empty()) {
                return;
            }
            event = inbox->events.front();
            inbox->events.pop_front();
        }
        inbox->element->Deliver(event);
    }
}

void MediaElement::Deliver(const Event& event) {
    // The decoder comes up after the metadata and after a play; neither keeps what was set before.
    if (event.note == Note::Meta || (event.note == Note::Position && m_applyAtPosition)) {
        m_applyAtPosition = false;
        ApplyVolume();
    }
    JsonPtr message(cJSON_CreateObject());
    cJSON_AddNumberToObject(message.get(), "id", m_id);
    cJSON_AddNumberToObject(message.get(), "p", m_serial);
    cJSON_AddStringToObject(message.get(), "ev", kNoteNames[static_cast<int>(event.note)]);
    switch (event.note) {
        case Note::Meta:
            cJSON_AddNumberToObject(message.get(), "w", event.width);
            cJSON_AddNumberToObject(message.get(), "h", event.height);
            cJSON_AddNumberToObject(message.get(), "d", std::isfinite(event.value) ? event.value : 0);
            cJSON_AddBoolToObject(message.get(), "v", event.video);
            cJSON_AddBoolToObject(message.get(), "a", event.audio);
            break;
        case Note::Position:
            if (!std::isfinite(event.value)) {
                return;
            }
            cJSON_AddNumberToObject(message.get(), "t", event.value);
            break;
        case Note::Seeked:
            cJSON_AddBoolToObject(message.get(), "ok", event.value != 0);
            break;
        default:
            break;
    }
    m_view.SendToFrame("media", m_frame, JsonPrint(message.get()));
}
