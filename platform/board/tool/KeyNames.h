#pragma once

#include <optional>
#include <string>

namespace board {

/// The DirectFB key symbol of a key given by its DirectFB name ("OK", "CURSOR_DOWN") or as one character.
std::optional<int32_t> KeySymbol(const std::string& name);

}  // namespace board
