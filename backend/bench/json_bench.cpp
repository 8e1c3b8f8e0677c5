// The record codec against nlohmann's own parser and writer on a catalogue-sized document.

#include <benchmark/benchmark.h>

#include "support/json.hpp"

namespace tessaline {
namespace {

struct Project {
  std::string id;
  std::string name;
  std::string description;
  std::vector<std::string> categories;
  std::uint64_t downloads = 0;
  std::optional<std::string> thumbnail;
  double rating = 0;
};

const json::Record<Project>& json_record(json::Tag<Project>) {
  static const auto record = json::Record<Project>("Project")
                                 .required("id", &Project::id)
                                 .required("name", &Project::name)
                                 .defaulted("description", &Project::description)
                                 .defaulted("categories", &Project::categories)
                                 .defaulted("downloadsCount", &Project::downloads)
                                 .optional("thumbnailUrl", &Project::thumbnail, json::Absent::null)
                                 .defaulted("rating", &Project::rating);
  return record;
}

std::string catalogue_text(int projects) {
  Json list = Json::array();
  for (int i = 0; i < projects; ++i) {
    list.push_back({{"id", std::to_string(100000 + i)},
                    {"name", "Project \u00e9 " + std::to_string(i)},
                    {"description", std::string(200, 'd')},
                    {"categories", {"Adventure", "Texture Packs"}},
                    {"downloadsCount", 123456u + static_cast<unsigned>(i)},
                    {"thumbnailUrl", "https://example.org/t/" + std::to_string(i) + ".png"},
                    {"rating", 4.5}});
  }
  return json::to_indented(list);
}

void ReadRecords(benchmark::State& state) {
  const std::string text = catalogue_text(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(json::read_text<std::vector<Project>>(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadRecords)->Arg(10000);

void NlohmannParse(benchmark::State& state) {
  const std::string text = catalogue_text(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(NlohmannParse)->Arg(10000);

void WriteIndented(benchmark::State& state) {
  const Json value = *json::parse_text(catalogue_text(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(json::to_indented(value));
}
BENCHMARK(WriteIndented)->Arg(10000);

void NlohmannDump(benchmark::State& state) {
  const Json value = *json::parse_text(catalogue_text(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(value.dump(2));
}
BENCHMARK(NlohmannDump)->Arg(10000);

}  // namespace
}  // namespace tessaline

BENCHMARK_MAIN();
