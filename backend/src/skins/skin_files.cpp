#include "skins/skin_files.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "installer/naming.hpp"
#include "platform/os_error.hpp"
#include "support/encoding.hpp"
#include "support/file_store.hpp"
#include "support/game_json.hpp"
#include "support/ids.hpp"
#include "support/text.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::skins {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kStemLimit = 80;

// Writes every byte and closes; a write error may first show at the close.
Status write_and_close(UniqueFd& fd, std::string_view bytes) {
  if (int error = write_all(fd.get(), bytes)) return fail(io_error_text(error));
  if (int error = fd.close()) return fail(io_error_text(error));
  return ok();
}

Status create_parent(const fs::path& path) {
  const fs::path parent = path.parent_path();
  if (parent.empty()) return ok();
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return fail(io_error_text(ec));
  return ok();
}

}  // namespace

std::string skin_file_stem(std::string_view name) {
  std::string cleaned = installer::replace_invalid_file_name_chars(name);
  while (!cleaned.empty() && (cleaned.back() == '.' || cleaned.back() == ' ')) cleaned.pop_back();
  cleaned = text::trim(cleaned);
  if (cleaned.empty()) return "skin";
  std::size_t at = 0;
  for (std::size_t count = 0; at < cleaned.size() && count < kStemLimit; ++count) {
    const std::size_t length = text::utf8_sequence_length(std::string_view(cleaned).substr(at));
    at += length == 0 ? 1 : length;
  }
  cleaned.resize(at);
  return cleaned;
}

std::string file_name_stem(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return std::string(file_name);
  return std::string(file_name.substr(0, dot));
}

std::string file_stem_text(const fs::path& path) {
  const std::string name = path.filename().native();
  if (name.empty() || !text::is_valid_utf8(name)) return {};
  return file_name_stem(name);
}

std::string io_error_text(const std::error_code& error) {
  if (error.category() == std::system_category() || error.category() == std::generic_category())
    return platform::os_error_text(error.value());
  return error.message();
}

std::string io_error_text(int error_number) { return platform::os_error_text(error_number); }

std::string random_hex8() { return encoding::to_hex(random_bytes(4)); }

Status write_file_replacing(const fs::path& path, std::string_view bytes) {
  if (auto created = create_parent(path); !created) return created;
  std::string name = text::to_valid_utf8(path.filename().native());
  if (name.empty()) name = "skin";
  const fs::path temporary = path.parent_path() / ("." + name + "." + random_hex8() + ".tmp");
  Status written = [&]() -> Status {
    // Made anew, never opened as found: a link by that name in a game folder would lead the
    // write outside it (removing the name removes the link, not its target).
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return fail(io_error_text(errno));
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid()) return fail(io_error_text(errno));
    if (auto status = write_and_close(fd, bytes); !status) return status;
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(io_error_text(errno));
    return ok();
  }();
  if (!written) ::unlink(temporary.c_str());
  return written;
}

Status write_file_plain(const fs::path& path, std::string_view bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.valid()) return fail(io_error_text(errno));
  return write_and_close(fd, bytes);
}

std::string json_file_text(const Json& value) {
  std::string text = json::write(value, json::Layout::indented, json::KeyOrder::sorted);
  text += '\n';
  return text;
}

Status write_json_file(const fs::path& path, const Json& value) {
  return write_file_replacing(path, json_file_text(value));
}

Result<std::string> read_whole_file(const fs::path& path) {
  // Skin pack files live in the game folders: a pipe or a device there is refused, not waited on.
  auto read = read_regular_file(path, kGameFileLimit);
  if (read.error != 0) return fail(io_error_text(read.error));
  return std::move(read.bytes);
}

Result<std::string> read_skin_file(const fs::path& path, std::uint64_t limit) {
  auto read = read_regular_file(path, limit);
  if (read.error == EINVAL || read.error == EISDIR) return fail(std::string(kNotARegularFile));
  if (read.error == EFBIG) return fail(std::string(kSkinFileTooLarge));
  if (read.error != 0) return fail(io_error_text(read.error));
  return std::move(read.bytes);
}

std::string comparable_path_text(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  return text::to_valid_utf8(ec ? path.native() : canonical.native());
}

Result<fs::path> resolve_in_canonical_parent(const fs::path& path, const fs::path& fallback) {
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fallback;
  std::error_code ec;
  fs::path canonical = fs::canonical(parent, ec);
  if (ec) return fail(io_error_text(ec));
  return canonical / path.filename();
}

}  // namespace tessaline::skins
