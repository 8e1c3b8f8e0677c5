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

// One version of a sound bank file: the same path with another size or time is another bank.
struct SoundBankFile {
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

// Turns one stream of an FMOD sound bank into playable audio.
class SoundBankDecoder {
 public:
  virtual ~SoundBankDecoder() = default;
  // The stream a request for `stream` plays (requests for different indexes may play the same).
  virtual Result<std::uint64_t> choose(const SoundBankBytes& bank, std::optional<std::uint64_t> stream) = 0;
  virtual Result<DecodedAudio> decode(const SoundBankBytes& bank, std::optional<std::uint64_t> stream) = 0;

  // Decodes the stream of the file; a decoder that keeps results answers again from those.
  virtual Result<std::shared_ptr<const DecodedAudio>> decode_file(const SoundBankFile& file, const SoundBankBytes& bank,
                                                                  std::optional<std::uint64_t> stream);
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

// A part of an open file, read with pread when it is sent, so that an answer never holds more
// than a block of it however large the file or the range.
class FileSlice {
 public:
  FileSlice(UniqueFd fd, std::uint64_t offset, std::uint64_t length)
      : fd_(std::move(fd)), offset_(offset), length_(length) {}
  std::uint64_t size() const { return length_; }
  // Up to `size` bytes from `at` within the slice: the count read, 0 at its end (also when the
  // file has shrunk since), -1 when the read fails.
  std::int64_t read(std::uint64_t at, char* out, std::size_t size) const;

 private:
  UniqueFd fd_;
  std::uint64_t offset_;
  std::uint64_t length_;
};

struct LocalFileResponse {
  int status = 404;
  std::vector<std::pair<std::string, std::string>> headers;  // in sending order
  std::string body;
  // Set in place of `body` when a file goes out as it is on disk.
  std::shared_ptr<const FileSlice> file;
  std::optional<std::string> header(std::string_view name) const;
  std::uint64_t body_size() const { return file ? file->size() : body.size(); }
  // The whole body in memory; empty when the file cannot be read.
  std::string read_body() const;
};

LocalFileResponse local_file_error_response();

LocalFileResponse serve_local_file(const LocalFileRequest& request, const std::vector<std::filesystem::path>& roots,
                                   SoundBankDecoder* sound_banks);
// With the roots and decoder the services hold.
LocalFileResponse serve_local_file(ShellServices& services, const LocalFileRequest& request);

// "W/\"<size>-<seconds>\"" (the size alone for times before 1970).
std::string weak_etag(std::uint64_t size, std::int64_t seconds_since_epoch);
// "Tue, 05 Mar 2024 14:07:09 GMT".
std::string http_date(std::int64_t seconds_since_epoch);

}  // namespace tessaline
