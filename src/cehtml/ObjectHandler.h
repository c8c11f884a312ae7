#pragma once

/// The one script-object factory of the application process: the system's own objects by MIME type, and
/// every other type through the customer plug-in library when there is one.

#include <dlfcn.h>

#include <memory>
#include <string>

#include "VJSObject.h"
#include "base/GMsgSource.h"
#include "cehtml/PluginClient.h"

class ObjectHandler : public VJSObjectFactory, public PluginClient {
public:
    ObjectHandler();
    ~ObjectHandler() override;
    ObjectHandler(const ObjectHandler&) = delete;
    ObjectHandler& operator=(const ObjectHandler&) = delete;

    /// Main loop. The engine takes over the object answered.
    VJSObject* ResolveObject(webview_t* context, const char* type) override;
    bool PostTask(VeltoTask* task) override;

    /// The customer library: `VELTO_PLUGIN_PATCH`, else lib/libveltoplugin.so beside the program's own
    /// folder (never a path relative to the working directory).
    static std::string PluginPath();

private:
    struct LibraryCloser {
        void operator()(void* library) const { dlclose(library); }
    };

    GMsgSource m_messages;
    std::unique_ptr<void, LibraryCloser> m_library;  // null without the library
};

/// The process's factory, made on first use.
ObjectHandler* GetObjectHandler();
