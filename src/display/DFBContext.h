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
