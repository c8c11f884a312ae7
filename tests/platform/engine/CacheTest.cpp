#include <cairo.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "EngineTest.h"
#include "VeltoCacheStorage.h"

using namespace enginetest;

namespace {

// Keeps in memory every response to a URL that it accepts, as the engine hands it over.
class MemoryStorage : public VeltoCacheStorage {
public:
    struct Entry : VeltoCacheEntry {
        std::string url, head, body;
    };

    bool LoadCache(const char* url, VeltoCacheClient* client) override {
        auto found = stored.find(url);
        if (found == stored.end()) {
            return false;
        }
        client->OnLoadStart();
        const std::string& head = found->second.first;
        for (size_t at = 0; at < head.size();) {
            size_t end = head.find('\n', at);
            client->OnLoadHead(head.data() + at, static_cast<int>(end + 1 - at));
            at = end + 1;
        }
        const std::string& body = found->second.second;
        for (size_t at = 0; at < body.size(); at += 1024) {
            client->OnLoadBody(body.data() + at, static_cast<int>(std::min<size_t>(1024, body.size() - at)));
        }
        client->OnLoadFinish();
        return true;
    }
    bool CacheStart(const char* url, VeltoCacheEntry** entry) override {
        if (accept.count(url) == 0) {
            *entry = nullptr;
            return false;
        }
        auto made = std::make_unique<Entry>();
        made->url = url;
        *entry = made.get();
        open.push_back(std::move(made));
        return true;
    }
    void CacheHead(VeltoCacheEntry* entry, const void* data, int len) override {
        static_cast<Entry*>(entry)->head.append(static_cast<const char*>(data), static_cast<size_t>(len));
    }
    void CacheBody(VeltoCacheEntry* entry, const void* data, int len) override {
        static_cast<Entry*>(entry)->body.append(static_cast<const char*>(data), static_cast<size_t>(len));
    }
    void CacheFinish(VeltoCacheEntry* entry, bool failed) override {
        auto* done = static_cast<Entry*>(entry);
        (failed ? this->failed : finished).insert(done->url);
        if (!failed) {
            stored[done->url] = {done->head, done->body};
        }
    }

    void Put(const std::string& url, const std::string& type, const std::string& body,
             const std::string& extra = "") {
        stored[url] = {"HTTP/1.1 200 OK\nContent-Type: " + type + "\n" + extra, body};
    }

    std::set<std::string> accept, finished, failed;
    std::map<std::string, std::pair<std::string, std::string>> stored;  // head and body by URL
    std::vector<std::unique_ptr<Entry>> open;
};

class Cache : public ::testing::Test {
protected:
    void SetUp() override {
        VeltoCacheStorage::InstallCacheStorage(&storage);
        ASSERT_NE(view.get(), nullptr);
    }
    void TearDown() override { VeltoCacheStorage::InstallCacheStorage(nullptr); }
    MemoryStorage storage;
    View view;
};

// A one-coloured PNG of 8 x 8.
std::string Png(uint32_t argb) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* out, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(surface);
    return png;
}

TEST_F(Cache, OffersOnlyTheCompleteSuccessfulGetsThatTheStorageAccepts) {
    Server server;
    server.Page("/a.js", "velto.sendPlatformMessage('a', 'ran')", "text/javascript");
    server.Page("/s.css", "body{background:#00ff00}", "text/css");
    server.Page("/i.png", Png(0xFF0000FF), "image/png");
    server.Page("/data", "some data", "text/plain");
    server.Http().Post("/post", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("posted", "text/plain");
    });
    server.Http().Get("/missing.js", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("velto.sendPlatformMessage('missing', 'ran')", "text/javascript");
    });
    server.Http().Get("/moved.js", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/a.js?again");
    });
    server.Http().Get("/cut.js", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(1000, "text/javascript",
                                      [](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset > 0) {
                                              return false;  // the connection drops after the first part
                                          }
                                          sink.write("// only a part", 14);
                                          return true;
                                      });
    });
    server.Page("/page",
                Html("<link rel='stylesheet' href='/s.css'><img src='/i.png'>"
                     "<script src='/a.js'></script><script src='/missing.js'></script>"
                     "<script src='/moved.js'></script><script src='/cut.js'></script>"
                     "<script>fetch('/data').then(r => r.text()).then(() => fetch('/post', "
                     "{method: 'POST', body: 'x'})).then(() => velto.sendPlatformMessage('done', ''))"
                     "</script>"));
    for (const char* path :
         {"/page", "/a.js", "/s.css", "/i.png", "/data", "/post", "/missing.js", "/moved.js", "/cut.js"}) {
        storage.accept.insert(server.Url(path));
    }
    ASSERT_TRUE(view.Load(server.Url("/page")));
    ASSERT_TRUE(view.WaitFor("platform:done="));
    std::set<std::string> expected;
    for (const char* path : {"/page", "/a.js", "/s.css", "/i.png", "/data"}) {
        expected.insert(server.Url(path));
    }
    ASSERT_TRUE(RunUntil([&] { return storage.finished == expected; }, 10));
    RunFor(0.3);
    EXPECT_EQ(storage.finished, expected) << "a POST, an error, a redirect and a cut body are not offered";
    EXPECT_TRUE(storage.failed.empty() || storage.failed == std::set<std::string>{server.Url("/cut.js")});
    const auto& [head, body] = storage.stored[server.Url("/s.css")];
    EXPECT_EQ(body, "body{background:#00ff00}");
    EXPECT_EQ(head.rfind("HTTP/1.1 200 OK\n", 0), 0u) << head;
    EXPECT_NE(head.find("Content-Type: text/css\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Content-Length"), std::string::npos) << "the stored body is the whole of it";
}

