/*
 * Matches resource packs with behavior packs through their declared dependencies and returns the
 * pairs apart from the remaining packs. Packs are first split by type and indexed by UUID, then
 * matched in two passes that share the paired marks, so a pack taken in one is not offered again.
 * Whatever stays unpaired joins the packs of other types, and both result lists are sorted at the
 * end.
 */
#include "library/addon_grouping.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "library/library_scan.hpp"

namespace tessaline {
namespace {

// The index and the paired set hold views into the strings of `packs`, so the vector must not grow
// or change once build_index has run.
struct Kind {
  std::vector<AddonInfo> packs;
  // UUID to the position of the last pack with it; packs without a UUID cannot be found.
  std::unordered_map<std::string_view, std::size_t> index;
  // Paired packs by path.
  std::unordered_set<std::string_view> paired;

  void build_index() {
    // With one UUID at positions 0 and 2, the index ends up holding 2.
    for (std::size_t i = 0; i < packs.size(); ++i)
      if (!packs[i].uuid.empty()) index.insert_or_assign(std::string_view(packs[i].uuid), i);
  }
  bool is_paired(std::size_t i) const { return paired.contains(packs[i].path); }
  void mark(std::size_t i) { paired.insert(packs[i].path); }
};

// The first dependency of `pack` that finds an unpaired pack of the other kind.
std::optional<std::size_t> first_partner(const AddonInfo& pack, const Kind& other) {
  for (const auto& dependency : pack.dependencies) {
    if (is_built_in_pack_uuid(dependency.uuid)) continue;
    auto it = other.index.find(dependency.uuid);
    if (it == other.index.end() || other.is_paired(it->second)) continue;
    return it->second;
  }
  return std::nullopt;
}

AddonPair make_pair(const AddonInfo& resource, const AddonInfo& behavior) {
  return {behavior.name.empty() ? resource.name : behavior.name, resource, behavior};
}

}  // namespace

bool is_built_in_pack_uuid(std::string_view uuid) {
  return std::ranges::find(kBuiltInPackUuids, uuid) != kBuiltInPackUuids.end();
}

GroupedAddons group_addons(std::vector<AddonInfo> items) {
  Kind resources, behaviors;
  std::vector<AddonInfo> others;
  for (auto& item : items) {
    if (item.type == "resource")
      resources.packs.push_back(std::move(item));
    else if (item.type == "behavior")
      behaviors.packs.push_back(std::move(item));
    else
      others.push_back(std::move(item));
  }
  resources.build_index();
  behaviors.build_index();

  GroupedAddons grouped;
  // Behavior packs choose first, in input order, so their dependencies take precedence over those
  // of resource packs.
  for (std::size_t b = 0; b < behaviors.packs.size(); ++b) {
    if (behaviors.is_paired(b)) continue;
    auto r = first_partner(behaviors.packs[b], resources);
    if (!r) continue;
    grouped.addon_pairs.push_back(make_pair(resources.packs[*r], behaviors.packs[b]));
    resources.mark(*r);
    behaviors.mark(b);
  }
  // Catches pairs where only the resource pack declares the dependency.
  for (std::size_t r = 0; r < resources.packs.size(); ++r) {
    if (resources.is_paired(r)) continue;
    auto b = first_partner(resources.packs[r], behaviors);
    if (!b) continue;
    grouped.addon_pairs.push_back(make_pair(resources.packs[r], behaviors.packs[*b]));
    resources.mark(r);
    behaviors.mark(*b);
  }

  for (auto* kind : {&resources, &behaviors})
    for (std::size_t i = 0; i < kind->packs.size(); ++i)
      if (!kind->is_paired(i)) grouped.addons.push_back(kind->packs[i]);
  std::ranges::move(others, std::back_inserter(grouped.addons));
  sort_library_items(grouped.addons);

  // A pair is as recent as the later changed of its two packs.
  auto pair_time = [](const AddonPair& pair) {
    return std::max(library_item_millis(pair.resource_pack.last_modified),
                    library_item_millis(pair.behavior_pack.last_modified));
  };
  std::vector<std::pair<std::int64_t, AddonPair>> timed;
  timed.reserve(grouped.addon_pairs.size());
  // std::move is only a cast here, so pair_time still reads the intact pair before emplace_back
  // moves it.
  for (auto& pair : grouped.addon_pairs) timed.emplace_back(pair_time(pair), std::move(pair));
  // Newest first, with ties kept in the order they were paired: times 5, 9, 5 become 9, then the
  // first 5, then the second.
  std::ranges::stable_sort(timed, [](const auto& x, const auto& y) { return x.first > y.first; });
  grouped.addon_pairs.clear();
  for (auto& [time, pair] : timed) grouped.addon_pairs.push_back(std::move(pair));
  return grouped;
}

}  // namespace tessaline
