// A cache entry's files as an earlier run, a power cut or a full disk may have left them: the index, the
// stored head and the body, loaded at start and served to the engine.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "VeltoCacheStorage.h"
#include "base/FileUtils.h"
#include "cache/VeltoCacheImpl.h"
#include "cache/VeltoCachePersistPolicy.h"
#include "cache/VeltoCacheStore.h"

namespace {

class DiscardingClient : public VeltoCacheClient {
public:
    void OnLoadStart() override {}
    void OnLoadFinish() override {}
    void OnLoadHead(const char*, int len) override { head += static_cast<size_t>(len); }
    void OnLoadBody(const char*, int len) override { body += static_cast<size_t>(len); }

    size_t head = 0;
    size_t body = 0;
};

// The input is the three files one after the other, the first two bytes giving the index's length and the
// next two the head's, both cut to what the input holds.
struct Parts {
    std::string index, head, body;
};

Parts Split(const uint8_t* data, size_t size) {
    Parts parts;
    if (size < 4) {
        return parts;
    }
    size_t indexLength = static_cast<size_t>(data[0] | (data[1] << 8));
    size_t headLength = static_cast<size_t>(data[2] | (data[3] << 8));
    const char* text = reinterpret_cast<const char*>(data) + 4;
    size -= 4;
    indexLength = indexLength < size ? indexLength : size;
    headLength = headLength < size - indexLength ? headLength : size - indexLength;
    parts.index.assign(text, indexLength);
    parts.head.assign(text + indexLength, headLength);
    parts.body.assign(text + indexLength + headLength, size - indexLength - headLength);
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareScratch();
    VeltoCachePersistPolicy::Instance().SetWhiteList({"http://"});
    VeltoCacheImpl::Instance().SetPolicy(&VeltoCachePersistPolicy::Instance());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Parts parts = Split(data, size);
    const std::string root = fuzz::Scratch() + "/cache";
    const std::string entry = root + "/tmp_fuzz00";
    RmDirRecursive(root);
    if (mkdir(root.c_str(), 0700) != 0 || mkdir(entry.c_str(), 0700) != 0) {
        fuzz::Fail("mkdir");
    }
    unsigned blocks = 0;
    if (!WriteFile(entry + "/index", parts.index, blocks) ||
        !WriteFile(entry + "/head", parts.head, blocks) || !WriteFile(entry + "/body", parts.body, blocks)) {
        fuzz::Fail("write entry");
    }
    constexpr uint32_t kQuotaBlocks = 1 << 16;
    VeltoCacheStore store(root, kQuotaBlocks);
    store.LoadStorage();
    if (store.EntryCount() > 1) {
        fuzz::Fail("one entry's files loaded as several");
    }
    const std::string url = parts.index.substr(0, parts.index.find('\n'));
    if (VeltoCacheFile* file = store.LookupEntry(url)) {
        DiscardingClient client;
        file->OnLoadCache(&client);
    }
    store.CloseStorage();
    return 0;
}
