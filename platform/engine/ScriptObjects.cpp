#include "ScriptObjects.h"

#include <glib.h>

#include <cmath>
#include <vector>

#include "CairoGC.h"
#include "EngineLog.h"
#include "Json.h"
#include "WebView.h"

namespace {

constexpr size_t kMaxName = 256;
constexpr int kMaxArguments = 64;
constexpr int kMaxCoordinate = 1 << 20;

enum class NameKind : int { None = 0, Method = 1, Property = 2, Event = 3 };

std::string Reply(cJSON* json) {
    JsonPtr owned(json);
    return JsonPrint(owned.get());
}

// A name from the page, or "" when it is none a script object could declare.
std::string NameOf(const cJSON* call) {
    std::string name = JsonString(call, "name");
    return name.size() <= kMaxName ? name : "";
}

}  // namespace

ScriptObjects::~ScriptObjects() {
    while (!m_objects.empty()) {
        Destroy(m_objects.begin());
    }
}

cJSON* ScriptObjects::ValueToJson(const VJSValue& value) {
    switch (value.GetType()) {
        case VJSValue::Null:
            return cJSON_CreateNull();
        case VJSValue::Boolean:
            return cJSON_CreateBool(value.GetBoolean());
        case VJSValue::Number: {
            double number = value.GetNumber();
            if (std::isfinite(number)) {
                return cJSON_CreateNumber(number);
            }
            cJSON* special = cJSON_CreateObject();
            cJSON_AddStringToObject(special, "$", std::isnan(number) ? "nan" : (number > 0 ? "inf" : "-inf"));
            return special;
        }
        case VJSValue::String:
            return cJSON_CreateString(value.GetString().c_str());
        default: {
            cJSON* undefined = cJSON_CreateObject();
            cJSON_AddStringToObject(undefined, "$", "u");
            return undefined;
        }
    }
}

VJSValue ScriptObjects::ValueFromJson(const cJSON* json) {
    VJSValue value;
    if (cJSON_IsNull(json)) {
        value.SetNull();
    } else if (cJSON_IsBool(json)) {
        value.SetBoolean(cJSON_IsTrue(json));
    } else if (cJSON_IsNumber(json)) {
        value.SetNumber(json->valuedouble);
    } else if (cJSON_IsString(json)) {
        value.SetString(json->valuestring);
    } else if (cJSON_IsObject(json)) {
        std::string special = JsonString(json, "$");
        if (special == "nan") {
            value.SetNumber(NAN);
        } else if (special == "inf" || special == "-inf") {
            value.SetNumber(special == "inf" ? INFINITY : -INFINITY);
        }
    }
    return value;
}

std::string ScriptObjects::Handle(const std::string& op, const cJSON* call) {
    if (op == "create") {
        return Create(call);
    }
    if (op == "geometry") {
        UpdateGeometry(call);
        return "null";
    }
    if (op == "release") {
        auto found = m_objects.find(static_cast<uint32_t>(JsonInt(call, "id", 1, UINT32_MAX, 0)));
        if (found != m_objects.end() &&
            found->second.context->frame == static_cast<uint64_t>(JsonInt(call, "frame", 0, INT64_MAX, 0))) {
            Destroy(found);
        }
        return "null";
    }
    Entry* entry = Find(call);
    std::string name = NameOf(call);
    if (entry == nullptr || name.empty()) {
        return "null";
    }
    VJSObject* object = entry->object.get();
    cJSON* reply = cJSON_CreateObject();
    if (op == "has") {
        NameKind kind = object->hasMethod(name.c_str())     ? NameKind::Method
                        : object->hasProperty(name.c_str()) ? NameKind::Property
                        : object->hasEvent(name.c_str()) || object->hasAttrEvent(name.c_str())
                            ? NameKind::Event
                            : NameKind::None;
        cJSON_AddNumberToObject(reply, "kind", static_cast<int>(kind));
    } else if (op == "get") {
        VJSValue out;
        cJSON_AddBoolToObject(reply, "ok", object->getProperty(name.c_str(), out));
        cJSON_AddItemToObject(reply, "value", ValueToJson(out));
    } else if (op == "set") {
        VJSValue value = ValueFromJson(cJSON_GetObjectItemCaseSensitive(call, "value"));
        cJSON_AddBoolToObject(reply, "ok", object->setProperty(name.c_str(), value));
    } else if (op == "call") {
        std::vector<VJSValue> args;
        const cJSON* list = cJSON_GetObjectItemCaseSensitive(call, "args");
        const cJSON* item = nullptr;
        cJSON_ArrayForEach(item, list) {
            if (args.size() >= static_cast<size_t>(kMaxArguments)) {
                break;
            }
            args.push_back(ValueFromJson(item));
        }
        VJSValue self, result;
        bool ok = object->callMethod(name.c_str(), self, args, result, nullptr);
        cJSON_AddBoolToObject(reply, "ok", ok);
        cJSON_AddItemToObject(reply, "value", ValueToJson(result));
    }
    return Reply(reply);
}

