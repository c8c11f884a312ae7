#pragma once

#include <string>

/// What a demuxer asks of its owner. `IsCancelled` is asked from inside blocking I/O on any thread: cheap.
class MMDemuxerClient {
public:
    virtual ~MMDemuxerClient() = default;
    /// Whether the system decodes the codec of this FFmpeg name.
    virtual bool CanPlayType(const char* codec) = 0;
    virtual bool IsCancelled() { return false; }
    virtual void* GetPagePrivate() { return nullptr; }
    /// The User-Agent that the page's own requests carry, for the media's; empty for the default.
    virtual std::string GetUserAgent() { return {}; }
};
