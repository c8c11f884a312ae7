#pragma once

#include "base/VeltoTask.h"

/// What the customer plug-in library may ask of the system.
class PluginClient {
public:
    virtual ~PluginClient() = default;
    /// Runs `task` on the main loop, later; any thread. Takes ownership.
    virtual bool PostTask(VeltoTask* task) = 0;
};
