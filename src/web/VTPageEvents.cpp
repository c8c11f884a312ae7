// The engine's notifications of a page: the callback table and what the page does with each.
#include <functional>

#include "base/Log.h"
#include "base/Paths.h"
#include "web/VTPage.h"

VELTO_LOG_MODULE("vtpage");

namespace {

constexpr int kRedirectCode = 302;

const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

VTPage* PageOf(void* user) {
    return static_cast<VTPage*>(user);
}

}  // namespace

const webview_callbacks VTPage::kCallbacks = {
    /* page_updated */
    [](void* user, int x, int y, int width, int height) {
        if (user != nullptr && width > 0 && height > 0) {
            PageOf(user)->OnPageUpdate(VTRect(x, y, width, height));
        }
    },
    /* console_message */
    [](void* user, const char* message) {
        if (user != nullptr) {
            PageOf(user)->OnConsoleMessage(message);
        }
    },
    /* script_alert */
    [](void* user, const char* message) {
        if (user != nullptr) {
            PageOf(user)->OnJavascriptAlert(message);
        }
    },
    /* script_confirm */
    [](void* user, const char* message) {
        return user != nullptr && PageOf(user)->OnJavascriptConfirm(message);
    },
    /* script_prompt */
    [](void* user, const char* message, const char* text, int extra) {
        return user != nullptr && PageOf(user)->OnJavascriptPrompt(message, text, extra);
    },
    /* document_resized */
    [](void* user, int width, int height) {
        if (user != nullptr) {
            PageOf(user)->OnDocumentResize(width, height);
        }
    },
    /* loading_started */
    [](void* user) {
        if (user != nullptr) {
            PageOf(user)->OnLoadingStarted();
        }
    },
    /* loading_finished */
    [](void* user) {
        if (user != nullptr) {
            PageOf(user)->OnLoadingFinished();
        }
    },
    /* loading_progress */
    [](void* user, double progress) {
        if (user != nullptr) {
            PageOf(user)->OnLoadingProgress(progress);
        }
    },
    /* loading_failed */
    [](void* user, int code, const char* first, const char* second) {
        if (user != nullptr) {
            PageOf(user)->OnLoadingFailed(code, first, second);
        }
    },
    /* url_changed */
    [](void* user, int kind, const char* url) {
        return user == nullptr || PageOf(user)->OnChangeURL(kind, url);
    },
    /* history_load */
    [](void* user, const char* url) { return user == nullptr || PageOf(user)->OnHistoryLoad(url); },
    /* redirect */
    [](void* user, const char* url) { return user == nullptr || PageOf(user)->OnRedirectURL(url); },
    /* platform_message */
    [](void* user, const char* name, const char* value) {
        if (user != nullptr) {
            PageOf(user)->OnPlatformMessage(name, value);
        }
    },
    /* ime_state */
    [](void* user, int active, int type, int flag) {
        if (user != nullptr) {
            PageOf(user)->OnIMEActive(active != 0, type, flag != 0);
        }
    },
    /* before_first_script */
    [](void* user, int flag) {
        if (user != nullptr) {
            PageOf(user)->OnBeforeFirstScript(flag != 0);
        }
    },
    /* script_close_window */
    [](void* user) {
        if (user != nullptr) {
            PageOf(user)->OnScriptCloseWindow();
        }
    },
    /* cursor_changed */
    [](void* user, int type) {
        if (user != nullptr) {
            PageOf(user)->OnCursorChange(type);
        }
    },
    /* script_history_action */
    [](void* user, int steps, int ok, int flag) {
        if (user != nullptr) {
            PageOf(user)->OnScriptHistoryAction(steps, ok != 0, flag != 0);
        }
    },
    /* title_changed */
    [](void* user, const char* title) {
        if (user != nullptr) {
            PageOf(user)->OnGetTitle(title);
        }
    },
    /* favicon_changed */
    [](void* user, const char* favicon) {
        if (user != nullptr) {
            PageOf(user)->OnGetFavicon(favicon);
        }
    },
    /* network_info_active */
    [](void* user, int active) {
        if (user != nullptr) {
            PageOf(user)->OnNetworkInfoActive(active != 0);
        }
    },
};

