// The description sanitiser on what the marketplace shows: one description at the 120,000-
// character limit, and a page of 50 typical descriptions of about 5 KB (headings, paragraphs
// with styled spans and links, a list, an image, a video frame and some markup that goes).
// Throughput is input bytes per second.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "packs/sanitize.hpp"

namespace tessaline {
namespace {

std::string typical_description(std::mt19937& random, std::size_t target) {
  static const char* kWords[] = {"mobs", "biomes", "texture", "survival", "crafting", "redstone", "village",
                                 "blocks", "über", "naïve", "caves", "nether", "armour", "dragon"};
  auto words = [&](int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      if (i) out += ' ';
      out += kWords[random() % std::size(kWords)];
    }
    return out;
  };
  std::string html = "<h2 style=\"color:#8fd18f;text-align:center\">" + words(4) + "</h2>";
  while (html.size() < target) {
    switch (random() % 6) {
      case 0:
        html += "<p>" + words(30) + " <a href=\"https://example.org/" + words(1) + "\" target=\"_blank\">" + words(2) +
                "</a> " + words(12) + "</p>";
        break;
      case 1:
        html += "<p><span style=\"font-weight:bold;position:relative;color:red\">" + words(6) + "</span> " +
                words(25) + " <font size=\"3\">" + words(4) + "</font></p>";
        break;
      case 2:
        html += "<ul><li>" + words(8) + "</li><li>" + words(8) + "</li><li onclick=\"x()\">" + words(8) + "</li></ul>";
        break;
      case 3:
        html += "<p><img src=\"//cdn.example.org/shot.png\" alt=\"" + words(2) + "\" width=\"640\"></p>";
        break;
      case 4:
        html += "<iframe src=\"https://www.youtube.com/embed/dQw4w9WgXcQ\" width=\"560\"></iframe>";
        break;
      default:
        html += "<p><a href=\"/linkout?remoteUrl=https%3A%2F%2Fexample.org%2Fdownload\">" + words(3) +
                "</a><script>track()</script></p>";
    }
  }
  return html;
}

void BM_SanitiseLargestDescription(benchmark::State& state) {
  std::mt19937 random(1);
  std::string html = typical_description(random, 200'000);
  // Exactly at the character limit (the text is mostly ASCII; count characters, not bytes).
  std::size_t characters = 0, cut = 0;
  for (; cut < html.size() && characters < kDescriptionCharacterLimit; ++cut)
    if ((static_cast<unsigned char>(html[cut]) & 0xC0) != 0x80) ++characters;
  while (cut < html.size() && (static_cast<unsigned char>(html[cut]) & 0xC0) == 0x80) ++cut;
  html.resize(cut);
  for (auto _ : state) benchmark::DoNotOptimize(sanitize_description_html(html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_SanitiseLargestDescription)->Unit(benchmark::kMillisecond);

void BM_SanitisePageOfDescriptions(benchmark::State& state) {
  std::mt19937 random(2);
  std::vector<std::string> page;
  std::size_t bytes = 0;
  for (int i = 0; i < 50; ++i) {
    page.push_back(typical_description(random, 5 * 1024));
    bytes += page.back().size();
  }
  for (auto _ : state)
    for (const auto& html : page) benchmark::DoNotOptimize(sanitize_description_html(html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SanitisePageOfDescriptions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
