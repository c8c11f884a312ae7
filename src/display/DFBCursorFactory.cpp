#include "display/DFBCursorFactory.h"

bool DFBCursorFactory::RegisterCursor(int type, IDirectFB* dfb, const CursorInfo& info) {
    if (dfb == nullptr) {
        return false;
    }
    m_cursors.erase(type);
    m_cursors[type] = std::make_unique<DFBCursor>(dfb, info);
    return true;
}

VTCursorSurface* DFBCursorFactory::GetCursorSurface(int type, int fallback) {
    for (int wanted : {type, fallback}) {
        auto it = m_cursors.find(wanted);
        if (it != m_cursors.end()) {
            return it->second.get();
        }
    }
    return nullptr;
}
