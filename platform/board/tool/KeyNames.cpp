#include "KeyNames.h"

#include <directfb.h>
#include <directfb_keynames.h>

#include <cstring>

namespace board {
namespace {

const DirectFBKeySymbolNames(kNames);

}  // namespace

std::optional<int32_t> KeySymbol(const std::string& name) {
    if (name.size() == 1 && static_cast<unsigned char>(name[0]) >= 0x20 &&
        static_cast<unsigned char>(name[0]) < 0x7F) {
        return int32_t{static_cast<unsigned char>(name[0])};  // printable ASCII is its own symbol
    }
    for (const auto& entry : kNames) {
        if (name == entry.name) {
            return int32_t{entry.symbol};
        }
    }
    return std::nullopt;
}

}  // namespace board
