#include "backup/restore/retrieval.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <limits>
#include <system_error>

#include "backup/repository/content.hpp"
#include "backup/repository/keys.hpp"
#include "support/arithmetic.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::backup {
namespace {

// A download's bytes held in memory, up to a limit: what passes it is dropped and the transfer
// ends.
class LimitedSink final : public DownloadSink {
 public:
  explicit LimitedSink(std::uint64_t limit) : limit_(limit) {}
  bool reset() override {
    bytes_.clear();
    cut_ = false;
    return true;
  }
  bool write(std::string_view bytes) override {
    const std::uint64_t room = limit_ - bytes_.size();
    if (bytes.size() > room) {
      bytes_.append(bytes.substr(0, static_cast<std::size_t>(room)));
      cut_ = true;
      return false;
    }
    bytes_.append(bytes);
    return true;
  }
  bool cut() const { return cut_; }
  std::string take() { return std::move(bytes_); }

 private:
  std::uint64_t limit_;
  std::string bytes_;
  bool cut_ = false;
};

// The object's bytes, no further than a stored form of the entry's file can reach: an object
// longer than that comes cut there, so it fails every check. A missing object and an error
// alike give none, the error noted.
std::optional<std::string> download(CloudStorageProvider& provider, const std::string& key,
                                    const BackupFileEntry& entry, FetchNotes& notes) {
  auto bytes = download_within(provider, key, stored_form_limit(entry.size));
  if (!bytes) notes.provider_error = std::move(bytes.error().message);
  if (!bytes || !*bytes) return std::nullopt;
  return std::move((*bytes)->bytes);
}

// Bytes fetched that turn out not to be the entry's file.
std::optional<std::string> noted(std::optional<std::string> bytes, const BackupFileEntry& entry, FetchNotes& notes) {
  if (bytes && !verify_blob_hash(*bytes, entry)) notes.mismatched = true;
  return bytes;
}

// The decoded blob of the entry's pack slice, when every condition holds and it decodes.
std::optional<std::string> pack_slice(const BackupFileEntry& entry, const EntryFetchContext& context) {
  if (context.layout != "v2" || !context.blob_index || context.blob_index->blobs.empty() || context.packs.empty())
    return std::nullopt;
  auto location = context.blob_index->blobs.find(entry.hash);
  if (location == context.blob_index->blobs.end()) return std::nullopt;
  auto pack = context.packs.find(location->second.pack_id);
  if (pack == context.packs.end()) return std::nullopt;
  const std::uint64_t offset = location->second.offset;
  const std::uint64_t length = location->second.length;
  if (offset > std::numeric_limits<std::uint64_t>::max() - length) return std::nullopt;
  if (offset + length > pack->second.size()) return std::nullopt;
  const std::string_view slice = std::string_view(pack->second).substr(offset, length);
  // Inflation of remote bytes is bounded: well past what a stored form of a file of this size
  // can take, so a matching blob always fits.
  const std::uint64_t bound = saturating_add(saturating_add(entry.size, entry.size / 8), 64 * 1024);
  auto decoded = inflate_blob(slice, location->second.compression, bound);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

// A file the download is written to, hashed as it grows.
class HashingFile final : public DownloadSink {
 public:
  // Bytes past `limit` end the download and mark it `overlong`.
  explicit HashingFile(const std::filesystem::path& path,
                       std::uint64_t limit = std::numeric_limits<std::uint64_t>::max())
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600)), limit_(limit) {
    if (!fd_.valid()) write_error_ = errno;
  }

  bool reset() override {
    if (!fd_.valid()) return false;
    // A truncation, even of an empty file, makes the file system write the file out when it is
    // closed; a file nothing was written to has nothing to take back.
    if (written_ && (::ftruncate(fd_.get(), 0) != 0 || ::lseek(fd_.get(), 0, SEEK_SET) != 0)) return false;
    written_ = false;
    overlong_ = false;
    hash_ = Sha256();
    size_ = 0;
    return true;
  }
  bool write(std::string_view bytes) override {
    if (!fd_.valid()) return false;
    if (bytes.size() > limit_ - size_) {
      overlong_ = true;
      return false;
    }
    written_ = true;
    if (int failed = write_all(fd_.get(), bytes); failed != 0) {
      write_error_ = failed;
      return false;
    }
    hash_.update(bytes);
    size_ += bytes.size();
    return true;
  }
  bool matches(const BackupFileEntry& entry) { return size_ == entry.size && hash_.hex_digest() == entry.hash; }
  bool close() {
    const int closed = fd_.close();
    if (closed != 0) write_error_ = closed;
    return closed == 0;
  }
  // The errno of the last failure to open or write the file, 0 when none.
  int write_error() const { return write_error_; }
  bool overlong() const { return overlong_; }