TEST_F(Cache, ServesWhatItHoldsWithTheServerGone) {
    std::string origin, other;
    {
        Server gone, elsewhere;  // their ports refuse once they are gone
        origin = gone.Origin();
        other = elsewhere.Origin();
    }
    storage.Put(origin + "/app/page", "text/html; charset=utf-8",
                Html("<div id='box' style='width:40px;height:40px'></div>"
                     "<script src='app.js'></script>"
                     "<script>velto.sendPlatformMessage('origin', location.origin + location.pathname);"
                     "const read = u => fetch(u).then(r => r.text(), () => 'refused');"
                     "Promise.all([read('data.txt'), read('" +
                         other + "/open.txt'), read('" + other +
                         "/closed.txt'), read('uncached.txt')]).then(a => velto.sendPlatformMessage('reads', "
                         "a.join('|')))</script>",
                     "<link rel='stylesheet' href='style/app.css'>"));
    storage.Put(origin + "/app/app.js", "text/javascript", "velto.sendPlatformMessage('script', 'cached')");
    storage.Put(origin + "/app/style/app.css", "text/css", "#box{background:url(\"../img/red.png\")}");
    storage.Put(origin + "/app/img/red.png", "image/png", Png(0xFFFF0000));
    storage.Put(origin + "/app/data.txt", "text/plain", "mine");
    storage.Put(other + "/open.txt", "text/plain", "shared", "Access-Control-Allow-Origin: *\n");
    storage.Put(other + "/closed.txt", "text/plain", "private");

    ASSERT_TRUE(view.Load(origin + "/app/page"));
    EXPECT_TRUE(view.WaitFor("platform:script=cached"));
    EXPECT_TRUE(view.Has("platform:origin=" + origin + "/app/page")) << "the document keeps its origin";
    ASSERT_TRUE(view.WaitFor("platform:reads=mine|shared|refused|refused"))
        << view.Message("reads") << ": only what the network's answers allowed is readable";
    EXPECT_TRUE(RunUntil([&] { return view.Pixel(20, 20) == 0xFFFF0000; }, 10))
        << std::hex << view.Pixel(20, 20) << ": the sheet's image, named relative to the sheet";
}

// The head's type is read as the network's would be: a quoted charset, its name in any case, other
// parameters beside it. 0xC1 is one letter in KOI8-R and another in the default charset.
TEST_F(Cache, ReadsACachedDocumentInTheCharsetItsTypeNames) {
    std::string origin;
    {
        Server gone;
        origin = gone.Origin();
    }
    const char* types[] = {"text/html; charset=koi8-r", "text/html; charset=\"KOI8-R\"",
                           "text/html;Charset=koi8-r", "text/html; q=1; charset=koi8-r; level=1"};
    for (size_t i = 0; i < std::size(types); ++i) {
        SCOPED_TRACE(types[i]);
        const std::string name = "read" + std::to_string(i), url = origin + "/" + name;
        storage.Put(
            url, types[i],
            "<!DOCTYPE html><p id='t'>\xc1</p><script>velto.sendPlatformMessage('" + name +
                "', document.characterSet + ':' + document.getElementById('t').textContent)</script>");
        ASSERT_TRUE(view.Load(url));
        EXPECT_TRUE(view.WaitFor("platform:" + name + "=KOI8-R:\xd0\xb0")) << view.Message(name);
    }
}

}  // namespace
