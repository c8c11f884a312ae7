#pragma once

/// DirectFB's main object for the process.

#include <memory>

#include "display/DFBHandle.h"

class DFBContext {
public:
    /// Initialises DirectFB with the process arguments (it takes its own "--dfb" options from them).
    DFBContext(int argc, char** argv);
    ~DFBContext();
    DFBContext(const DFBContext&) = delete;
    DFBContext& operator=(const DFBContext&) = delete;

    /// Null when DirectFB could not be initialised or created.
    IDirectFB* Get() const { return m_dfb.get(); }

private:
    DFBHandle<IDirectFB> m_dfb;
};

/// A context whose DirectFB exists, or null.
std::unique_ptr<DFBContext> CreateDFBContext(int argc, char** argv);

/// Makes DirectFB's core end with the process instead of before it. DirectFB's own core shutdown now and then
/// crashes under load: its dispatch thread destroys a layer context, detaching the window stack from the
/// input devices, while the main thread has the core half shut down. After this call a context leaves its
/// core alive when destroyed, and the process, once everything that it destroys at exit is gone, ends at
/// once with its exit status, before the libraries' own destructors (DirectFB's among them) run; under the
/// leak checker, the leaks are reported first.
///
/// Call it first thing in `main`, before anything is made that is destroyed at exit, and before any context.
void EndDirectFBWithProcess();
