#pragma once

#include "media/FFHandles.h"
#include "media/MMSample.h"

struct AVStream;

/// A packet of FFmpeg's, with the stream it belongs to. Its times count from `startTicks`, the container's
/// start in the stream's time base; a time the packet lacks reads as 0.
class FFSample : public MMSample {
public:
    /// Takes over `packet`, buffer and all. `stream` lives in the demuxer's context, longer than the sample.
    FFSample(const AVStream* stream, AvPacketPtr packet, int64_t startTicks = 0);
    ~FFSample() override;

    StreamType GetStreamType() const override;
    int32_t GetStreamIndex() const override;
    int64_t GetPosition() const override;
    const uint8_t* GetData() const override;
    AVPacket* GetPacket() const override { return m_packet.get(); }
    int32_t GetSize() const override;
    double GetPTS() const override;
    double GetDTS() const override;
    double GetDuration() const override;
    bool IsKeyFrame() const override;
    bool IsCorrupt() const override;

private:
    double Seconds(int64_t ticks) const;

    const AVStream* m_stream;
    AvPacketPtr m_packet;
    int64_t m_startTicks;
};
