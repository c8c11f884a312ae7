#include "browser/FixedStatck.h"

void FixedStatck::OnStackChange(bool top) {
    m_active = top;
    if (m_current != nullptr) {
        m_current->OnStackChange(top);
    }
}

void FixedStatck::OnStackAppend() {
    m_active = true;
    for (StackedView* member : m_members) {
        member->OnStackAppend();
    }
}

void FixedStatck::OnStackRemove() {
    m_active = false;
    for (StackedView* member : m_members) {
        member->OnStackRemove();
    }
}

void FixedStatck::OnIMEChanged(bool shown) {
    if (m_current != nullptr) {
        m_current->OnIMEChanged(shown);
    }
}

bool FixedStatck::OnHotKeyEvent(const VTEvent& event) {
    return m_current != nullptr && m_current->OnHotKeyEvent(event);
}

bool FixedStatck::OnPreKeyEvent(VTEvent& event) {
    return m_current != nullptr && m_current->OnPreKeyEvent(event);
}

void FixedStatck::SetCurrent(StackedView* view) {
    if (view == m_current) {
        return;
    }
    if (m_active && m_current != nullptr) {
        m_current->OnStackChange(false);
    }
    m_current = view;
    if (view != nullptr) {
        view->OnStackChange(m_active);
    }
}

void FixedStatck::Append(StackedView* view) {
    m_members.push_back(view);
    m_current = view;
    view->OnStackAppend();
}

void FixedStatck::Clear() {
    for (StackedView* member : m_members) {
        member->OnStackRemove();
    }
    m_members.clear();
    m_current = nullptr;
}

void FixedStatck::Forget() {
    m_members.clear();
    m_current = nullptr;
}
