#include "platform/secret_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gio/gio.h>
#ifdef TESSALINE_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

#include <fmt/format.h>

#include "platform/known_folders.hpp"
#include "platform/os_error.hpp"
#include "platform/session_bus.hpp"

namespace tessaline::platform {
namespace fs = std::filesystem;

#ifdef TESSALINE_HAVE_LIBSECRET
namespace {

const SecretSchema* schema() {
  static const SecretSchema value = [] {
    SecretSchema schema {};
    schema.name = "com.tessaline.app.Secret";
    schema.flags = SECRET_SCHEMA_NONE;
    schema.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
  }();
  return &value;
}

std::string take_error(GError* error) {
  std::string text = error ? error->message : "the keyring refused the request";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

Result<std::optional<std::string>> KeyringSecretStore::get(const std::string& key) {
  GError* error = nullptr;
  gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "key", key.c_str(), nullptr);
  if (error) return fail(take_error(error));
  if (!value) return std::optional<std::string>{};
  std::string out(value);
  secret_password_free(value);
  return std::optional<std::string>(std::move(out));
}

Status KeyringSecretStore::set(const std::string& key, const std::string& value) {
  GError* error = nullptr;
  std::string label = fmt::format("Tessaline: {}", key);
  if (!secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &error,
                                  "key", key.c_str(), nullptr))
    return fail(take_error(error));
  return ok();
}

Status KeyringSecretStore::remove(const std::string& key) {
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "key", key.c_str(), nullptr);
  if (error) return fail(take_error(error));
  return ok();
}
#else
Result<std::optional<std::string>> KeyringSecretStore::get(const std::string&) {
  return fail("this build has no keyring support");
}
Status KeyringSecretStore::set(const std::string&, const std::string&) { return fail("this build has no keyring support"); }
Status KeyringSecretStore::remove(const std::string&) { return fail("this build has no keyring support"); }
#endif

fs::path FileSecretStore::path_for(const std::string& key) const {
  // Keys become file names: anything but letters, digits, "-", "_" and "." is escaped.
  std::string name;
  for (unsigned char c : key) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (plain) name += static_cast<char>(c);
    else name += fmt::format("%{:02X}", c);
  }
  return folder_ / (name + ".secret");
}

Result<std::optional<std::string>> FileSecretStore::get(const std::string& key) {
  std::lock_guard lock(mutex_);
  int fd = ::open(path_for(key).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>{};
    return fail(os_error_text(errno));
  }
  std::string value;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) value.append(buffer, static_cast<std::size_t>(n));
  int saved = errno;
  ::close(fd);
  if (n < 0) return fail(os_error_text(saved));
  return std::optional<std::string>(std::move(value));
}

Status FileSecretStore::set(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) return fail(os_error_text(errno));
  ::chmod(folder_.c_str(), 0700);
  fs::path path = path_for(key);
  fs::path temporary = path;
  temporary += ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(os_error_text(errno));
  ::fchmod(fd, 0600);
  bool written = ::write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size()) && ::fsync(fd) == 0;
  int saved = errno;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    if (written) saved = errno;
    ::unlink(temporary.c_str());
    return fail(os_error_text(saved));
  }
  return ok();
}

Status FileSecretStore::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (::unlink(path_for(key).c_str()) != 0 && errno != ENOENT) return fail(os_error_text(errno));
  return ok();
}

Result<std::optional<std::string>> MemorySecretStore::get(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::optional<std::string>{};
  return std::optional<std::string>(it->second);
}

Status MemorySecretStore::set(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
  return ok();
}

Status MemorySecretStore::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  values_.erase(key);
  return ok();
}

std::map<std::string, std::string> MemorySecretStore::contents() const {
  std::lock_guard lock(mutex_);
  return values_;
}

bool secret_service_available() {
#ifndef TESSALINE_HAVE_LIBSECRET
  return false;
#else
  GDBusConnection* bus = existing_session_bus();
  if (!bus) return false;
  GError* error = nullptr;
  bool found = false;
  GVariant* owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner",
                                                g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
  if (owned) {
    gboolean has_owner = FALSE;
    g_variant_get(owned, "(b)", &has_owner);
    found = has_owner;
    g_variant_unref(owned);
  }
  g_clear_error(&error);
  if (!found) {
    GVariant* names = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                  G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    if (names) {
      GVariantIter* iter = nullptr;
      const gchar* name = nullptr;
      g_variant_get(names, "(as)", &iter);
      while (g_variant_iter_next(iter, "&s", &name))
        if (std::string_view(name) == "org.freedesktop.secrets") found = true;
      g_variant_iter_free(iter);
      g_variant_unref(names);
    }
    g_clear_error(&error);
  }
  g_object_unref(bus);
  return found;
#endif
}

std::shared_ptr<SecretStore> open_secret_store(const fs::path& data_dir) {
  if (secret_service_available()) {
    auto keyring = std::make_shared<KeyringSecretStore>();
    // A locked or refusing keyring counts as none.
    const std::string probe = "tessaline-probe";
    if (keyring->set(probe, "1") && keyring->get(probe).value_or(std::nullopt) == std::optional<std::string>("1")) {
      (void)keyring->remove(probe);
      return keyring;
    }
  }
  return std::make_shared<FileSecretStore>(data_dir / "secrets");
}

}  // namespace tessaline::platform
