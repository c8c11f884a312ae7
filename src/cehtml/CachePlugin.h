#pragma once

#include "VJSObject.h"

/// The script object "velto/cache": a page sets the HTTP cache's white list of URL prefixes.
class CachePlugin : public VJSVisualObject {
public:
    CachePlugin();
    bool SetProperty(const char* name, VJSValue& value) override;
};
