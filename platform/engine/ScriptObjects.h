#pragma once

#include <cairo.h>
#include <cjson/cJSON.h>
#include <stdint.h>

#include <list>
#include <map>
#include <memory>
#include <string>

#include "VJSContext.h"
#include "VJSObject.h"

class WebView;

/// The script objects of one view, by the ids that its pages know them by. Each lives until its element
/// is collected, its document goes away or the view ends.
class ScriptObjects {
public:
    explicit ScriptObjects(WebView& view) : m_view(view) {}
    ~ScriptObjects();
    ScriptObjects(const ScriptObjects&) = delete;
    ScriptObjects& operator=(const ScriptObjects&) = delete;

    /// Answers "create", "has", "get", "set", "call", "release" and "geometry" from the page's script.
    std::string Handle(const std::string& op, const cJSON* call);
    /// The document of `frame` is going away.
    void ForgetFrame(uint64_t frame);
    /// The documents of the web process that knew the view as `pageId` are gone.
    void ForgetPage(uint64_t pageId);
    /// Lets the visual objects that meet (x, y, width, height) paint over the page.
    void Paint(cairo_t* cr, int x, int y, int width, int height);

    void Dispatch(const VJSContext& context, const char* name, const std::list<VJSValue>& args);
    void Invalidate(uint32_t id, int x, int y, int width, int height);
    void FullScreen(const VJSContext& context, bool on);

    static cJSON* ValueToJson(const VJSValue& value);
    static VJSValue ValueFromJson(const cJSON* json);

private:
    struct Entry {
        std::unique_ptr<VJSObject> object;
        std::unique_ptr<VJSContext> context;
    };

    std::string Create(const cJSON* call);
    /// The entry of the call's object when the call's frame made it, else null.
    Entry* Find(const cJSON* call);
    void Destroy(std::map<uint32_t, Entry>::iterator entry);
    void UpdateGeometry(const cJSON* call);

    WebView& m_view;
    std::map<uint32_t, Entry> m_objects;
    uint32_t m_nextId = 1;
};
