/*
 * Turns path and content pairs into install entries, and makes image headers and pack manifests
 * from fixed bytes and seeds.
 */
#include "support/source_entries.hpp"

#include <memory>

namespace tessaline::testing {

std::vector<installer::SourceEntry> source_entries(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<installer::SourceEntry> entries;
  for (const auto& [path, content] : files) {
    const bool is_dir = path.ends_with('/');
    installer::SourceEntry entry = installer::make_source_entry(is_dir ? path.substr(0, path.size() - 1) : path, is_dir);
    if (!is_dir) {
      entry.content = content;
      entry.size = content.size();
    }
    // Taken before the push, so it is the entry's position in the list, with folders counted too.
    entry.archive_index = entries.size();
    entries.push_back(std::move(entry));
  }
  return entries;
}

installer::SharedEntries shared_entries(const std::vector<std::pair<std::string, std::string>>& files) {
  return std::make_shared<const std::vector<installer::SourceEntry>>(source_entries(files));
}

// The explicit length keeps the zero bytes, at the first of which a plain C string would end.
std::string png_bytes() { return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16); }

std::string jpeg_bytes() { return std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01", 14); }

// The digit must be 0 to 9 to give one character; the '4' at index 14 is the UUID version.
std::string test_uuid(int digit) {
  const char d = static_cast<char>('0' + digit);
  std::string uuid(36, d);
  uuid[8] = uuid[13] = uuid[18] = uuid[23] = '-';
  uuid[14] = '4';
  return uuid;
}

Json pack_manifest(const std::string& name, const std::string& type, int seed) {
  // For seeds 1 to 9 the module takes the next digit, 9 wrapping to 1, so its UUID differs from
  // the header's.
  Json manifest = {
      {"format_version", 2},
      {"header",
       {{"name", name}, {"uuid", test_uuid(seed)}, {"version", {1, 0, 0}}, {"min_engine_version", {1, 20, 0}}}},
      {"modules", Json::array({{{"type", type}, {"uuid", test_uuid(seed % 9 + 1)}, {"version", {1, 0, 0}}}})},
  };
  return manifest;
}

std::string pack_manifest_text(const std::string& name, const std::string& type, int seed) {
  return json::to_compact(pack_manifest(name, type, seed));
}

}  // namespace tessaline::testing
