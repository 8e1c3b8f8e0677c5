// The installer's reading of archives: the central directory, every entry stream, and the plan
// of the source, which inspects what was read and opens the archives nested inside. An entry read
// whole must give what reading it chunk by chunk gives, bytes and error alike.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "installer/archive.hpp"
#include "installer/planning.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline::installer;
  auto bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
  auto archive = ZipArchive::open_memory(bytes);
  if (!archive) return 0;
  for (std::uint64_t index = 0; index < archive->entry_count() && index < 8; ++index) {
    (void)archive->read_entry_prefix(index, 16);
    auto info = archive->entry_info(index);
    if (!info || info->size > kWholeEntryBytes) continue;
    std::string delivered[2];
    tessaline::Status outcome[2];
    for (int streamed = 0; streamed < 2; ++streamed) {
      outcome[streamed] = archive->read_entry(
          index, info->name, info->size,
          [&](std::string_view chunk) {
            delivered[streamed] += chunk;
            return tessaline::ok();
          },
          streamed ? 0 : kWholeEntryBytes);
    }
    if (delivered[0] != delivered[1] || outcome[0].has_value() != outcome[1].has_value() ||
        (!outcome[0] && outcome[0].error() != outcome[1].error()))
      std::abort();
  }
  ScanBudget budget;
  auto scan = scan_archive_limits(*archive, budget, true);
  (void)plan_install_source(std::move(scan), "/tmp/fuzz.mcaddon", ".mcaddon", 0, budget);
  return 0;
}
