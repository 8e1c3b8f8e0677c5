#pragma once

// The "local-file" scheme: pack icons, skins, textures and sounds from allowed folders, with
// validators, byte ranges and protective headers. Both hosts answer through serve_local_file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/memory_budget.hpp"
#include "support/result.hpp"
#include "support/unique_fd.hpp"

namespace tessaline {

struct ShellServices;

// Folders that later services know: the game data folders (settings) and the skin-editor
// folders (skins). Asked afresh for every request.
class LocalFileRootsProvider {
 public:
  virtual ~LocalFileRootsProvider() = default;
  // The settings' scan roots followed by the effective game folder; empty paths are skipped.
  virtual std::vector<std::filesystem::path> game_data_folders() = 0;
  // The custom-skins folder, the editor-sessions folder and the drafts folder.
  virtual std::vector<std::filesystem::path> skin_folders() = 0;
};

// Fixed lists; for tests and for builds without the services that fill them.
class FixedRootsProvider final : public LocalFileRootsProvider {
 public:
  FixedRootsProvider(std::vector<std::filesystem::path> game_folders = {},
                     std::vector<std::filesystem::path> skin_folders = {})
      : game_folders_(std::move(game_folders)), skin_folders_(std::move(skin_folders)) {}
  std::vector<std::filesystem::path> game_data_folders() override { return game_folders_; }
  std::vector<std::filesystem::path> skin_folders() override { return skin_folders_; }

 private:
  std::vector<std::filesystem::path> game_folders_;
  std::vector<std::filesystem::path> skin_folders_;
};

struct DecodedAudio {
  std::string bytes;
  std::string mime;  // "audio/wav" or "audio/ogg"
};

// One version of a file: the same path with another size or time is another file.
struct FileVersion {
  std::filesystem::path path;  // canonical
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
};

// The bytes of one sound bank, read in parts as they are needed: a bank may be far larger than
// the stream asked for.
class SoundBankBytes {
 public:
  virtual ~SoundBankBytes() = default;
  virtual std::uint64_t size() const = 0;
  // `length` bytes from `offset`; an error when the file ends before them or cannot be read.
  virtual Result<std::string> read(std::uint64_t offset, std::size_t length) const = 0;
};

// A bank in memory.
class MemoryBankBytes final : public SoundBankBytes {
 public:
  explicit MemoryBankBytes(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  Result<std::string> read(std::uint64_t offset, std::size_t length) const override;

 private:
  std::string_view bytes_;
};

// An open bank file of `size` bytes (the descriptor stays the caller's).
class FileBankBytes final : public SoundBankBytes {
 public:
  FileBankBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t size() const override { return size_; }
  Result<std::string> read(std::uint64_t offset, std::size_t length) const override;

 private:
  int fd_;
  std::uint64_t size_;
};

// What a decoder read of a bank's header and tables: all that is needed to answer any of its
// streams, so it is read once for them all.
class SoundBankTables {
 public:
  virtual ~SoundBankTables() = default;
  // The memory it holds.
  virtual std::size_t memory() const = 0;
};

// A stream sent as it lies in the bank file after a header of its own (PCM samples are the
// file's bytes): never held in memory, whatever its size.
struct SoundBankFilePart {
  std::string head;
  std::uint64_t offset = 0;  // of the stream's bytes in the file
  std::uint64_t length = 0;
  bool swap_pairs = false;   // the two bytes of every 16-bit sample swapped
};

// How a request for a stream is answered.
struct SoundBankPlan {
  std::uint64_t stream = 0;  // the one played (requests for different indexes may play the same)
  std::string mime;
  // Set when the stream goes out from the file; else it is decoded, within `decode_memory`.
  std::optional<SoundBankFilePart> file_part;
  std::uint64_t decode_memory = 0;
};

struct SoundBankAnswer {
  std::string mime;
  std::optional<SoundBankFilePart> file_part;
  std::shared_ptr<const DecodedAudio> audio;  // when not from the file
};

// Turns one stream of an FMOD sound bank into playable audio.
class SoundBankDecoder {
 public:
  virtual ~SoundBankDecoder() = default;
  // The memory read_tables takes, from the bank's first bytes.
  virtual Result<std::uint64_t> tables_memory(const SoundBankBytes& bank) = 0;
  virtual Result<std::shared_ptr<const SoundBankTables>> read_tables(const SoundBankBytes& bank) = 0;
  virtual Result<SoundBankPlan> plan(const SoundBankTables& tables, std::optional<std::uint64_t> stream) = 0;
  // The planned stream decoded (one that does not go out from the file).
  virtual Result<DecodedAudio> decode(const SoundBankTables& tables, const SoundBankBytes& bank,
                                      std::optional<std::uint64_t> stream) = 0;

  // The answer to a request for a stream of the file; a decoder that keeps what it read and made
  // answers again from those.
  virtual Result<SoundBankAnswer> answer(const FileVersion& file, const SoundBankBytes& bank,
                                         std::optional<std::uint64_t> stream);
};

// What the scheme converts (TGA pictures, sound bank streams) takes from one memory budget: at
// most that much is converted at once, and requests beyond it wait their turn. Converted pictures
// are kept, within a fixed size, for the next requests of the same file version.
class LocalFileConversions {
 public:
  static constexpr std::uint64_t kDefaultBudget = 128ull << 20;
  static constexpr std::size_t kDefaultPictureCapacity = std::size_t(64) << 20;

  explicit LocalFileConversions(std::shared_ptr<MemoryBudget> budget = nullptr,
                                std::size_t picture_capacity = kDefaultPictureCapacity);
  ~LocalFileConversions();

