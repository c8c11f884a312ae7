#include "Verbs.h"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Compositor.h"
#include "Handles.h"
#include "KeyNames.h"
#include "mi/BoardLink.h"

namespace board {
namespace {

int Fail(const std::string& message) {
    fprintf(stderr, "velto-board: %s\n", message.c_str());
    return 1;
}

constexpr char kNoBoard[] = "no board is running (start one with: velto-board run -- COMMAND)";
constexpr char kInputFull[] =
    "the program on the board takes no more input: the events that found it full are lost";

// One request on a connection of its own; false with a line printed when no board answers.
bool Call(const Request& request, Reply* reply) {
    const UniqueFd fd(BoardLink::ConnectRaw());
    if (!fd.valid()) {
        Fail(kNoBoard);
        return false;
    }
    const bool ok = send(fd.get(), &request, sizeof(request), MSG_NOSIGNAL) == sizeof(request) &&
                    recv(fd.get(), reply, sizeof(*reply), 0) == sizeof(*reply);
    if (!ok) {
        Fail("the board did not answer");
    }
    return ok;
}

bool ParseCoordinate(const std::string& text, int32_t* value) {
    char* end = nullptr;
    errno = 0;
    const long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || v < 0 || v >= 1 << 16) {
        return false;
    }
    *value = int32_t(v);
    return true;
}

int InputFailure(int status) {
    switch (status) {
        case -ENOTCONN:
            return Fail("no program on the board takes input");
        case -EAGAIN:
            return Fail(kInputFull);
        default:
            return Fail(strerror(-status));
    }
}

}  // namespace

int KeyVerb(const std::vector<std::string>& names) {
    if (names.empty()) {
        return Fail("usage: velto-board key NAME...");
    }
    std::vector<int32_t> symbols;
    for (const std::string& name : names) {
        const auto symbol = KeySymbol(name);
        if (!symbol) {
            return Fail("unknown key name: " + name);
        }
        symbols.push_back(*symbol);
    }
    for (const int32_t symbol : symbols) {
        Request request{};
        request.op = Op::Key;
        request.a[0] = symbol;
        Reply reply{};
        if (!Call(request, &reply)) {
            return 1;
        }
        if (reply.status != 0) {
            return InputFailure(reply.status);
        }
    }
    return 0;
}

int PointerVerb(bool click, const std::vector<std::string>& args) {
    Request request{};
    request.op = click ? Op::Click : Op::Move;
    if (args.size() != 2 || !ParseCoordinate(args[0], &request.a[0]) ||
        !ParseCoordinate(args[1], &request.a[1])) {
        return Fail(std::string("usage: velto-board ") + (click ? "click" : "move") + " X Y");
    }
    Reply reply{};
    if (!Call(request, &reply)) {
        return 1;
    }
    return reply.status == 0 ? 0 : InputFailure(reply.status);
}

int HomeVerb(const std::vector<std::string>& args) {
    Request request{};
    request.op = Op::Home;
    if (args.size() > 1) {
        return Fail("usage: velto-board home [URL]");
    }
    if (!args.empty() && args[0].size() >= sizeof(request.text)) {
        return Fail("the URL is longer than 255 bytes");
    }
    if (!args.empty()) {
        memcpy(request.text, args[0].data(), args[0].size());
    }
    Reply reply{};
    if (!Call(request, &reply)) {
        return 1;
    }
    if (reply.status == -ENXIO) {
        return Fail("no supervisor reads /tmp/velto_svc_input");
    }
    return reply.status == 0 ? 0 : Fail(strerror(-reply.status));
}

int ScreenshotVerb(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Fail("usage: velto-board screenshot FILE.png");
    }
    BoardLink* link = BoardLink::Get();
    if (link == nullptr) {
        return Fail(kNoBoard);
    }
    Request request{};
    request.op = Op::QueryLayer;
    Reply reply{};
    if (!link->Call(request, &reply)) {
        return Fail("the board did not answer");
    }
    const LayerView layer{reply.flag != 0,      uint64_t(reply.v[0]), uint32_t(reply.v[1]),
                          uint32_t(reply.v[2]), uint32_t(reply.v[3]), uint32_t(reply.v[4]),
                          reply.v[5] != 0};
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    if (!Compositor(link->base()).Compose(layer, &pixels, &width, &height)) {
        return Fail("the panel has no valid size");
    }
    std::string error;
    if (!WritePng(args[0], pixels, width, height, &error)) {
        return Fail("cannot write " + args[0] + ": " + error);
    }
    return 0;
}

int StatsVerb(const std::vector<std::string>& args) {
    if (!args.empty()) {
        return Fail("usage: velto-board stats");
    }
    BoardLink* link = BoardLink::Get();
    if (link == nullptr) {
        return Fail(kNoBoard);
    }
    const auto count = [&](Counter c) {
        return static_cast<unsigned long long>(link->shared().counters[size_t(c)].load());
    };
    printf(
        "{\"flips\": %llu, \"fills\": %llu, \"blits\": %llu, \"video_frames\": %llu, \"video_decoded\": "
        "%llu, \"audio_samples\": %llu}\n",
        count(Counter::Flips), count(Counter::Fills), count(Counter::Blits), count(Counter::VideoFrames),
        count(Counter::VideoDecoded), count(Counter::AudioSamples));
    return 0;
}

}  // namespace board
