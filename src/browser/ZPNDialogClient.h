#pragma once

#include <string>

#include "base/WeakPtr.h"

/// Who waits for the answer to a generic dialog. The dialog holds it weakly: a client that is gone before
/// the answer comes is forgotten.
class ZPNDialogClient {
public:
    virtual ~ZPNDialogClient() = default;
    virtual void OnDialogResponse(const std::string& text) = 0;

    WeakPtr<ZPNDialogClient> GetDialogClientWeakPtr() { return m_clientFactory.GetWeakPtr(); }

protected:
    /// For a client whose destruction begins: no answer reaches it from now on.
    void ForgetAsDialogClient() { m_clientFactory.InvalidateWeakPtrs(); }

private:
    WeakPtrFactory<ZPNDialogClient> m_clientFactory{this};
};
