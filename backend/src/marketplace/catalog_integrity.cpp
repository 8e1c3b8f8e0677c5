#include "marketplace/catalog_integrity.hpp"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>
#include <unordered_map>

#include <fmt/format.h>

namespace tessaline::marketplace {

namespace {

constexpr std::uint64_t kNonNumericKey = std::numeric_limits<std::uint64_t>::max();

// One digest context per thread, on an algorithm fetched once: the checksum hashes one short
// text per project, where the one-shot call's set-up would cost more than the hashing.
class CatalogSha256 {
 public:
  CatalogSha256() : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {}

  void digest(std::string_view bytes, unsigned char (&out)[32]) {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    unsigned int length = 0;
    EVP_DigestInit_ex2(ctx_.get(), md, nullptr);
    EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size());
    EVP_DigestFinal_ex(ctx_.get(), out, &length);
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

CatalogSha256& thread_sha256() {
  thread_local CatalogSha256 sha;
  return sha;
}

std::uint64_t id_key(std::string_view id) {
  if (!id.empty() && id.front() == '+') id.remove_prefix(1);
  if (id.empty()) return kNonNumericKey;
  std::uint64_t value = 0;
  for (char c : id) {
    if (c < '0' || c > '9') return kNonNumericKey;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (kNonNumericKey - digit) / 10) return kNonNumericKey;
    value = value * 10 + digit;
  }
  return value;
}

// Grows the output without clearing the new room first; inflate writes it before it is read.
void grow_uninitialised(std::string& out, std::size_t size) {
#if defined(__cpp_lib_string_resize_and_overwrite)
  out.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
#else
  out.resize(size);
#endif
}

std::string decompress_error(std::string_view why) { return fmt::format("could not decompress catalog file: {}", why); }

}  // namespace

std::string catalog_sha256_hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char digest[32];
  thread_sha256().digest(bytes, digest);
  std::string out(64, '0');
  for (std::size_t i = 0; i < 32; ++i) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 0xF];
  }
  return out;
}

bool catalog_digest_matches(std::string_view computed, std::string_view expected) {
  if (computed.size() != expected.size()) return false;
  for (std::size_t i = 0; i < computed.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(computed[i]) != fold(expected[i])) return false;
  }
  return true;
}

Result<std::string> decompress_catalog_file(std::string_view gzip_bytes, std::size_t limit) {
  constexpr std::size_t kReadBuffer = 32'768;
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return fail(decompress_error(z.msg ? z.msg : "out of memory"));
  struct End {
    z_stream* z;
    ~End() { inflateEnd(z); }
  } end{&z};

  // One byte more than the limit may be produced, so that a larger file is recognised.
  const std::size_t ceiling = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
  // The last member's size field is a hint for the first allocation; it is the sender's word, so
  // it never reserves more than the input could inflate to (deflate stays under 1:1032).
  std::size_t capacity = 65'536;
  if (gzip_bytes.size() >= 18) {
    const auto* tail = reinterpret_cast<const unsigned char*>(gzip_bytes.data() + gzip_bytes.size() - 4);
    const std::size_t stated = tail[0] | (tail[1] << 8) | (tail[2] << 16) | (std::size_t(tail[3]) << 24);
    const std::size_t plausible = gzip_bytes.size() > ceiling / 1032 ? ceiling : gzip_bytes.size() * 1032;
    capacity = std::max(capacity, std::min({stated + 1, plausible, ceiling}));
  }
  capacity = std::min(capacity, ceiling);

  std::string out;
  grow_uninitialised(out, capacity);
  std::size_t produced = 0;
  std::size_t fed = 0;
  bool between_members = false;
  while (true) {
    if (z.avail_in == 0 && fed < gzip_bytes.size()) {
      const std::size_t piece = std::min(kReadBuffer, gzip_bytes.size() - fed);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip_bytes.data() + fed));
      z.avail_in = static_cast<uInt>(piece);
      fed += piece;
    }
    if (between_members) {
      if (z.avail_in == 0) break;  // every member read, nothing after them
      if (inflateReset(&z) != Z_OK) return fail(decompress_error("cannot start the next member"));
      between_members = false;
    }
    if (produced == out.size()) {
      if (out.size() >= ceiling) return fail("catalog file is larger than allowed");
      grow_uninitialised(out, std::min(ceiling, std::max<std::size_t>(out.size() * 2, 65'536)));
    }
    const std::size_t room = std::min<std::size_t>(out.size() - produced, std::numeric_limits<uInt>::max());
    z.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    z.avail_out = static_cast<uInt>(room);
    const int status = inflate(&z, Z_NO_FLUSH);
    produced += room - z.avail_out;
    if (produced > limit) return fail("catalog file is larger than allowed");
    if (status == Z_STREAM_END) {
      between_members = true;
      continue;
    }
    if (status == Z_OK) continue;
    if (status == Z_BUF_ERROR) {
      if (z.avail_out == 0) continue;  // out of room: grown above
      if (z.avail_in == 0 && fed == gzip_bytes.size()) return fail(decompress_error("unexpected end of file"));
      continue;
    }
    if (status == Z_MEM_ERROR) return fail(decompress_error("out of memory"));
    return fail(decompress_error(z.msg ? z.msg : zError(status)));
  }
  out.resize(produced);
  if (out.capacity() - produced > produced / 8) out.shrink_to_fit();  // after doubling without a size hint
  return out;
}

std::optional<std::vector<CatalogDeltaRef>> catalog_delta_chain(const std::vector<CatalogDeltaRef>& deltas,
                                                                std::uint64_t current, std::uint64_t target) {
  if (current == target) return std::vector<CatalogDeltaRef>();
  if (current > target || deltas.empty()) return std::nullopt;
  std::vector<CatalogDeltaRef> chain;
  while (current < target) {
    auto next = std::find_if(deltas.begin(), deltas.end(),
                             [current](const CatalogDeltaRef& d) { return d.from == current && d.to > current; });
    if (next == deltas.end()) return std::nullopt;
    chain.push_back(*next);
    current = next->to;
  }
  if (current != target) return std::nullopt;
  return chain;
}

std::strong_ordering compare_catalog_ids(std::string_view a, std::string_view b) {
  if (auto by_key = id_key(a) <=> id_key(b); by_key != 0) return by_key;
  return a.compare(b) <=> 0;
}

void sort_catalog_projects(std::vector<CatalogProject>& projects) {
  // The keys are computed once, not in every comparison.
  std::vector<std::uint64_t> keys(projects.size());
  for (std::size_t i = 0; i < projects.size(); ++i) keys[i] = id_key(projects[i].id);
  std::vector<std::size_t> order(projects.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    if (keys[x] != keys[y]) return keys[x] < keys[y];
    return projects[x].id < projects[y].id;
  });
  if (std::is_sorted(order.begin(), order.end())) return;
  std::vector<CatalogProject> sorted;
  sorted.reserve(projects.size());
  for (std::size_t i : order) sorted.push_back(std::move(projects[i]));
  projects = std::move(sorted);
}

