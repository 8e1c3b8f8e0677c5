#include "shell/local_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "shell/shell_services.hpp"
#include "packs/images.hpp"
#include "platform/url_scheme.hpp"
#include "shell/byte_range.hpp"
#include "shell/kept_results.hpp"
#include "support/encoding.hpp"
#include "support/file_store.hpp"
#include "support/log.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace fs = std::filesystem;
namespace {

constexpr std::array<const char*, 7> kPackFolders = {
    "resource_packs",         "behavior_packs",           "skin_packs",
    "minecraftWorlds",        "development_resource_packs", "development_behavior_packs",
    "development_skin_packs",
};

constexpr const char* kExposedHeaders = "Content-Range, Content-Length, Accept-Ranges";
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; img-src data:; style-src 'unsafe-inline'; sandbox";

// Path components without empty ones (a trailing separator) and without ".".
std::vector<fs::path> components(const fs::path& path) {
  std::vector<fs::path> out;
  for (const auto& part : path) {
    if (part.empty() || part == ".") continue;
    out.push_back(part);
  }
  return out;
}

bool begins_with(const fs::path& path, const fs::path& prefix) {
  auto p = components(path);
  auto f = components(prefix);
  return f.size() <= p.size() && std::equal(f.begin(), f.end(), p.begin());
}

bool same_components(const fs::path& a, const fs::path& b) { return components(a) == components(b); }

std::optional<fs::path> canonical_path(const fs::path& path) {
  std::error_code ec;
  fs::path out = fs::canonical(path, ec);
  if (ec) return std::nullopt;
  return out;
}

bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The first query parameter of the name, keys and values decoded as form data.
std::optional<std::string> query_param(std::string_view uri, std::string_view name) {
  auto question = uri.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = uri.substr(question + 1);
  query = query.substr(0, query.find('#'));
  for (auto& [key, value] : encoding::form_decode_pairs(query))
    if (key == name) return std::move(value);
  return std::nullopt;
}

// A header counts only when every byte is a tab or printable ASCII.
std::optional<std::string> usable_header(const LocalFileRequest& request, std::string_view name) {
  if (!request.header) return std::nullopt;
  auto value = request.header(name);
  if (!value) return std::nullopt;
  for (unsigned char c : *value)
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> read_stream_index(const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string content_type_for(const std::string& extension) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"png", "image/png"},   {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"},  {"gif", "image/gif"},
      {"webp", "image/webp"}, {"svg", "image/svg+xml"}, {"ogg", "audio/ogg"},  {"mp3", "audio/mpeg"},
      {"wav", "audio/wav"},   {"mp4", "video/mp4"},   {"ttf", "font/ttf"},     {"otf", "font/otf"},
      {"woff", "font/woff"},  {"woff2", "font/woff2"},
  };
  for (const auto& [ext, type] : kTypes)
    if (extension == ext) return type;
  for (const char* text : {"txt", "css", "htm", "html", "js", "mjs", "json"})
    if (extension == text) return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

// Up to `size` bytes of an open file from `offset`; fewer where it ends.
std::optional<std::string> read_at(int fd, std::uint64_t offset, std::uint64_t size) {
  std::string bytes(size, '\0');
  std::uint64_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    done += static_cast<std::uint64_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

std::optional<std::string> read_whole(int fd, std::uint64_t size) { return read_at(fd, 0, size); }

// The PNG of an open TGA file: none when the file cannot be read, an empty one when it does not
// convert.
std::optional<std::optional<std::string>> convert_tga(int fd, std::uint64_t size, std::uint64_t max_pixels) {
  auto bytes = read_whole(fd, size);
  if (!bytes) return std::nullopt;
  auto png = tga_to_png(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), max_pixels);
  if (!png) return std::optional<std::string>();
  return std::optional<std::string>(std::move(*png));
}

// "icon", "skin" or "file": the last part of the address's path.
std::string_view kind_of(std::string_view uri) {
  std::string_view path = uri.substr(0, uri.find_first_of("?#"));
  return path.substr(path.rfind('/') + 1);
}

// The largest file served at the address's kind ("/icon", "/skin" or "/file"); none for files.
std::optional<std::uint64_t> size_limit_of(std::string_view uri) {
  std::string_view kind = kind_of(uri);
  if (kind == "icon") return kLocalIconLimit;
  if (kind == "skin") return kLocalSkinLimit;
  return std::nullopt;
}

}  // namespace

std::vector<fs::path> game_pack_folders(const fs::path& game_folder) {
  std::vector<fs::path> out;
  for (const char* name : kPackFolders) out.push_back(game_folder / name);
  return out;
}

std::vector<fs::path> game_pack_roots(const std::vector<fs::path>& game_folders) {
  std::vector<fs::path> out;
  for (const auto& folder : game_folders) {
    if (folder.empty()) continue;
    auto folders = game_pack_folders(folder);
    out.insert(out.end(), folders.begin(), folders.end());
  }
  return out;
}

std::optional<fs::path> resource_dir(std::string_view name) {
  std::vector<fs::path> candidates;
  if (fs::path program = platform::current_program().parent_path(); !program.empty()) {
    candidates.push_back(program / "resources" / name);
    candidates.push_back(program / name);
  }
  std::error_code ec;
  fs::path current = fs::current_path(ec);
  candidates.push_back(current / "resources" / name);
  candidates.push_back(fs::path(TESSALINE_PROJECT_DIR) / "resources" / name);
  // The source tree keeps resource folders directly in the back end's folder.
  candidates.push_back(fs::path(TESSALINE_PROJECT_DIR) / name);
  for (const auto& candidate : candidates) {
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0) return candidate;
  }
  return std::nullopt;
}

