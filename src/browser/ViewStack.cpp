#include "browser/ViewStack.h"

#include <algorithm>

bool ViewStack::Contains(const StackedView* view) const {
    return std::find(m_views.begin(), m_views.end(), view) != m_views.end();
}

void ViewStack::Push(StackedView* view) {
    if (view == nullptr) {
        return;
    }
    if (Contains(view)) {
        bool popped = false;
        while (m_views.back() != view) {
            StackedView* above = m_views.back();
            m_views.pop_back();
            above->OnStackRemove();
            popped = true;
        }
        if (popped) {
            view->OnStackChange(true);
        }
        return;
    }
    if (StackedView* top = Top()) {
        top->OnStackChange(false);
    }
    m_views.push_back(view);
    view->OnStackAppend();
}

StackedView* ViewStack::Pop() {
    if (m_views.empty()) {
        return nullptr;
    }
    StackedView* removed = m_views.back();
    m_views.pop_back();
    removed->OnStackRemove();
    if (StackedView* top = Top()) {
        top->OnStackChange(true);
    }
    return removed;
}
