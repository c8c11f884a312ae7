#pragma once

// The engine plays media only through these interfaces. The slot order is part of the contract.

#include <cstdint>
#include <string>
#include <vector>

#include "webview.h"

class VeltoGC;
class VeltoClient;

/// A media player. Every operation but `onPaint` answers true when it accepted the request.
class VeltoPlayer {
public:
    virtual ~VeltoPlayer() = default;
    virtual bool load(const std::string& url) = 0;
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool resume() = 0;
    virtual bool stop() = 0;
    /// In screen pixels.
    virtual bool setWindow(int x, int y, int width, int height) = 0;
    virtual bool setVolume(double volume) = 0;
    virtual bool setMute(bool mute) = 0;
    virtual bool setHint(bool hint) = 0;
    virtual bool setPosition(double seconds) = 0;
    virtual void onPaint(VeltoGC* gc, int x, int y, int width, int height) {}
};

/// Why a source fails before it plays.
enum class VeltoLoadFailure : int32_t {
    Unsupported,    // read, but of a format, codec or size that the player can't play
    CannotConnect,  // not reached: no server, a refused connection, an error answer, no such file
    Corrupt,        // reached, but its bytes are no media or are broken
};

/// Receives a player's notifications, on the player's own thread unless its documentation says otherwise.
class VeltoClient {
public:
    virtual ~VeltoClient() = default;
    virtual void notifyStartLoad() = 0;
    virtual void notifyMetaReady(int width, int height, double duration, bool hasVideo, bool hasAudio) = 0;
    virtual void notifyBuffering() = 0;
    virtual void notifyBuffered() = 0;
    virtual void notifyBufferIdle() = 0;
    virtual void notfiySeeked(bool ok) = 0;
    virtual void notifyEOS() = 0;
    virtual void notifyPosition(double seconds) = 0;
    virtual void notifyNetworkError() = 0;
    virtual void notifyDecoderError() = 0;
    virtual void notifyResourceRevoked() = 0;
    virtual void notifyVolumeChange(double volume, bool muted) = 0;
    virtual void invalidateRect(int x, int y, int width, int height) = 0;
    /// The view of the page that owns the player, or null.
    virtual webview_t* GetWebView() { return nullptr; }
    /// Why the source could not be played, when a player tells the causes apart. A client that doesn't
    /// tell them apart hears of a source it could not reach as a network error, of any other as a decoder
    /// error.
    virtual void notifyLoadFailed(VeltoLoadFailure cause) {
        if (cause == VeltoLoadFailure::CannotConnect) {
            notifyNetworkError();
        } else {
            notifyDecoderError();
        }
    }
};

/// Makes players. The engine never deletes it.
class VeltoPlayerFactory {
public:
    /// Appends every MIME type that its players can play.
    virtual void GetSupportedTypes(std::vector<std::string>& types) = 0;
    /// A new player reporting to `client`, owned by the caller.
    virtual VeltoPlayer* CreatePlayer(VeltoClient* client) = 0;

protected:
    ~VeltoPlayerFactory() = default;
};

/// Keeps `factory` for the engine's media elements; null removes it. Not owned. Each `<video>` and `<audio>`
/// of a page gets a player of it when it loads a source, and deletes it, stopped, when the element leaves
/// its document, its document goes away or another source replaces it. Without a factory an element fails
/// as one whose source can't be played.
void InstallVeltoPlayerFactory(VeltoPlayerFactory* factory);
/// What was installed last, or null.
VeltoPlayerFactory* GetVeltoPlayerFactory();
