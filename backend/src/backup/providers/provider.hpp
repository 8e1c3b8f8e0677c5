#pragma once

// The storage provider interface through which backups reach the user's own cloud storage, the
// error of every provider operation, and the error rules the three clients share.
//
// Every operation blocks: callers run them on the blocking pool. One object may serve several
// threads at once.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/state_records.hpp"
#include "records/settings_records.hpp"
#include "support/http_client.hpp"
#include "support/ids.hpp"
#include "support/result.hpp"

namespace tessaline::backup {

struct ProviderError {
  // User-facing text; the backup service classifies failures by words in it.
  std::string message;
  // The HTTP status when a reply was received; none for transport failures, unreadable replies
  // and texts a client makes up.
  std::optional<std::uint16_t> status;
  // How long the reply's Retry-After asked to wait, kept for callers that repeat the work.
  std::optional<std::chrono::seconds> retry_after;
  // The client already repeated the request itself as often as it does; callers do not again.
  bool retried = false;
  // The service refused the key's name itself: other keys of the same request still go through.
  bool name_refused = false;
  // The object is larger than the download allowed: it was not read (and is not worth asking
  // for again).
  bool too_large = false;

  friend bool operator==(const ProviderError&, const ProviderError&) = default;
};

template <class T>
using ProviderResult = std::expected<T, ProviderError>;
using ProviderStatus = std::expected<void, ProviderError>;

inline std::unexpected<ProviderError> provider_fail(std::string message,
                                                    std::optional<std::uint16_t> status = std::nullopt) {
  return std::unexpected(ProviderError{std::move(message), status, std::nullopt});
}

// What an upload sends: bytes held in memory, or a file read piece by piece.
class UploadSource {
 public:
  // A chunk read from the source; the source counts the bytes of chunks alive at once.
  class Chunk {
   public:
    Chunk() = default;
    Chunk(Chunk&&) noexcept;
    Chunk& operator=(Chunk&&) noexcept;
    ~Chunk();
    std::string bytes;

   private:
    friend class UploadSource;
    struct Counter;
    std::shared_ptr<Counter> counter_;
    std::size_t counted_ = 0;
  };

  UploadSource(std::string bytes);  // NOLINT: bytes convert implicitly, as the interface takes them
  static UploadSource bytes(std::string bytes);
  // The file's size is read here; a file that cannot be read fails at the first read.
  static UploadSource file(std::filesystem::path path);

  std::uint64_t size() const { return size_; }
  bool is_file() const { return file_.has_value(); }
  // Bytes [offset, offset + length) (cut at the end). A file source reads them from disk.
  Result<Chunk> read(std::uint64_t offset, std::size_t length) const;
  // All bytes; for small sources only.
  Result<std::string> read_all() const;
  // The most bytes that chunks of this source (and of its copies) held at one time.
  std::size_t peak_chunk_bytes() const;
  // Gets the end offset of every chunk read, for progress within one upload; copies share it.
  void on_read(std::function<void(std::uint64_t)> observer);

 private:
  UploadSource() = default;
  std::shared_ptr<const std::string> bytes_;
  std::optional<std::filesystem::path> file_;
  std::uint64_t size_ = 0;
  std::optional<std::string> unreadable_;  // why the file's size could not be read
  std::shared_ptr<Chunk::Counter> counter_;
  std::shared_ptr<const std::function<void(std::uint64_t)>> observer_;
};

// An upload's outcome without the version it named.
inline ProviderStatus without_version(ProviderResult<std::optional<std::string>> stored) {
  if (!stored) return std::unexpected(std::move(stored.error()));
  return {};
}

inline constexpr std::string_view kCopyUnsupportedText = "This storage cannot copy objects.";
// Never shown: a caller that gets it reads the object itself.
inline constexpr std::string_view kVersionUnknownText = "no version is named for this object";
inline constexpr std::string_view kDownloadNotWrittenText = "The download could not be written to disk.";
// A sink that refused its bytes: repeating the download would not help.
inline std::unexpected<ProviderError> download_not_written() {
  return std::unexpected(ProviderError{std::string(kDownloadNotWrittenText), std::nullopt, std::nullopt, true});
}

// An object as one read of it found it: its bytes, and the version those bytes are.
struct VersionedObject {
  std::optional<std::string> bytes;    // none: no object has the key
  std::optional<std::string> version;  // none when the storage names none for them
  // Other objects stored under the same key (Google Drive keeps two files of one name side by
  // side): their bytes, oldest first. Whoever merges them in removes them with remove_twins.
  std::vector<std::string> twins;
};

// What a conditional write did: stored (with the version the storage names for what it stored,
// when it names one), or refused because the object was no longer the version expected.
struct ConditionalUpload {
  bool conflict = false;
  std::optional<std::string> version;
};

// Where a download's bytes go as they arrive, so that a large object never sits in memory.
class DownloadSink {
 public:
  virtual ~DownloadSink() = default;
  // Drops whatever was written so far: a repeated attempt starts over. False ends the download.
  virtual bool reset() = 0;
  // False ends the download.
  virtual bool write(std::string_view bytes) = 0;
};

// The provider interface; operations in this fixed order. Objects are built from the stored
// `ProviderTokenSet` and read only its access token (and, on Google Drive, the root folder id);
// they never refresh it or write it back.
class CloudStorageProvider {
 public:
  virtual ~CloudStorageProvider() = default;

