#pragma once

/// Receives one transfer's response, on the scheduler thread, with the session's lock held.
///
/// From inside these calls a client may `Stop`, `Pause` or `Resume` its task, but neither start nor
/// destroy it.
class DLDHttpClient {
public:
    virtual ~DLDHttpClient() = default;
    /// One piece of response head, normally one line with its line end. False fails the transfer.
    virtual bool OnHeadReceived(const char* data, int length) { return true; }
    /// Body bytes. False refuses them: the task pauses itself and the same bytes come again after `Resume`.
    virtual bool OnBodyReceived(const void* data, unsigned size) { return true; }
    /// The transfer ended: `failed` false with code 0, or true with the HTTP status (0 when none arrived).
    virtual void OnHttpFinish(bool failed, int code) {}
};