void VTPage::OnPageUpdate(const VTRect& rect) {
    VLOG_LOG("Page[%s]::%s(%d,%d,%d,%d)\n", m_name.c_str(), __func__, rect.x, rect.y, rect.GetRight(),
             rect.GetBottom());
    if (m_loadStarted && !m_documentLoaded) {
        ReleaseHeldKeys();
    }
    if (m_observer != nullptr) {
        m_observer->OnPageUpdated(this, rect);
    }
}

void VTPage::OnDocumentResize(int width, int height) {
    VLOG_DBG("Page[%s]::%s(%d,%d)\n", m_name.c_str(), __func__, width, height);
    if (m_observer != nullptr) {
        m_observer->OnDocumentResize(width, height);
    }
}

void VTPage::OnConsoleMessage(const char* message) {
    VLOG_DBG("Page[%s]::Console:%s\n", m_name.c_str(), OrEmpty(message));
    if (m_observer != nullptr) {
        m_observer->OnConsoleMessage(OrEmpty(message));
    }
}

void VTPage::OnPlatformMessage(const char* name, const char* value) {
    VLOG_DBG("Page[%s]::Platform:[%s|%s]\n", m_name.c_str(), OrEmpty(name), OrEmpty(value));
    if (m_observer != nullptr && name != nullptr && name[0] != '\0') {
        m_observer->OnPlatformMessage(name, OrEmpty(value));
    }
}

void VTPage::OnJavascriptAlert(const char* message) {
    VLOG_INF("Page[%s]::Javascript Alert:%s\n", m_name.c_str(), OrEmpty(message));
    if (m_observer != nullptr) {
        m_observer->OnJavascriptAlert(OrEmpty(message));
    }
}

bool VTPage::OnJavascriptConfirm(const char* message) {
    VLOG_INF("Page[%s]::Javascript Confirm:%s\n", m_name.c_str(), OrEmpty(message));
    return m_observer != nullptr && m_observer->OnJavascriptConfirm(OrEmpty(message));
}

bool VTPage::OnJavascriptPrompt(const char* message, const char* defaultText, int extra) {
    VLOG_INF("Page[%s]::Javascript Prompt:[%s|%s]\n", m_name.c_str(), OrEmpty(message), OrEmpty(defaultText));
    return m_observer != nullptr &&
           m_observer->OnJavascriptPrompt(OrEmpty(message), OrEmpty(defaultText), extra);
}

bool VTPage::FollowNavigation(const char* url, const char* what, const char* oomLine,
                              const std::function<bool(bool)>& tell) {
    VLOG_DBG("Page[%s]::%s:%s\n", m_name.c_str(), what, OrEmpty(url));
    m_currentUrl = OrEmpty(url);
    if (m_currentUrl.compare(0, 10, "javascript") == 0) {
        VLOG_WRN("Ignore popup up window\n");
        return false;
    }
    if (m_oom && m_observer != nullptr) {
        VLOG_DBG("Page[%s]::%s\n", m_name.c_str(), oomLine);
        tell(true);
        return false;
    }
    OnWillLoadURL(m_currentUrl);
    if (m_observer != nullptr) {
        tell(false);
    }
    OnDidLoadURL();
    return true;
}

bool VTPage::OnHistoryLoad(const char* url) {
    const std::string target = OrEmpty(url);
    return FollowNavigation(
        url, "History Load URL", "Get OOM flag on history loading URL",
        [this, &target](bool oom) { return m_observer->OnHistoryLoad(target.c_str(), oom); });
}

bool VTPage::OnChangeURL(int kind, const char* url) {
    const std::string target = OrEmpty(url);
    return FollowNavigation(
        url, "Change URL", "Get OOM flag on changing URL",
        [this, kind, &target](bool oom) { return m_observer->OnChangeURL(kind, target.c_str(), oom); });
}

bool VTPage::OnRedirectURL(const char* url) {
    VLOG_DBG("Page[%s]::Redirect URL:%s\n", m_name.c_str(), OrEmpty(url));
    OnWillLoadURL(OrEmpty(url));
    if (m_observer != nullptr) {
        m_observer->OnRedirectURL(OrEmpty(url), m_currentUrl.c_str());
    }
    OnDidLoadURL();
    return true;
}

void VTPage::OnIMEActive(bool active, int type, bool flag) {
    VLOG_DBG("Page[%s]::%s(%d,%d,%d)\n", m_name.c_str(), __func__, active, type, flag);
    if (m_observer != nullptr) {
        m_observer->OnIMEActive(active, type, flag);
    }
}

