// Draws the seven built-in avatar images from a table of shapes and colours and writes them as
// lossless 256 × 256 WebP files:
//
//   draw_avatars <out-dir>
//
// The images in backend/inbuilt_avatars are this program's output; run it again after changing
// the table and commit the files. Drawing is deterministic: every pixel takes 4 × 4 samples.

#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every shape coordinate in the table is in pixels of this square canvas, with y growing
// downwards. Changing the size alone crops or pads the pictures instead of scaling them.
constexpr int kSize = 256;
// A pixel is tested at offsets 0.125, 0.375, 0.625 and 0.875 on both axes, so the coverage of a
// shape moves in steps of 1/16.
constexpr int kSamples = 4;  // per axis
constexpr double kPi = 3.14159265358979323846;

// Alpha is straight, not premultiplied. It counts for shapes only: the gradient reads just r, g
// and b of its two colours.
struct Colour {
  std::uint8_t r, g, b, a = 255;
};

// Takes 0xRRGGBB. Each cast keeps the low eight bits, so 0x4fd1e8 gives 0x4f, 0xd1 and 0xe8, and
// bits above the 24th are dropped.
constexpr Colour hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
          alpha};
}

struct Point {
  double x, y;
};

enum class Kind {
  circle,   // a: centre x, b: centre y, c: radius
  ring,     // a, b: centre, c: outer radius, d: inner radius
  ellipse,  // a, b: centre, c: half width, d: half height
  polygon,  // points
  rays,     // a, b: centre, c: inner radius, d: outer radius, e: count, f: turn in degrees
  wave,     // a: base line y, b: amplitude, c: wave length, d: phase in degrees; filled below
};

// One struct serves all kinds, so a to f mean whatever Kind says and unused ones stay 0. The test
// in inside() divides by some of them: ellipse half sizes, ray count and wave length must not be
// 0, and the two ray radii must differ.
struct Shape {
  Kind kind;
  Colour colour;
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  std::vector<Point> points = {};
};

// Shapes are painted in list order, so later ones cover earlier ones and reordering the list
// changes the picture.
struct Avatar {
  const char* file;
  Colour top, bottom;  // background, a vertical gradient
  std::vector<Shape> shapes;
};

Shape circle(Colour colour, double x, double y, double r) { return {Kind::circle, colour, x, y, r}; }
Shape ring(Colour colour, double x, double y, double outer, double inner) {
  return {Kind::ring, colour, x, y, outer, inner};
}
Shape ellipse(Colour colour, double x, double y, double rx, double ry) { return {Kind::ellipse, colour, x, y, rx, ry}; }
Shape polygon(Colour colour, std::vector<Point> points) {
  Shape shape{Kind::polygon, colour};
  shape.points = std::move(points);
  return shape;
}
// Samples lie at odd eighths of a pixel, never on a whole coordinate, so a rect with whole corners
// has crisp edges: x from 40 to 216 fills exactly columns 40 to 215.
Shape rect(Colour colour, double x0, double y0, double x1, double y1) {
  return polygon(colour, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}
// The braces of an aggregate reject a narrowing int to double conversion, hence the explicit cast
// of the count.
Shape rays(Colour colour, double x, double y, double inner, double outer, int count, double turn) {
  return {Kind::rays, colour, x, y, inner, outer, static_cast<double>(count), turn};
}
Shape wave(Colour colour, double base, double amplitude, double length, double phase) {
  return {Kind::wave, colour, base, amplitude, length, phase};
}

// Even-odd rule.
bool inside_polygon(const std::vector<Point>& points, double x, double y) {
  bool in = false;
  // j trails i by one and starts at the last point, which closes the outline without repeating the
  // first point. With no points the subtraction wraps, but the loop body never runs.
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const Point& p = points[i];
    const Point& q = points[j];
    // Counts the edges crossed by a horizontal line going right from the sample. Comparing both
    // ends with the same strict test counts a shared corner once and skips level edges, so the
    // division never sees 0. For the rect 40 to 216, a sample at x 100 crosses only the edge at
    // 216: one flip, inside.
    if ((p.y > y) != (q.y > y) && x < (q.x - p.x) * (y - p.y) / (q.y - p.y) + p.x) in = !in;
  }
  return in;
}

