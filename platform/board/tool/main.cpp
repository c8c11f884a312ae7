// velto-board: a simulated TV to run Velto on, in a window or headless, and the verbs that drive it.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Board.h"
#include "BoardWindow.h"
#include "Verbs.h"

namespace {

constexpr char kHelp[] = R"(Usage: velto-board VERB [ARGUMENTS]

  run [--headless] -- COMMAND...   bring the board up, run COMMAND on it and exit with its status
  key NAME...                      press and release keys: DirectFB names (OK, BACK, CURSOR_DOWN, RED,
                                   EXIT) or single characters
  move X Y                         move the pointer
  click X Y                        move the pointer and click its left button
  home [URL]                       send the platform's home request to the supervisor
  screenshot FILE.png              save the panel as the viewer sees it
  stats                            print the counters since run, as JSON (video_decoded: pictures out of the
                                   decoder; audio_samples: per channel)

In the window the keyboard is the remote: arrows, Return (OK), Escape (BACK), Backspace, Home (HOME),
End (EXIT), F1 to F4 (RED, GREEN, YELLOW, BLUE), F5 PLAY, F6 PAUSE, F7 STOP, F8 INFO, Page Up and Down
(CHANNEL_UP, CHANNEL_DOWN); other keys type their characters. The mouse is the pointer.
)";

int RunVerb(const std::vector<std::string>& args, char** command) {
    bool headless = false;
    for (const std::string& arg : args) {
        if (arg == "--headless") {
            headless = true;
        } else {
            fprintf(stderr, "velto-board: unknown option of run: %s\n", arg.c_str());
            return 2;
        }
    }
    if (command == nullptr || *command == nullptr) {
        fprintf(stderr, "velto-board: usage: velto-board run [--headless] -- COMMAND...\n");
        return 2;
    }
    // The signals reach the board through its descriptor, on whichever thread serves it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGCHLD);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    std::string error;
    auto board = board::Board::Create(&error);
    if (!board) {
        fprintf(stderr, "velto-board: %s\n", error.c_str());
        return 1;
    }
    if (headless) {
        return board->Run(command);
    }
    const int status = board::BoardWindow::Run(*board, command, &error);
    if (status < 0) {
        fprintf(stderr, "velto-board: %s\n", error.c_str());
        return 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) {
        fputs(kHelp, argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string verb = argv[1];
    std::vector<std::string> args;
    char** command = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (verb == "run" && strcmp(argv[i], "--") == 0) {
            command = argv + i + 1;
            break;
        }
        args.emplace_back(argv[i]);
    }
    if (verb == "run") {
        return RunVerb(args, command);
    }
    if (verb == "key") {
        return board::KeyVerb(args);
    }
    if (verb == "move" || verb == "click") {
        return board::PointerVerb(verb == "click", args);
    }
    if (verb == "home") {
        return board::HomeVerb(args);
    }
    if (verb == "screenshot") {
        return board::ScreenshotVerb(args);
    }
    if (verb == "stats") {
        return board::StatsVerb(args);
    }
    fprintf(stderr, "velto-board: unknown verb: %s (see velto-board --help)\n", verb.c_str());
    return 2;
}
