#include "display/KeyTranslation.h"

#include <directfb.h>

#include "device/VeltoAirPlayer.h"

namespace {

struct Remap {
    int32_t from;
    int32_t to;
};

constexpr Remap kPlatformKeys[] = {
    {DIKS_BACKSPACE, DIKS_BACKSPACE},
    {DIKS_ESCAPE, DIKS_F12},
    {DIKS_F1, DIKS_RED},
    {DIKS_F2, DIKS_YELLOW},
    {DIKS_F3, DIKS_BLUE},
    {DIKS_F4, DIKS_GREEN},
    {DIKS_F8, DIKS_BACK},
    {DIKS_F9, DIKS_CUSTOM80},
    {DIKS_F12, DIKS_EXIT},
};

constexpr int32_t kPrivateFirst = 0xF000;
constexpr int32_t kPrivateLast = 0xFFFF;
constexpr int32_t kLastPassedBlock = 0xF500;  // special, function, modifier, lock, dead and custom

}  // namespace

int32_t RemapPlatformKey(int32_t symbol) {
    SetAirPlayState(symbol);
    for (const Remap& remap : kPlatformKeys) {
        if (remap.from == symbol) {
            return remap.to;
        }
    }
    return 0;
}

int32_t TranslateKeySymbol(int32_t symbol) {
    const int32_t remapped = RemapPlatformKey(symbol);
    if (remapped > 0) {
        return remapped;
    }
    if (symbol < kPrivateFirst || symbol > kPrivateLast) {
        return symbol & 0xFF;
    }
    if ((symbol & 0xFF00) <= kLastPassedBlock) {
        return symbol;
    }
    return 0;
}
