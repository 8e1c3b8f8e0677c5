/*
 * Checks how group_addons joins resource and behaviour packs into pairs and orders the rest. Small
 * builders make AddonInfo items whose path is a short label, and outcome reduces the grouped
 * result to readable texts that can be compared as a whole. One test covers which packs pair,
 * through dependencies declared on either side, and the other covers the order of pairs and of
 * single items.
 */
#include <gtest/gtest.h>

#include "library/addon_grouping.hpp"

namespace tessaline {
namespace {

// Two times a day apart in one format. pack() uses the earlier by default, so items tie on time
// unless a test says otherwise.
constexpr const char* kT1 = "2024-05-01T10:00:00.000Z";
constexpr const char* kT2 = "2024-05-02T10:00:00.000Z";

// A pack whose path is its label, so results read as labels.
AddonInfo pack(std::string label, std::string type, std::string uuid, std::vector<std::string> depends = {},
               std::optional<std::string> name = std::nullopt, std::string time = kT1) {
  AddonInfo item;
  item.path = label;
  // Leaving the name out gives the label, but an explicit empty string is kept, which is how a
  // test makes an unnamed pack.
  item.name = name.value_or(label);
  item.type = std::move(type);
  item.uuid = std::move(uuid);
  for (auto& dep : depends) item.dependencies.push_back({std::move(dep), {1, 0, 0}});
  item.last_modified = std::move(time);
  return item;
}

AddonInfo rp(std::string label, std::string uuid, std::vector<std::string> depends = {}) {
  return pack(std::move(label), "resource", std::move(uuid), std::move(depends));
}
AddonInfo bp(std::string label, std::string uuid, std::vector<std::string> depends = {}) {
  return pack(std::move(label), "behavior", std::move(uuid), std::move(depends));
}

// Holds labels instead of whole items, so a failed comparison shows only what the grouping
// decided.
struct Outcome {
  std::vector<std::string> pairs;   // "name: resource + behaviour"
  std::vector<std::string> addons;  // labels, in order
  // EXPECT_EQ needs this; the defaulted form compares both lists element by element, order
  // included.
  bool operator==(const Outcome&) const = default;
};

// The resource pack is written first whichever side declared the dependency, so R and B paired
// under the name B read "B: R + B".
Outcome outcome(const GroupedAddons& grouped) {
  Outcome out;
  for (const auto& pair : grouped.addon_pairs)
    out.pairs.push_back(pair.name + ": " + pair.resource_pack.path + " + " + pair.behavior_pack.path);
  for (const auto& item : grouped.addons) out.addons.push_back(item.path);
  return out;
}

// Google Test finds this operator through the type's namespace and uses it to print both sides of
// a mismatch.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << "pairs [";
  for (const auto& p : o.pairs) os << p << "; ";
  os << "] addons [";
  for (const auto& a : o.addons) os << a << " ";
  return os << "]";
}

TEST(AddonGrouping, PairsFollowDeclaredDependencies) {
  const std::string builtin = "b26a4d4c-afdf-4690-88f8-931f68f6b422";
  struct Case {
    const char* what;
    std::vector<AddonInfo> items;
    Outcome expected;
  };
  // A pack joins one pair at most. In the "first unpaired dependency" case B0 takes R1, so B,
  // which lists r1 and then r2, moves on to R2, and R3 stays single. Packs without a UUID can't be
  // depended on but can still pair through their own list. Whatever finds no partner must reappear
  // among the addons, so no item is lost.
  const Case cases[] = {
      {"behaviour pack depends on resource pack", {rp("R", "r"), bp("B", "b", {"r"})}, {{"B: R + B"}, {}}},
      {"resource pack depends on a behaviour pack that does not depend back",
       {rp("R", "r", {"b"}), bp("B", "b")},
       {{"B: R + B"}, {}}},
      {"unnamed behaviour pack: the pair takes the resource pack's name",
       {rp("R", "r"), pack("B", "behavior", "b", {"r"}, "")},
       {{"R: R + B"}, {}}},
      {"two behaviour packs on one resource pack: the first pairs",
       {rp("R", "r"), bp("B1", "b1", {"r"}), bp("B2", "b2", {"r"})},
       {{"B1: R + B1"}, {"B2"}}},
      {"the second pairs through a resource pack depending on it",
       {rp("R", "r"), rp("R2", "r2", {"b2"}), bp("B1", "b1", {"r"}), bp("B2", "b2", {"r"})},
       {{"B1: R + B1", "B2: R2 + B2"}, {}}},
      {"first unpaired dependency wins",
       {rp("R1", "r1"), rp("R2", "r2"), bp("B0", "b0", {"r1"}), bp("B", "b", {"r1", "r2"}), rp("R3", "r3")},
       {{"B0: R1 + B0", "B: R2 + B"}, {"R3"}}},
      {"built-in UUIDs never pair, even when a pack carries one",
       {rp("R", builtin), bp("B", "b", {builtin, "6f4b6893-1bb6-42fd-b458-7fa3d0c89616"})},
       {{}, {"B", "R"}}},
      {"UUIDs differing in letter case do not pair", {rp("R", "ABC"), bp("B", "b", {"abc"})}, {{}, {"B", "R"}}},
      {"same-kind dependencies do not pair", {bp("B1", "b1", {"b2"}), bp("B2", "b2")}, {{}, {"B1", "B2"}}},
      {"two resource packs of one UUID: the later pairs, the other stays listed",
       {rp("R1", "r"), rp("R2", "r"), bp("B", "b", {"r"})},
       {{"B: R2 + B"}, {"R1"}}},
      {"packs without UUID pair through their own dependencies and the others stay listed",
       {rp("R1", "", {"b"}), rp("R2", ""), bp("B", "b"), bp("B2", "", {"nothing"})},
       {{"B: R1 + B"}, {"B2", "R2"}}},
      {"skin packs and worlds pass through",
       {pack("S", "skin", "r"), pack("W", "world", "w"), bp("B", "b", {"r"})},
       {{}, {"B", "S", "W"}}},
      {"nothing in, nothing out", {}, {{}, {}}},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(group_addons(c.items)), c.expected) << c.what;
}

TEST(AddonGrouping, UnpairedItemsComeInTheLibraryOrderAndPairsNewestFirst) {
  // Single items come newest first, then by name without regard to case, so "alpha" precedes both
  // betas. "Beta" comes before "beta" although the input has them the other way round. A time that
  // can't be parsed sorts last.
  const std::vector<AddonInfo> items = {
      pack("beta", "skin", "1"),
      pack("Beta", "skin", "2"),
      pack("alpha", "skin", "3"),
      pack("undated", "skin", "4", {}, std::nullopt, "not a time"),
      pack("new", "skin", "5", {}, std::nullopt, kT2),
      // Pairs: the second is newer through its behaviour pack; the first and third tie.
      pack("R1", "resource", "r1"),
      pack("B1", "behavior", "b1", {"r1"}),
      pack("R2", "resource", "r2"),
      pack("B2", "behavior", "b2", {"r2"}, std::nullopt, kT2),
      pack("R3", "resource", "r3", {"b3"}),
      pack("B3", "behavior", "b3"),
  };
  // A pair is as new as its newer half: B2 carries the later time, so its pair leads although R2
  // is no newer than the others.
  const Outcome expected{{"B2: R2 + B2", "B1: R1 + B1", "B3: R3 + B3"}, {"new", "alpha", "Beta", "beta", "undated"}};
  EXPECT_EQ(outcome(group_addons(items)), expected);
}

}  // namespace
}  // namespace tessaline
