#pragma once

#include "display/DFBEventMapper.h"

/// Axis motion and buttons to pointer events at the position it keeps; the Z axis is the wheel.
class DFBMouseEventMapper : public DFBEventMapper {
public:
    bool MapEvent(DFBEvent& event, VTEvent& out) override;
    void SetPosition(int32_t x, int32_t y) {
        m_x = x;
        m_y = y;
    }
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }

protected:
    /// After a Y motion has moved the pointer and filled `out`.
    virtual void OnYMotion(VTEvent& out) {}
    virtual void OnButton(bool pressed) {}

private:
    void Pointer(VTEvent& out, VTAction action) const;

    int32_t m_x = 0;
    int32_t m_y = 0;
};
