#pragma once

// DirectFB's internal headers are C and not clean under our warnings: include them through this file,
// as system headers.
#include <directfb.h>

extern "C" {
#include <core/core.h>
#include <core/gfxcard.h>
#include <core/input.h>
#include <core/layers.h>
#include <core/screens.h>
#include <core/surface.h>
#include <core/surface_buffer.h>
#include <core/surface_pool.h>
#include <core/system.h>
#include <direct/messages.h>
#include <direct/modules.h>
}
