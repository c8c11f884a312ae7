#pragma once

/// The two cursor images the system ships: 24 x 24 ARGB, white with a black outline on transparency.

#include "display/CursorInfo.h"

/// The tip at column 9, row 2; hot spot (0, 0).
const CursorInfo& ArrowCursorInfo();
/// The index finger up, its tip over columns 10 to 13 of row 3; hot spot (5, 2).
const CursorInfo& HandCursorInfo();
