#pragma once

#include <string>

#include "web/VTPageSettings.h"

/// Where a page finds the settings for a URL.
class VTSitePatch {
public:
    virtual ~VTSitePatch() = default;
    /// For log lines.
    virtual const std::string& GetSettingsFile() = 0;
    /// The first valid entry that `url` begins with (its "ui" or one of its "us"), else the last "default"
    /// entry, else null. Owned by the site patch.
    virtual const VTPageSettings* GetPageSettings(const std::string& url) = 0;
};
