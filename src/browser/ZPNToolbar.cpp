#include "browser/ZPNToolbar.h"

#include <cstring>

#include "base/Log.h"
#include "browser/ZPNPageView.h"
#include "browser/ZPNPluginWrapper.h"

VELTO_LOG_MODULE("zpnview");

namespace {

constexpr ZPNView::Style kToolbarStyle{0xFFFFFFFF, false, true, false};

}  // namespace

ZPNToolbar::ZPNToolbar(ZPNAppBase* app, VTMainTask* mainTask, VTScreen* screen, DFBInputHandler* input,
                       const VTRect& rect, std::unique_ptr<VTSurface> surface, FixedStatck* fixed)
    : VTPluginFactory("toolbar"),
      ZPNView(app, "toolbar", mainTask, screen, input, rect, std::move(surface), kToolbarStyle),
      m_fixed(fixed),
      m_navigator(mainTask) {
    SetPluginFactory(this);
    SetSpatnavMode(true);
    SetIMEMethod(app->GetIMEMethod());
    m_fixed->Append(this);
    ZPNPromptInfo::SetReceiver(this);
}

ZPNToolbar::~ZPNToolbar() {
    if (ZPNPromptInfo::Receiver() == this) {
        ZPNPromptInfo::SetReceiver(nullptr);
    }
}

VJSObject* ZPNToolbar::ResolveObject(webview_t*, const char* type) {
    VLOG_DBG("ZPNToolbar::ResolveObject(%s)\n", type != nullptr ? type : "");
    if (type == nullptr) {
        return nullptr;
    }
    if (strcmp(type, "zpn/navigator") == 0) {
        return std::make_unique<ZPNPluginWrapper>(&m_navigator).release();
    }
    if (strcmp(type, "zpn/status") == 0) {
        return std::make_unique<ZPNPluginWrapper>(&m_status).release();
    }
    return nullptr;
}

void ZPNToolbar::InstallHotKey() {
    ZPNView::InstallHotKey();
    for (const char* name : {"hotkey.menu", "hotkey.home"}) {
        RegisterConfiguredKey(name, [this] {
            if (ZPNPageView* page = GetApp()->GetPageView()) {
                page->StackViewTop();
            }
        });
    }
}

void ZPNToolbar::StackViewTop() {
    VLOG_DBG("App[%s]:%s\n", GetViewName().c_str(), __func__);
    m_fixed->SetCurrent(this);
    GetApp()->StackViewTop(m_fixed);
}

void ZPNToolbar::OnLoadingFinished() {
    ZPNView::OnLoadingFinished();
    // The views show their first prompts before the toolbar's page is there to hear them.
    m_status.OnPromptChanged(m_prompt);
}

void ZPNToolbar::OnPromptChanged(std::string text) {
    m_prompt = text;
    m_status.OnPromptChanged(text);
}

void ZPNToolbar::OnLoadingStarted(const std::string& url) {
    m_navigator.OnURLChanged(url);
    m_status.OnLoadingStarted();
}
