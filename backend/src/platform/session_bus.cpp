#include "platform/session_bus.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include <gio/gio.h>

namespace tessaline::platform {

GDBusConnection* existing_session_bus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  bool present = address && *address;
  if (!present) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
      struct stat st {};
      present = ::stat((std::filesystem::path(runtime) / "bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    }
  }
  if (!present) return nullptr;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  g_clear_error(&error);
  return bus;
}

}  // namespace tessaline::platform
