#pragma once

/// The platform's decoding of one video and one audio elementary stream, as the player drives it.
///
/// The player calls it on its own thread; the decoder sink calls `Inject`, `CheckBufferFull` and `Flush`
/// on the "injector" pipeline's. `Inject` always takes the sample.

#include <cstdint>

#include "media/MMCodec.h"
#include "media/MMDecoderClient.h"
#include "media/MMSample.h"

enum class BufferKind : int32_t { Video = 0, Audio = 1, Both = 2 };

class MMDecoder {
public:
    virtual ~MMDecoder() = default;
    virtual bool Init(MMAudioCodec& audio, MMVideoCodec& video) = 0;
    virtual bool Term() = 0;
    virtual bool Play() = 0;
    virtual bool Stop() = 0;
    virtual bool Pause() = 0;
    /// False on a stopped decoder: the caller then plays.
    virtual bool Resume() = 0;
    virtual bool Flush() = 0;
    /// Paused after a flush: shows the first picture of what is injected next and holds it, the sound made
    /// ready behind it, still paused; kDecoderPictureShown once the picture is on the panel, or at once when
    /// there is none to show. False when it can't: nothing is reported then.
    virtual bool ShowNextPicture() { return false; }
    virtual bool Inject(MMSample* sample) = 0;
    virtual bool SetEOS(int32_t type) = 0;
    /// In video-plane pixels.
    virtual bool SetWindow(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    /// Milliseconds from the start of the content.
    virtual bool GetCurrentPTS(uint32_t* out) = 0;
    /// True when the kind's queue has no room.
    virtual bool CheckBufferFull(BufferKind kind) = 0;
    virtual bool GetBufferSize(BufferKind kind, int32_t* capacity, int32_t* free) = 0;
    /// 0.0 to 1.0.
    virtual bool SetVolume(double volume) = 0;
    virtual bool GetVolume(double* volume) = 0;
    virtual bool SetVolMute(bool mute) = 0;
    virtual bool GetVolMute(bool* mute) = 0;
};

/// The platform's decoder reporting to `client`, owned by the caller; defined by the platform's folder.
MMDecoder* CreateMMESDecoder(MMDecoderClient* client);
