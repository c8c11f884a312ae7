#pragma once

/// Owning wrappers of the GLib handles that the system holds.

#include <glib.h>

#include <memory>

struct GFreeDeleter {
    void operator()(void* pointer) const { g_free(pointer); }
};
struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GStrvDeleter {
    void operator()(gchar** strings) const { g_strfreev(strings); }
};

using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GStrvPtr = std::unique_ptr<gchar*, GStrvDeleter>;
