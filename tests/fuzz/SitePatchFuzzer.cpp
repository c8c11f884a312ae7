// The application settings file: page settings by URL and script fixes, from the home directory.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "web/VTSitePatchImpl.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratchFile("app.json", data, size);
    VTSitePatchImpl patch;
    if (!patch.LoadAppSettings(path)) {
        return 0;
    }
    for (const char* url : {"", "http://", "http://example.test/", "file:///", "about:blank"}) {
        if (const VTPageSettings* settings = patch.GetPageSettings(url)) {
            settings->Dump();
        }
    }
    return 0;
}
