#include "EngineTest.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>

#include "support/TimeScale.h"

namespace enginetest {

namespace {

// Each test process keeps its cookies and storage in a home of its own, so that tests run side by side.
class Home : public ::testing::Environment {
public:
    void SetUp() override {
        // A death test's child runs in its parent's home, which the parent removes.
        const char* inherited = getenv("VELTO_HOME");
        if (inherited != nullptr && strstr(inherited, "/velto-engine-test-") != nullptr) {
            return;
        }
        char* dir = g_dir_make_tmp("velto-engine-test-XXXXXX", nullptr);
        ASSERT_NE(dir, nullptr);
        m_dir = dir;
        g_free(dir);
        setenv("VELTO_HOME", m_dir.c_str(), 1);
    }
    void TearDown() override {
        if (!m_dir.empty()) {
            nftw(
                m_dir.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); },
                16, FTW_DEPTH | FTW_PHYS);
        }
    }

private:
    std::string m_dir;
};

const auto* g_home = ::testing::AddGlobalTestEnvironment(new Home);

gboolean Wake(gpointer) {
    return G_SOURCE_CONTINUE;
}

View* Self(void* user) {
    return static_cast<View*>(user);
}

void Record(void* user, const std::string& line) {
    Self(user)->events.push_back(line);
}

// Runs the default context until `done` holds or `seconds` of real time have passed.
bool IterateUntil(const std::function<bool()>& done, double seconds) {
    guint tick = g_timeout_add(20, Wake, nullptr);
    gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC);
    bool met = done();
    while (!met && g_get_monotonic_time() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        met = done();
    }
    g_source_remove(tick);
    return met;
}

}  // namespace

bool RunUntil(const std::function<bool()>& done, double seconds) {
    return IterateUntil(done, seconds * test::TimeScale());
}

// A quiet spell lasts as long as asked: a slower machine is no reason to watch longer.
void RunFor(double seconds) {
    IterateUntil([] { return false; }, seconds);
}

Server::Server() {
    // WebKit keeps its connections open, and a server that waits for them to close stops slowly.
    m_server.set_keep_alive_max_count(1);
    // Nor for the connections it opens ahead of requests that never come.
    m_server.set_keep_alive_timeout(1);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) {
        std::this_thread::yield();
    }
}

Server::~Server() {
    m_server.stop();
    m_thread.join();
}

void Server::Page(const std::string& path, const std::string& body, const std::string& type) {
    m_server.Get(path, [body, type](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, type.c_str());
    });
}

std::string Server::Origin() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::string Server::Url(const std::string& path) const {
    return Origin() + path;
}

std::string Html(const std::string& body, const std::string& head) {
    return "<!DOCTYPE html><html><head><meta charset='utf-8'>" + head +
           "<style>body{margin:0}</style></head><body>" + body + "</body></html>";
}

