#include "display/DFBEventMapperList.h"

#include <algorithm>

#include "base/Log.h"

VELTO_LOG_MODULE("dfb");

void DFBEventMapperList::InstallMapper(DFBEventMapper* mapper) {
    VT_ASSERT(mapper != this);
    VT_AutoLock lock(m_lock);
    if (std::find(m_mappers.begin(), m_mappers.end(), mapper) != m_mappers.end()) {
        return;
    }
    VLOG_DBG("Install DFBEvent Mapper[%p]\n", static_cast<void*>(mapper));
    m_mappers.push_front(mapper);
}

void DFBEventMapperList::UninstallMapper(DFBEventMapper* mapper) {
    VT_ASSERT(mapper != this);
    VT_AutoLock lock(m_lock);
    auto it = std::find(m_mappers.begin(), m_mappers.end(), mapper);
    if (it == m_mappers.end()) {
        return;
    }
    VLOG_DBG("Uninstall DFBEvent Mapper[%p]\n", static_cast<void*>(mapper));
    m_mappers.erase(it);
}

bool DFBEventMapperList::MapEvent(DFBEvent& event, VTEvent& out) {
    VT_AutoLock lock(m_lock);
    for (DFBEventMapper* mapper : m_mappers) {
        if (mapper->MapEvent(event, out)) {
            return true;
        }
    }
    VLOG_DBG("Unhandled DFBEvent[%p]\n", static_cast<void*>(&event));
    return false;
}
