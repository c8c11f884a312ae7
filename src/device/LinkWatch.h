#pragma once

/// Waits for the kernel to announce a change of the network links or of their addresses, for a time, or
/// until woken: what lets the network monitor walk the interfaces again only when they changed.
///
/// `Wait` runs on one thread; `Wake` on any. Without a route socket (a kernel or sandbox that refuses
/// one), every wait reports a change, so that its owner walks them on every tick as it would anyway.

#include "base/PosixHandles.h"

class LinkWatch {
public:
    enum class Event { Changed, TimedOut, Woken };

    LinkWatch();
    LinkWatch(const LinkWatch&) = delete;
    LinkWatch& operator=(const LinkWatch&) = delete;

    /// Whether the kernel's announcements are heard.
    bool IsListening() const { return m_route.IsValid(); }

    /// Returns at the first announcement, after `milliseconds`, or once woken; every announcement that
    /// arrived meanwhile is consumed. Woken, it returns at once from then on.
    Event Wait(int milliseconds);
    void Wake();

private:
    /// Reads every announcement waiting; true when there was one.
    bool Drain();

    UniqueFd m_route;  // a route socket subscribed to link and address changes
    UniqueFd m_wake;   // an event counter, non-zero once woken
};
