/*
 * Assembles the program's AppContext from constants, the endpoint table and the interface files.
 * build_context is the outer entry: it hands generate_context to run_on_large_stack, which waits
 * for its thread, so the result can come back through a captured local. The default icon is drawn
 * in code, by layering the coverage of simple shapes over one another, and kept after its first
 * use.
 */
#include "app/context.hpp"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

#include "config/endpoints.hpp"
#include "app/page_grants.hpp"
#include "host/embedded_files.hpp"
#include "platform/known_folders.hpp"

namespace tessaline {
namespace {

constexpr std::string_view kAuthors = "The Tessaline developers";
constexpr std::string_view kDescription = "Manage your Minecraft: Bedrock Edition packs, worlds and skins";
constexpr std::string_view kPackageName = "tessaline";
constexpr std::size_t kContextStack = std::size_t{8} << 20;

// ---- the default window icon: a white tile with a dark stone block and a grey gear

struct Rgba {
  // Colours run from 0 to 255 and are not premultiplied, while alpha runs from 0 to 1; draw_icon
  // scales only alpha when it writes bytes.
  double r, g, b, a;
};

// Coverage of a rounded rectangle at a pixel centre, with a one-pixel soft edge.
double rounded_rect(double x, double y, double left, double top, double right, double bottom, double radius) {
  // The nearest point of the rectangle shrunk by the radius; the distance to it less the radius is
  // negative inside the shape. With left 2 and radius 5, halfway down, x = 2.5 gives 4.5 - 5 =
  // -0.5 and coverage 1, x = 1.5 gives 0. The sides must be at least twice the radius long, or
  // clamp's bounds cross.
  double cx = std::clamp(x, left + radius, right - radius);
  double cy = std::clamp(y, top + radius, bottom - radius);
  double distance = std::hypot(x - cx, y - cy) - radius;
  return std::clamp(0.5 - distance, 0.0, 1.0);
}

// A small fixed noise per coarse pixel, for the mottled stone.
double mottle(int cx, int cy) {
  // The products are computed as int before the cast: cells up to 15 fit, but a cx of 30 would
  // overflow.
  unsigned h = static_cast<unsigned>(cx * 73856093) ^ static_cast<unsigned>(cy * 19349663);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<double>(h % 17) - 8.0;
}

// Which face of the isometric block a coarse cell lies on: 0 none, 1 top, 2 left, 3 right.
int block_face(int cx, int cy) {
  // Cells of 2×2 pixels; the block's top vertex at cell (7, 3), half-width 5, face depth 5.
  const double ox = 7.5, oy = 3.0, w = 5.0, h = 2.5, depth = 5.0;
  double x = cx + 0.5 - ox, y = cy + 0.5 - oy;
  if (std::abs(x) > w) return 0;
  // At x = 0 the top face spans y from 0 to 5; at |x| = 5 both edges meet at 2.5, which closes the
  // diamond.
  double top_upper = std::abs(x) * (h / w);   // the upper edges of the top face
  double top_lower = 2 * h - top_upper;        // its lower edges
  if (y >= top_upper && y < top_lower) return 1;
  if (y >= top_lower && y < top_lower + depth) return x < 0 ? 2 : 3;
  return 0;
}

// Coverage of the gear: a ring of eight teeth around a hub with a hole.
double gear(double x, double y) {
  const double gx = 22.5, gy = 10.5;
  double dx = x - gx, dy = y - gy;
  double r = std::hypot(dx, dy);
  double angle = std::atan2(dy, dx);
  // The cosine peaks eight times a turn, so the outer radius alternates between 5.8 on a tooth and
  // 4.2 in a gap.
  double tooth = std::cos(angle * 8) > 0.3 ? 1.0 : 0.0;
  double outer = 4.2 + 1.6 * tooth;
  double body = std::clamp(outer + 0.5 - r, 0.0, 1.0);
  double hole = std::clamp(r - 1.6 + 0.5, 0.0, 1.0);
  return body * hole;
}

Rgba over(Rgba top, Rgba bottom) {
  double a = top.a + bottom.a * (1 - top.a);
  // Nothing visible in either layer: returning here avoids dividing by zero in mix.
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](double t, double b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
  return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

std::array<std::uint8_t, 32 * 32 * 4> draw_icon() {
  std::array<std::uint8_t, 32 * 32 * 4> pixels{};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      double px = x + 0.5, py = y + 0.5;
      Rgba colour{0, 0, 0, 0};
      // A faint shadow just below the tile's lower edge.
      double shadow = rounded_rect(px, py - 1.5, 2, 2, 30, 29, 5) * 0.22;
      colour = over({0, 0, 0, shadow}, colour);
      double tile = rounded_rect(px, py, 2, 2, 30, 29, 5);
      colour = over({255, 255, 255, tile}, colour);
      // Halving the pixel position gives the 16 × 16 grid of cells that block_face and mottle work
      // on.
      int face = block_face(x / 2, y / 2);
      if (face != 0 && tile > 0) {
        double base = face == 1 ? 128 : face == 2 ? 82 : 54;
        double grey = std::clamp(base + mottle(x / 2, y / 2), 0.0, 255.0);
        // The brightest case is 128 + 8 + 4 = 140, so the bluish tint still fits a byte.
        colour = over({grey, grey, grey + 4, 1.0}, colour);
      }
      double cog = gear(px, py);
      if (cog > 0) colour = over({206, 208, 212, cog}, colour);
      auto* out = &pixels[(static_cast<std::size_t>(y) * 32 + static_cast<std::size_t>(x)) * 4];
      out[0] = static_cast<std::uint8_t>(std::lround(colour.r));
      out[1] = static_cast<std::uint8_t>(std::lround(colour.g));
      out[2] = static_cast<std::uint8_t>(std::lround(colour.b));
      out[3] = static_cast<std::uint8_t>(std::lround(colour.a * 255));
    }
  }
  return pixels;
}

std::optional<std::uint64_t> decimal_part(std::string_view text) {
  // "0" passes but "01" and an empty part do not. from_chars takes no sign for an unsigned value
  // and reports overflow, and the end check below rejects "12a".
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::span<const std::uint8_t> default_window_icon_pixels() {
  // Drawn once, on the first call; the static storage keeps the returned span valid afterwards.
  static const auto pixels = draw_icon();
  return pixels;
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  std::uint64_t parts[3] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t dot = text.find('.');
    if ((i < 2) != (dot != std::string_view::npos)) return fail("a version has three parts");
    auto value = decimal_part(text.substr(0, dot));
    if (!value) return fail("invalid version part");
    parts[i] = *value;
    text = i < 2 ? text.substr(dot + 1) : std::string_view{};
  }
  return SemanticVersion{parts[0], parts[1], parts[2]};
}

std::string trusted_release_key(std::string_view build_key, const Endpoints& endpoints) {
  if (!build_key.empty()) return std::string(build_key);
  return endpoints.get(endpoint::kReleasePublicKey);
}

AppContext generate_context(std::span<const host::EmbeddedFileRecord> interface_files, const Endpoints& endpoints) {
  AppContext context;
  context.config.windows.push_back(WindowRecord{});
  context.config.identifier = platform::kAppIdentifier;
  const std::string& manifest = endpoints.get(endpoint::kReleaseManifest);
  if (!manifest.empty()) context.config.plugins.updater.endpoints.push_back(manifest);
  context.config.plugins.updater.public_key = trusted_release_key(TESSALINE_UPDATER_PUBKEY, endpoints);
  // Only a view is stored, so the records must outlive the context.
  context.interface_files = interface_files;
  context.package.version = parse_semantic_version(kAppVersion).value_or(SemanticVersion{});
  context.package.authors = kAuthors;
  context.package.description = kDescription;
  context.package.package_name = kPackageName;
  context.grants = &GrantTable::application();
  context.default_icon.rgba = default_window_icon_pixels();
  return context;
}

Status run_on_large_stack(const std::function<void()>& body) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return fail("unable to create thread with 8MiB stack");
  pthread_attr_setstacksize(&attributes, kContextStack);
  pthread_t thread;
  // The new thread owns this copy and deletes it after the run; if no thread starts, the failure
  // branch below deletes it instead.
  auto* task = new std::function<void()>(body);
  int created = pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        auto* run = static_cast<std::function<void()>*>(data);
        (*run)();
        delete run;
        return nullptr;
      },
      task);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    delete task;
    return fail("unable to create thread with 8MiB stack");
  }
  // Waiting here is what lets a body capture the caller's locals by reference.
  pthread_join(thread, nullptr);
  return ok();
}

Result<AppContext> build_context(const Endpoints& endpoints) {
  std::optional<AppContext> built;
  // An exception leaving the thread's start function would end the process, so it is swallowed and
  // shows up as an empty `built`.
  auto ran = run_on_large_stack([&] {
    try {
      built = generate_context(host::embedded_file_records(), endpoints);
    } catch (...) {
    }
  });
  if (!ran) return fail(std::move(ran.error()));
  if (!built) return fail("creating the context record failed");
  return std::move(*built);
}

}  // namespace tessaline