// Coordinates are sample positions in pixels, and the curved outlines count as inside.
bool inside(const Shape& shape, double x, double y) {
  switch (shape.kind) {
    case Kind::circle: return std::hypot(x - shape.a, y - shape.b) <= shape.c;
    case Kind::ring: {
      double distance = std::hypot(x - shape.a, y - shape.b);
      return distance <= shape.c && distance >= shape.d;
    }
    case Kind::ellipse: {
      double dx = (x - shape.a) / shape.c;
      double dy = (y - shape.b) / shape.d;
      return dx * dx + dy * dy <= 1.0;
    }
    case Kind::polygon: return inside_polygon(shape.points, x, y);
    case Kind::rays: {
      double dx = x - shape.a;
      double dy = y - shape.b;
      double distance = std::hypot(dx, dy);
      // Besides leaving the centre empty, this keeps reach below between 0 and 1.
      if (distance < shape.c || distance > shape.d) return false;
      // Each ray is a wedge that narrows towards its tip.
      double sector = 2 * kPi / shape.e;
      // As y grows downwards, angle 0 points right and a positive turn goes clockwise on screen.
      double angle = std::atan2(dy, dx) - shape.f * kPi / 180;
      // The remainder is taken to the nearest multiple, so this is the distance to the closest ray
      // axis, also for negative angles. With 12 rays the sector is 30 degrees, and an angle of 50
      // gives -10, so 10.
      double offset = std::fabs(std::remainder(angle, sector));
      double reach = (shape.d - distance) / (shape.d - shape.c);
      // The half width is 22% of a sector at the inner radius and 0 at the tip. For 12 rays from
      // 56 to 110 that is 6.6 degrees at 56 and 3.3 at 83.
      return offset <= sector * 0.22 * reach;
    }
    case Kind::wave:
      // Larger y is lower on screen, so this fills downwards. Base 170 with amplitude 10 puts the
      // edge between 160 and 180.
      return y >= shape.a + shape.b * std::sin(2 * kPi * x / shape.c + shape.d * kPi / 180);
  }
  return false;
}

// Needs t from 0 to 1 so that the result fits a byte. The subtraction is done in int and may be
// negative: 79 to 23 at 0.5 gives 51.
std::uint8_t mix(std::uint8_t from, std::uint8_t to, double t) {
  return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
}

std::vector<std::uint8_t> draw(const Avatar& avatar) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize) * kSize * 4);
  for (int py = 0; py < kSize; ++py) {
    // Dividing by kSize - 1 makes the last row exactly the bottom colour.
    double t = py / double(kSize - 1);
    for (int px = 0; px < kSize; ++px) {
      // The channels stay in double while shapes are blended, so rounding errors do not build up
      // from layer to layer.
      double r = mix(avatar.top.r, avatar.bottom.r, t);
      double g = mix(avatar.top.g, avatar.bottom.g, t);
      double b = mix(avatar.top.b, avatar.bottom.b, t);
      // Each shape is sampled and blended on its own. Where two opaque shapes each cover half of a
      // pixel, a quarter of what lies beneath still shows.
      for (const auto& shape : avatar.shapes) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            hits += inside(shape, px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples);
        if (hits == 0) continue;
        // Opacity times coverage: alpha 60 with 8 of 16 hits gives about 0.118.
        double alpha = shape.colour.a / 255.0 * hits / (kSamples * kSamples);
        r += (shape.colour.r - r) * alpha;
        g += (shape.colour.g - g) * alpha;
        b += (shape.colour.b - b) * alpha;
      }
      // Rows run from the top without padding, which is the stride main() passes to the encoder.
      std::size_t at = (static_cast<std::size_t>(py) * kSize + px) * 4;
      rgba[at] = static_cast<std::uint8_t>(std::lround(r));
      rgba[at + 1] = static_cast<std::uint8_t>(std::lround(g));
      rgba[at + 2] = static_cast<std::uint8_t>(std::lround(b));
      rgba[at + 3] = 255;
    }
  }
  return rgba;
}

