#pragma once

#include <stdint.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "VeltoPlayer.h"

class WebView;

/// One `<video>` or `<audio>` of a document, over a player of the installed factory. Main loop only, but
/// for the player's notifications, which come on the player's threads: they only queue what the document
/// must hear and post a main-loop task that holds the element weakly, so that nothing reaches an element
/// that is gone.
class MediaElement : public VeltoClient {
public:
    MediaElement(WebView& view, uint64_t frame, uint32_t id);
    /// Stops and deletes the player.
    ~MediaElement() override;
    MediaElement(const MediaElement&) = delete;
    MediaElement& operator=(const MediaElement&) = delete;

    uint64_t Frame() const { return m_frame; }

    /// Opens `url` in a new player, which replaces any other; 0 when there is no factory or it made no
    /// player, else the serial that the player's notifications carry.
    uint32_t Load(const std::string& url, double volume, bool muted);
    bool Play();
    bool Pause();
    bool Seek(double seconds);
    void SetVolume(double volume, bool muted);
    /// In screen pixels; kept for a player made later.
    void SetWindow(int x, int y, int width, int height);
    /// Stops and deletes the player, which gives the decoder back.
    void Release();

    void notifyStartLoad() override {}
    void notifyMetaReady(int width, int height, double duration, bool hasVideo, bool hasAudio) override;
    void notifyBuffering() override;
    void notifyBuffered() override;
    void notifyBufferIdle() override {}
    void notfiySeeked(bool ok) override;
    void notifyEOS() override;
    void notifyPosition(double seconds) override;
    void notifyNetworkError() override;
    void notifyDecoderError() override;
    void notifyResourceRevoked() override;
    /// The element keeps the volume the page gave it.
    void notifyVolumeChange(double volume, bool muted) override {}
    /// The element draws nothing over its picture.
    void invalidateRect(int x, int y, int width, int height) override {}
    webview_t* GetWebView() override;

private:
    enum class Note {
        Meta,
        Buffering,
        Buffered,
        Seeked,
        Ended,
        Position,
        NetworkError,
        DecoderError,
        Revoked
    };
    struct Event {
        Note note;
        double value = 0;
        int width = 0, height = 0;
        bool video = false, audio = false;
    };
    /// What the player's threads hand to the main loop. `element` is read and cleared on the main loop only.
    struct Inbox {
        std::mutex mutex;
        std::deque<Event> events;  // guarded by mutex
        MediaElement* element = nullptr;
    };

    void Post(const Event& event);
    static void Drain(const std::weak_ptr<Inbox>& inbox);
    void Deliver(const Event& event);
    void ApplyVolume();
    void DropPlayer();

    WebView& m_view;
    const uint64_t m_frame;
    const uint32_t m_id;
    uint32_t m_serial = 0;  // of the current player
    double m_volume = 1;
    bool m_muted = false;
    bool m_applyAtPosition = false;  // the decoder comes up after a play: give it the volume again then
    int m_window[4] = {0, 0, 0, 0};
    std::unique_ptr<VeltoPlayer> m_player;
    std::shared_ptr<Inbox> m_inbox = std::make_shared<Inbox>();
};
