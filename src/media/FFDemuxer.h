#pragma once

/// The demuxer over libavformat. Every FFmpeg call that may block on the network runs as a named action
/// under one lock, and FFmpeg's interrupt callback asks `Cancel`, so that `CancelAction` from another thread
/// makes a stalled open, read or seek give up. H.264 from MP4-style containers leaves as Annex B.

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/Lock.h"
#include "media/FFHandles.h"
#include "media/FFStreamSelection.h"
#include "media/MMDemuxer.h"

/// A named I/O action: the FFmpeg function's name, and a call of it with every argument bound.
struct FFIOAction {
    const char* name;
    std::function<int()> call;
};

class FFDemuxer : public MMDemuxer {
public:
    explicit FFDemuxer(MMDemuxerClient* client);
    ~FFDemuxer() override;

    const char* GetName() override { return "FFMPEG"; }
    int Open(const char* url) override;
    int Seek(double target) override;
    int CancelAction() override;
    int Close() override;
    int Read(MMSample** out) override;
    int GetCodec(MMAudioCodec* audio, MMVideoCodec* video) override;
    int GetMeta(int32_t* width, int32_t* height, double* duration, bool* hasVideo, bool* hasAudio,
                bool* seekable) override;

    /// Whether the running I/O is to be abandoned; asked on the thread inside FFmpeg.
    virtual bool Cancel();

    /// Chooses the streams of an open context; public for the selection's own tests.
    int SelectStream();
    const FFStreamSelection& selection() const { return m_selection; }

protected:
    virtual AvFormatPtr AllocateContext(const char* url);
    /// Takes the context, to close it with whatever the subclass made for it.
    virtual void DestroyContext(AvFormatPtr context);
    AVFormatContext* context() const { return m_context.get(); }
    /// Closes what `Open` made; for a subclass's destructor, while its own members still live.
    void CloseNow();
    /// The media type that the source's server named (lower case, no parameters), empty for none; a
    /// subclass with I/O of its own sets it in `AllocateContext`.
    void SetServedType(std::string type) { m_servedType = std::move(type); }

private:
    /// The bitstream filter and the context go, and the demuxer is closed.
    void ReleaseContext();
    /// The format context's interrupt callback, with the demuxer as `opaque`.
    static int demux_interrupt_cb(void* opaque);
    /// FFmpeg's opening of the source, through which the server's type is learnt.
    static int OpenSourceIO(AVFormatContext* context, AVIOContext** io, const char* url, int flags,
                            AVDictionary** options);
    /// What an opening that no format recognises answers.
    int UnrecognisedResult() const;
    int PerformIO(const FFIOAction& action);
    bool CanPlayCodec(const AVStream* stream);
    void SelectDefaultStream();
    void SelectHLSStream();
    bool IsCancelledExit(int result) const;
    int ReadPacket(MMSample** out);
    /// Reads on from a seek's landing: whether a video key frame comes before any video time past
    /// `limit` (microseconds on the context's clock), the end or an error.
    bool ReachesKeyFrame(int64_t limit);
    void ClearCancelledIO();
    MMSample* MakeSample(AVStream* stream, AvPacketPtr packet);
    void FilterPacket(AVStream* stream, AVPacket* packet);
    int64_t StartTicks(const AVStream* stream) const;

    std::atomic<bool> m_cancelRequested{false};
    std::atomic<bool> m_closed{true};
    bool m_firstRead = false;
    bool m_awaitKey = false;               // after a seek, video before its next key frame is dropped
    int64_t m_soundFrom = AV_NOPTS_VALUE;  // after a seek moved back, sound before this time is dropped
    AvFormatPtr m_context;                 // handed to DestroyContext at the close
    AvBsfPtr m_filter;                     // for the video stream, when it needs one
    FFStreamSelection m_selection;
    std::vector<bool> m_seenDts;  // per stream: a packet with a decoding time came
    VT_MutexCond m_action;        // serialises the named actions; guards m_pending
    bool m_pending = false;
    std::string m_servedType;
    decltype(AVFormatContext::io_open) m_defaultIoOpen = nullptr;
};

/// The demuxer this process uses: over the download engine with VELTO_FFMPEG_CURL, else over FFmpeg's
/// own I/O. Owned by the caller.
MMDemuxer* CreateFFDemuxer(MMDemuxerClient* client);
