#pragma once

#include <string>
#include <vector>

namespace board {

/// The environment, as NAME=VALUE items, of a command on the board: the board's own, with DirectFB's
/// options in DFBARGS: the module folder beside this program and our system module, followed by the
/// options already in DFBARGS, so that they win.
std::vector<std::string> CommandEnvironment();

}  // namespace board
