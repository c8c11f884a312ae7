#include "web/VTDummyPluginFactory.h"

#include "base/Log.h"

VELTO_LOG_MODULE("vtpage");

VJSObject* VTDummyPluginFactory::ResolveObject(webview_t*, const char*) {
    VLOG_DBG("VTPluginFactory[%s]::disabled plugin support\n", GetName());
    return nullptr;
}

VTDummyPluginFactory* VTDummyPluginFactory::Instance() {
    static VTDummyPluginFactory factory;
    return &factory;
}
