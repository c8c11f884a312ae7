#pragma once

/// Mappers asked in turn, the latest installed first. The mappers are borrowed.
///
/// The lock is held while a mapper runs and while mappers come and go, so a mapper must not install or
/// remove mappers itself.

#include <list>

#include "base/Lock.h"
#include "display/DFBEventMapper.h"

class DFBEventMapperList : public DFBEventMapper {
public:
    /// Once: installing a mapper again changes nothing.
    void InstallMapper(DFBEventMapper* mapper);
    void UninstallMapper(DFBEventMapper* mapper);
    bool MapEvent(DFBEvent& event, VTEvent& out) override;

private:
    VT_Mutex m_lock;  // guards the list
    std::list<DFBEventMapper*> m_mappers;
};
