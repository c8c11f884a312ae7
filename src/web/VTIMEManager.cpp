#include "web/VTIMEManager.h"

#include <directfb.h>
#include <glib.h>

#include "web/VTIMEBase.h"

namespace {

/// Enter on a keyboard, and OK, which a remote has in its place and pages receive as Enter.
bool IsEnter(int32_t key) {
    return key == DIKS_RETURN || key == DIKS_OK;
}

/// A character that a keyboard types, as DirectFB gives it its Unicode value: not a control, not one of the
/// special keys from 0xF000 on.
bool IsTypedCharacter(int32_t key) {
    return key >= 0x20 && key != 0x7F && key < 0xF000;
}

std::string Utf8(int32_t key) {
    char bytes[6] = {};
    const gint length = g_unichar_to_utf8(static_cast<gunichar>(key), bytes);
    return std::string(bytes, static_cast<size_t>(length));
}

}  // namespace

VTIMEManager::VTIMEManager(VTIMEFactory* factory, bool reloadOnShow, bool anyInputType)
    : m_reloadOnShow(reloadOnShow), m_anyInputType(anyInputType), m_factory(factory) {}

void VTIMEManager::SendIMEKey(int key) {
    if (VTWebView* view = m_client.get()) {
        view->SendIMEKey(key);
    }
}

void VTIMEManager::SendIMEText(const std::string& text) {
    if (VTWebView* view = m_client.get()) {
        view->SendIMEText(text);
    }
}

void VTIMEManager::OnIMEActive(VTWebView* view, bool active, int type) {
    m_active = view != nullptr && active;
    m_client = view != nullptr ? view->GetWebViewWeakPtr() : WeakPtr<VTWebView>();
    if (!m_active) {
        HideIME();
        return;
    }
    if ((NeedShowIME(view) || view->AcceptsIMEType(type)) && !m_shown) {
        ShowIME();
    }
}

bool VTIMEManager::ShowIME() {
    VTIMEBase* keyboard = m_factory != nullptr ? m_factory->CreateIME() : nullptr;
    if (keyboard == nullptr) {
        return false;
    }
    keyboard->Activate(m_reloadOnShow);
    m_shown = true;
    OnIMEShown();
    return true;
}

void VTIMEManager::HideIME() {
    if (VTIMEBase* keyboard = m_factory != nullptr ? m_factory->CreateIME() : nullptr) {
        keyboard->Deactivate(m_reloadOnShow);
        OnIMEHide();
    }
    m_shown = false;
}

void VTIMEManager::OnIMEHidden() {
    VTWebView* view = m_client.get();
    if (view != nullptr && view->IsVisible()) {
        view->Focus();
    }
}

bool VTIMEManager::OnPreKey(const VTEvent& event) {
    if (m_shown && m_active && m_client.get() != nullptr && event.IsKey() && IsTypedCharacter(event.key)) {
        // A keyboard's character goes into the field, keyboard shown or not; its release goes nowhere.
        if (event.type == static_cast<int32_t>(VTEventType::KeyDown)) {
            SendIMEText(Utf8(event.key));
        }
        return true;
    }
    if (!(m_active && m_client.get() != nullptr) || m_shown) {
        m_enterLatch = false;
        return false;
    }
    if (event.IsKey() && IsEnter(event.key)) {
        if (m_enterLatch) {
            return true;
        }
        if (event.type == static_cast<int32_t>(VTEventType::KeyDown) && ShowIME()) {
            m_enterLatch = true;
            return true;
        }
    }
    return false;
}
