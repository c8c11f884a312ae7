#include "VJSObject.h"

#include <glib.h>

#include <cmath>

#include "Engine.h"
#include "MediaElements.h"
#include "ScriptObjects.h"
#include "WebView.h"

namespace {

ScriptObjects* ObjectsOf(const VJSContext* context) {
    Engine* engine = Engine::Existing();
    WebView* view = context != nullptr && engine != nullptr ? engine->FindView(context->pageId) : nullptr;
    return view != nullptr ? &view->Objects() : nullptr;
}

struct PendingInvalidate {
    uint64_t pageId;
    uint32_t id;
    int x, y, width, height;
};

}  // namespace

double VJSValue::GetNumber() const {
    return m_type == Number ? m_value.number : NAN;
}

const std::string& VJSValue::Empty() {
    static const std::string empty;
    return empty;
}

VJSObject::VJSObject() = default;
VJSObject::~VJSObject() = default;

bool VJSObject::hasMethod(const char* name) {
    return name != nullptr && m_methods.count(name) != 0;
}
bool VJSObject::hasProperty(const char* name) {
    return name != nullptr && m_properties.count(name) != 0;
}
bool VJSObject::hasEvent(const char* name) {
    return name != nullptr && m_events.count(name) != 0;
}
bool VJSObject::hasAttrEvent(const char* name) {
    return name != nullptr && m_attrEvents.count(name) != 0;
}

bool VJSObject::getProperty(const char* name, VJSValue& out) {
    if (GetProperty(name, out)) {
        return true;
    }
    auto found = m_values.find(name);
    if (found != m_values.end()) {
        out = found->second;
        return true;
    }
    out.SetUndefined();
    return hasProperty(name);
}

bool VJSObject::setProperty(const char* name, VJSValue& value) {
    if (SetProperty(name, value)) {
        return true;
    }
    if (!hasProperty(name)) {
        return false;
    }
    m_values[name] = value;
    return true;
}

bool VJSObject::getAttrEvent(const char* name, VJSValue& out) {
    out.SetUndefined();
    return false;
}

bool VJSObject::setAttrEvent(const char* name, VJSValue& handler, VJSValue& previous, void* reserved) {
    return false;
}

bool VJSObject::callMethod(const char* name, VJSValue& self, std::vector<VJSValue>& args, VJSValue& result,
                           void* reserved) {
    result.SetUndefined();
    return CallMethod(name, args, result, reserved);
}

void VJSObject::AddProperty(const char* name) {
    m_properties.insert(name);
}
void VJSObject::AddMethod(const char* name) {
    m_methods.insert(name);
}

void VJSEventTargetObject::AddEvent(const char* name, bool listener) {
    (listener ? m_events : m_attrEvents).insert(name);
}

void VJSEventTargetObject::DispatchEvent(const char* name, std::list<VJSValue>& args, VJSValue& result) {
    result.SetUndefined();
    if (ScriptObjects* objects = ObjectsOf(m_context); objects != nullptr && name != nullptr) {
        objects->Dispatch(*m_context, name, args);
    }
}

void VJSVisualObject::InvalidateRect(int x, int y, int width, int height) {
    if (m_context == nullptr || width <= 0 || height <= 0) {
        return;
    }
    auto* pending = new PendingInvalidate{m_context->pageId, m_context->id, x, y, width, height};
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) {
            auto* p = static_cast<PendingInvalidate*>(data);
            Engine* engine = Engine::Existing();
            if (WebView* view = engine != nullptr ? engine->FindView(p->pageId) : nullptr) {
                view->Objects().Invalidate(p->id, p->x, p->y, p->width, p->height);
            }
            return G_SOURCE_REMOVE;
        },
        pending, [](gpointer data) { delete static_cast<PendingInvalidate*>(data); });
}

std::string VJSVisualObject::ResolveURL(const std::string& url) {
    if (m_context == nullptr || m_context->base.empty()) {
        return url;
    }
    char* resolved = g_uri_resolve_relative(m_context->base.c_str(), url.c_str(), G_URI_FLAGS_NONE, nullptr);
    std::string out = resolved != nullptr ? resolved : url;
    g_free(resolved);
    // What the object fetches with it is read by the players, which read files and more: a page of the web
    // reaches no more of it than its media elements do.
    return MediaElements::MayPlay(out, m_context->document) ? out : std::string();
}

void VJSVisualObject::RequestFullScreenMode(bool on) {
    if (ScriptObjects* objects = ObjectsOf(m_context)) {
        objects->FullScreen(*m_context, on);
    }
}
