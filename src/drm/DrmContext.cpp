#include "drm/DrmContext.h"

#include "base/Log.h"
#include "drm/DrmPlayReady.h"

VELTO_LOG_MODULE("drmctx");

void DrmContext::InstallDrmSystem(std::unique_ptr<DrmSystem> system) {
    if (!system) {
        return;
    }
    std::unique_ptr<DrmSystem> old;
    VT_AutoLock lock(m_lock);
    for (auto it = m_systems.begin(); it != m_systems.end(); ++it) {
        if ((*it)->GetName() == system->GetName()) {
            old = std::move(*it);
            m_systems.erase(it);
            break;
        }
    }
    if (old) {
        VLOG_DBG("Remove old drm system[%s] instance[%p]\n", old->GetName().c_str(),
                 static_cast<void*>(old.get()));
        old.reset();
    }
    VLOG_DBG("Install drm system[%s] instance[%p]\n", system->GetName().c_str(),
             static_cast<void*>(system.get()));
    m_systems.push_back(std::move(system));
}

DrmSystem* DrmContext::FindDrmSystem(const std::string& name) {
    VT_AutoLock lock(m_lock);
    for (const auto& system : m_systems) {
        if (system->GetName() == name) {
            return system.get();
        }
    }
    return nullptr;
}

DrmSystem* DrmContext::Match(const std::string& systemId) {
    for (const auto& system : m_systems) {
        if (system->MatchSystemId(systemId)) {
            return system.get();
        }
    }
    return nullptr;
}

bool DrmContext::SendDRMMessage(const std::string& systemId, const std::string& msgType,
                                const std::string& msg, std::string& result) {
    VT_AutoLock lock(m_lock);
    DrmSystem* system = Match(systemId);
    return system != nullptr && system->OIPF_SendDRMMessage(msgType, msg, result);
}

bool DrmContext::CanPlay(const std::string& systemId, const std::string& argument) {
    VT_AutoLock lock(m_lock);
    DrmSystem* system = Match(systemId);
    return system != nullptr && system->CanPlay(argument);
}

bool DrmContext::HasRights(const std::string& systemId, const std::string& argument) {
    VT_AutoLock lock(m_lock);
    DrmSystem* system = Match(systemId);
    return system != nullptr && system->HasRights(argument);
}

int32_t DrmContext::GetStatus(const std::string& systemId) {
    VT_AutoLock lock(m_lock);
    DrmSystem* system = Match(systemId);
    return system != nullptr ? system->GetStatus() : 1;
}

bool DrmContext::GetSystemProperty(const std::string& name, const std::string& key, std::string& out) {
    VT_AutoLock lock(m_lock);
    for (const auto& system : m_systems) {
        if (system->GetName() == name) {
            return system->GetSystemProperty(key, out);
        }
    }
    return false;
}

int32_t DrmContext::NextMessageId() {
    VT_AutoLock lock(m_lock);
    return m_nextMessageId++;
}

std::unique_ptr<DrmContext> CreateDrmContext(VTPage* page) {
    auto context = std::make_unique<DrmContext>(page);
    context->InstallDrmSystem(std::make_unique<DrmPlayReady>());
    return context;
}
