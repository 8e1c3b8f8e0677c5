#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "profiles/profile_apply.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

AddonProfile profile(std::string name, std::vector<ProfilePackRef> packs) {
  return {.id = "id", .name = std::move(name), .description = "", .packs = std::move(packs),
          .created_at = "c", .updated_at = "u", .icon_seed = std::nullopt};
}

ProfilePackRef pack(std::string uuid, std::string type, VersionList version = {1, 0, 0}) {
  return {std::move(uuid), "n", std::move(type), std::move(version)};
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class FailingRename : public WorldFiles {
 public:
  std::function<bool(const fs::path&)> fail_to = [](const fs::path&) { return false; };
  Status rename(const fs::path& from, const fs::path& to) override {
    if (fail_to(to)) return fail("Permission denied (os error 13)");
    return WorldFiles::rename(from, to);
  }
};

TEST(ApplyProfile, WritesExactlyTheResourceAndBehaviourPacks) {
  TempDir world;
  // What the world used before, with a member the game wrote: replaced, not merged.
  write_file(world.path() / "world_resource_packs.json", R"([{"pack_id":"r2","version":[1,0,0],"subpack":"hi"}])");
  auto reply = apply_profile_to_world(profile("Say \"hi\"", {pack("r1", "resource"), pack("s", "skin"),
                                                             pack("B", "Behavior"), pack("r2", "resource", {2, 1}),
                                                             pack("b", "behavior"), pack("r1", "resource"),
                                                             pack("x", "")}),
                                      world.path());
  EXPECT_EQ(reply, (CommandResult{true, "Applied \"Say \"hi\"\" to world"}));
  EXPECT_EQ(read_file(world.path() / "world_resource_packs.json"),
            "[\n"
            "  {\n"
            "    \"pack_id\": \"r1\",\n"
            "    \"version\": [\n"
            "      1,\n"
            "      0,\n"
            "      0\n"
            "    ]\n"
            "  },\n"
            "  {\n"
            "    \"pack_id\": \"r2\",\n"
            "    \"version\": [\n"
            "      2,\n"
            "      1\n"
            "    ]\n"
            "  },\n"
            "  {\n"
            "    \"pack_id\": \"r1\",\n"
            "    \"version\": [\n"
            "      1,\n"
            "      0,\n"
            "      0\n"
            "    ]\n"
            "  }\n"
            "]");
  EXPECT_EQ(read_file(world.path() / "world_behavior_packs.json"),
            "[\n  {\n    \"pack_id\": \"b\",\n    \"version\": [\n      1,\n      0,\n      0\n    ]\n  }\n]");
  EXPECT_EQ(names_in(world.path()), (std::set<std::string>{"world_behavior_packs.json", "world_resource_packs.json"}));

  // No packs (or only packs of other kinds): both lists become empty.
  reply = apply_profile_to_world(profile("Empty", {pack("s", "skin")}), world.path());
  EXPECT_EQ(reply, (CommandResult{true, "Applied \"Empty\" to world"}));
  EXPECT_EQ(read_file(world.path() / "world_resource_packs.json"), "[]");
  EXPECT_EQ(read_file(world.path() / "world_behavior_packs.json"), "[]");
}

TEST(ApplyProfile, FailuresLeaveBothFilesAsTheyWere) {
  TempDir dir;
  const fs::path world = dir.path() / "w";
  write_file(world / "world_resource_packs.json", "old resource");
  write_file(world / "world_behavior_packs.json", "old behaviour");
  FailingRename files;
  files.fail_to = [](const fs::path& to) { return to.filename() == "world_behavior_packs.json"; };
  auto reply = apply_profile_to_world(profile("P", {pack("r", "resource"), pack("b", "behavior")}), world, files);
  EXPECT_EQ(reply, (CommandResult{false, "Failed to apply profile: Permission denied (os error 13)"}));
  EXPECT_EQ(read_file(world / "world_resource_packs.json"), "old resource");
  EXPECT_EQ(read_file(world / "world_behavior_packs.json"), "old behaviour");
  EXPECT_EQ(names_in(world), (std::set<std::string>{"world_behavior_packs.json", "world_resource_packs.json"}));

  reply = apply_profile_to_world(profile("P", {}), dir.path() / "missing");
  EXPECT_EQ(reply, (CommandResult{false, "World folder not found"}));
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  reply = apply_profile_to_world(profile("P", {}), world / "world_resource_packs.json");
  EXPECT_EQ(reply, (CommandResult{false, "Failed to apply profile: Not a directory (os error 20)"}));
}

// A link by the name of a pack list's temporary (a world from someone's archive) is not written
// through: the profile lands in the world, the link's target stays as it was.
TEST(ApplyProfile, ALinkNamedAsATemporaryIsNotFollowed) {
  for (const char* name : {"world_resource_packs.json.tmp", "world_behavior_packs.json.tmp"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const fs::path world = dir.path() / "w";
    fs::create_directories(world);
    write_file(dir.path() / "outside.json", "outside");
    fs::create_symlink(dir.path() / "outside.json", world / name);
    auto reply = apply_profile_to_world(profile("P", {pack("r", "resource"), pack("b", "behavior")}), world);
    EXPECT_EQ(reply, (CommandResult{true, "Applied \"P\" to world"}));
    EXPECT_EQ(read_file(dir.path() / "outside.json"), "outside");
    EXPECT_NE(read_file(world / "world_resource_packs.json").find("\"r\""), std::string::npos);
    EXPECT_NE(read_file(world / "world_behavior_packs.json").find("\"b\""), std::string::npos);
    EXPECT_EQ(names_in(world), (std::set<std::string>{"world_behavior_packs.json", "world_resource_packs.json"}));
  }
}

}  // namespace
}  // namespace tessaline
