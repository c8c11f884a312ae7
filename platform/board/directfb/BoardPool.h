#pragma once

#include "DirectFB.h"

namespace board {

/// The surface pool of the board's video memory. Allocations come from the board, so that it takes them
/// back when the process ends; each lock carries the made-up physical address that MI GFX takes.
extern const SurfacePoolFuncs kBoardPoolFuncs;

/// The on-screen layer over the board's panel and the screen it belongs to.
extern const ScreenFuncs kBoardScreenFuncs;
extern const DisplayLayerFuncs kBoardLayerFuncs;

/// Sleeps until the panel's next refresh.
void WaitForRefresh();

}  // namespace board
