#include "browser/ZPNStoragePlugin.h"

#include <cmath>
#include <cstring>

#include "base/Log.h"

VELTO_LOG_MODULE("zpnjsp");

namespace {

/// An index from a script number: NaN, fractions and numbers out of range give -1.
int32_t IndexOf(const VJSValue& value) {
    const double number = value.GetNumber();
    if (!std::isfinite(number) || number < 0 || number > 2147483647.0 || std::floor(number) != number) {
        return -1;
    }
    return static_cast<int32_t>(number);
}

bool IsNumber(const VJSValue& value) {
    return value.GetType() == VJSValue::Number;
}

}  // namespace

ZPNStoragePlugin::ZPNStoragePlugin(VTMainTask* mainTask, const std::string& name, const std::string& path,
                                   uint32_t capacity)
    : ZPNCommonPlugin(mainTask), ZPNURLStorage(name, path, capacity) {
    VLOG_DBG("ZPNStoragePlugin::%s\n", "ZPNStoragePlugin");
    for (const char* method : {"item", "item_json", "remove", "removeall", "refresh"}) {
        AddMethod(method);
    }
    AddProperty("size");
}

ZPNStoragePlugin::~ZPNStoragePlugin() {
    VLOG_DBG("ZPNStoragePlugin::%s\n", "~ZPNStoragePlugin");
    JSPRefresh();
}

bool ZPNStoragePlugin::GetProperty(const char* name, VJSValue& out) {
    VLOG_DBG("ZPNStoragePlugin::GetProperty: %s\n", name != nullptr ? name : "");
    out.SetUndefined();
    if (name == nullptr || strcmp(name, "size") != 0) {
        return false;
    }
    out.SetNumber(JSPGetArraySize());
    return true;
}

bool ZPNStoragePlugin::CallMethod(const char* name, std::vector<VJSValue>& args, VJSValue& result,
                                  void* reserved) {
    VLOG_DBG("ZPNStoragePlugin::CallMethod: %s\n", name != nullptr ? name : "");
    result.SetUndefined();
    if (name == nullptr) {
        return false;
    }
    const std::string method = name;
    std::string text;
    if (method == "item_json" && args.size() == 1 && IsNumber(args[0])) {
        if (JSPGetArrayItem(IndexOf(args[0]), text) && !text.empty()) {
            result.SetString(text);
        }
        return true;
    }
    if (method == "item" && args.size() == 2 && IsNumber(args[0]) && args[1].GetType() == VJSValue::String) {
        if (JSPGetArrayItem(IndexOf(args[0]), args[1].GetString(), text) && !text.empty()) {
            result.SetString(text);
        }
        return true;
    }
    if (method == "remove" && args.size() == 1 && IsNumber(args[0])) {
        result.SetBoolean(JSPRemoveArrayItem(IndexOf(args[0])));
        return true;
    }
    if (method == "removeall") {
        result.SetBoolean(JSPRemoveAll());
        return true;
    }
    if (method == "refresh") {
        result.SetBoolean(JSPRefresh());
        return true;
    }
    return ZPNCommonPlugin::CallMethod(name, args, result, reserved);
}

bool ZPNStoragePlugin::JSPGetArrayItem(int32_t index, std::string& out) {
    VLOG_DBG("ZPNStoragePlugin::%s(%d)\n", "JSPGetArrayItem", index);
    return IsIndex(index) && ReadEntry(m_snapshot[static_cast<size_t>(index)].slot, out);
}

bool ZPNStoragePlugin::JSPGetArrayItem(int32_t index, const std::string& format, std::string& out) {
    VLOG_DBG("ZPNStoragePlugin::%s(%d)\n", "JSPGetArrayItem", index);
    return IsIndex(index) && ReadEntry(m_snapshot[static_cast<size_t>(index)].slot, format, out);
}

bool ZPNStoragePlugin::JSPRemoveArrayItem(int32_t index) {
    VLOG_DBG("ZPNStoragePlugin::%s(%d)\n", "JSPRemoveArrayItem", index);
    if (!IsIndex(index)) {
        return false;
    }
    auto entry = m_snapshot.begin() + index;
    m_removals.push_back(*entry);
    m_snapshot.erase(entry);
    return true;
}

bool ZPNStoragePlugin::JSPRemoveAll() {
    VLOG_DBG("ZPNStoragePlugin::%s\n", "JSPRemoveAll");
    m_removals.insert(m_removals.end(), m_snapshot.begin(), m_snapshot.end());
    return true;
}

bool ZPNStoragePlugin::StillHolds(const Mark& mark) {
    int64_t time = 0;
    std::string title;
    std::string icon;
    std::string url;
    return ReadEntry(mark.slot, time, title, icon, url) && time == mark.time && url == mark.url;
}

bool ZPNStoragePlugin::JSPRefresh() {
    std::vector<int> slots;
    for (const Mark& mark : m_removals) {
        if (StillHolds(mark)) {
            slots.push_back(static_cast<int>(mark.slot));
        }
    }
    RemoveEntryFromList(slots);
    m_removals.clear();
    m_snapshot.clear();
    GetEntryList(slots);
    for (int slot : slots) {
        Mark mark{static_cast<uint32_t>(slot), 0, {}};
        std::string title;
        std::string icon;
        if (ReadEntry(mark.slot, mark.time, title, icon, mark.url)) {
            m_snapshot.push_back(std::move(mark));
        }
    }
    VLOG_DBG("ZPNStoragePlugin::Size:%lu\n", static_cast<unsigned long>(m_snapshot.size()));
    return true;
}
