#pragma once

/// A source of samples over one resource.
///
/// The player creates it, opens it, asks for its metadata and codecs on its own thread, reads on a pipeline
/// thread and seeks in between, after stopping that thread. `CancelAction` comes from any thread while
/// another is inside `Open`, `Seek` or `Read`, and returns once that call has given up.

#include "media/MMCodec.h"
#include "media/MMDemuxerClient.h"
#include "media/MMSample.h"

/// Every demuxer operation answers one of these.
enum DemuxResult : int {
    kDemuxOk = 0,
    kDemuxFailed = 1,
    kDemuxEnd = 2,
    kDemuxNoContext = 3,
    kDemuxCancelled = 4,
    kDemuxNoStream = 5,
    kDemuxCorrupt = 6,      // the bytes are no media that any format recognises, or broken
    kDemuxUnsupported = 7,  // streams were found, none of a codec the player can play
};

class MMDemuxer {
public:
    explicit MMDemuxer(MMDemuxerClient* client) : m_client(client) {}
    virtual ~MMDemuxer() = default;
    MMDemuxer(const MMDemuxer&) = delete;
    MMDemuxer& operator=(const MMDemuxer&) = delete;

    virtual const char* GetName() = 0;
    virtual int Open(const char* url) = 0;
    /// `target` in microseconds from the start.
    virtual int Seek(double target) = 0;
    virtual int CancelAction() = 0;
    virtual bool SetInterrupt(bool on) { return true; }
    virtual int Close() = 0;
    /// `*out` is null on entry; a sample comes with kDemuxOk, the end marker with kDemuxEnd.
    virtual int Read(MMSample** out) = 0;
    virtual int GetCodec(MMAudioCodec* audio, MMVideoCodec* video) = 0;
    /// `duration` in seconds, NaN when unknown.
    virtual int GetMeta(int32_t* width, int32_t* height, double* duration, bool* hasVideo, bool* hasAudio,
                        bool* seekable) = 0;

protected:
    MMDemuxerClient* client() const { return m_client; }

private:
    MMDemuxerClient* m_client;  // not owned, may be null
};