  virtual ByosProvider kind() const = 0;
  // A hook the backup run calls after its repository writes; the clients have nothing to do.
  virtual ProviderStatus prepare() { return {}; }
  // Stores the source under the key, replacing an object of that key.
  virtual ProviderStatus upload(std::string_view key, UploadSource source, std::string_view content_type) = 0;
  // Copies the stored object `from` to `to` inside the storage, replacing an object of that key,
  // without sending its bytes again. A storage that cannot copies nothing and says so; the
  // caller then uploads the bytes instead.
  virtual ProviderStatus copy_object(std::string_view /*from*/, std::string_view /*to*/) {
    return std::unexpected(ProviderError{std::string(kCopyUnsupportedText), std::nullopt, std::nullopt});
  }
  // An object's version is a text the storage changes whenever the object's content changes
  // (Dropbox's rev, Google Drive's head revision, OneDrive's eTag). This stores like `upload` and
  // gives the version the storage's reply names for what it stored; none when it names none.
  virtual ProviderResult<std::optional<std::string>> upload_with_version(std::string_view key, UploadSource source,
                                                                         std::string_view content_type) {
    if (auto stored = upload(key, std::move(source), content_type); !stored) return std::unexpected(stored.error());
    return std::nullopt;
  }
  // The object's version now, asked without its bytes; none when no object has the key. A
  // storage that cannot tell fails with kVersionUnknownText, marked as not worth repeating.
  virtual ProviderResult<std::optional<std::string>> object_version(std::string_view /*key*/) {
    return std::unexpected(ProviderError{std::string(kVersionUnknownText), std::nullopt, std::nullopt, true});
  }
  // The object's bytes with their version. The version is asked before the bytes are read, so
  // that a write in between makes it older than the bytes, never newer: a conditional write
  // with it then fails instead of overwriting what was not read.
  virtual ProviderResult<VersionedObject> download_versioned(std::string_view key, std::uint64_t max_bytes);
  // Whether upload_if refuses a write when the object is not the version expected. A storage
  // that cannot writes unconditionally; its writer checks afterwards with version_before.
  virtual bool writes_conditionally() const { return false; }
  // Stores the source only while the object is still the version `expected`; with `expected`
  // none, only while no object has the key. The refusal is the distinct outcome `conflict`,
  // with nothing stored.
  virtual ProviderResult<ConditionalUpload> upload_if(std::string_view key, UploadSource source,
                                                      std::string_view content_type,
                                                      const std::optional<std::string>& expected);
  // For a storage that keeps each write as a revision: the version the object had right before
  // the write that stored `version` (none when that write made the object). A storage that
  // keeps no such record fails with kVersionUnknownText.
  virtual ProviderResult<std::optional<std::string>> version_before(std::string_view key, std::string_view version);
  // The bytes of an earlier version; none when the storage no longer has it.
  virtual ProviderResult<std::optional<std::string>> download_version(std::string_view key, std::string_view version);
  // Removes the other objects stored under the key, keeping the one download reads.
  virtual ProviderStatus remove_twins(std::string_view /*key*/) { return {}; }
  // The object's bytes; none when no object has the key.
  virtual ProviderResult<std::optional<std::string>> download(std::string_view key) = 0;
  // The same for an object of at most `max_bytes`: a larger one is refused as it arrives (its
  // declared length first), with `too_large` set, and never held whole. A storage without such a
  // form downloads the object and refuses it then.
  virtual ProviderResult<std::optional<std::string>> download_within(std::string_view key, std::uint64_t max_bytes);
  // The object's bytes handed to the sink as they arrive (after a reset); false when no object
  // has the key. After a failure the sink may hold part of the object. A storage without a
  // streaming form downloads the whole object and hands it over at once.
  virtual ProviderResult<bool> download_to(std::string_view key, DownloadSink& sink);
  // Removes the object; a missing object counts as success.
  virtual ProviderStatus delete_object(std::string_view key) = 0;
  // Removes everything the program stored.
  virtual ProviderStatus delete_all_backups() = 0;
  // Removes data of older repository layouts, starting at most `limit` deletions; a provider
  // without such data sweeps nothing.
  virtual ProviderResult<std::uint32_t> legacy_sweep(std::uint32_t /*limit*/) { return 0u; }
  // Bytes the program's data occupies.
  virtual ProviderResult<std::uint64_t> storage_usage() = 0;
};

// ------------------------------------------------------------------ streamed downloads

// Sends a download: the body of a 2xx reply goes to the sink (reset first), the body of any
// other reply is kept in Response::body (its first 64 KiB) for the error text. A sink that
// refuses gives a TransportError of kind `aborted` and sets `sink_refused`.
http::HttpResult<http::Response> send_to_sink(const http::Client& client, http::Request request, DownloadSink& sink,
                                              bool& sink_refused);

// ------------------------------------------------------------------ errors

// The detail of an error reply body ("HTTP <status>" when it gives none), with the status.
ProviderError provider_error_message(long status, std::string_view body);
// "<context>: HTTP <status>", followed by ": <detail>" when the body gives one.
ProviderError provider_http_error(long status, std::string_view body, std::string_view context);
// provider_http_error of a reply, keeping its Retry-After.
ProviderError error_from_response(const http::Response& response, std::string_view context);
// "<context>: HTTP <status>" without reading the body, keeping its Retry-After.
ProviderError plain_http_error(const http::Response& response, std::string_view context);
// A failure without a reply, as a sentence the user can act on ("Tessaline could not reach
// Google Drive: check your connection."); the HTTP client's own text goes to the log. A reply
// larger than the request allowed is `too_large`, with the client's text.
// The error of an object larger than a download allowed.
ProviderError too_large_error(std::uint64_t max_bytes);
ProviderError transport_error(const http::TransportError& error, std::string_view provider = "your cloud storage");
// A reply whose body could not be read, as a sentence; the reader's text goes to the log.
ProviderError unreadable_reply(std::string_view provider, std::string_view detail);
// No status, 429, 5xx, or a rate or quota reason (or Dropbox's too_many_write_operations) in the
// message.
bool is_retryable_provider_error(const ProviderError& error);

// The reply's Retry-After as a wait, when it has a readable one.
std::optional<std::chrono::seconds> retry_after_of(const http::Response& response, SystemTime now);
// The waits between the attempts of one call. Before attempt n + 1 a wait drawn evenly below
// base × 2^(n−1) ("full jitter": calls refused together do not come back together), or the
// Retry-After when that is longer (at most 60 s of it is honoured). The waits of one call add up
// to at most `budget`: a wait that would pass it is not taken, and the call gives up.
class RetryPacing {
 public:
  RetryPacing(std::chrono::nanoseconds base, std::chrono::nanoseconds budget, RandomSource& random)
      : base_(base), budget_(budget), random_(&random) {}
  // The wait after `failed_attempt` failed attempts; none once the budget would be passed.
  std::optional<std::chrono::nanoseconds> next(unsigned failed_attempt, std::optional<std::chrono::seconds> retry_after);

