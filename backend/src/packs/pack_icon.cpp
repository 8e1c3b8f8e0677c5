#include "packs/pack_icon.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <spng.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/os_error.hpp"
#include "support/ids.hpp"
#include "support/unique_fd.hpp"

namespace tessaline {
namespace fs = std::filesystem;

namespace {

constexpr const char* kIconName = "pack_icon.png";

std::string os_text(int error) { return platform::os_error_text(error); }

// Moves from into to inside one folder, failing when to exists. Where the file system has no
// no-replace rename, a hard link (which fails on an existing name too) and an unlink do the same.
int rename_no_replace(int dir, const char* from, const char* to) {
  if (::syscall(SYS_renameat2, dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
  int error = errno;
  if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) return error;
  if (::linkat(dir, from, dir, to, 0) != 0) return errno;
  ::unlinkat(dir, from, 0);
  return 0;
}

}  // namespace

Status validate_generated_icon(std::string_view png) {
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx) return fail("Generated icon is not a valid PNG");
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  spng_ihdr ihdr{};
  if (spng_set_png_buffer(ctx.get(), png.data(), png.size()) != 0 || spng_get_ihdr(ctx.get(), &ihdr) != 0)
    return fail("Generated icon is not a valid PNG");
  if (ihdr.width == 0 || ihdr.width != ihdr.height) return fail("Generated icon must be a square PNG");
  return ok();
}

Result<std::string> read_icon_file(const fs::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return fail(os_text(errno));
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(os_text(errno));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

Status write_pack_icon(const fs::path& pack, std::string_view png, const IconReader& read_back) {
  struct stat info{};
  if (::stat(pack.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return fail("Pack directory does not exist");
  // The folder is held open so that every later step names the same folder.
  UniqueFd dir(::open(pack.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return fail("Pack directory does not exist");
  struct stat existing{};
  if (::fstatat(dir.get(), kIconName, &existing, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
    return fail("Pack already has an icon");

  const std::string temporary = ".pack_icon." + new_uuid_v4() + ".tmp";
  UniqueFd file(::openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!file.valid()) return fail("Failed to create pack icon: " + os_text(errno));

  auto abandon = [&](std::string text) -> Status {
    file.close();
    ::unlinkat(dir.get(), temporary.c_str(), 0);
    return fail(std::move(text));
  };
  if (int error = write_all(file.get(), png); error != 0) return abandon("Failed to write pack icon: " + os_text(error));
  if (::fsync(file.get()) != 0) return abandon("Failed to finalize pack icon: " + os_text(errno));
  if (int error = rename_no_replace(dir.get(), temporary.c_str(), kIconName); error != 0)
    return abandon("Failed to save pack_icon.png: " + os_text(error));
  if (int error = file.close(); error != 0) {
    ::unlinkat(dir.get(), kIconName, 0);
    return fail("Failed to finalize pack icon: " + os_text(error));
  }
  ::fsync(dir.get());

  auto stored = read_back(pack / kIconName);
  if (!stored || *stored != png) {
    ::unlinkat(dir.get(), kIconName, 0);
    if (!stored) return fail("Failed to verify saved pack icon: " + stored.error());
    return fail("Saved pack icon could not be verified");
  }
  return ok();
}

}  // namespace tessaline
