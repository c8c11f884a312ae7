// A page's input: keys through the key mapper, pointer and wheel events, the application's key hooks and
// the input method's entry points.
#include "base/GMainTask.h"
#include "base/Log.h"
#include "web/VTPage.h"

VELTO_LOG_MODULE("vtpage");

namespace {

// Key-ups between two full collections when the settings ask for collection on key-up.
constexpr int32_t kKeyUpsPerFullCollection = 7;
constexpr int kFullCollection = 7;
constexpr int kLightCollection = 0;
constexpr size_t kMaxHeldKeys = 32;  // presses and releases

}  // namespace

bool VTPage::OnEvent(const VTEvent& event) {
    VT_ASSERT_ON_MAIN_LOOP();
    if (m_view == nullptr) {
        return false;
    }
    if (event.IsKey()) {
        webview_key_input_t record{};
        if (m_keyMapper->MapKey(event, &record)) {
            SendKey(record);
        }
        if (event.type == static_cast<int32_t>(VTEventType::KeyUp) && m_settings != nullptr &&
            m_settings->Flag(PageFlag::CollectOnKeyUp)) {
            if (m_keyUps >= kKeyUpsPerFullCollection) {
                webkit_request_gc(kFullCollection);
                m_keyUps = 0;
            } else {
                webkit_request_gc(kLightCollection);
            }
            ++m_keyUps;
        }
        return true;
    }
    if (event.action == static_cast<int32_t>(VTAction::Wheel)) {
        VLOG_INF("Page[%s]::ScrollEvent, Position(%d,%d)\n", m_name.c_str(), event.x, event.y);
        webview_srcoll_event(m_view.get(), event.hscroll, event.vscroll, event.x, event.y);
        return true;
    }
    VLOG_INF("Page[%s]::MouseEvent, ACT(%d), Position(%d,%d), Button(%d)\n", m_name.c_str(), event.action,
             event.x, event.y, event.button);
    webview_mouse_event(m_view.get(), event.action, event.button, event.x, event.y);
    return true;
}

void VTPage::SendKey(const webview_key_input_t& record) {
    const char* text = record.text != nullptr ? record.text : "";
    if (!m_documentLoaded) {
        if (m_heldKeys.size() < kMaxHeldKeys) {
            VLOG_DBG("Page[%s]::Hold key[%d] until the page has loaded\n", m_name.c_str(), record.key_code);
            m_heldKeys.push_back({record, text});
        } else {
            VLOG_WRN("Page[%s]::Dropped key[%d]: too many keys before the page loaded\n", m_name.c_str(),
                     record.key_code);
        }
        return;
    }
    VLOG_DBG("Page[%s]::KeyBoard Input[%d]=%s\n", m_name.c_str(), record.key_code, text);
    webview_keyboard_input(m_view.get(), &record);
}

void VTPage::ReleaseHeldKeys() {
    m_documentLoaded = true;
    std::deque<std::string> scripts;
    scripts.swap(m_heldScripts);
    for (const std::string& script : scripts) {
        ExecuteScript(script.c_str());
    }
    std::deque<HeldKey> held;
    held.swap(m_heldKeys);
    for (HeldKey& key : held) {
        key.record.text = key.text.c_str();
        SendKey(key.record);
    }
}

bool VTPage::HandleKeyHooks(VTEvent& event) {
    DoRemapKey(event);
    return DoCheckHotKey(event);
}

void VTPage::DoRemapKey(VTEvent& event) {
    if (m_settings == nullptr) {
        return;
    }
    auto it = m_settings->keyMap.find(event.key);
    if (it != m_settings->keyMap.end()) {
        VLOG_DBG("Page[%s]::Apply app-customized key map: 0x%x -> 0x%x\n", m_name.c_str(), event.key,
                 it->second);
        event.key = it->second;
    }
}

bool VTPage::DoCheckHotKey(const VTEvent& event) {
    if (m_settings == nullptr || m_settings->historyBackKey == 0 || m_settings->historyBackKey != event.key) {
        return false;
    }
    if (event.type == static_cast<int32_t>(VTEventType::KeyDown)) {
        VLOG_DBG("Page[%s]::Perform history back on key: 0x%x\n", m_name.c_str(), event.key);
        Backward();
    }
    return true;
}

void VTPage::SendIMEKey(int key) {
    if (m_view == nullptr) {
        return;
    }
    VLOG_DBG("Page[%s]::Send IME Key(%d)\n", m_name.c_str(), key);
    webview_key_input_t record{};
    MapIMEKey(key, &record);
    webview_keyboard_input(m_view.get(), &record);
}

void VTPage::SendIMEText(const std::string& text) {
    if (m_view == nullptr) {
        return;
    }
    VLOG_DBG("Page[%s]::Send IME text(%s)\n", m_name.c_str(), text.c_str());
    webview_key_input_t record{};
    MapIMEText(text.c_str(), &record);
    webview_keyboard_input(m_view.get(), &record);
}
