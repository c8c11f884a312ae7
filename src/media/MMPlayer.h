#pragma once

/// The system's media player for the engine: a URL in, video on the video plane and sound out.
///
/// Every engine command posts a named task to the player's own runner thread and returns; the handlers
/// run there one at a time, so every state change happens on that thread, and each handler checks that it
/// does. The pipelines' and the decoder's events become tasks on it too. `onPaint` and the "repaint" tasks
/// run on the main loop and read only the atomic display fields.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "VeltoPlayer.h"
#include "base/GMsgSource.h"
#include "base/Lock.h"
#include "base/VeltoRunner.h"
#include "media/DemuxerRegistry.h"
#include "media/MMBuffer.h"
#include "media/MMDecoder.h"
#include "media/MMDecoderSink.h"
#include "media/MMDemuxSource.h"
#include "media/MMDemuxer.h"
#include "media/MMPipeline.h"

enum PlayerState : int32_t {
    STATE_STOP = 0,
    STATE_LOADING = 1,
    STATE_LOADED = 2,
    STATE_PLAY = 3,
    STATE_PAUSE = 4,
    STATE_FINISH = 5,
    STATE_NULL = 6,
};

/// What a player makes for itself: the registry's demuxer and the platform's decoder, over a buffer with
/// these marks (in samples). The state machine's tests give fakes and small marks, so that they drive every
/// transition with a handful of samples and no hardware.
struct MMPlayerParts {
    std::function<MMDemuxer*(MMDemuxerClient*)> demuxer = CreateDemuxer;
    std::function<MMDecoder*(MMDecoderClient*)> decoder = CreateMMESDecoder;
    uint32_t bufferMax = 480;
    uint32_t bufferHigh = 240;
    uint32_t bufferLow = 60;
};

