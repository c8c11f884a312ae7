#pragma once

/// DirectFB key symbols to the system's key codes, with the remote control's remapping.

#include <cstdint>

/// The key code of a symbol; 0 for none. Outside DirectFB's private range a symbol gives its low byte; the
/// special, function, modifier, lock, dead and custom blocks pass unchanged.
int32_t TranslateKeySymbol(int32_t symbol);
/// The remote control's own code for a symbol, or 0. Records the raw symbol as the AirPlay state first.
int32_t RemapPlatformKey(int32_t symbol);
