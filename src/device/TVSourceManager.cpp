#include "device/TVSourceManager.h"

#include <string_view>

#include "base/Log.h"
#include "device/APMAgent.h"

VELTO_LOG_MODULE("tvdev");

namespace {

struct SourceName {
    std::string_view name;
    int32_t id;
};

constexpr SourceName kSources[] = {
    {"VGA", 1},  {"CVBS", 2},     {"SVIDEO", 3},       {"YPBPR", 4}, {"SCART", 5},
    {"HDMI", 6}, {"HDMI2", 7},    {"HDMI3", 8},        {"HDMI4", 9}, {"ATV", 10},
    {"DTV", 11}, {"STORAGE", 12}, {"GOOGLE_CAST", 13},
};

VT_Mutex& GlobalLock() {
    static VT_Mutex lock;
    return lock;
}
}  // namespace

TVSourceManager* TVSourceManager::m_global_instance = nullptr;

int32_t TVSourceFromName(const std::string& name) {
    for (const SourceName& source : kSources) {
        if (source.name == name) {
            return source.id;
        }
    }
    return 0;
}

bool TVSourceManager::InstallManager(TVSourceManager* manager) {
    VT_AutoLock lock(GlobalLock());
    if (manager != nullptr) {
        VT_ASSERT(!m_global_instance);
    }
    m_global_instance = manager;
    return true;
}

TVSourceManager* TVSourceManager::GetManager() {
    VT_AutoLock lock(GlobalLock());
    return m_global_instance;
}

TVSourceManager::TVSourceManager() {
    VLOG_DBG("TVSourceManager[%p]::%s\n", static_cast<void*>(this), "TVSourceManager");
    InstallManager(this);
    m_language.clear();
    VLOG_DBG("TVSourceManager[%p]::%s OK\n", static_cast<void*>(this), "TVSourceManager");
}

TVSourceManager::~TVSourceManager() {
    VLOG_DBG("TVSourceManager[%p]::%s\n", static_cast<void*>(this), "~TVSourceManager");
    InstallManager(nullptr);
    OnExit();
    VLOG_DBG("TVSourceManager[%p]::%s OK\n", static_cast<void*>(this), "~TVSourceManager");
}

void TVSourceManager::OnInitTVSource() {
    VLOG_DBG("TVSourceManager[%p]::%s\n", static_cast<void*>(this), "OnInitTVSource");
    int source = 0;
    if (!APMAgent::Instance().GetInitTVSource(source)) {
        VLOG_ERR("TVSourceManager[%p]::%s failed\n", static_cast<void*>(this), "OnInitTVSource");
        return;
    }
    VLOG_DBG("TVSourceManager[%p]::%s OK (%d)\n", static_cast<void*>(this), "OnInitTVSource", source);
    VT_AutoLock lock(m_lock);
    m_current = source;
    m_restore = source;
}

bool TVSourceManager::ChangeTVSource(int id, bool temporary) {
    VLOG_DBG("TVSourceManager[%p]::%s(%d,%d)\n", static_cast<void*>(this), "ChangeTVSource", id, temporary);
    VT_AutoLock lock(m_lock);
    if (id == m_current) {
        return true;
    }
    const bool ok = APMAgent::Instance().SetTVInputSource(id);
    VLOG_DBG("TVSourceManager[%p]::%s(%d,%d):%d\n", static_cast<void*>(this), "ChangeTVSource", id, temporary,
             ok);
    if (ok) {
        m_current = id;
        if (!temporary) {
            m_restore = id;
        }
    }
    return ok;
}

bool TVSourceManager::ChangeTVSource(const std::string& name, bool temporary) {
    const int32_t id = TVSourceFromName(name);
    VLOG_DBG("TVSourceManager[%p]::%s(%s -> %d)\n", static_cast<void*>(this), "ChangeTVSource", name.c_str(),
             id);
    return ChangeTVSource(id, temporary);
}

void TVSourceManager::OnExit() {
    VLOG_DBG("TVSourceManager[%p]::%s\n", static_cast<void*>(this), "OnExit");
    {
        VT_AutoLock lock(m_lock);
        if (m_current != m_restore && !APMAgent::Instance().SetTVInputSource(m_restore)) {
            VLOG_ERR("TVSourceManager[%p]::%s failed\n", static_cast<void*>(this), "OnExit");
            return;
        }
    }
    VLOG_DBG("TVSourceManager[%p]::%s OK\n", static_cast<void*>(this), "OnExit");
}

void TVSourceManager::SetTVOSDLanguage(const std::string& language) {
    VLOG_DBG("TVSourceManager[%p]::%s language[%s]\n", static_cast<void*>(this), "SetTVOSDLanguage",
             language.c_str());
    m_language = language;
}

bool TVSourceManager::GetTVOSDLanguage(std::string& out) {
    VLOG_DBG("TVSourceManager[%p]::%s language[%s]\n", static_cast<void*>(this), "GetTVOSDLanguage",
             m_language.c_str());
    if (m_language.empty()) {
        return false;
    }
    out = m_language;
    return true;
}
