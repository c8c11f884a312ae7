#include "downloader/DLDCURLHelpers.h"

#include <cstring>

#include "downloader/DLDCURLMultiScheduleHelper.h"
#include "downloader/DLDCURLSingleScheduleHelper.h"

namespace {

constexpr char kCurl[] = "CURL";

}  // namespace

std::unique_ptr<DLDMultiSchedulerHelper> CreateMultiHelper(const char* name) {
    if (name == nullptr || strcmp(name, kCurl) != 0) {
        return nullptr;
    }
    return std::make_unique<DLDCURLMultiScheduleHelper>(kCurl);
}

std::unique_ptr<DLDSingleScheduleHelper> CreateSingleHelper(const char* name) {
    if (name == nullptr || strcmp(name, kCurl) != 0) {
        return nullptr;
    }
    curl_global_init(CURL_GLOBAL_ALL);
    return std::make_unique<DLDCURLSingleScheduleHelper>(kCurl);
}
