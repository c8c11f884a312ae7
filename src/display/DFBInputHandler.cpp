#include "display/DFBInputHandler.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "base/Env.h"
#include "base/Log.h"
#include "base/PosixHandles.h"
#include "base/VeltoThread.h"

VELTO_LOG_MODULE("dfbinput");

namespace {

// The clamp of one coordinate into [low, high]: -1 below, +1 above, 0 inside.
int32_t Clamp(int32_t& value, int32_t low, int32_t high) {
    if (value < low) {
        value = low;
        return -1;
    }
    if (value > high) {
        value = high;
        return 1;
    }
    return 0;
}

int32_t DirectionOf(int32_t now, int32_t last) {
    return now > last ? 1 : (now < last ? -1 : 0);
}

// Empties a pipe until it is told to stop or the feeding end closes.
class PipeDrainer : public VeltoThreadClient {
public:
    explicit PipeDrainer(int fd) : m_fd(fd) {}
    void ThreadProc() override {
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        char scratch[4096];
        while (!m_stop.load()) {
            pollfd ready{m_fd, POLLIN, 0};
            if (poll(&ready, 1, kPollMs) > 0 && read(m_fd, scratch, sizeof(scratch)) == 0) {
                return;  // the feeding end is closed
            }
        }
    }
    void ThreadTerm() override { m_stop.store(true); }

private:
    static constexpr int kPollMs = 10;
    const int m_fd;
    std::atomic<bool> m_stop{false};
};

}  // namespace

DFBInputHandler::DFBInputHandler(DFBHandle<IDirectFBEventBuffer> buffer, EventTarget* target)
    : m_target(target), m_buffer(std::move(buffer)) {
    VLOG_DBG("DFBInputHandler(%p): input:%p, target:%p\n", static_cast<void*>(this),
             static_cast<void*>(m_buffer.get()), static_cast<void*>(m_target));
    InstallMappers();
}

DFBInputHandler::~DFBInputHandler() {
    VLOG_DBG("~DFBInputHandler(%p): input:%p, target:%p\n", static_cast<void*>(this),
             static_cast<void*>(m_buffer.get()), static_cast<void*>(m_target));
    if (!m_buffer) {
        return;
    }
    // Releasing the buffer joins the thread that feeds the descriptor, which blocks while the pipe is full,
    // and the input devices may go on filling it until the release detaches them: the pipe is emptied on a
    // thread of its own until the release is over. It reads a copy of the descriptor, which the release
    // closes.
    UniqueFd fd(m_fd >= 0 ? dup(m_fd) : -1);
    PipeDrainer drainer(fd.Get());
    VeltoThreadPtr thread;
    if (fd.IsValid()) {
        thread = std::make_unique<VeltoThread>(&drainer, "inputdrain");
    }
    m_buffer->Reset(m_buffer.get());
    m_buffer.Reset();
    thread.reset();
}

void DFBInputHandler::InstallMappers() {
    if (m_buffer && m_buffer->CreateFileDescriptor(m_buffer.get(), &m_fd) != DFB_OK) {
        VLOG_ERR("Failed to create a descriptor for DFB input buffer %p\n",
                 static_cast<void*>(m_buffer.get()));
        m_fd = -1;
    }
    InstallMapper(&m_keyMapper);
    if (IsEnvSet("VELTO_ENABLE_TOUCHEVENT")) {
        InstallMapper(&m_touchMapper);
    } else {
        InstallMapper(&m_mouseMapper);
    }
}

void DFBInputHandler::EnableKeyCursor(bool enable) {
    if (enable) {
        InstallMapper(&m_cursorMapper);
    } else {
        UninstallMapper(&m_cursorMapper);
    }
}

void DFBInputHandler::SetMousePosition(int32_t x, int32_t y) {
    m_rangeState.lastX = x;
    m_rangeState.lastY = y;
    m_rangeState.xUnset = false;
    m_rangeState.yUnset = false;
    m_mouseMapper.SetPosition(x, y);
}

void DFBInputHandler::SetMouseRange(const MouseRange& range, MouseRangeObserver* observer) {
    m_rangeObserver = observer != nullptr ? observer->GetRangeObserverPtr() : WeakPtr<MouseRangeObserver>();
    if (!range.IsEmpty()) {
        m_rangeState.range = range;
    }
}