  const std::shared_ptr<MemoryBudget>& budget() const { return budget_; }
  // The PNG of an open TGA file of the version given (none when it does not convert), made once
  // per version and pixel limit; an error when the file cannot be read.
  Result<std::shared_ptr<const std::string>> picture(const FileVersion& file, int fd, std::uint64_t max_pixels);

  std::size_t kept_picture_bytes() const;
  std::size_t kept_pictures() const;

 private:
  struct Pictures;
  std::shared_ptr<MemoryBudget> budget_;
  std::unique_ptr<Pictures> pictures_;
};

// The pack and world folders of one game data folder, in their fixed order.
std::vector<std::filesystem::path> game_pack_folders(const std::filesystem::path& game_folder);
// Those of every game folder in order (the pack-preview commands check paths against these).
std::vector<std::filesystem::path> game_pack_roots(const std::vector<std::filesystem::path>& game_folders);
// The named resource folder (e.g. "inbuilt_avatars") beside the program, in the working
// folder or in the source tree; nothing when none exists.
std::optional<std::filesystem::path> resource_dir(std::string_view name);
// The built-in avatar images: the folder the set-up was given, else "inbuilt_avatars" among
// the resource folders.
std::optional<std::filesystem::path> inbuilt_avatar_dir(const ShellServices& services);
// Game pack roots, skin folders, then the built-in avatar folder when there is one.
std::vector<std::filesystem::path> local_file_roots(LocalFileRootsProvider* provider,
                                                    const std::optional<std::filesystem::path>& avatars);

// The canonical path of an existing file or folder strictly inside one of the roots, also
// through a linked pack or world folder (one holding manifest.json or level.dat) named under a
// root. A root itself, and anything outside, gives nothing.
std::optional<std::filesystem::path> resolve_within_roots(const std::filesystem::path& requested,
                                                          const std::vector<std::filesystem::path>& roots);

struct LocalFileRequest {
  // The whole address ("local-file://localhost/icon?path=..." or "/local-file/icon?path=...").
  std::string uri;
  // A request header by name (any letter case); nothing when absent.
  std::function<std::optional<std::string>(std::string_view)> header;
};

// Files are sent in blocks of this size, read as they go out.
inline constexpr std::size_t kLocalFileBlock = 64 * 1024;
// The largest pack icon and skin image served: far above any real one, and small enough that a
// page showing many of them holds little.
inline constexpr std::uint64_t kLocalIconLimit = 4ull << 20;
inline constexpr std::uint64_t kLocalSkinLimit = 4ull << 20;
// Images converted before sending are read whole: a larger one goes out as it is.
inline constexpr std::uint64_t kLocalConvertedImageLimit = 32ull << 20;
// Sound banks are read in parts (header, tables, the stream played), up to the preview commands'
// limit of a bank's size.
inline constexpr std::uint64_t kLocalSoundBankLimit = 512ull << 20;

// An answer's body, read as it is sent, so that an answer never holds more than a block of a
// file however large it or the range is: a part of an open file (read with pread, after a head of
// bytes of its own, 16-bit pairs swapped where a sound bank's samples ask), or bytes in memory
// that other answers share.
class FileSlice {
 public:
  // `length` bytes of the file from `offset`.
  FileSlice(UniqueFd fd, std::uint64_t offset, std::uint64_t length)
      : fd_(std::move(fd)), offset_(offset), length_(length), count_(length) {}
  // Bytes [first, first + count) of `head` followed by the part of the file.
  FileSlice(UniqueFd fd, const SoundBankFilePart& part, std::uint64_t first, std::uint64_t count)
      : fd_(std::move(fd)), head_(part.head), offset_(part.offset), length_(part.length), swap_(part.swap_pairs),
        first_(first), count_(count) {}
  // Bytes [first, first + count) of shared bytes.
  FileSlice(std::shared_ptr<const std::string> bytes, std::uint64_t first, std::uint64_t count)
      : memory_(std::move(bytes)), first_(first), count_(count) {}
  std::uint64_t size() const { return count_; }
  // Up to `size` bytes from `at` within the slice: the count read, 0 at its end (also when the
  // file has shrunk since), -1 when the read fails.
  std::int64_t read(std::uint64_t at, char* out, std::size_t size) const;

 private:
  std::int64_t read_file(std::uint64_t at, char* out, std::size_t size) const;

  UniqueFd fd_;
  std::shared_ptr<const std::string> memory_;
  std::string head_;
  std::uint64_t offset_ = 0;
  std::uint64_t length_ = 0;
  bool swap_ = false;
  std::uint64_t first_ = 0;
  std::uint64_t count_ = 0;
};

struct LocalFileResponse {
  int status = 404;
  std::vector<std::pair<std::string, std::string>> headers;  // in sending order
  std::string body;
  // Set in place of `body` when the body is read as it goes out.
  std::shared_ptr<const FileSlice> file;
  std::optional<std::string> header(std::string_view name) const;
  std::uint64_t body_size() const { return file ? file->size() : body.size(); }
  // The whole body in memory; empty when the file cannot be read.
  std::string read_body() const;
};

LocalFileResponse local_file_error_response();

// Without `conversions`, pictures are converted for every request and nothing bounds how many
// at once.
LocalFileResponse serve_local_file(const LocalFileRequest& request, const std::vector<std::filesystem::path>& roots,
                                   SoundBankDecoder* sound_banks, LocalFileConversions* conversions = nullptr);
// With the roots, decoder and conversions the services hold.
LocalFileResponse serve_local_file(ShellServices& services, const LocalFileRequest& request);

// "W/\"<size>-<seconds>\"" (the size alone for times before 1970).
std::string weak_etag(std::uint64_t size, std::int64_t seconds_since_epoch);
// "Tue, 05 Mar 2024 14:07:09 GMT".
std::string http_date(std::int64_t seconds_since_epoch);

}  // namespace tessaline
