#include "host/embedded_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>

#include "support/encoding.hpp"

namespace tessaline::host {

std::optional<std::string> read_embedded_file(std::string_view key) {
  for (const auto& record : embedded_file_records()) {
    if (key != record.key) continue;
    std::string out(record.size, '\0');
    std::size_t decoded = record.size;
    auto status = BrotliDecoderDecompress(record.stored_size, embedded_blob() + record.offset, &decoded,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != record.size) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

std::string asset_key_for_path(std::string_view request_path) {
  std::string_view path = request_path;
  if (auto q = path.find_first_of("?#"); q != std::string_view::npos) path = path.substr(0, q);
  std::string decoded = encoding::percent_decode(path);
  while (!decoded.empty() && decoded.back() == '/') decoded.pop_back();
  std::size_t start = 0;
  while (start < decoded.size() && decoded[start] == '/') ++start;
  decoded = decoded.substr(start);
  if (decoded.empty()) return "/index.html";
  return "/" + decoded;
}

std::optional<ResolvedAsset> resolve_asset(std::string_view request_path) {
  std::string key = asset_key_for_path(request_path);
  for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (auto bytes = read_embedded_file(candidate)) return ResolvedAsset{candidate, std::move(*bytes), mime_type_for(candidate)};
  }
  return std::nullopt;
}

std::string mime_type_for(std::string_view path) {
  auto dot = path.rfind('.');
  std::string ext = dot == std::string_view::npos ? "" : std::string(path.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "html" || ext == "htm") return "text/html; charset=utf-8";
  if (ext == "js" || ext == "mjs") return "text/javascript; charset=utf-8";
  if (ext == "css") return "text/css; charset=utf-8";
  if (ext == "json" || ext == "map") return "application/json";
  if (ext == "woff2") return "font/woff2";
  if (ext == "woff") return "font/woff";
  if (ext == "ttf") return "font/ttf";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "ico") return "image/x-icon";
  if (ext == "webp") return "image/webp";
  if (ext == "wasm") return "application/wasm";
  if (ext == "txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace tessaline::host