std::vector<CatalogProject> apply_catalog_delta(std::vector<CatalogProject> projects, const CatalogDeltaFile& delta) {
  std::unordered_map<std::string, CatalogProject> by_id;
  by_id.reserve(projects.size() + delta.upserts.size());
  for (auto& project : projects) {
    std::string id = project.id;
    by_id.insert_or_assign(std::move(id), std::move(project));
  }
  projects.clear();
  for (const auto& id : delta.removed) by_id.erase(id);
  for (const auto& project : delta.upserts) by_id.insert_or_assign(project.id, project);
  for (const auto& [id, count] : delta.downloads)
    if (auto found = by_id.find(id); found != by_id.end()) found->second.downloads_count = count;
  projects.reserve(by_id.size());
  for (auto& [id, project] : by_id) projects.push_back(std::move(project));
  sort_catalog_projects(projects);
  return projects;
}

std::string catalog_checksum(const std::vector<CatalogProject>& projects) {
  std::uint64_t sum = 0;
  std::string text;
  for (const auto& project : projects) {
    text.assign(project.id);
    text += '|';
    if (project.media_revision) text += *project.media_revision;
    text += '|';
    text += fmt::format_int(project.downloads_count).str();
    unsigned char digest[32];
    thread_sha256().digest(text, digest);
    std::uint64_t head = 0;
    for (int i = 0; i < 8; ++i) head = (head << 8) | digest[i];
    sum += head;  // wraps modulo 2^64
  }
  return fmt::format("{:016x}", sum);
}

Status verify_catalog(const std::vector<CatalogProject>& projects, const CatalogManifest& manifest) {
  if (projects.empty() || projects.size() != manifest.count)
    return fail(fmt::format("catalog has {} projects, manifest expects {}", projects.size(), manifest.count));
  if (catalog_checksum(projects) != manifest.checksum) return fail("catalog checksum does not match its manifest");
  return ok();
}

Status check_catalog_path(CatalogPathKind kind, std::string_view path) {
  const bool delta = kind == CatalogPathKind::delta;
  const std::string_view prefix = delta ? "v1/deltas/" : "v1/snapshots/";
  auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '/' || c == '_';
  };
  const bool good = path.starts_with(prefix) && path.ends_with(".json.gz") &&
                    path.find("..") == std::string_view::npos && std::all_of(path.begin(), path.end(), allowed);
  if (good) return ok();
  return fail(delta ? "catalog manifest names an unexpected delta path"
                    : "catalog manifest names an unexpected snapshot path");
}

Result<std::string> download_catalog_file(const CatalogSource& source, std::string_view path,
                                          std::string_view expected_sha256, std::size_t max_bytes,
                                          std::size_t unpacked_limit) {
  auto fetched = source.fetch(path, max_bytes);
  if (!fetched) return fail(std::move(fetched.error()));
  if (!*fetched) return fail(fmt::format("{} not found", path));
  std::string bytes = std::move(**fetched);
  if (!catalog_digest_matches(catalog_sha256_hex(bytes), expected_sha256))
    return fail(fmt::format("{} failed its integrity check", path));
  return decompress_catalog_file(bytes, unpacked_limit);
}

}  // namespace tessaline::marketplace
