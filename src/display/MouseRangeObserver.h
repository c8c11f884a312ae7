#pragma once

/// Told when the pointer is pushed against an edge of its range.

#include <cstdint>

#include "base/WeakPtr.h"
#include "display/VTEvent.h"

class MouseRangeObserver {
public:
    virtual ~MouseRangeObserver() = default;
    /// `direction` is -1 (left, top) or +1 (right, bottom); `count` the consecutive pushes against that edge;
    /// `event` the event about to be dispatched, which the observer may change.
    virtual void OnMouseOverflowX(int32_t direction, int32_t count, VTEvent& event) = 0;
    virtual void OnMouseOverflowY(int32_t direction, int32_t count, VTEvent& event) = 0;

    /// How the input handler holds its observer: it is never called once the observer is gone.
    WeakPtr<MouseRangeObserver> GetRangeObserverPtr() { return m_weakFactory.GetWeakPtr(); }

private:
    WeakPtrFactory<MouseRangeObserver> m_weakFactory{this};
};
