#pragma once

/// One demuxed unit of a stream: a packet, or a marker for the end of the stream or for a unit to drop.
///
/// A sample has one holder at a time; ownership passes with the pointer and the last holder deletes it.
/// Every query has an answer in the base, so that a bare sample answers as an empty one. Times are seconds
/// from the container's start.

#include <cstdint>
#include <memory>

struct AVPacket;

enum class StreamType : int32_t { Video = 0, Audio = 1, Subtitle = 2, Unknown = 3 };

class MMSample {
public:
    MMSample();
    virtual ~MMSample();
    MMSample(const MMSample&) = delete;
    MMSample& operator=(const MMSample&) = delete;

    virtual bool IsEOS() const { return false; }
    virtual StreamType GetStreamType() const { return StreamType::Unknown; }
    virtual int32_t GetStreamIndex() const { return -1; }
    virtual int64_t GetPosition() const { return -1; }
    virtual const uint8_t* GetData() const { return nullptr; }
    virtual AVPacket* GetPacket() const { return nullptr; }
    virtual int32_t GetSize() const { return 0; }
    virtual double GetPTS() const { return 0.0; }
    virtual double GetDTS() const { return 0.0; }
    virtual double GetDuration() const { return 0.0; }
    virtual bool IsKeyFrame() const { return false; }
    virtual bool IsCorrupt() const { return false; }
    // Nothing asks these two; every sample keeps their answers.
    virtual int32_t GetReserved1() const { return 0; }
    virtual int32_t GetReserved2() const { return 0; }
    virtual const char* GetName() const { return "UNKNOWN"; }
};

using MMSamplePtr = std::unique_ptr<MMSample>;
