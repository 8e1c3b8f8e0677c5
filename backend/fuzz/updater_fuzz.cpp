// Release host downloads: the manifest, the minisign key and signature texts, and the package
// archive's listing (read before anything of it is unpacked).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "updater/minisign.hpp"
#include "updater/release_manifest.hpp"
#include "updater/update_package.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline::updater;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)read_release_manifest(bytes, "1.0.0", "linux-x86_64");
  (void)parse_public_key(bytes);
  (void)parse_signature(bytes);
  (void)list_package(std::make_shared<const std::string>(bytes));
  return 0;
}
