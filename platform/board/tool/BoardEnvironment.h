#pragma once

#include <string>
#include <vector>

namespace board {

/// The variables, as NAME=VALUE, that a command on the board needs besides the board's own environment:
/// DirectFB's options, with the module folder beside this program and our system module. Options already
/// in DFBARGS follow ours, so that they win.
std::vector<std::string> CommandEnvironment();

}  // namespace board
