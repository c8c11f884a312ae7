#pragma once

/// A decoded unit of one stream on its way from the frame decoder through the frame queue to the display
/// thread: a picture or a token for one (video), PCM (audio), a placeholder that carries the pacing's
/// break flags, or the end of the stream. Times are milliseconds. One holder at a time; the last deletes it.
///
/// A video token without a picture of its own stands for the next picture waiting in the decoder's output:
/// `OnPictureLost` is called, once, when a token is deleted without reaching the video plane, so that
/// the picture it stands for goes too.

#include <cstdint>
#include <functional>
#include <memory>

#include "media/MMSample.h"

struct AVFrame;

enum class MediaType : int32_t { Video = 1, Audio = 2, EndOfStream = 3 };
enum class FrameKind : int32_t { Placeholder = 0, Data = 1, EndOfStream = 2 };

class MMFrame {
public:
    MMFrame(MediaType type, FrameKind kind, int64_t pts, int64_t duration);
    virtual ~MMFrame();
    MMFrame(const MMFrame&) = delete;
    MMFrame& operator=(const MMFrame&) = delete;

    const char* GetName() const;
    FrameKind GetKind() const { return m_kind; }
    int64_t GetPTS() const { return m_pts; }
    int64_t GetDuration() const { return m_duration; }
    bool IsVideo() const { return m_type == MediaType::Video; }
    bool IsEOS() const { return m_kind == FrameKind::EndOfStream; }
    bool IsDecoderBreak() const { return m_dbrk; }
    bool IsStreamBreak() const { return m_sbrk; }
    bool IsNormal() const { return !m_dbrk && !m_sbrk; }
    void SetDecoderBreak(bool on) { m_dbrk = on; }
    void SetStreamBreak(bool on) { m_sbrk = on; }

    const uint8_t* GetData() const { return m_pcm; }
    int32_t GetSize() const { return m_pcmSize; }
    /// Takes a buffer of av_malloc.
    void SetData(uint8_t* pcm, int32_t size);
    AVFrame* GetAVFrame() const { return m_picture; }
    /// Takes the picture.
    void SetAVFrame(AVFrame* picture);

    /// For a token of the hardware decoder: called when the token is deleted unshown.
    void SetOnPictureLost(std::function<void()> lost) { m_lost = std::move(lost); }
    /// The token reached the video plane: deleting it loses nothing.
    void MarkShown() { m_lost = nullptr; }

private:
    const MediaType m_type;
    const FrameKind m_kind;
    bool m_dbrk = false;
    bool m_sbrk = false;
    const int64_t m_pts;
    const int64_t m_duration;
    uint8_t* m_pcm = nullptr;  // owned
    int32_t m_pcmSize = 0;
    AVFrame* m_picture = nullptr;  // owned
    std::function<void()> m_lost;
};

using MMFramePtr = std::unique_ptr<MMFrame>;

MMFrame* CreateMediaFrame(StreamType type, int64_t pts, int64_t duration);
MMFrame* CreateDummyFrame(StreamType type, int64_t pts, int64_t duration, bool decoderBreak,
                          bool streamBreak);
MMFrame* CreateEOSFrame();
