#pragma once

/// The system's own input event, and what receives it.

#include <cstdint>

enum class VTEventType : int32_t { None = 0, KeyDown = 1, KeyUp = 2, Pointer = 3 };
enum class VTButton : int32_t { None = 0, Left = 1, Right = 2, Middle = 4 };
enum class VTAction : int32_t { None = 0, Press = 1, Release = 2, Move = 3, Wheel = 4 };

/// Nine 32-bit fields in a fixed order; the page reads the same layout. A key event sets only `key`; a
/// pointer event always carries the current position.
struct VTEvent {
    int32_t type = 0;
    int32_t key = 0;       // system key code of a key event
    int32_t reserved = 0;  // never written
    int32_t x = 0;         // screen pixels; a view receives its own coordinates
    int32_t y = 0;
    int32_t hscroll = 0;
    int32_t vscroll = 0;
    int32_t button = 0;  // VTButton
    int32_t action = 0;  // VTAction

    void Clear() { *this = VTEvent(); }
    int32_t GetType() const { return type; }
    int32_t GetKey() const { return key; }
    int32_t GetX() const { return x; }
    int32_t GetY() const { return y; }
    int32_t GetButton() const { return button; }
    int32_t GetAction() const { return action; }
    bool IsKey() const {
        return type == static_cast<int32_t>(VTEventType::KeyDown) ||
               type == static_cast<int32_t>(VTEventType::KeyUp);
    }
    bool IsPointer() const { return type == static_cast<int32_t>(VTEventType::Pointer); }
};

/// Everything that takes input: the view tree, views, applications and pages.
class EventTarget {
public:
    virtual ~EventTarget() = default;
    /// True when the event was consumed.
    virtual bool OnEvent(const VTEvent& event) = 0;
};
