// Plays one clip through the player factory on the board and prints how long the first picture took to
// reach the video plane from the program's start, and the process's CPU time for the whole clip.
// Usage (on the board): media_bench CLIP

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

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

// The board's count of pictures shown, from its own verb beside this program.
long VideoFrames(const std::string& board) {
    std::unique_ptr<FILE, int (*)(FILE*)> stats(popen((board + " stats").c_str(), "r"), pclose);
    char text[512] = {};
    if (!stats || fread(text, 1, sizeof(text) - 1, stats.get()) == 0) {
        return -1;
    }
    const char* field = strstr(text, "\"video_frames\"");
    return field != nullptr ? strtol(strchr(field, ':') + 1, nullptr, 10) : -1;
}

std::string BoardTool() {
    char self[4096] = {};
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string path(self, length > 0 ? static_cast<size_t>(length) : 0);
    return path.substr(0, path.rfind('/') + 1) + "velto-board";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s CLIP\n", argv[0]);
        return 2;
    }
    const std::string board = BoardTool();
    const long before = VideoFrames(board);
    if (MI_SYS_Init() != MI_SUCCESS || before < 0) {
        fprintf(stderr, "no board\n");
        return 1;
    }
    InitDemuxerRegistry();
    InitVideoPlayback();
    Mark("set up");
    EndClient client;
    std::unique_ptr<VeltoPlayer> player(GetPlayerFactory()->CreatePlayer(&client));
    player->load(argv[1]);
    player->play();
    double firstFrame = -1;
    while (!client.ended && !client.failed) {
        if (firstFrame < 0 && VideoFrames(board) > before) {
            firstFrame = MillisecondsSince(kStart);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(firstFrame < 0 ? 2 : 20));
    }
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
    printf("first_frame_ms=%.0f\ncpu_ms=%.0f\n", firstFrame, cpu);
    return 0;
}