 private:
  UniqueFd fd_;
  std::uint64_t limit_;
  bool overlong_ = false;
  int write_error_ = 0;
  bool written_ = false;  // since the last start
  Sha256 hash_;
  std::uint64_t size_ = 0;
};

// The raw Deflate stream in `source` inflated into `target`, stopping past `max_output` bytes;
// true when it decodes and the result is the entry's file.
bool inflate_file_matches(const std::filesystem::path& source, const std::filesystem::path& target,
                          const BackupFileEntry& entry, int& write_error) {
  UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return false;
  HashingFile out(target);
  struct Note {
    HashingFile& out;
    int& error;
    ~Note() {
      if (out.write_error() != 0) error = out.write_error();
    }
  } note{out, write_error};
  if (!out.reset()) return false;
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  struct End {
    z_stream& stream;
    ~End() { inflateEnd(&stream); }
  } end{stream};
  std::array<unsigned char, 1 << 16> input{};
  std::array<unsigned char, 1 << 16> output{};
  std::uint64_t produced_total = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (stream.avail_in == 0) {
      const ssize_t n = ::read(in.get(), input.data(), input.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // unreadable, or the stream ends early
      stream.next_in = input.data();
      stream.avail_in = static_cast<uInt>(n);
    }
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) return false;
    const std::size_t produced = output.size() - stream.avail_out;
    produced_total += produced;
    if (produced_total > entry.size) return false;
    if (!out.write(std::string_view(reinterpret_cast<const char*>(output.data()), produced))) return false;
  }
  return out.matches(entry) && out.close();
}

enum class Fetched { missing, matching, other };

// The object under the key into the file: `matching` when its bytes, as they are or inflated,
// are the entry's file (the file then holds the file's bytes); `missing` for a missing object or
// a failed download.
Fetched download_to_file(CloudStorageProvider& provider, const std::string& key, const BackupFileEntry& entry,
                         const std::filesystem::path& file, FetchNotes& notes) {
  int& write_error = notes.write_error;
  HashingFile sink(file, stored_form_limit(entry.size));
  auto downloaded = provider.download_to(key, sink);
  if (sink.overlong()) {
    sink.close();
    notes.mismatched = true;
    return Fetched::other;
  }
  if (sink.write_error() != 0) write_error = sink.write_error();
  // A refusal of the file's own writes is the file's failure, not the storage's.
  if (!downloaded && sink.write_error() == 0) notes.provider_error = downloaded.error().message;
  if (!downloaded || !*downloaded) return Fetched::missing;
  if (sink.matches(entry)) {
    const bool closed = sink.close();
    if (!closed) write_error = sink.write_error();
    return closed ? Fetched::matching : Fetched::other;
  }
  sink.close();
  // Named so that the sweep of a dead process's leftovers still recognises it.
  const std::filesystem::path inflated = file.parent_path() / ("inflated-" + file.filename().string());
  std::error_code ignored;
  if (inflate_file_matches(file, inflated, entry, write_error)) {
    std::filesystem::rename(inflated, file, ignored);
    if (!ignored) return Fetched::matching;
  }
  std::filesystem::remove(inflated, ignored);
  if (write_error == 0) notes.mismatched = true;
  return Fetched::other;
}

// Where the entry's item archive is stored; without its item, the entry's own object key.
std::string entry_item_key(const BackupFileEntry& entry, const EntryFetchContext& context) {
  auto item = context.items.find(entry.item_key);
  return item != context.items.end()
             ? item_archive_key(item->second.container_folder, item->second.folder_name, entry.relative_path)
             : entry.object_key;
}

