#pragma once

// ZIP archives for tests: ordinary ones written with libzip, and hand-made ones whose central
// directory may state sizes that the data does not have (size-limit and zip-bomb cases).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaline::testing {

struct ZipFixtureEntry {
  std::string name;  // as stored; a trailing "/" makes a folder entry
  std::string data;  // uncompressed content
  // The uncompressed size written into the headers; the real size when absent.
  std::optional<std::uint64_t> declared_size;
  bool deflate = true;
  // The CRC-32 written into the headers; the data's own when absent.
  std::optional<std::uint32_t> declared_crc;
  // Only this many bytes of the stored (deflated) data are kept, the headers saying so: data cut short.
  std::optional<std::size_t> kept_bytes;
};

// The bytes of an archive written entry by entry, without libzip; ZIP64 end records are added
// when there are more than 65535 entries.
std::string raw_zip(const std::vector<ZipFixtureEntry>& entries);

// The bytes of an archive written by libzip (name, content; names ending in "/" are folders).
std::string libzip_zip(const std::vector<std::pair<std::string, std::string>>& files);

void write_bytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace tessaline::testing