class MMPlayer : public VeltoPlayer,
                 public MMDemuxerClient,
                 public MMPipelineClient,
                 public MMDecoderClient,
                 public VeltoTimer {
public:
    explicit MMPlayer(VeltoClient* client, MMPlayerParts parts = {});
    ~MMPlayer() override;

    // VeltoPlayer, from the main loop.
    bool load(const std::string& url) override;
    bool play() override;
    bool pause() override;
    bool resume() override;
    bool stop() override;
    bool setWindow(int x, int y, int width, int height) override;
    bool setVolume(double volume) override;
    bool setMute(bool mute) override;
    bool setHint(bool hint) override { return true; }
    bool setPosition(double seconds) override;
    void onPaint(VeltoGC* gc, int x, int y, int width, int height) override;

    // MMDemuxerClient, from the demuxer's threads.
    bool CanPlayType(const char* codec) override;
    bool IsCancelled() override { return m_abort_count.load() > 0; }
    void* GetPagePrivate() override;
    std::string GetUserAgent() override;

    // MMPipelineClient, from the pipelines' threads.
    void OnSinkError(ESSink* sink) override;
    void OnSinkFull(ESSink* sink) override;
    void OnSinkEnough(ESSink* sink) override;
    void OnSourceError(ESSource* source) override;
    void OnSourceEmpty(ESSource* source) override;
    void OnSourceBuffered(ESSource* source) override;

    // MMDecoderClient, from any of the decoder's threads.
    void OnEvent(int code) override;

    PlayerState state() const { return PlayerState(m_cur_state.load()); }
    /// `stop`, returning once the player has let the decoder and the outputs go, or after `limitMs` when its
    /// runner is still busy (in a name lookup, say): false then, and the stop is still carried out.
    bool StopAndWait(int limitMs);

protected:
    void OnMsgProcessed() override;

private:
    void Post(const char* name, void (MMPlayer::*handler)());
    void RunTaskOnNeeded();
    void SetCurState(const char* change, PlayerState state);
    void SetPndState(const char* change, PlayerState state);
    /// The state log line of a change: both states, old and new.
    void DebugState(const char* change, int32_t oldCur, int32_t newCur, int32_t oldPnd, int32_t newPnd);

    // Commands, on the runner.
    void DoLoad(const std::string& url, const std::string& agent);
    void DoPlay();
    void DoPause();
    void DoResume();
    void DoStop();
    void DoSeek(double microseconds);
    void DoSetWindow(int x, int y, int w, int h);
    void DoSetVolume(double volume);
    void DoSetVolMute(bool mute);

    // Events, on the runner.
    void OnBufferEnough();
    void DoOnBufferEnough();
    /// What the buffer's enough mark completes: a load, a seek, a pending play.
    void BufferReady();
    /// Paused at the end of a seek: has the decoder show the picture at the target; false when it can't.
    bool ShowPictureAtTarget();
    void OnPictureShown();
    void DoOnBufferUnderflow();
    void EnterBuffering();
    bool DecoderStarving();
    void DoOnBufferReady();
    void OnFlushed();
    void OnDecoderTrickAck();
    void OnDecoderError();
    void OnDecoderFinished();
    void OnAudioStateChanged();

    bool DoLoadURL(const std::string& url);
    bool DemuxerOpen(const std::string& url);
    bool DecoderInit();
    void StartPlayback();
    void PausePlayback();
    void ResumePlayback();
    void StopPlayback();
    bool EnsureDemuxerPipeline();
    bool EnsureDecoderPipeline();
    void DemuxerPipelineStart();
    void DemuxerPipelineStop();
    bool DemuxerPipelineSeek(double microseconds);
    void DecoderPipelineStart();
    void DecoderPipelinePause();
    void DecoderPipelineResume();
    void DecoderPipelineStop();
    void DisableReportPosition();
    void EnableReportPosition();
    bool IsReportPosition();
    void ReportPosition();
    void CheckNetworkConnect();
    void PostRepaint(int x, int y, int w, int h);
    /// The repaints of the debug overlay's box and of the buffering label's.
    void DoNotifyMMDebug();
    void DoNotifyNetWorkSpeed();

    // Runner only.
    int32_t m_window[4];
    bool m_has_video = false;
    bool m_has_audio = false;
    bool m_seekable = false;
    bool m_pos_reported = true;
    bool m_net_connected = true;
    bool m_underrunWatched = false;  // the buffer ran low while the decoder still had content ahead
    bool m_showingPicture = false;   // a paused seek waits for its picture before it is reported
    uint64_t m_received = 0;         // the buffer's count of samples taken at the last tick
    int64_t m_arrivalMs = 0;         // monotonic time of the last tick that saw samples arrive
    std::string m_url;
    // Written on the runner, read by onPaint on the main loop.
    std::atomic<int32_t> m_cur_state{STATE_STOP};
    std::atomic<int32_t> m_pnd_state{STATE_NULL};
    std::atomic<int32_t> m_width{0};
    std::atomic<int32_t> m_height{0};
    std::atomic<double> m_duration{0};
    std::atomic<double> m_position;
    std::atomic<double> m_seek_pos;
    std::atomic<bool> m_seeking{false};
    std::atomic<bool> m_buffering{false};
    std::atomic<int32_t> m_net_lost_ticks{0};
    std::atomic<int32_t> m_abort_count{0};  // pending aborts: the demuxer's I/O gives up while above 0
    const bool m_mmdebug_show;
    VeltoClient* m_client;  // not owned
    const MMPlayerParts m_parts;

    std::unique_ptr<MMDemuxer> m_demuxer;
    std::unique_ptr<MMPipeline> m_dmx_pipeline;  // "buffer"
    std::unique_ptr<MMPipeline> m_dec_pipeline;  // "injector"
    std::unique_ptr<MMDecoder> m_decoder;
    std::unique_ptr<MMDecoderSink> m_dec_sink;    // over m_decoder
    std::unique_ptr<MMDemuxSource> m_dmx_source;  // over m_demuxer
    MMBuffer m_buffer;
    VT_Mutex m_mutex;  // guards the two fields below
    bool m_report_pos = false;
    std::string m_userAgent;  // the page's, for the demuxer's requests; empty for the default
    GMsgSource m_msg_source;  // "repaint" tasks to the main loop
};

/// The factory's way to a player; owned by the caller.
MMPlayer* CreateMMPlayer(VeltoClient* client, MMPlayerParts parts = {});