std::optional<fs::path> inbuilt_avatar_dir(const ShellServices& services) {
  if (services.avatar_dir) return services.avatar_dir;
  return resource_dir("inbuilt_avatars");
}

std::vector<fs::path> local_file_roots(LocalFileRootsProvider* provider, const std::optional<fs::path>& avatars) {
  std::vector<fs::path> roots;
  if (provider) {
    roots = game_pack_roots(provider->game_data_folders());
    for (auto& folder : provider->skin_folders()) roots.push_back(std::move(folder));
  }
  if (avatars) roots.push_back(*avatars);
  return roots;
}

std::optional<fs::path> resolve_within_roots(const fs::path& requested, const std::vector<fs::path>& roots) {
  auto path = canonical_path(requested);
  if (!path) return std::nullopt;
  for (const auto& root : roots) {
    auto canonical_root = canonical_path(root);
    if (!canonical_root || same_components(*path, *canonical_root)) continue;
    if (begins_with(*path, *canonical_root)) return path;
  }

  // Linked pack or world folders: only through a name directly under a listed root.
  bool leading = true;
  for (const auto& part : requested) {
    if (part == "..") return std::nullopt;
    if (leading && part == ".") return std::nullopt;
    if (!part.empty()) leading = false;
  }
  for (const auto& root : roots) {
    if (!begins_with(requested, root)) continue;
    auto requested_parts = components(requested);
    std::size_t depth = components(root).size();
    if (requested_parts.size() <= depth) continue;
    const fs::path& name = requested_parts[depth];
    if (name.has_root_path() || name == "..") continue;
    auto item = canonical_path(root / name);
    if (!item) continue;
    if (!is_file(*item / "manifest.json") && !is_file(*item / "level.dat")) continue;
    if (begins_with(*path, *item)) return path;
  }
  return std::nullopt;
}

Result<std::string> MemoryBankBytes::read(std::uint64_t offset, std::size_t length) const {
  if (offset > bytes_.size() || length > bytes_.size() - offset) return fail("the sound bank ends early");
  return std::string(bytes_.substr(static_cast<std::size_t>(offset), length));
}

