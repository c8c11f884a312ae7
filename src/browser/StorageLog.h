#pragma once

#include "base/DebugModule.h"

/// The debug logger of the URL store's files, "storage".
const DebugModule& StorageLog();
