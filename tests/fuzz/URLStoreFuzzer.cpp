// The browser's history and bookmark files, as a power cut or another program may have left them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "browser/URLRecord.h"
#include "browser/ZPNURLStorage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareScratch();
    return 0;
}

namespace {

// The first record of the input, and what a page asks of it with the rest as its template.
void ReadRecord(const uint8_t* data, size_t size) {
    URLRecord record;
    memcpy(record.Data(), data, size < URLRecord::kSize ? size : URLRecord::kSize);
    if (!record.IsValid()) {
        return;
    }
    record.ToJSON();
    if (size > URLRecord::kSize) {
        const std::string format(reinterpret_cast<const char*>(data) + URLRecord::kSize,
                                 size - URLRecord::kSize);
        if (record.Format(format).size() > 1023) {
            fuzz::Fail("a formatted record longer than its limit");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadRecord(data, size);
    const std::string path = fuzz::WriteScratchFile("hist.dat", data, size);
    constexpr uint32_t kCapacity = 8;
    ZPNURLStorage store("fuzz", path, kCapacity);
    if (!store.Init()) {
        return 0;
    }
    std::vector<int> slots;
    store.GetEntryList(slots);
    if (slots.size() != store.GetCount() || store.GetCount() > kCapacity) {
        fuzz::Fail("the listed slots and the count differ");
    }
    for (const int slot : slots) {
        std::string json;
        store.ReadEntry(static_cast<uint32_t>(slot), json);
    }
    store.SaveEntry("title", "", "http://example.test/");
    store.Term();
    return 0;
}
