// Plays one clip through the player factory on the board and prints how long the first picture took to
// reach the video plane from the program's start, the process's CPU time for the whole clip, and how many of
// its pictures the plane showed.
// Usage (on the board): media_bench CLIP

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "BoardLink.h"
#include "VeltoPlayer.h"
#include "media/DemuxerRegistry.h"
#include "media/VeltoPlayerFactoryImpl.h"
#include "mi_sys.h"

namespace {

const auto kStart = std::chrono::steady_clock::now();

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Where the time to the first picture goes, on the standard error.
void Mark(const char* what) {
    fprintf(stderr, "%s at %.0f ms\n", what, MillisecondsSince(kStart));
}

class EndClient : public VeltoClient {
public:
    void notifyStartLoad() override {}
    void notifyMetaReady(int, int, double, bool, bool) override { Mark("metadata"); }
    void notifyBuffering() override {}
    void notifyBuffered() override { Mark("buffered"); }
    void notifyBufferIdle() override {}
    void notfiySeeked(bool) override {}
    void notifyEOS() override { ended = true; }
    void notifyPosition(double) override {}
    void notifyNetworkError() override { failed = true; }
    void notifyDecoderError() override { failed = true; }
    void notifyResourceRevoked() override {}
    void notifyVolumeChange(double, bool) override {}
    void invalidateRect(int, int, int, int) override {}

    std::atomic<bool> ended{false};
    std::atomic<bool> failed{false};
};

// The board's count of pictures shown, read from its memory: asking costs the player nothing.
uint64_t VideoFrames(const board::BoardLink& link) {
    return link.shared().counters[size_t(board::Counter::VideoFrames)].load();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s CLIP\n", argv[0]);
        return 2;
    }
    board::BoardLink* link = board::BoardLink::Get();
    if (link == nullptr || MI_SYS_Init() != MI_SUCCESS) {
        fprintf(stderr, "no board\n");
        return 1;
    }
    const uint64_t before = VideoFrames(*link);
    InitDemuxerRegistry();
    InitVideoPlayback();
    Mark("set up");
    EndClient client;
    std::unique_ptr<VeltoPlayer> player(GetPlayerFactory()->CreatePlayer(&client));
    player->load(argv[1]);
    player->play();
    double firstFrame = -1;
    while (!client.ended && !client.failed) {
        if (firstFrame < 0 && VideoFrames(*link) > before) {
            // When the board put the picture on the plane, not when this loop saw it.
            const std::chrono::steady_clock::time_point shown{
                std::chrono::nanoseconds(link->shared().video.shownNs.load())};
            firstFrame = std::chrono::duration<double, std::milli>(shown - kStart).count();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(firstFrame < 0 ? 2 : 20));
    }
    const uint64_t shown = VideoFrames(*link) - before;
    player->stop();
    player.reset();
    TermVideoPlayback();
    TermDemuxerRegistry();
    MI_SYS_Exit();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpu = usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 +
                       usage.ru_stime.tv_sec * 1000.0 + usage.ru_stime.tv_usec / 1000.0;
    if (client.failed || firstFrame < 0) {
        fprintf(stderr, "the clip did not play\n");
        return 1;
    }
    printf("first_frame_ms=%.0f\ncpu_ms=%.0f\nframes=%llu\n", firstFrame, cpu,
           static_cast<unsigned long long>(shown));
    return 0;
}
