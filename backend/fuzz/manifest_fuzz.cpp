// A pack's manifest.json and skins.json as the installer inspects them. The input is the
// manifest, then (after a NUL byte) the skins.json of the same pack.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "installer/archive.hpp"
#include "installer/inspection/direct.hpp"
#include "installer/inspection/manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline::installer;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');

  std::vector<SourceEntry> entries;
  auto add = [&](std::string path, std::string_view content) {
    SourceEntry entry = make_source_entry(std::move(path), false);
    entry.content = std::string(content);
    entry.size = entry.content.size();
    entries.push_back(std::move(entry));
  };
  add("manifest.json", input.substr(0, cut));
  if (cut != std::string_view::npos) add("skins.json", input.substr(cut + 1));
  add("steve.png", "png");
  add("textures/alex.png", "png");

  (void)inspect_manifest(entries, "", entries.front());
  (void)inspect_skins_json(entries, "", "Unknown");
  (void)detect_source_content(entries);
  return 0;
}
