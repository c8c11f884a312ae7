#pragma once

/// What velto-board and the processes running on it share: the socket they talk over, the records on it,
/// and the layout of the board's memory, which every process maps.
///
/// Each process opens one connection (its MI calls and its DirectFB system module share it) and the
/// DirectFB input driver one more for the events. The board owns what a connection allocated or showed and
/// takes it back when the connection closes, as it does when the process dies.

#include <pthread.h>
#include <stdint.h>

#include <atomic>
#include <cstddef>

#include "mi_disp.h"

namespace board {

inline constexpr char kSocketPath[] = "/tmp/velto-board.socket";

inline constexpr uint32_t kMagic = 0x56424431;  // "VBD1"
inline constexpr uint64_t kHeaderSize = 64 * 1024;
inline constexpr uint64_t kVideoMemorySize = 64ull << 20;
inline constexpr uint64_t kVideoMemoryPhysical = 0x20000000;  // made up: engines see this address
inline constexpr uint32_t kMaxPanelWidth = 1920;
inline constexpr uint32_t kMaxPanelHeight = 1080;
inline constexpr uint64_t kVideoPlaneSize = uint64_t{kMaxPanelWidth} * kMaxPanelHeight * 4;
inline constexpr uint64_t kSoundRingSize = 1ull << 20;
inline constexpr uint64_t kVideoMemoryOffset = kHeaderSize;
inline constexpr uint64_t kVideoPlaneOffset = kVideoMemoryOffset + kVideoMemorySize;
inline constexpr uint64_t kSoundRingOffset = kVideoPlaneOffset + kVideoPlaneSize;
inline constexpr uint64_t kMemorySize = kSoundRingOffset + kSoundRingSize;
inline constexpr uint32_t kAllocationAlignment = 4096;
inline constexpr uint32_t kRefreshRate = 60;

/// VideoFrames counts the pictures put on the video plane; VideoDecoded those the decoder gave out, so that
/// a picture lost on its way can be told from one that the display dropped because it came late.
enum class Counter : uint32_t { Flips, Fills, Blits, VideoFrames, AudioSamples, VideoDecoded, Count };

inline constexpr uint64_t kSoundRingSamples = kSoundRingSize / sizeof(int16_t);
inline constexpr int32_t kMinVolumeDb = -60;
inline constexpr int32_t kMaxVolumeDb = 30;

/// Monotonic time (CLOCK_MONOTONIC) in nanoseconds, the clock of every time stamp the board records.
int64_t MonotonicNs();

/// The sound output. Its opener (SoundStart) writes interleaved 16-bit samples into the ring at `written`
/// modulo kSoundRingSamples, never more than kSoundRingSamples ahead of `played`, and then advances
/// `written`; the board plays them at the sample rate and advances `played`. Both count samples of all
/// channels since the output was opened.
struct SoundState {
    std::atomic<uint64_t> written;
    std::atomic<uint64_t> played;
    std::atomic<int32_t> volumeDb;   // kMinVolumeDb to kMaxVolumeDb
    std::atomic<uint32_t> rate;      // of the open output, in Hz
    std::atomic<uint32_t> channels;  // of the open output
    std::atomic<int64_t> playedNs;   // MonotonicNs when the sample before `played` was played
    std::atomic<uint32_t> sequence;  // odd while the board changes `played` and `playedNs` together

    /// The board's side: `played` samples were played by `ns`.
    void Advance(uint64_t count, int64_t ns);
    /// A reader's: the two together, for tests and benchmarks that time what is heard.
    void PlayedAt(uint64_t* count, int64_t* ns) const;
};

/// What reached the video plane last, for tests and benchmarks that time what is seen.
struct VideoState {
    std::atomic<int64_t> shownNs;  // MonotonicNs when the picture was on the plane, before VideoFrames moved
};

/// The display device of MI DISP and the panel of MI PANEL. Any process changes it under the lock.
struct DisplayState {
    MI_DISP_PubAttr_t pubAttr;
    bool deviceEnabled;
    bool layerBound;
    bool layerEnabled;
    bool portConfigured;
    bool portEnabled;
    int32_t portOwner;  // pid of the process that enabled the port
    MI_DISP_InputPortAttr_t portAttr;
    int32_t portSyncMode;
    bool panelOpen;
    int32_t panelLink;
    uint32_t generation;  // changes with every change the viewer can see
};

/// The first bytes of the board's memory. Video memory follows at kVideoMemoryOffset; the video plane, a
/// picture of 32-bit XRGB pixels at the panel's size and a pitch of kMaxPanelWidth pixels, at
/// kVideoPlaneOffset; the sound output's ring of 16-bit samples at kSoundRingOffset.
struct Shared {
    uint32_t magic;
    uint32_t size;
    std::atomic<uint64_t> counters[static_cast<size_t>(Counter::Count)];
    pthread_mutex_t lock;  // robust and process-shared; guards display
    DisplayState display;
    SoundState sound;
    VideoState video;
};
static_assert(sizeof(Shared) <= kHeaderSize);
static_assert(std::atomic<uint64_t>::is_always_lock_free);

/// The panel's active size as the display's timing sets it.
bool PanelSize(const MI_DISP_PubAttr_t& attr, uint32_t* width, uint32_t* height);

enum class Op : uint32_t {
    Hello = 1,   // reply carries the memory's descriptor and the panel size
    Allocate,    // a[0] bytes of video memory; reply v[0] = offset within video memory
    Release,     // a[0] = offset
    ShowLayer,   // a: offset, width, height, pitch, DirectFB pixel format, premultiplied, counts as a flip
    HideLayer,   //
    Subscribe,   // the connection receives InputEvents from now on and sends nothing more
    Key,         // a[0] = DirectFB key symbol: press and release
    Move,        // a[0], a[1]: pointer position
    Click,       // a[0], a[1]: move there, then press and release the left button
    Home,        // text: the URL; sent on to the supervisor
    QueryLayer,  // reply v: offset, width, height, pitch, format, premultiplied; flag: shown
    SoundStart,  // a[0]: sample rate in Hz, a[1]: channels; the connection owns the output until SoundStop
    SoundStop,   //
};

struct Request {
    Op op;
    int32_t a[7];
    char text[256];
};

struct Reply {
    int32_t status;  // 0 or a negative errno
    int32_t flag;    // a second answer: whether the layer is shown
    int64_t v[6];
};

enum class InputKind : uint32_t { KeyDown, KeyUp, Motion, ButtonDown, ButtonUp, Wheel };

struct InputEvent {
    InputKind kind;
    int32_t key;  // DirectFB key symbol, button index, or wheel steps
    int32_t x;
    int32_t y;
};

}  // namespace board