void VTPage::OnBeforeFirstScript(bool flag) {
    VLOG_INF("Page[%s]::%s(%d)\n", m_name.c_str(), __func__, flag);
    if (m_observer == nullptr) {
        return;
    }
    if (m_settings != nullptr && !m_settings->userScript.empty()) {
        m_observer->OnBeforeFirstScript(flag, HomeFilePath(m_settings->userScript));
    } else {
        m_observer->OnBeforeFirstScript(flag);
    }
}

void VTPage::OnScriptHistoryAction(int steps, bool ok, bool flag) {
    VLOG_DBG("Page[%s]::%s(%d,%d,%d)\n", m_name.c_str(), __func__, steps, ok, flag);
    if (!flag && m_settings != nullptr) {
        if (m_settings->Flag(PageFlag::CloseOnScriptHistory)) {
            VLOG_DBG("Page[%s]::close window on history back action\n", m_name.c_str());
            OnScriptCloseWindow();
        } else if (steps < 0 && !ok && m_settings->Flag(PageFlag::CloseOnScriptBackFail)) {
            VLOG_DBG("Page[%s]::close window on history back failed\n", m_name.c_str());
            OnScriptCloseWindow();
        }
    }
    if (m_observer != nullptr) {
        m_observer->OnScriptHistoryAction(steps, ok, flag);
    }
}

void VTPage::OnScriptCloseWindow() {
    VLOG_DBG("Page[%s]::Request to close window\n", m_name.c_str());
    if (m_homeOnClose && m_view != nullptr && m_currentUrl != m_homeUrl) {
        VLOG_DBG("Page[%s]::Load Home page on closeing window\n", m_name.c_str());
        DoLoadURL(m_homeUrl);
        return;
    }
    if (m_observer != nullptr) {
        m_observer->OnScriptCloseWindow();
    }
}

void VTPage::OnCursorChange(int type) {
    VLOG_INF("Page[%s]::%s(%d)\n", m_name.c_str(), __func__, type);
    if (m_observer != nullptr) {
        m_observer->OnCursorChange(type);
    }
}

void VTPage::OnLoadingStarted() {
    VLOG_DBG("Page[%s]::Loading Started\n", m_name.c_str());
    m_loadStarted = true;
    if (m_observer != nullptr) {
        m_observer->OnLoadingStarted();
    }
}

void VTPage::OnLoadingProgress(double progress) {
    VLOG_DBG("Page[%s]::Loading Process:%f\n", m_name.c_str(), progress);
    if (m_observer != nullptr) {
        m_observer->OnLoadingProgress(progress);
    }
}

void VTPage::OnLoadingFinished() {
    VLOG_DBG("Page[%s]::Loading Finished\n", m_name.c_str());
    ReleaseHeldKeys();
    if (m_observer != nullptr) {
        m_observer->OnLoadingFinished();
    }
}

void VTPage::OnGetTitle(const char* title) {
    VLOG_DBG("Page[%s]::Get Title:%s\n", m_name.c_str(), OrEmpty(title));
    if (m_observer != nullptr) {
        m_observer->OnGetTitle(OrEmpty(title));
    }
}

void VTPage::OnGetFavicon(const char* favicon) {
    VLOG_DBG("Page[%s]::Get Favicon:%s\n", m_name.c_str(), OrEmpty(favicon));
    if (m_observer != nullptr) {
        m_observer->OnGetFavicon(OrEmpty(favicon));
    }
}

void VTPage::OnLoadingFailed(int code, const char* first, const char* second) {
    VLOG_DBG("Page[%s]::Loading Failed(%d|%s):%s\n", m_name.c_str(), code, OrEmpty(second), OrEmpty(first));
    if (code != kRedirectCode) {
        ReleaseHeldKeys();  // to the error page
    }
    if (m_observer != nullptr && !m_oom && code != kRedirectCode) {
        m_observer->OnLoadingFailed(code, OrEmpty(first), OrEmpty(second));
    }
}

void VTPage::OnNetworkInfoActive(bool active) {
    VLOG_DBG("Page[%s]::%s(%d)\n", m_name.c_str(), __func__, active);
    if (m_observer != nullptr) {
        m_observer->OnNetworkInfoActive(active);
    }
}