ScriptObjects::Entry* ScriptObjects::Find(const cJSON* call) {
    auto found = m_objects.find(static_cast<uint32_t>(JsonInt(call, "id", 1, UINT32_MAX, 0)));
    // A frame reaches only its own objects.
    if (found == m_objects.end() ||
        found->second.context->frame != static_cast<uint64_t>(JsonInt(call, "frame", 0, INT64_MAX, 0))) {
        return nullptr;
    }
    return &found->second;
}

std::string ScriptObjects::Create(const cJSON* call) {
    std::string type = JsonString(call, "type");
    VJSObjectFactory* factory = m_view.Factory();
    if (type.empty() || type.size() > kMaxName || factory == nullptr) {
        return "{\"id\":0}";
    }
    std::unique_ptr<VJSObject> object(factory->ResolveObject(m_view.Handle(), type.c_str()));
    if (!object) {
        return "{\"id\":0}";
    }
    auto context = std::make_unique<VJSContext>();
    context->pageId = m_view.PageId();
    context->frame = static_cast<uint64_t>(JsonInt(call, "frame", 0, INT64_MAX, 0));
    context->id = m_nextId++;
    context->base = JsonString(call, "base");
    context->document = JsonString(call, "document");
    object->SetContext(context.get());
    bool visual = object->IsVisualObject();
    uint32_t id = context->id;
    VELTO_ENGINE_DBG("ScriptObjects: object %u of type %s", id, type.c_str());
    m_objects[id] = Entry{std::move(object), std::move(context)};
    cJSON* reply = cJSON_CreateObject();
    cJSON_AddNumberToObject(reply, "id", id);
    cJSON_AddBoolToObject(reply, "visual", visual);
    return Reply(reply);
}

void ScriptObjects::Destroy(std::map<uint32_t, Entry>::iterator entry) {
    Entry gone = std::move(entry->second);
    m_objects.erase(entry);
    gone.object->Invalidate();
    gone.object->SetContext(nullptr);
    gone.object.reset();
}

void ScriptObjects::ForgetFrame(uint64_t frame) {
    for (auto entry = m_objects.begin(); entry != m_objects.end();) {
        auto next = std::next(entry);
        if (entry->second.context->frame == frame) {
            Destroy(entry);
        }
        entry = next;
    }
}

void ScriptObjects::ForgetPage(uint64_t pageId) {
    for (auto entry = m_objects.begin(); entry != m_objects.end();) {
        auto next = std::next(entry);
        if (entry->second.context->pageId == pageId) {
            Destroy(entry);
        }
        entry = next;
    }
}

void ScriptObjects::UpdateGeometry(const cJSON* call) {
    Entry* found = Find(call);
    if (found == nullptr || !found->object->IsVisualObject()) {
        return;
    }
    VJSContext& context = *found->context;
    int x = static_cast<int>(JsonInt(call, "x", -kMaxCoordinate, kMaxCoordinate, 0));
    int y = static_cast<int>(JsonInt(call, "y", -kMaxCoordinate, kMaxCoordinate, 0));
    int width = static_cast<int>(JsonInt(call, "w", 0, kMaxCoordinate, 0));
    int height = static_cast<int>(JsonInt(call, "h", 0, kMaxCoordinate, 0));
    if (x == context.x && y == context.y && width == context.width && height == context.height) {
        return;
    }
    m_view.Damage(context.x, context.y, context.width, context.height);
    context.x = x;
    context.y = y;
    context.width = width;
    context.height = height;
    static_cast<VJSVisualObject*>(found->object.get())->OnUpdateGeometry(x, y, width, height);
    m_view.Damage(x, y, width, height);
}

void ScriptObjects::Paint(cairo_t* cr, int x, int y, int width, int height) {
    for (auto& [id, entry] : m_objects) {
        const VJSContext& c = *entry.context;
        if (!entry.object->IsVisualObject() || c.width <= 0 || c.height <= 0 || c.x >= x + width ||
            c.y >= y + height || c.x + c.width <= x || c.y + c.height <= y) {
            continue;
        }
        CairoGC gc(cr, c.x, c.y, c.width, c.height);
        static_cast<VJSVisualObject*>(entry.object.get())->OnPaint(&gc, c.x, c.y, c.width, c.height);
    }
}

void ScriptObjects::Dispatch(const VJSContext& context, const char* name, const std::list<VJSValue>& args) {
    cJSON* message = cJSON_CreateObject();
    cJSON_AddNumberToObject(message, "id", context.id);
    cJSON_AddStringToObject(message, "name", name);
    cJSON* list = cJSON_AddArrayToObject(message, "args");
    for (const VJSValue& arg : args) {
        cJSON_AddItemToArray(list, ValueToJson(arg));
    }
    m_view.SendToFrame("event", context.frame, Reply(message));
}

void ScriptObjects::Invalidate(uint32_t id, int x, int y, int width, int height) {
    auto found = m_objects.find(id);
    if (found != m_objects.end()) {
        const VJSContext& c = *found->second.context;
        m_view.Damage(c.x + x, c.y + y, width, height);
    }
}

void ScriptObjects::FullScreen(const VJSContext& context, bool on) {
    cJSON* message = cJSON_CreateObject();
    cJSON_AddNumberToObject(message, "id", context.id);
    cJSON_AddBoolToObject(message, "fullscreen", on);
    m_view.SendToFrame("event", context.frame, Reply(message));
}