Result<std::string> FileBankBytes::read(std::uint64_t offset, std::size_t length) const {
  if (offset > size_ || length > size_ - offset) return fail("the sound bank ends early");
  auto bytes = read_at(fd_, offset, length);
  if (!bytes) return fail("the sound bank cannot be read");
  if (bytes->size() != length) return fail("the sound bank ends early");
  return std::move(*bytes);
}

Result<SoundBankAnswer> SoundBankDecoder::answer(const FileVersion&, const SoundBankBytes& bank,
                                                 std::optional<std::uint64_t> stream) {
  auto tables = read_tables(bank);
  if (!tables) return fail(std::move(tables.error()));
  auto plan = this->plan(**tables, stream);
  if (!plan) return fail(std::move(plan.error()));
  if (plan->file_part) return SoundBankAnswer{plan->mime, std::move(plan->file_part), nullptr};
  auto decoded = decode(**tables, bank, stream);
  if (!decoded) return fail(std::move(decoded.error()));
  auto audio = std::make_shared<const DecodedAudio>(std::move(*decoded));
  return SoundBankAnswer{audio->mime, std::nullopt, audio};
}

struct LocalFileConversions::Pictures {
  explicit Pictures(std::size_t capacity) : kept(capacity) {}
  // A file that does not convert is kept as such: it is sent as it is without another try.
  KeptResults<std::optional<std::string>> kept;
};

LocalFileConversions::LocalFileConversions(std::shared_ptr<MemoryBudget> budget, std::size_t picture_capacity)
    : budget_(budget ? std::move(budget) : std::make_shared<MemoryBudget>(kDefaultBudget)),
      pictures_(std::make_unique<Pictures>(picture_capacity)) {}

LocalFileConversions::~LocalFileConversions() = default;

Result<std::shared_ptr<const std::string>> LocalFileConversions::picture(const FileVersion& file, int fd,
                                                                         std::uint64_t max_pixels) {
  const std::string key =
      fmt::format("{}\n{}\n{}\n{}", file.path.native(), file.size, file.modified_ns, max_pixels);
  auto made = pictures_->kept.get(
      key,
      [&]() -> Result<std::shared_ptr<const std::optional<std::string>>> {
        auto head = read_at(fd, 0, kTgaHeaderSize);
        if (!head) return fail("the picture cannot be read");
        const auto* header = reinterpret_cast<const std::uint8_t*>(head->data());
        const std::uint64_t memory = file.size + tga_conversion_memory(std::span(header, head->size()), max_pixels);
        auto lease = budget_->take(memory);
        auto png = convert_tga(fd, file.size, max_pixels);
        if (!png) return fail("the picture cannot be read");
        return std::make_shared<const std::optional<std::string>>(std::move(*png));
      },
      [](const std::optional<std::string>& png) { return (png ? png->size() : 0) + 256; });
  if (!made) return fail(std::move(made.error()));
  if (!**made) return nullptr;
  return std::shared_ptr<const std::string>(*made, &***made);
}

std::size_t LocalFileConversions::kept_picture_bytes() const { return pictures_->kept.kept_bytes(); }
std::size_t LocalFileConversions::kept_pictures() const { return pictures_->kept.kept_count(); }

std::optional<std::string> LocalFileResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (text::ascii_iequals(key, name)) return value;
  return std::nullopt;
}

LocalFileResponse local_file_error_response() {
  LocalFileResponse response;
  response.status = 404;
  response.headers = {{"Content-Type", "text/plain"}};
  response.body = "Not Found";
  return response;
}

std::string weak_etag(std::uint64_t size, std::int64_t seconds) {
  if (seconds < 0) return fmt::format("W/\"{}\"", size);
  return fmt::format("W/\"{}-{}\"", size, seconds);
}