std::vector<Avatar> avatars() {
  // Translucent black and white shared by several avatars, at about 24% and 27% opacity.
  const Colour shade = hex(0x000000, 60);
  const Colour light = hex(0xffffff, 70);
  return {
      {"diamond_knight.webp",
       hex(0x4fd1e8),
       hex(0x17506f),
       {
           ellipse(shade, 128, 226, 84, 16),
           circle(hex(0x1d7d92), 128, 118, 78),
           rect(hex(0x1d7d92), 50, 118, 206, 214),
           circle(hex(0x8ef0f7), 128, 118, 68),
           rect(hex(0x8ef0f7), 60, 118, 196, 204),
           polygon(light, {{84, 70}, {128, 56}, {172, 70}, {128, 90}}),
           rect(hex(0x0c2a38), 78, 116, 178, 134),
           rect(hex(0x0c2a38), 120, 134, 136, 176),
           polygon(hex(0x2fb8cf), {{128, 18}, {146, 40}, {128, 62}, {110, 40}}),
           polygon(hex(0xd8fbff), {{128, 24}, {138, 40}, {128, 46}, {118, 40}}),
       }},
      {"emerald_vagabond.webp",
       hex(0x3ccf82),
       hex(0x0e4a2e),
       {
           ellipse(shade, 128, 228, 80, 14),
           polygon(hex(0x1f6b3f), {{128, 22}, {214, 214}, {42, 214}}),
           polygon(hex(0x2e8b57), {{128, 40}, {196, 206}, {60, 206}}),
           circle(hex(0x0b2818), 128, 128, 44),
           circle(hex(0xe0b48a), 128, 132, 34),
           rect(hex(0x3b2314), 108, 126, 120, 134),
           rect(hex(0x3b2314), 136, 126, 148, 134),
           polygon(hex(0x0e6b45), {{128, 168}, {150, 180}, {150, 204}, {128, 216}, {106, 204}, {106, 180}}),
           polygon(hex(0x5ff0b0), {{128, 174}, {144, 183}, {144, 201}, {128, 210}, {112, 201}, {112, 183}}),
           polygon(light, {{120, 182}, {128, 178}, {136, 182}, {128, 190}}),
       }},
      {"crimson_sun.webp",
       hex(0xffa04a),
       hex(0x7d1430),
       {
           rays(hex(0xffc15e), 128, 118, 56, 110, 12, 0),
           circle(hex(0xffe08a), 128, 118, 54),
           circle(hex(0xfff1c4), 116, 104, 18),
           rect(hex(0x5a0c1f), 0, 170, 256, 256),
           rect(hex(0xa3243f), 40, 184, 216, 190),
           rect(hex(0xa3243f), 70, 204, 186, 209),
           rect(hex(0xa3243f), 100, 224, 156, 228),
       }},
      {"prismarine_deep.webp",
       hex(0x48c4b8),
       hex(0x0a2f4a),
       {
           polygon(hex(0x1b6f73), {{128, 30}, {196, 98}, {128, 166}, {60, 98}}),
           polygon(hex(0x9ff2dd), {{128, 44}, {182, 98}, {128, 152}, {74, 98}}),
           polygon(hex(0x4fb8a8), {{128, 70}, {156, 98}, {128, 126}, {100, 98}}),
           polygon(light, {{108, 64}, {128, 44}, {140, 56}, {120, 76}}),
           wave(hex(0x2a8fa0, 200), 170, 10, 96, 0),
           wave(hex(0x1b5e80, 220), 194, 9, 80, 90),
           wave(hex(0x0d3556, 240), 220, 8, 64, 200),
       }},
      {"void_walker.webp",
       hex(0x5b36a6),
       hex(0x12061f),
       {
           circle(hex(0xf0d9ff), 52, 46, 3),
           circle(hex(0xf0d9ff), 206, 60, 2.5),
           circle(hex(0xf0d9ff), 40, 196, 2.5),
           circle(hex(0xf0d9ff), 214, 206, 3),
           circle(hex(0xf0d9ff), 188, 28, 2),
           ring(hex(0x9d4edd), 128, 128, 96, 78),
           ring(hex(0xc77dff), 128, 128, 82, 70),
           circle(hex(0x240046), 128, 128, 70),
           ellipse(hex(0xe0aaff), 128, 128, 52, 30),
           circle(hex(0x7b2cbf), 128, 128, 24),
           ellipse(hex(0x10002b), 128, 128, 8, 22),
           circle(light, 138, 118, 6),
       }},
      {"nether_flare.webp",
       hex(0xff6a3d),
       hex(0x3d0a0a),
       {
           ellipse(shade, 128, 228, 70, 14),
           polygon(hex(0xc2261b), {{128, 16},  {150, 60},  {184, 92},  {204, 142}, {196, 188}, {164, 220},
                                   {128, 230}, {92, 220},  {60, 188},  {52, 142},  {72, 100},  {96, 116},
                                   {100, 74}}),
           polygon(hex(0xff8c1a), {{130, 52},  {150, 90},  {172, 120}, {178, 160}, {166, 196}, {128, 214},
                                   {90, 196},  {78, 160},  {88, 128},  {108, 138}, {112, 100}}),
           polygon(hex(0xffd23f), {{130, 102}, {146, 132}, {154, 164}, {146, 192}, {128, 202}, {110, 192},
                                   {102, 166}, {114, 150}}),
           ellipse(hex(0xfff6c9), 128, 182, 14, 18),
       }},
      {"glacial_peak.webp",
       hex(0xc6ecff),
       hex(0x2f6fc4),
       {
           circle(hex(0xffffff, 200), 200, 54, 22),
           polygon(hex(0x7ea6cf), {{40, 230}, {92, 120}, {144, 230}}),
           polygon(hex(0x4d7fb3), {{70, 230}, {138, 70}, {216, 230}}),
           polygon(hex(0x3a6596), {{138, 70}, {216, 230}, {150, 230}}),
           polygon(hex(0xf4fbff), {{138, 70}, {164, 130}, {148, 122}, {136, 136}, {124, 120}, {112, 130}}),
           polygon(hex(0xf4fbff), {{92, 120}, {108, 154}, {98, 148}, {88, 158}, {78, 148}}),
           rect(hex(0xe6f4ff), 0, 230, 256, 256),
           circle(hex(0xffffff), 42, 52, 3),
           circle(hex(0xffffff), 70, 84, 2.5),
           circle(hex(0xffffff), 226, 120, 2.5),
       }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_avatars <out-dir>\n");
    return 2;
  }
  fs::path out_dir = argv[1];
  std::error_code ec;
  // The error code overload does not throw. If the directory is still missing, opening the first
  // file fails and is reported there.
  fs::create_directories(out_dir, ec);
  for (const auto& avatar : avatars()) {
    std::vector<std::uint8_t> rgba = draw(avatar);
    std::uint8_t* encoded = nullptr;
    // The encoder allocates the output buffer, which has to be released with WebPFree, and returns
    // 0 on failure.
    std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), kSize, kSize, kSize * 4, &encoded);
    if (size == 0) {
      std::fprintf(stderr, "draw_avatars: could not encode %s\n", avatar.file);
      return 1;
    }
    std::ofstream file(out_dir / avatar.file, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(encoded), static_cast<std::streamsize>(size));
    // Freed before the stream is checked, so the error return does not leak the buffer.
    WebPFree(encoded);
    if (!file) {
      std::fprintf(stderr, "draw_avatars: could not write %s\n", avatar.file);
      return 1;
    }
  }
  return 0;
}
