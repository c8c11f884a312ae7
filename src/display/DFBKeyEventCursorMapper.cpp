#include "display/DFBKeyEventCursorMapper.h"

#include "base/Log.h"

VELTO_LOG_MODULE("dfb");

namespace {

enum class Move { None, X, Y, Z, Click };

struct KeyMove {
    int32_t key;
    Move move;
    int32_t sign;
};

// By key symbol in the special block.
constexpr KeyMove kSpecialKeys[] = {
    {DIKS_CURSOR_LEFT, Move::X, -1}, {DIKS_CURSOR_RIGHT, Move::X, 1}, {DIKS_CURSOR_UP, Move::Y, -1},
    {DIKS_CURSOR_DOWN, Move::Y, 1},  {DIKS_CHANNEL_UP, Move::Z, -1},  {DIKS_CHANNEL_DOWN, Move::Z, 1},
};
// By key identifier, for symbols of the higher blocks.
constexpr KeyMove kIdentifiedKeys[] = {
    {DIKI_LEFT, Move::X, -1}, {DIKI_RIGHT, Move::X, 1},     {DIKI_UP, Move::Y, -1},
    {DIKI_DOWN, Move::Y, 1},  {DIKI_ENTER, Move::Click, 0},
};

bool InSpecialBlock(int32_t symbol) {
    return symbol >= 0xF000 && symbol <= 0xF0FF;
}

bool InHigherBlocks(int32_t symbol) {
    return symbol >= 0xF100 && symbol <= 0xFFFF;
}

template <size_t N>
KeyMove Lookup(const KeyMove (&table)[N], int32_t key) {
    for (const KeyMove& entry : table) {
        if (entry.key == key) {
            return entry;
        }
    }
    return KeyMove{key, Move::None, 0};
}

KeyMove MoveOf(const DFBInputEvent& input) {
    const int32_t symbol = input.key_symbol;
    if (InSpecialBlock(symbol)) {
        return Lookup(kSpecialKeys, symbol);
    }
    if (InHigherBlocks(symbol)) {
        return Lookup(kIdentifiedKeys, input.key_id);
    }
    return symbol == DIKS_RETURN ? KeyMove{symbol, Move::Click, 0} : KeyMove{symbol, Move::None, 0};
}

void ToAxis(DFBInputEvent& input, DFBInputDeviceAxisIdentifier axis, int32_t value) {
    input.type = DIET_AXISMOTION;
    input.flags = DIEF_AXISREL;
    input.axis = axis;
    input.axisrel = value;
}

}  // namespace

void DFBKeyEventCursorMapper::MapToXMove(DFBInputEvent& input, int32_t value) {
    VLOG_DBG("Mouxe X(%d)\n", value);
    ToAxis(input, DIAI_X, value);
}

void DFBKeyEventCursorMapper::MapToYMove(DFBInputEvent& input, int32_t value) {
    VLOG_DBG("Mouxe Y(%d)\n", value);
    ToAxis(input, DIAI_Y, value);
}

void DFBKeyEventCursorMapper::MapToZMove(DFBInputEvent& input, int32_t value) {
    VLOG_DBG("Mouxe Z(%d)\n", value);
    ToAxis(input, DIAI_Z, value);
}

void DFBKeyEventCursorMapper::MapToButton(DFBInputEvent& input, DFBInputEventType type) {
    input.type = type;
    input.button = DIBI_LEFT;
}

bool DFBKeyEventCursorMapper::MapEvent(DFBEvent& event, VTEvent&) {
    if (event.clazz != DFEC_INPUT) {
        return false;
    }
    DFBInputEvent& input = event.input;
    if (input.type == DIET_KEYPRESS) {
        return OnPress(input);
    }
    if (input.type == DIET_KEYRELEASE) {
        return OnRelease(input);
    }
    return false;
}

bool DFBKeyEventCursorMapper::OnPress(DFBInputEvent& input) {
    const bool repeat = (input.flags & DIEF_REPEAT) != 0;
    VLOG_LOG("KEY DOWN:%d, REPEAT(%d)\n", input.key_symbol, repeat);
    m_repeat = repeat ? m_repeat + 1 : 0;
    const int32_t amount = m_step * (m_repeat + 1);
    const KeyMove move = MoveOf(input);
    switch (move.move) {
        case Move::X:
            MapToXMove(input, move.sign * amount);
            break;
        case Move::Y:
            MapToYMove(input, move.sign * amount);
            break;
        case Move::Z:
            MapToZMove(input, move.sign * amount);
            break;
        case Move::Click:
            MapToButton(input, DIET_BUTTONPRESS);
            break;
        case Move::None:
            break;
    }
    return false;
}

bool DFBKeyEventCursorMapper::OnRelease(DFBInputEvent& input) {
    const KeyMove move = MoveOf(input);
    if (move.move == Move::X || move.move == Move::Y) {
        m_repeat = 0;
        return true;  // swallowed: the empty event is still dispatched
    }
    if (move.move == Move::Click) {
        MapToButton(input, DIET_BUTTONRELEASE);
    }
    return false;
}
