// A PlayReady initiator that a page hands to the DRM agent.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "drm/DrmPlayReady.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string message(reinterpret_cast<const char*>(data), size);
    DrmPlayReady system;
    std::string result;
    system.OIPF_SendDRMMessage(DrmPlayReady::kInitiatorType, message, result);
    std::string url;
    if (system.GetSystemProperty(DrmPlayReady::kUrlProperty, url) && url.empty()) {
        fuzz::Fail("an empty license server address is offered");
    }
    return 0;
}