webview_callbacks View::Callbacks() {
    webview_callbacks cb{};
    cb.page_updated = [](void* user, int x, int y, int width, int height) {
        ++Self(user)->damages;
        Self(user)->areas.push_back({x, y, width, height});
    };
    cb.console_message = [](void* user, const char* m) { Record(user, std::string("console:") + m); };
    cb.script_alert = [](void* user, const char* m) { Record(user, std::string("alert:") + m); };
    cb.script_confirm = [](void* user, const char* m) {
        Record(user, std::string("confirm:") + m);
        return Self(user)->confirmAnswer;
    };
    cb.script_prompt = [](void* user, const char* m, const char* d, int) {
        Record(user, std::string("prompt:") + m + "|" + d);
        return true;
    };
    cb.document_resized = [](void* user, int w, int h) {
        Record(user, "resized:" + std::to_string(w) + "x" + std::to_string(h));
    };
    cb.loading_started = [](void* user) { Record(user, "started"); };
    cb.loading_finished = [](void* user) { Record(user, "finished"); };
    cb.loading_progress = [](void* user, double) { Record(user, "progress"); };
    cb.loading_failed = [](void* user, int code, const char* url, const char*) {
        Record(user, "failed:" + std::to_string(code) + ":" + url);
    };
    cb.url_changed = [](void* user, int kind, const char* url) {
        Record(user, "url:" + std::to_string(kind) + ":" + url);
        return !Self(user)->refuseNavigations;
    };
    cb.history_load = [](void* user, const char* url) {
        Record(user, std::string("history:") + url);
        return true;
    };
    cb.redirect = [](void* user, const char* url) {
        Record(user, std::string("redirect:") + url);
        return true;
    };
    cb.platform_message = [](void* user, const char* name, const char* value) {
        Record(user, std::string("platform:") + name + "=" + value);
        if (Self(user)->onPlatform) {
            Self(user)->onPlatform(name, value);
        }
    };
    cb.ime_state = [](void* user, int active, int type, int) {
        Record(user, "ime:" + std::to_string(active) + ":" + std::to_string(type));
    };
    cb.before_first_script = [](void* user, int flag) {
        Record(user, "first-script:" + std::to_string(flag));
        if (Self(user)->onBeforeFirstScript) {
            Self(user)->onBeforeFirstScript(flag);
        }
    };
    cb.script_close_window = [](void* user) { Record(user, "close"); };
    cb.cursor_changed = [](void* user, int type) { Record(user, "cursor:" + std::to_string(type)); };
    cb.script_history_action = [](void* user, int steps, int ok, int flag) {
        Record(user, "script-history:" + std::to_string(steps) + ":" + std::to_string(ok) + ":" +
                         std::to_string(flag));
    };
    cb.title_changed = [](void* user, const char* title) { Record(user, std::string("title:") + title); };
    cb.favicon_changed = [](void* user, const char* icon) { Record(user, std::string("favicon:") + icon); };
    cb.network_info_active = [](void* user, int active) {
        Record(user, "netinfo:" + std::to_string(active));
    };
    return cb;
}

View::View(uint32_t background, int width, int height) : m_width(width), m_height(height) {
    static const webview_callbacks callbacks = Callbacks();
    m_view = webview_create(&callbacks, this, width, height, background);
}

View::~View() {
    webview_destroy(m_view);
}

bool View::WaitFor(const std::string& event, double seconds) {
    return RunUntil([&] { return Has(event); }, seconds);
}

bool View::Has(const std::string& event) const {
    for (const auto& line : events) {
        if (line == event) {
            return true;
        }
    }
    return false;
}

size_t View::Count(const std::string& prefix) const {
    size_t count = 0;
    for (const auto& line : events) {
        count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    }
    return count;
}

std::string View::Message(const std::string& name) const {
    std::string prefix = "platform:" + name + "=";
    for (auto line = events.rbegin(); line != events.rend(); ++line) {
        if (line->compare(0, prefix.size(), prefix) == 0) {
            return line->substr(prefix.size());
        }
    }
    return "<none>";
}

bool View::Load(const std::string& url) {
    size_t before = Count("finished") + Count("failed:");
    webview_loadurl(m_view, url.c_str());
    return RunUntil([&] { return Count("finished") + Count("failed:") > before; });
}

bool View::Eval(const std::string& script) {
    events.erase(std::remove(events.begin(), events.end(), "platform:done="), events.end());
    webview_execute(m_view, (script + ";velto.sendPlatformMessage('done', '')").c_str());
    return WaitFor("platform:done=");
}

uint32_t View::Pixel(int x, int y) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height);
    cairo_t* cr = cairo_create(surface);
    webview_paint(m_view, cr, 0, 0, m_width, m_height);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    uint32_t pixel =
        *reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface) + x * 4);
    cairo_surface_destroy(surface);
    return pixel;
}

void View::Key(int code, const char* text) {
    webview_key_input_t key{1, 0, code, text};
    webview_keyboard_input(m_view, &key);
    key.pressed = 0;
    webview_keyboard_input(m_view, &key);
}

}  // namespace enginetest
