#pragma once

// The engine logs through GLib under its own domain, one line per event.

#include <glib.h>

#define VELTO_ENGINE_ERR(...) g_log("libVelto", G_LOG_LEVEL_WARNING, __VA_ARGS__)
#define VELTO_ENGINE_INF(...) g_log("libVelto", G_LOG_LEVEL_INFO, __VA_ARGS__)
#define VELTO_ENGINE_DBG(...) g_log("libVelto", G_LOG_LEVEL_DEBUG, __VA_ARGS__)
