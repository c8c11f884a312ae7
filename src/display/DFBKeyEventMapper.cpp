#include "display/DFBKeyEventMapper.h"

#include "display/KeyTranslation.h"

bool DFBKeyEventMapper::MapEvent(DFBEvent& event, VTEvent& out) {
    const DFBInputEvent& input = event.input;
    VTEventType type = VTEventType::None;
    if (input.type == DIET_KEYPRESS) {
        type = VTEventType::KeyDown;
    } else if (input.type == DIET_KEYRELEASE) {
        type = VTEventType::KeyUp;
    } else {
        return false;
    }
    out.type = static_cast<int32_t>(type);
    out.key = TranslateKeySymbol(input.key_symbol);
    return out.key != 0;
}
