#include "backup/repository/content.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <unordered_set>

#include <openssl/evp.h>
#include <zlib.h>

#include "platform/os_error.hpp"
#include "settings/settings.hpp"
#include "support/encoding.hpp"
#include "support/text.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::backup {

// ------------------------------------------------------------------ hashing

struct Sha256::Context {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) { EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr); }
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

Sha256::Sha256(const Sha256& other) : context_(std::make_unique<Context>()) {
  EVP_MD_CTX_copy_ex(context_->ctx, other.context_->ctx);
}

Sha256& Sha256::operator=(const Sha256& other) {
  if (this == &other) return *this;
  if (!context_) context_ = std::make_unique<Context>();
  EVP_MD_CTX_copy_ex(context_->ctx, other.context_->ctx);
  return *this;
}

void Sha256::update(std::string_view bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(context_->ctx, bytes.data(), bytes.size());
}

std::string Sha256::hex_digest() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->ctx, digest.data(), &length);
  EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr);
  return encoding::to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return encoding::to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

Result<std::string> sha256_file_hex(const std::filesystem::path& file) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return fail(platform::os_error_text(errno));
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  Sha256 hash;
  std::string buffer(1 << 20, '\0');
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(platform::os_error_text(errno));
    if (n == 0) break;
    hash.update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  return hash.hex_digest();
}

// ------------------------------------------------------------------ blobs

Result<std::string> inflate_raw_deflate(std::string_view bytes, std::optional<std::uint64_t> max_output) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return fail("the decompressor could not start");
  std::string out;
  std::array<unsigned char, 32 * 1024> buffer{};
  std::size_t offset = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (stream.avail_in == 0 && offset < bytes.size()) {
      const std::size_t piece = std::min<std::size_t>(bytes.size() - offset, 1u << 30);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
      stream.avail_in = static_cast<uInt>(piece);
      offset += piece;
    }
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = buffer.size() - stream.avail_out;
    out.append(reinterpret_cast<const char*>(buffer.data()), produced);
    if (max_output && out.size() > *max_output) {
      out.resize(static_cast<std::size_t>(*max_output + 1));
      break;
    }
    if (status == Z_STREAM_END) break;
    if (status == Z_BUF_ERROR || (status == Z_OK && produced == 0 && stream.avail_in == 0 && offset >= bytes.size())) {
      inflateEnd(&stream);
      return fail("unexpected end of the deflate stream");
    }
    if (status != Z_OK) {
      std::string message = stream.msg ? stream.msg : "corrupt deflate stream";
      inflateEnd(&stream);
      return fail(std::move(message));
    }
  }
  inflateEnd(&stream);
  return out;
}

Result<std::string> inflate_blob(std::string_view bytes, const std::optional<std::string>& method,
                                 std::optional<std::uint64_t> max_output) {
  if (!method) return std::string(bytes);
  if (*method != "deflate") return fail("Unsupported blob compression method: '" + *method + "'");
  auto inflated = inflate_raw_deflate(bytes, max_output);
  if (!inflated) return fail("Failed to decompress deflate blob: " + inflated.error());
  return inflated;
}

bool verify_blob_hash(std::string_view bytes, const BackupFileEntry& entry) {
  return bytes.size() == entry.size && sha256_hex(bytes) == entry.hash;
}

std::string decode_verified_blob(std::string bytes, const BackupFileEntry& entry) {
  if (verify_blob_hash(bytes, entry)) return bytes;
  // One byte past the recorded size is enough to know the inflation is not the file.
  auto inflated = inflate_raw_deflate(bytes, entry.size);
  if (inflated && verify_blob_hash(*inflated, entry)) return std::move(*inflated);
  return bytes;
}

std::string_view content_type_for_path(std::string_view path) {
  constexpr std::string_view kDefault = "application/octet-stream";
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const auto cut = path.find_last_of("/\\");
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (name.empty() || name == "..") return kDefault;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return kDefault;
  const std::string_view extension = name.substr(dot + 1);
  if (extension == "txt" || extension == "lang") return "text/plain";
  if (extension == "png") return "image/png";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "tga") return "image/x-tga";
  if (extension == "ogg") return "audio/ogg";
  if (extension == "json") return "application/json";
  if (extension == "zip" || extension == "mcpack" || extension == "mcworld") return "application/zip";
  return kDefault;
}

// ------------------------------------------------------------------ manifests and status

BackedUpKeys backed_up_keys_of_manifest(const SnapshotManifest& manifest) {
  std::unordered_set<std::string> addons;
  std::unordered_set<std::string> worlds;
  BackedUpKeys out;
  for (const auto& item : manifest.items) {
    if (item.item_type == BackupItemType::world) {
      if (worlds.insert(item.uuid).second) out.world_uuids.push_back(item.uuid);
    } else if (addons.insert(item.item_key).second) {
      out.addon_keys.push_back(item.item_key);
    }
  }
  return out;
}

std::optional<std::string> is_connected_status(std::optional<std::string_view> status) {
  if (status && *status == "connected") return std::string(*status);
  return std::nullopt;
}

std::string short_content_id(std::string_view text) { return sha256_hex(text::to_lower(text)).substr(0, 12); }

ByosProgressStatus progress_status(std::string_view operation, std::string_view stage, double percent,
                                   std::uint32_t completed, std::uint32_t total) {
  std::uint32_t whole = 0;
  if (!std::isnan(percent)) whole = static_cast<std::uint32_t>(std::round(std::clamp(percent, 0.0, 100.0)));
  return {std::string(operation), std::string(stage), whole, completed, total};
}

BackupItemSelection backup_runtime_snapshot(const ByosSettingsPort& settings) {
  const ByosItemScope scope = settings.load_byos_item_scope();
  BackupItemSelection out;
  out.selected_scope = scope.scope == "selected";
  out.excluded.insert(scope.excluded.begin(), scope.excluded.end());
  out.selected.insert(scope.selected.begin(), scope.selected.end());
  out.included.insert(scope.included.begin(), scope.included.end());
  return out;
}

}  // namespace tessaline::backup
