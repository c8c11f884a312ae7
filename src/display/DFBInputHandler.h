#pragma once

/// Turns the DirectFB events of one event buffer into `VTEvent`s for one target, the running application.
///
/// Per event: the raw callback (the application's hot keys), the mappers (the key cursor first while enabled,
/// then touch or mouse, then keys), the pointer range, then dispatch; pure pointer moves are held back so
/// that a batch dispatches at most one, the last. Main loop thread.

#include <functional>

#include "base/GInputHandler.h"
#include "display/DFBEventMapperList.h"
#include "display/DFBHandle.h"
#include "display/DFBKeyEventCursorMapper.h"
#include "display/DFBKeyEventMapper.h"
#include "display/DFBMouseTouchEventMapper.h"
#include "display/MouseRangeObserver.h"
#include "display/VTRect.h"

class DFBInputHandler : public InputEventHandler<DFBEvent>, public DFBEventMapperList {
public:
    static constexpr int32_t kCursorStep = 5;
    /// Events read per wake-up.
    static constexpr size_t kBatch = 23;
    using ReadHook = std::function<bool()>;
    using DFBEventCallback = std::function<bool(const DFBEvent&)>;

    /// Takes the buffer; `target` is borrowed.
    DFBInputHandler(DFBHandle<IDirectFBEventBuffer> buffer, EventTarget* target);
    ~DFBInputHandler() override;

    int GetFd() override { return m_fd; }
    bool HandleRead() override { return m_readHook ? m_readHook() : false; }
    void OnInputEvent(const DFBEvent* event) override;
    void OnInputDone() override;
    virtual void DispatchEvent(VTEvent& event);

    void EnableKeyCursor(bool enable);
    void SetMousePosition(int32_t x, int32_t y);
    /// An empty range keeps the old one; the observer is replaced either way (null allowed).
    void SetMouseRange(const MouseRange& range, MouseRangeObserver* observer);
    void SetEventTarget(EventTarget* target) { m_target = target; }
    /// True from the callback consumes the raw event.
    void SetDFBEventCallback(DFBEventCallback callback) { m_callback = std::move(callback); }

private:
    struct MouseRangeState {
        int32_t lastX = 0;
        int32_t lastY = 0;
        bool xUnset = true;
        bool yUnset = true;
        MouseRange range;
    };

    void InstallMappers();
    void ApplyMouseRange(VTEvent& event);
    void OnMouseXUnderflowAndMoveLeft(VTEvent& event);
    void OnMouseXOverflowAndMoveRight(VTEvent& event);
    void OnMouseYUnderflowAndMoveTop(VTEvent& event);
    void OnMouseYOverflowAndMoveBottom(VTEvent& event);

    int m_fd = -1;
    int32_t m_left = 0;  // consecutive pushes against each edge
    int32_t m_right = 0;
    int32_t m_top = 0;
    int32_t m_bottom = 0;
    EventTarget* m_target;
    VTEvent m_heldMove;  // type 0 when none
    DFBHandle<IDirectFBEventBuffer> m_buffer;
    ReadHook m_readHook;
    DFBEventCallback m_callback;
    DFBKeyEventMapper m_keyMapper;
    DFBMouseEventMapper m_mouseMapper;
    DFBMouseTouchEventMapper m_touchMapper;
    DFBKeyEventCursorMapper m_cursorMapper{kCursorStep};
    MouseRangeState m_rangeState;
    WeakPtr<MouseRangeObserver> m_rangeObserver;
};
