#include "cehtml/Mantis838.h"

#include <cstring>

#include "base/Log.h"

VELTO_LOG_MODULE("mants838");

Mantis838::Mantis838() {
    VLOG_DBG("Mantis838(%p)\n", static_cast<void*>(this));
    AddProperty("sound");
    AddProperty("picture");
}

bool Mantis838::GetProperty(const char* name, VJSValue& out) {
    VLOG_DBG("GetProperty(%s)\n", name);
    if (strcmp(name, "sound") == 0) {
        out.SetString("sound_demo");
        return true;
    }
    if (strcmp(name, "picture") == 0) {
        out.SetString("picture_demo");
        return true;
    }
    out.SetUndefined();
    return false;
}
