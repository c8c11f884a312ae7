#pragma once

/// The browser's stack of views: the top one takes the keys. Borrows its elements.
///
/// Main loop thread.

#include <vector>

#include "browser/StackedView.h"

class ViewStack {
public:
    StackedView* Top() const { return m_views.empty() ? nullptr : m_views.back(); }
    /// An element already on the stack comes back to the top by popping what lies above it.
    void Push(StackedView* view);
    /// The element taken off, or null when the stack is empty.
    StackedView* Pop();
    /// Forgets every element without telling any.
    void Clear() { m_views.clear(); }
    bool Contains(const StackedView* view) const;

private:
    std::vector<StackedView*> m_views;  // the last is the top
};
