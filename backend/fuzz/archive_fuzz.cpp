// The installer's reading of archives: the central directory, every entry stream, and the plan
// of the source, which inspects what was read and opens the archives nested inside.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "installer/archive.hpp"
#include "installer/planning.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline::installer;
  auto bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
  auto archive = ZipArchive::open_memory(bytes);
  if (!archive) return 0;
  for (std::uint64_t index = 0; index < archive->entry_count() && index < 8; ++index)
    (void)archive->read_entry_prefix(index, 16);
  ScanBudget budget;
  auto scan = scan_archive_limits(*archive, budget, true);
  (void)plan_install_source(std::move(scan), "/tmp/fuzz.mcaddon", ".mcaddon", 0, budget);
  return 0;
}
