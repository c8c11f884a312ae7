// The head of an HTTP response, line by line as the transfer delivers it, from any server.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "downloader/DLDHttpResponse.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareScratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    DLDHttpResponse response;
    size_t start = 0;
    while (start < text.size() && !response.IsHeadComplete()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);  // NUL-terminated, as the transfer hands it
        response.OnHeadReceived(line.c_str(), static_cast<int>(line.size()));
        start = end;
    }
    // Whatever the server sent, a range that the response reports is one a reader can take.
    if (response.GetHttpCode() == 206 && response.GetRangeStart() >= 0 &&
        response.GetRangeEnd() < response.GetRangeStart() && response.GetDownloadLength() > 0) {
        fuzz::Fail("a range that ends before it starts");
    }
    return 0;
}
