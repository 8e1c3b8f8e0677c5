#pragma once

// The D-Bus session bus, only when one already runs: asking GIO without one would launch one.

typedef struct _GDBusConnection GDBusConnection;

namespace tessaline::platform {

// A new reference to the session bus, or nullptr. Release with g_object_unref.
GDBusConnection* existing_session_bus();

}  // namespace tessaline::platform
