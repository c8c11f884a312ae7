#pragma once

/// The factory of a page that may have no script objects: it answers no type at all.

#include "web/VTPluginFactory.h"

class VTDummyPluginFactory : public VTPluginFactory {
public:
    VTDummyPluginFactory() : VTPluginFactory("dummy") {}
    VJSObject* ResolveObject(webview_t* view, const char* type) override;

    static VTDummyPluginFactory* Instance();
};
