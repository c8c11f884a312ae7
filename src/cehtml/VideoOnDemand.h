#pragma once

/// The CE-HTML / OIPF audio-video object: a page's media object of a media MIME type, over a player of the
/// process's player factory, whose notifications become OIPF play states, error codes and events.
///
/// Properties, methods, painting and geometry on the main loop; notifications on the player's thread,
/// which touch only atomic fields and post the events, and the start once the clip is known, to the main
/// loop.

#include <atomic>
#include <memory>
#include <string>

#include "VJSObject.h"
#include "VeltoPlayer.h"
#include "base/GMsgSource.h"
#include "base/Lock.h"
#include "base/WeakPtr.h"
#include "display/VTRect.h"

class VideoOnDemand : public VJSVisualObject, public VeltoClient {
public:
    enum PlayState : int32_t {
        Stopped = 0,
        Playing = 1,
        Paused = 2,
        Connecting = 3,
        Finished = 5,
        Error = 6
    };
    enum ErrorCode : int32_t {
        CannotPlay = 0,  // the format is not supported
        CannotConnect = 1,
        NoError = 2,  // also "unidentified"
        DecoderTaken = 3,
        Corrupt = 4,
        NetworkFailed = 5
    };

    /// `view`: the page's, or null; it outlives the object.
    explicit VideoOnDemand(webview_t* view = nullptr);
    ~VideoOnDemand() override;

    void Invalidate() override {}
    bool SetProperty(const char* name, VJSValue& value) override;
    bool GetProperty(const char* name, VJSValue& out) override;
    bool CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result, void* reserved) override;
    void OnPaint(VeltoGC* gc, int x, int y, int width, int height) override;
    void OnUpdateGeometry(int x, int y, int width, int height) override;

    void notifyStartLoad() override {}
    void notifyMetaReady(int width, int height, double duration, bool hasVideo, bool hasAudio) override;
    void notifyBuffering() override;
    void notifyBuffered() override;
    void notifyBufferIdle() override;
    /// A seek that ends while paused leaves the object paused.
    void notfiySeeked(bool ok) override { SetState(m_playRequested.load() ? Playing : Paused); }
    /// A looping object plays again from the start instead of finishing.
    void notifyEOS() override;
    void notifyPosition(double seconds) override { m_position.store(seconds); }
    void notifyNetworkError() override;
    void notifyDecoderError() override;
    void notifyLoadFailed(VeltoLoadFailure cause) override;
    void notifyResourceRevoked() override;
    void notifyVolumeChange(double volume, bool muted) override {}
    void invalidateRect(int x, int y, int width, int height) override { InvalidateRect(x, y, width, height); }
    /// The page's view, whose user agent the media's requests carry.
    webview_t* GetWebView() override { return m_view; }

private:
    bool Play(double speed);
    bool DoLoad();
    bool DoPlay();
    /// The automatic start for the player of that generation, unless another has replaced it since.
    void AutoPlay(uint32_t generation);
    void PlayAgain(uint32_t generation);
    bool DoPause();
    bool Stop();
    bool Seek(double seconds);
    bool SetVolume(double volume);
    bool SetFullScreen(bool on);
    void SetState(int32_t state);
    void SetError(int32_t code);
    void NotifyPlayStateChanged(int32_t state);
    void NotifyPlaySpeedChanged(double speed);

    std::atomic<int32_t> m_playState{Stopped};  // changed on the main loop only
    // SetState runs on the main loop and on the player's thread.
    VT_Mutex m_announceLock;             // guards the field below
    int32_t m_announcedState = Stopped;  // the state of the last event posted
    std::atomic<int32_t> m_error{NoError};
    int32_t m_currentTrackIndex = 0;
    std::atomic<bool> m_playRequested{false};
    std::atomic<bool> m_autoPlay{false};
    std::atomic<uint32_t> m_generation{0};  // counts the players made
    bool m_fullScreen = false;
    bool m_persist = false;
    std::atomic<bool> m_loop{false};  // read on the player's thread at the end
    bool m_dataChanged = false;
    double m_speed = 0.0;
    std::atomic<double> m_position{0.0};  // seconds
    std::atomic<double> m_duration{0.0};
    VTRect m_window;
    std::string m_type;
    std::string m_data;
    std::unique_ptr<VeltoPlayer> m_player;
    webview_t* const m_view;  // not owned
    GMsgSource m_events;
    WeakPtrFactory<VideoOnDemand> m_weakFactory{this};
};
