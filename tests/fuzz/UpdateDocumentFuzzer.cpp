// The updater's document, as the update server sends it: which files to fetch, where from, and their MD5.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "upgrade/VeltoUpgrade.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string document(reinterpret_cast<const char*>(data), size);
    std::vector<UpdateFileInfo> records;
    if (!UpgradeFile::ParseDocument(document.c_str(), records) && !records.empty()) {
        fuzz::Fail("a refused document left records");
    }
    return 0;
}
