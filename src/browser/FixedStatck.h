#pragma once

/// Views that sit on the view stack as one element, of which the current member takes the keys: the
/// toolbar and the page view. Borrows its members.
///
/// Main loop thread.

#include <vector>

#include "browser/StackedView.h"

class FixedStatck : public StackedView {
public:
    void OnStackChange(bool top) override;
    void OnStackAppend() override;
    void OnStackRemove() override;
    void OnIMEChanged(bool shown) override;
    bool OnHotKeyEvent(const VTEvent& event) override;
    bool OnPreKeyEvent(VTEvent& event) override;

    virtual void SetCurrent(StackedView* view);
    /// The member becomes current.
    virtual void Append(StackedView* view);
    /// Takes every member off, telling each.
    virtual void Clear();
    /// Forgets the members without telling them, for views that are about to go.
    void Forget();

    StackedView* GetCurrent() const { return m_current; }
    bool IsActive() const { return m_active; }

private:
    bool m_active = false;
    StackedView* m_current = nullptr;
    std::vector<StackedView*> m_members;
};