void DFBInputHandler::OnInputEvent(const DFBEvent* record) {
    if (record->clazz != DFEC_INPUT) {
        return;
    }
    if (m_callback && m_callback(*record)) {
        return;
    }
    DFBEvent event = *record;  // the mappers may rewrite it
    VTEvent mapped;
    if (!MapEvent(event, mapped)) {
        return;
    }
    ApplyMouseRange(mapped);
    if (mapped.IsPointer() && mapped.button == 0 && mapped.action == static_cast<int32_t>(VTAction::Move)) {
        m_heldMove = mapped;
        return;
    }
    // A swallowed event (type 0) carries no position: it leaves a held move to be dispatched, or the key
    // cursor's press and release in one batch would lose the move.
    if (mapped.type != static_cast<int32_t>(VTEventType::None)) {
        m_heldMove.type = static_cast<int32_t>(VTEventType::None);
    }
    DispatchEvent(mapped);
}

void DFBInputHandler::OnInputDone() {
    if (m_buffer) {
        m_buffer->Reset(m_buffer.get());
    }
    if (m_heldMove.IsPointer()) {
        VTEvent move = m_heldMove;
        m_heldMove.type = static_cast<int32_t>(VTEventType::None);
        DispatchEvent(move);
    }
}

void DFBInputHandler::DispatchEvent(VTEvent& event) {
    if (m_target == nullptr) {
        VLOG_WRN("No event target, skip it\n");
        return;
    }
    VLOG_LOG("Dispatch event to target[%p]\n", static_cast<void*>(m_target));
    m_target->OnEvent(event);
}

void DFBInputHandler::ApplyMouseRange(VTEvent& event) {
    if (!event.IsPointer()) {
        return;
    }
    MouseRangeState& state = m_rangeState;
    if (state.xUnset) {
        state.lastX = event.x;
        state.xUnset = false;
    }
    if (state.yUnset) {
        state.lastY = event.y;
        state.yUnset = false;
    }
    const int32_t dx = DirectionOf(event.x, state.lastX);
    const int32_t dy = DirectionOf(event.y, state.lastY);
    state.lastX = event.x;
    state.lastY = event.y;
    int32_t x = event.x;
    int32_t y = event.y;
    const int32_t clampX = Clamp(x, state.range.x1, state.range.x2);
    const int32_t clampY = Clamp(y, state.range.y1, state.range.y2);
    if (x != event.x || y != event.y) {
        VLOG_DBG("ApplyMouseRange(%d,%d) -> (%d,%d),RNG(%d,%d),DIR(%d,%d)\n", event.x, event.y, x, y, clampX,
                 clampY, dx, dy);
        event.x = x;
        event.y = y;
        state.lastX = x;
        state.lastY = y;
        m_mouseMapper.SetPosition(x, y);
    }
    if (clampX < 0 && dx < 0) {
        OnMouseXUnderflowAndMoveLeft(event);
    } else if (clampX > 0 && dx > 0) {
        OnMouseXOverflowAndMoveRight(event);
    } else if (dx != 0) {
        m_left = m_right = 0;
    }
    if (clampY < 0 && dy < 0) {
        OnMouseYUnderflowAndMoveTop(event);
    } else if (clampY > 0 && dy > 0) {
        OnMouseYOverflowAndMoveBottom(event);
    } else if (dy != 0) {
        m_top = m_bottom = 0;
    }
}

void DFBInputHandler::OnMouseXUnderflowAndMoveLeft(VTEvent& event) {
    ++m_left;
    m_right = 0;
    VLOG_DBG("Left Underflow(%d,%d):%d\n", event.x, event.y, m_left);
    if (MouseRangeObserver* observer = m_rangeObserver.get()) {
        observer->OnMouseOverflowX(-1, m_left, event);
    }
}

void DFBInputHandler::OnMouseXOverflowAndMoveRight(VTEvent& event) {
    m_left = 0;
    ++m_right;
    VLOG_DBG("Right Overflow(%d,%d):%d\n", event.x, event.y, m_right);
    if (MouseRangeObserver* observer = m_rangeObserver.get()) {
        observer->OnMouseOverflowX(1, m_right, event);
    }
}

void DFBInputHandler::OnMouseYUnderflowAndMoveTop(VTEvent& event) {
    ++m_top;
    m_bottom = 0;
    VLOG_DBG("Top Underflow(%d,%d):%d\n", event.x, event.y, m_top);
    if (MouseRangeObserver* observer = m_rangeObserver.get()) {
        observer->OnMouseOverflowY(-1, m_top, event);
    }
}

void DFBInputHandler::OnMouseYOverflowAndMoveBottom(VTEvent& event) {
    m_top = 0;
    ++m_bottom;
    VLOG_DBG("Bottom Overflow(%d,%d):%d\n", event.x, event.y, m_bottom);
    if (MouseRangeObserver* observer = m_rangeObserver.get()) {
        observer->OnMouseOverflowY(1, m_bottom, event);
    }
}
