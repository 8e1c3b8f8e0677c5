// Skin images from skin packs and the file picker: the check before a skin is stored (and the
// upgrade of 64x32 skins), and the arm-width guess.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "skins/skin_png.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)skins::check_skin_png(bytes);
  (void)skins::detect_skin_model_type_of_bytes(bytes);
  return 0;
}