 private:
  std::chrono::nanoseconds base_;
  std::chrono::nanoseconds budget_;
  RandomSource* random_;
  std::chrono::nanoseconds spent_{0};
};

// The pages of one listing. A service answering page after page without end (empty pages, each
// with a new token or cursor) is given up: after `max_pages` pages, or `max_empty` empty pages
// in a row. The limits lie far beyond any backup's listing (ten million entries).
class ListingPages {
 public:
  explicit ListingPages(std::size_t max_pages = 10'000, std::size_t max_empty = 50)
      : max_pages_(max_pages), max_empty_(max_empty) {}
  // Counts a page of that many entries; false once the listing is past its bound.
  bool take(std::size_t entries) {
    ++pages_;
    empty_in_a_row_ = entries == 0 ? empty_in_a_row_ + 1 : 0;
    return pages_ < max_pages_ && empty_in_a_row_ < max_empty_;
  }

 private:
  std::size_t max_pages_;
  std::size_t max_empty_;
  std::size_t pages_ = 0;
  std::size_t empty_in_a_row_ = 0;
};
// "{provider} kept answering the listing with more pages. Please try again."
ProviderError endless_listing_error(std::string_view provider);

// The normalized key, or "Refused unsafe backup key '<key>'." when it is empty, ends in "/" or
// has a "." or ".." segment. Clients check every key before any request.
ProviderResult<std::string> safe_remote_key(std::string_view key);

}  // namespace tessaline::backup
