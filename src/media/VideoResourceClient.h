#pragma once

/// A player that takes part in the arbitration of the single hardware decoder.
class VideoResourceClient {
public:
    virtual ~VideoResourceClient() = default;
    /// Another client took the decoder: stop using it.
    virtual void onResourceRevoked() = 0;
    /// This client has just taken the decoder.
    virtual void onResourceRequire() = 0;
    virtual bool isResourceInvoked() = 0;
};