std::string http_date(std::int64_t seconds) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc {};
  ::gmtime_r(&t, &utc);
  return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", kDays[utc.tm_wday], utc.tm_mday, kMonths[utc.tm_mon],
                     utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::int64_t FileSlice::read_file(std::uint64_t at, char* out, std::size_t size) const {
  if (at >= length_) return 0;
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, length_ - at));
  for (;;) {
    const ssize_t got = ::pread(fd_.get(), out, want, static_cast<off_t>(offset_ + at));
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

std::int64_t FileSlice::read(std::uint64_t at, char* out, std::size_t size) const {
  if (at >= count_ || size == 0) return 0;
  size = static_cast<std::size_t>(std::min<std::uint64_t>(size, count_ - at));
  at += first_;
  if (memory_) {
    if (at >= memory_->size()) return 0;
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, memory_->size() - at));
    std::memcpy(out, memory_->data() + at, size);
    return static_cast<std::int64_t>(size);
  }
  if (at < head_.size()) {
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, head_.size() - at));
    std::memcpy(out, head_.data() + at, size);
    return static_cast<std::int64_t>(size);
  }
  at -= head_.size();
  if (!swap_) return read_file(at, out, size);
  // Swapped samples are read as whole pairs: a read that starts inside one takes its first byte.
  const std::uint64_t start = at & ~std::uint64_t(1);
  std::uint64_t end = std::min<std::uint64_t>(at + std::min(size, kLocalFileBlock), length_);
  end = std::min<std::uint64_t>((end + 1) & ~std::uint64_t(1), length_);
  std::array<char, kLocalFileBlock + 2> pairs;
  std::size_t have = 0;
  while (have < end - start) {
    const std::int64_t got = read_file(start + have, pairs.data() + have, static_cast<std::size_t>(end - start - have));
    if (got < 0) return got;
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  // A byte whose pair could not be read is left for the next read; the stream's own odd last
  // byte stays as it is.
  if (have % 2 == 1 && start + have < length_) --have;
  for (std::size_t i = 0; i + 1 < have; i += 2) std::swap(pairs[i], pairs[i + 1]);
  const std::size_t skip = static_cast<std::size_t>(at - start);
  if (have <= skip) return 0;
  const std::size_t taken = std::min(size, have - skip);
  std::memcpy(out, pairs.data() + skip, taken);
  return static_cast<std::int64_t>(taken);
}

std::string LocalFileResponse::read_body() const {
  if (!file) return body;
  std::string out;
  std::vector<char> block(kLocalFileBlock);
  for (std::uint64_t at = 0; at < file->size();) {
    const std::int64_t got = file->read(at, block.data(), block.size());
    if (got <= 0) break;
    out.append(block.data(), static_cast<std::size_t>(got));
    at += static_cast<std::uint64_t>(got);
  }
  return out;
}

