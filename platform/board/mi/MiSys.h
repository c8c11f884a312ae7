#pragma once

namespace board {

/// Whether this process has opened MI SYS, which every MI call but those of GFX and of DISP's public
/// attributes needs.
bool MiSysOpen();

}  // namespace board
