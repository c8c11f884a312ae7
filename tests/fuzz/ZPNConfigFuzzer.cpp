// The built-in browser's layout file: the bounds, hot keys and prompts of its views.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "web/ZPNConfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratchFile("zpncfg.json", data, size);
    ZPNConfig config;
    if (!config.LoadConfig(path)) {
        return 0;
    }
    for (const char* name : {"toolbar", "page", "history", "bookmark", "dialog", "ime", "status", ""}) {
        if (const ZPNViewConfig* view = config.GetViewConfig(name)) {
            view->Dump();
            view->GetHotKey("back");
            view->GetPrompt("title");
        }
    }
    return 0;
}