LocalFileResponse serve_local_file(const LocalFileRequest& request, const std::vector<fs::path>& roots,
                                   SoundBankDecoder* sound_banks, LocalFileConversions* conversions) {
  auto requested = query_param(request.uri, "path");
  if (!requested) return local_file_error_response();
  auto path = resolve_within_roots(*requested, roots);
  if (!path) return local_file_error_response();

  struct stat st {};
  if (::stat(path->c_str(), &st) != 0) return local_file_error_response();
  std::string etag = weak_etag(static_cast<std::uint64_t>(st.st_size), st.st_mtim.tv_sec);
  std::string last_modified = http_date(st.st_mtim.tv_sec);

  auto if_none_match = usable_header(request, "If-None-Match");
  auto if_modified_since = usable_header(request, "If-Modified-Since");
  // Plain text comparisons: no tag lists, no date arithmetic.
  if ((if_none_match && *if_none_match == etag) || (if_modified_since && *if_modified_since == last_modified)) {
    LocalFileResponse response;
    response.status = 304;
    response.headers = {{"Access-Control-Allow-Origin", "*"}};
    return response;
  }

  if (!S_ISREG(st.st_mode)) return local_file_error_response();
  // From here on everything describes the file as opened, which may have changed since.
  UniqueFd fd(open_regular_file(*path));
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return local_file_error_response();
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  if (auto limit = size_limit_of(request.uri); limit && size > *limit) return local_file_error_response();
  etag = weak_etag(size, st.st_mtim.tv_sec);
  last_modified = http_date(st.st_mtim.tv_sec);
  const FileVersion version{*path, size, std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};

  std::string extension = text::to_lower(path->extension().string());
  if (!extension.empty()) extension.erase(0, 1);
  std::string content_type = content_type_for(extension);
  // A converted picture or a decoded sound is made in memory (shared with what keeps it); a PCM
  // stream is a header and a part of the bank file; every other answer is the file itself.
  std::shared_ptr<const std::string> made;
  std::optional<SoundBankFilePart> part;
  if (extension == "fsb") {
    content_type = "application/octet-stream";
    if (!sound_banks) {
      log_line("Failed to decode FSB stream: sound banks cannot be decoded in this build");
    } else if (size > kLocalSoundBankLimit) {
      log_line("Failed to decode FSB stream: the sound bank is too large");
    } else {
      std::optional<std::uint64_t> stream;
      if (auto text = query_param(request.uri, "stream")) stream = read_stream_index(*text);
      auto answer = sound_banks->answer(version, FileBankBytes(fd.get(), size), stream);
      if (!answer) {
        log_line("Failed to decode FSB stream: " + answer.error());
      } else {
        content_type = answer->mime;
        if (answer->audio) made = std::shared_ptr<const std::string>(answer->audio, &answer->audio->bytes);
        else part = std::move(answer->file_part);
      }
    }
  } else if (extension == "tga") {
    content_type = "image/x-tga";
    if (size <= kLocalConvertedImageLimit) {
      const std::uint64_t pixels = kind_of(request.uri) == "icon" ? kIconMaxPixels : kImageMaxPixels;
      if (conversions) {
        auto picture = conversions->picture(version, fd.get(), pixels);
        if (!picture) return local_file_error_response();
        made = std::move(*picture);
      } else {
        auto png = convert_tga(fd.get(), size, pixels);
        if (!png) return local_file_error_response();
        if (*png) made = std::make_shared<const std::string>(std::move(**png));
      }
      if (made) content_type = "image/png";
    }
  }

  LocalFileResponse response;
  const std::uint64_t total = made ? made->size() : part ? part->head.size() + part->length : size;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> range;
  if (auto range_header = usable_header(request, "Range")) {
    range = parse_byte_range(*range_header, total);
    if (!range) {
      response.status = 416;
      response.headers = {{"Content-Range", fmt::format("bytes */{}", total)}, {"Access-Control-Allow-Origin", "*"}};
      return response;
    }
  }
  const std::uint64_t first = range ? range->first : 0;
  const std::uint64_t length = range ? range->second - range->first + 1 : total;
  response.status = range ? 206 : 200;
  response.headers.emplace_back("Content-Type", content_type);
  response.headers.emplace_back("Accept-Ranges", "bytes");
  if (range) response.headers.emplace_back("Content-Range", fmt::format("bytes {}-{}/{}", first, range->second, total));
  response.headers.emplace_back("Content-Length", std::to_string(length));
  response.headers.emplace_back("Access-Control-Allow-Origin", "*");
  response.headers.emplace_back("Access-Control-Expose-Headers", kExposedHeaders);
  response.headers.emplace_back("Cache-Control", "no-cache");
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.headers.emplace_back("Content-Security-Policy", kContentSecurityPolicy);
  response.headers.emplace_back("ETag", etag);
  response.headers.emplace_back("Last-Modified", last_modified);
  if (made) response.file = std::make_shared<const FileSlice>(std::move(made), first, length);
  else if (part) response.file = std::make_shared<const FileSlice>(std::move(fd), *part, first, length);
  else response.file = std::make_shared<const FileSlice>(std::move(fd), first, length);
  return response;
}

LocalFileResponse serve_local_file(ShellServices& services, const LocalFileRequest& request) {
  return serve_local_file(request, local_file_roots(services.local_file_roots.get(), inbuilt_avatar_dir(services)),
                          services.sound_banks.get(), services.local_file_conversions.get());
}

}  // namespace tessaline
