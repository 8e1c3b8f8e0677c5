// The manifests an install-problem report collects from an archive source on disk: the central
// directory, entry names, declared sizes and the lenient reading of each manifest.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "feedback/install_report_service.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path source =
      std::filesystem::temp_directory_path() / ("tessaline-report-fuzz-" + std::to_string(::getpid()) + ".mcaddon");
  {
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto manifests = tessaline::collect_report_manifests(source);
  auto facts = tessaline::report_source_facts(source);
  (void)tessaline::build_install_report_body({}, manifests, facts, "id", "en");
  std::filesystem::remove(source);
  return 0;
}
