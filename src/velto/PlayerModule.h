#pragma once

/// The players, with FFmpeg and the chip's video decoder, live in a module of their own that the
/// application process loads when a page first asks for a player or for the types they play: starting a
/// page needs none of it.

#include "VeltoPlayer.h"

/// The module's name, in the lib folder beside the program's bin folder.
inline constexpr char kPlayerModule[] = "libvelto_player.so";
/// What the module exports, by this name, as `extern "C"`.
inline constexpr char kPlayerModuleEntry[] = "VeltoPlayerModule";

/// The module's two calls: `start` sets up playback for the process (FFmpeg, the decoder's arbiter) and
/// answers the factory of players, installed into the engine by then; `stop` ends it after every page.
struct PlayerModuleEntry {
    VeltoPlayerFactory* (*start)();
    void (*stop)();
};

/// Before any page: installs a factory into the engine that loads the module on its first use and hands it
/// every call. A module that can't be loaded is logged, and the factory then plays nothing.
void InstallPlayerModule();
/// After every page: ends the module's playback if it was started.
void UninstallPlayerModule();