// The candidate of fetch_entry_content's sources 2-4: only the first source that yields bytes.
Fetched fetch_candidate_to_file(const BackupFileEntry& entry, const EntryFetchContext& context,
                                const std::filesystem::path& file, FetchNotes& notes) {
  CloudStorageProvider& provider = *context.provider;
  const std::string item_key = entry_item_key(entry, context);
  if (!item_key.empty())
    if (Fetched got = download_to_file(provider, item_key, entry, file, notes); got != Fetched::missing)
      return got;
  // Pack slices are small and already held.
  if (auto decoded = pack_slice(entry, context)) {
    std::string bytes = decode_verified_blob(std::move(*decoded), entry);
    if (!verify_blob_hash(bytes, entry)) {
      notes.mismatched = true;
      return Fetched::other;
    }
    HashingFile sink(file);
    const bool written = sink.reset() && sink.write(bytes) && sink.close();
    if (sink.write_error() != 0) notes.write_error = sink.write_error();
    return written ? Fetched::matching : Fetched::other;
  }
  if (!entry.object_key.empty()) return download_to_file(provider, entry.object_key, entry, file, notes);
  return Fetched::missing;
}

bool fetch_to_file(const BackupFileEntry& entry, const EntryFetchContext& context, const std::filesystem::path& file,
                   FetchNotes& notes) {
  if (!context.provider) return false;
  // 1. The recorded copy decides alone when it is there.
  if (entry.version_key)
    if (Fetched got = download_to_file(*context.provider, *entry.version_key, entry, file, notes);
        got != Fetched::missing)
      return got == Fetched::matching;
  // 2-5.
  if (fetch_candidate_to_file(entry, context, file, notes) == Fetched::matching) return true;
  // 6. The content-addressed key would be the versionKey again.
  if (entry.version_key) return false;
  // 7. The content-addressed copy.
  auto versions_key = entry_object_key(entry);
  return versions_key && download_to_file(*context.provider, *versions_key, entry, file, notes) == Fetched::matching;
}

}  // namespace

std::uint64_t stored_form_limit(std::uint64_t size) {
  // zlib's bound for any Deflate stream of that many bytes.
  return saturating_add(size, (size >> 12) + (size >> 14) + (size >> 25) + 13);
}

ProviderResult<std::optional<LimitedBytes>> download_within(CloudStorageProvider& provider, std::string_view key,
                                                            std::uint64_t limit) {
  LimitedSink sink(limit);
  auto found = provider.download_to(key, sink);
  // The sink's own refusal ends the transfer: what it holds is all that is wanted.
  if (!found && !sink.cut()) return std::unexpected(std::move(found.error()));
  if (found && !*found) return std::nullopt;
  return LimitedBytes{sink.take(), sink.cut()};
}

bool fetch_entry_to_file(const BackupFileEntry& entry, const EntryFetchContext& context,
                         const std::filesystem::path& file, FetchNotes* notes) {
  FetchNotes own;
  FetchNotes& noted = notes ? *notes : own;
  if (fetch_to_file(entry, context, file, noted)) return true;
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return false;
}

std::optional<std::string> fetch_entry_content(const BackupFileEntry& entry, const EntryFetchContext& context,
                                               FetchNotes* given) {
  if (!context.provider) return std::nullopt;
  CloudStorageProvider& provider = *context.provider;
  FetchNotes own;
  FetchNotes& notes = given ? *given : own;

  // 1. The recorded copy.
  if (entry.version_key)
    if (auto bytes = download(provider, *entry.version_key, entry, notes))
      return noted(decode_verified_blob(std::move(*bytes), entry), entry, notes);

  // 2-4. Only the first source that yields bytes gives the candidate.
  std::optional<std::string> candidate;
  const std::string item_key = entry_item_key(entry, context);
  if (!item_key.empty())
    if (auto bytes = download(provider, item_key, entry, notes)) candidate = decode_verified_blob(std::move(*bytes), entry);
  if (!candidate)
    if (auto decoded = pack_slice(entry, context)) candidate = decode_verified_blob(std::move(*decoded), entry);
  if (!candidate && !entry.object_key.empty())
    if (auto bytes = download(provider, entry.object_key, entry, notes))
      candidate = decode_verified_blob(std::move(*bytes), entry);

  // 5. A candidate that checks out.
  if (candidate && verify_blob_hash(*candidate, entry)) return candidate;
  // 6. The content-addressed key would be the versionKey again.
  if (entry.version_key) return noted(std::move(candidate), entry, notes);
  // 7. The content-addressed copy.
  auto versions_key = entry_object_key(entry);
  if (!versions_key) return noted(std::move(candidate), entry, notes);
  if (auto bytes = download(provider, *versions_key, entry, notes)) {
    candidate.reset();
    return noted(decode_verified_blob(std::move(*bytes), entry), entry, notes);
  }
  return noted(std::move(candidate), entry, notes);
}

}  // namespace tessaline::backup
