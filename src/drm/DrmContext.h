#pragma once

/// The DRM systems available to one page, which owns the context.
///
/// Used on the main loop; the lock lets platform code on other threads query it too. It is held while a
/// system handles a message, so systems never call back into their context.

#include <list>
#include <memory>
#include <string>

#include "base/Lock.h"
#include "drm/DrmSystem.h"

class VTPage;

class DrmContext {
public:
    /// Borrows the page that owns it.
    explicit DrmContext(VTPage* page) : m_page(page) {}
    virtual ~DrmContext() = default;
    DrmContext(const DrmContext&) = delete;
    DrmContext& operator=(const DrmContext&) = delete;

    /// Replaces (and deletes) an installed system of the same name. Null is ignored.
    virtual void InstallDrmSystem(std::unique_ptr<DrmSystem> system);
    /// Owned by the context.
    virtual DrmSystem* FindDrmSystem(const std::string& name);
    /// Handed to the first system that matches `systemId`; false when none does.
    virtual bool SendDRMMessage(const std::string& systemId, const std::string& msgType,
                                const std::string& msg, std::string& result);
    virtual bool CanPlay(const std::string& systemId, const std::string& argument);
    virtual bool HasRights(const std::string& systemId, const std::string& argument);
    /// 1 when no system matches.
    virtual int32_t GetStatus(const std::string& systemId);
    virtual bool GetSystemProperty(const std::string& name, const std::string& key, std::string& out);

    /// 0, 1, 2 ... for the agents of the page.
    int32_t NextMessageId();
    VTPage* GetPage() const { return m_page; }

private:
    DrmSystem* Match(const std::string& systemId);  // under the lock

    VT_Mutex m_lock;  // guards the two fields below
    int32_t m_nextMessageId = 0;
    std::list<std::unique_ptr<DrmSystem>> m_systems;
    VTPage* m_page;
};

/// A context for `page` holding the PlayReady system.
std::unique_ptr<DrmContext> CreateDrmContext(VTPage* page);
