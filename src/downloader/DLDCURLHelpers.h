#pragma once

/// Transfer backends by name; only "CURL" is known.

#include <memory>

#include "downloader/DLDMultiSchedulerHelper.h"
#include "downloader/DLDSingleScheduleHelper.h"

std::unique_ptr<DLDMultiSchedulerHelper> CreateMultiHelper(const char* name);
std::unique_ptr<DLDSingleScheduleHelper> CreateSingleHelper(const char* name);
