#pragma once

// Shared by the engine's tests: a view whose callbacks are recorded, a loopback HTTP server, and a main
// loop that runs until a condition holds or a deadline passes.

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "webview.h"

namespace enginetest {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

/// Runs the main loop until `done` answers true; false when `seconds` (grown by the tests' time scale)
/// passed first.
bool RunUntil(const std::function<bool()>& done, double seconds = 30);
/// Runs the main loop for `seconds` whatever happens: for checking that nothing does.
void RunFor(double seconds);

/// An HTTP server on 127.0.0.1 with a port of its own, serving what a test puts in it.
class Server {
public:
    Server();
    ~Server();
    void Page(const std::string& path, const std::string& body, const std::string& type = "text/html");
    std::string Url(const std::string& path) const;
    std::string Origin() const;
    httplib::Server& Http() { return m_server; }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

/// A view of kWidth x kHeight with every callback recorded in order, as "name:argument" lines.
class View {
public:
    explicit View(uint32_t background = 0xFFFFFFFF, int width = kWidth, int height = kHeight);
    ~View();
    webview_t* get() const { return m_view; }

    /// Loads `url` and runs until it finished loading (or failed).
    bool Load(const std::string& url);
    /// Runs `script` in the page and waits for the platform message "done" it must send.
    bool Eval(const std::string& script);
    bool WaitFor(const std::string& event, double seconds = 30);
    bool Has(const std::string& event) const;
    size_t Count(const std::string& prefix) const;
    /// The value of the last platform message called `name`, or "<none>".
    std::string Message(const std::string& name) const;
    /// Paints the whole view into a new image and answers the pixel at (x, y) as 0xAARRGGBB.
    uint32_t Pixel(int x, int y);
    void Key(int code, const char* text = "");

    std::vector<std::string> events;
    int damages = 0;
    struct Area {
        int x, y, width, height;
    };
    std::vector<Area> areas;  // of every update
    bool confirmAnswer = true;
    bool refuseNavigations = false;
    std::function<void(const char*, const char*)> onPlatform;
    std::function<void(int)> onBeforeFirstScript;

private:
    static webview_callbacks Callbacks();
    webview_t* m_view = nullptr;
    int m_width, m_height;
};

/// A page that reports to the test: `velto.sendPlatformMessage(name, value)`.
std::string Html(const std::string& body, const std::string& head = "");

}  // namespace enginetest
