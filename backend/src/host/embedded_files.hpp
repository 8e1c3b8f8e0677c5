#pragma once

// The interface files built into the program, each one brotli stream keyed "/<path>".

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaline::host {

struct EmbeddedFileRecord {
  const char* key;
  std::size_t offset;
  std::size_t stored_size;
  std::size_t size;
};

// Provided by the generated table.
std::span<const EmbeddedFileRecord> embedded_file_records();
const unsigned char* embedded_blob();

// The decompressed bytes of one key, looked up exactly; nothing when absent or undecodable.
std::optional<std::string> read_embedded_file(std::string_view key);

// The key a request path names: trailing "/" dropped, percent-escapes decoded, one leading "/";
// the empty path names "/index.html".
std::string asset_key_for_path(std::string_view request_path);

struct ResolvedAsset {
  std::string key;
  std::string bytes;
  std::string mime;
};
// The key itself, then key + ".html", key + "/index.html", then the page.
std::optional<ResolvedAsset> resolve_asset(std::string_view request_path);

std::string mime_type_for(std::string_view path);

}  // namespace tessaline::host
