#pragma once

#include "display/DFBEventMapper.h"

/// Arrow keys drive the pointer, channel keys scroll and Enter clicks: key events are rewritten in place into
/// axis motion and buttons for the next mapper. Each auto-repeat moves one `step` further than the last.
class DFBKeyEventCursorMapper : public DFBEventMapper {
public:
    explicit DFBKeyEventCursorMapper(int32_t step) : m_step(step) {}
    bool MapEvent(DFBEvent& event, VTEvent& out) override;

private:
    bool OnPress(DFBInputEvent& input);
    bool OnRelease(DFBInputEvent& input);
    static void MapToXMove(DFBInputEvent& input, int32_t value);
    static void MapToYMove(DFBInputEvent& input, int32_t value);
    static void MapToZMove(DFBInputEvent& input, int32_t value);
    /// The left button, pressed or released.
    static void MapToButton(DFBInputEvent& input, DFBInputEventType type);

    int32_t m_repeat = 0;
    int32_t m_step;
};
