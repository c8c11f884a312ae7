#pragma once

/// The player the engine gets from the factory: it owns one MMPlayer, made on first use, forwards every
/// request to it, relays its notifications, and takes part in the decoder's arbitration. A player that
/// loses the decoder while playing stops and keeps its place; when it takes the decoder back it reloads,
/// restores its window and seeks there, and the play that took it starts playback.
///
/// Requests on the main loop; notifications on the MMPlayer's runner thread.

#include <atomic>
#include <memory>
#include <string>

#include "VeltoPlayer.h"
#include "media/MMPlayer.h"
#include "media/VideoResourceClient.h"

class VideoPlayer : public VeltoPlayer, public VideoResourceClient, public VeltoClient {
public:
    /// `parts` make up the player it owns: tests give fakes, to watch what the bridge asks of it.
    explicit VideoPlayer(VeltoClient* client, MMPlayerParts parts = {});
    ~VideoPlayer() override;

    bool load(const std::string& url) override;
    bool play() override;
    bool pause() override;
    bool resume() override;
    bool stop() override;
    bool setWindow(int x, int y, int width, int height) override;
    bool setVolume(double volume) override;
    bool setMute(bool mute) override;
    bool setHint(bool hint) override;
    bool setPosition(double seconds) override;
    void onPaint(VeltoGC* gc, int x, int y, int width, int height) override;
    webview_t* GetWebView() override;

    void onResourceRevoked() override;
    void onResourceRequire() override;
    bool isResourceInvoked() override { return !m_forcePaused; }

    void notifyStartLoad() override;
    void notifyMetaReady(int width, int height, double duration, bool hasVideo, bool hasAudio) override;
    void notifyBuffering() override;
    void notifyBuffered() override;
    void notifyBufferIdle() override;
    void notfiySeeked(bool ok) override;
    void notifyEOS() override;
    void notifyPosition(double seconds) override;
    void notifyNetworkError() override;
    void notifyDecoderError() override;
    void notifyLoadFailed(VeltoLoadFailure cause) override;
    void notifyResourceRevoked() override;
    void notifyVolumeChange(double volume, bool muted) override;
    void invalidateRect(int x, int y, int width, int height) override;

private:
    bool EnsurePlayerResource(bool acquire);

    int32_t m_window[4] = {0, 0, 0, 0};
    std::atomic<bool> m_metaReady{false};
    bool m_forcePaused = false;
    std::atomic<bool> m_playing{false};
    std::atomic<double> m_seekPos;
    std::atomic<double> m_lastPos{0};
    double m_savedPos;
    std::unique_ptr<MMPlayer> m_player;
    VeltoClient* m_client;  // not owned
    std::string m_url;
    const MMPlayerParts m_parts;
};
