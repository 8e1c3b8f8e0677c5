/*
 * Drives the installer's inspection path from in-memory files, archives and folders to an install
 * plan. The tests build source entries, run detection over them to find worlds, packs or Java
 * Edition content, then classify that detection against a source path and extension to get roots,
 * issues and a status. Detection and classification must see the same entries, so the helpers
 * build the list once and share it. Later tests check how skin textures are read from disk or an
 * archive, when embedded archives count as an addon bundle, and that corrupted archives still give
 * consistent plans.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

#include "installer/inspection/direct.hpp"
#include "support/hostile_input.hpp"
#include "support/source_entries.hpp"
#include "support/temp_dir.hpp"
#include "support/world_fixture.hpp"
#include "support/zip_fixture.hpp"
#include "worlds/nbt.hpp"

namespace tessaline::installer {
namespace {

namespace fs = std::filesystem;
using testing::jpeg_bytes;
using testing::pack_manifest;
using testing::pack_manifest_text;
using testing::png_bytes;
using testing::shared_entries;
using testing::source_entries;
using Files = std::vector<std::pair<std::string, std::string>>;

// Starts from the shared level root and replaces only LevelName, so the bytes stay a readable
// level.dat while the world name a test expects can be chosen.
std::string world_bytes(const std::string& name = "Fixture World") {
  Json root = testing::fixture_level_root();
  root["value"]["LevelName"] = nbt_typed("string", name);
  return testing::level_dat_bytes(root);
}

// The seed decides the header UUID: rp(4) yields testing::test_uuid(4), which PackRootFields
// relies on. Packs placed side by side use different seeds so that they count as different packs.
std::string rp(int seed, const std::string& name = "Pack") { return pack_manifest_text(name, "resources", seed); }
std::string bp(int seed, const std::string& name = "Behaviour") { return pack_manifest_text(name, "data", seed); }
// Valid JSON whose header has no uuid, so inspection rejects it for that field and not for its
// syntax. Several expected messages quote that reason.
const std::string kBrokenManifest = R"({"format_version": 2, "header": {"name": "Broken"}})";

// For tests that look at detection alone; the temporary entries live until the full expression
// ends, which covers the call.
SourceDetection detect(const Files& files) { return detect_source_content(source_entries(files)); }

// Keeps the candidates' order, so comparing the result also checks the order in which detection
// reports packs.
std::vector<std::string> roots_of(const std::vector<PackCandidate>& candidates) {
  std::vector<std::string> roots;
  for (const PackCandidate& candidate : candidates) roots.push_back(candidate.root);
  return roots;
}

// Detection runs on the very list handed to classification, so the roots it finds refer to entries
// the plan also holds. The issues and repairs stand for what earlier steps already reported, and
// most tests leave them empty.
InstallPlan classify(const Files& files, const std::string& source, const std::string& extension,
                     std::vector<AddonInstallProblem> issues = {}, std::vector<std::string> repairs = {}) {
  auto entries = shared_entries(files);
  return classify_source_content(entries, detect_source_content(*entries), source, extension, std::move(issues),
                                 std::move(repairs));
}

// Lets a test pin which issues were raised, how many and in what order, without repeating the
// message texts.
std::vector<std::string> codes(const std::vector<AddonInstallProblem>& issues) {
  std::vector<std::string> out;
  for (const AddonInstallProblem& issue : issues) out.push_back(issue.code);
  return out;
}

// Both steps throw on a mismatch: at() for a missing index and std::get for a root that holds a
// world. A wrong plan therefore fails the test instead of reading a bad object.
const PackInstallRoot& pack_root(const InstallPlan& plan, std::size_t index = 0) {
  return std::get<PackInstallRoot>(plan.roots.at(index));
}

// ------------------------------------------------------------------ detection

TEST(SourceDetection, EmptySourceFindsNothing) {
  // No files at all is a normal input: it gives a kind and a message but no problem or issue.
  // Classification, not detection, turns this into a failed plan.
  const SourceDetection detection = detect({});
  EXPECT_EQ(detection.kind, DetectedKind::unknown);
  EXPECT_EQ(detection.message, "No world or pack content was found in this archive");
  EXPECT_TRUE(detection.valid_packs.empty() && detection.invalid_packs.empty() && detection.world_roots.empty() &&
              detection.problems.empty() && detection.issues.empty());
}

// Covers which manifests count as packs of their own and which are swallowed by a pack above them.
// The root "" stands for the top of the archive.
TEST(SourceDetection, PacksAndNesting) {
  struct Case {
    std::string what;
    Files files;
    DetectedKind kind;
    std::vector<std::string> valid;
    std::vector<std::string> invalid;
    std::optional<std::string> message;
  };
  // Valid roots are expected in file order, RP before BP, not sorted. A valid pack hides every
  // manifest below it, even a broken one, while a broken pack hides nothing. That is why a broken
  // top manifest with one valid inner pack counts as a bundle: one valid plus one invalid
  // candidate.
  const Case cases[] = {
      {"a valid pack at the top hides every other manifest",
       {{"manifest.json", rp(1)}, {"sub/manifest.json", kBrokenManifest}, {"x/y/manifest.json", bp(2)}},
       DetectedKind::pack, {""}, {}, std::nullopt},
      {"a sub-pack inside a valid pack is dropped, letter case ignored",
       {{"Pack/manifest.json", rp(1)}, {"pack/subpacks/high/manifest.json", rp(3)}},
       DetectedKind::pack, {"Pack"}, {}, std::nullopt},
      {"two siblings make a bundle",
       {{"RP/manifest.json", rp(1)}, {"BP/manifest.json", bp(2)}},
       DetectedKind::addon_bundle, {"RP", "BP"}, {}, std::nullopt},
      {"a bundle with an invalid pack",
       {{"RP/manifest.json", rp(1)}, {"Bad/manifest.json", kBrokenManifest}, {"BP/manifest.json", bp(2)}},
       DetectedKind::addon_bundle, {"RP", "BP"}, {"Bad"}, "One or more packs in this bundle are invalid"},
      {"an invalid manifest at the top hides nothing",
       {{"manifest.json", kBrokenManifest}, {"inner/manifest.json", rp(1)}},
       DetectedKind::addon_bundle, {"inner"}, {""}, "One or more packs in this bundle are invalid"},
      {"a manifest named in other letter case is no pack",
       {{"pack/Manifest.JSON", rp(1)}},
       DetectedKind::unknown, {}, {}, "No world or pack content was found in this archive"},
      {"a single invalid pack",
       {{"pack/manifest.json", kBrokenManifest}},
       DetectedKind::unknown, {}, {"pack"}, "Manifest at pack/manifest.json is missing or has an invalid header.uuid"},
  };
  for (const Case& c : cases) {
    // Every case name is streamed into the checks, since a failure inside the loop would otherwise
    // not say which row it came from.
    const SourceDetection detection = detect(c.files);
    EXPECT_EQ(detection.kind, c.kind) << c.what;
    EXPECT_EQ(roots_of(detection.valid_packs), c.valid) << c.what;
    EXPECT_EQ(roots_of(detection.invalid_packs), c.invalid) << c.what;
    EXPECT_EQ(detection.message, c.message) << c.what;
    // Each rejected candidate is one problem line and one issue.
    ASSERT_EQ(detection.problems.size(), c.invalid.size()) << c.what;
    // Both sizes are asserted, not just expected, because the loop below indexes these lists by
    // the number of invalid roots.
    ASSERT_EQ(detection.issues.size(), c.invalid.size()) << c.what;
    for (std::size_t i = 0; i < c.invalid.size(); ++i) {
      // The problem line is the inspection error unchanged, and the issue wraps that same text, so
      // the three must stay in step at each index.
      EXPECT_EQ(detection.problems[i], detection.invalid_packs[i].inspection.error) << c.what;
      EXPECT_EQ(detection.issues[i], new_install_issue("error", "invalid-archive-content", detection.problems[i]));
    }
  }
}

// Covers when a manifest belongs to a world and when it stands beside it, since a mix of world and
// standalone pack content is refused.
TEST(SourceDetection, WorldsAndTheirPacks) {
  const std::string world = world_bytes();
  struct Case {
    std::string what;
    Files files;
    DetectedKind kind;
    std::vector<std::string> world_roots;
    std::optional<std::string> message;
  };
  // Only packs in the world's own pack folders, matched without regard to letter case, or a
  // manifest at the world root belong to the world. A manifest in w/extras does not, so that
  // archive is mixed. World roots come back sorted and without nested ones: files b, a and a/sub
  // give a, b.
  const Case cases[] = {
      {"a world's own pack folders belong to it",
       {{"My World/level.dat", world}, {"My World/Resource_Packs/rp/manifest.json", rp(1)},
        {"My World/behavior_packs/bp/manifest.json", kBrokenManifest}},
       DetectedKind::world, {"My World"}, std::nullopt},
      {"a template's manifest is the world's own",
       {{"manifest.json", rp(1)}, {"LEVEL.DAT", world}, {"db/CURRENT", "x"}},
       DetectedKind::world, {""}, std::nullopt},
      {"a world inside a world is one root",
       {{"w/level.dat", world}, {"w/backup/level.dat", world}},
       DetectedKind::world, {"w"}, std::nullopt},
      {"a pack beside a world",
       {{"w/level.dat", world}, {"pack/manifest.json", rp(1)}},
       DetectedKind::unknown, {"w"}, "Archive contains both world content and standalone pack content"},
      {"a pack folder of the world that is not one of its pack folders",
       {{"w/level.dat", world}, {"w/extras/manifest.json", rp(1)}},
       DetectedKind::unknown, {"w"}, "Archive contains both world content and standalone pack content"},
      {"two worlds",
       {{"b/level.dat", world}, {"a/level.dat", world}, {"a/sub/level.dat", world}},
       DetectedKind::unknown, {"a", "b"}, "Archive contains multiple world roots (a, b)"},
      {"a world that does not read",
       {{"w/level.dat", "garbage!!"}},
       DetectedKind::unknown, {"w"}, "World at w contains an unreadable level.dat"},
  };
  for (const Case& c : cases) {
    // For the mixed, multiple and unreadable cases the kind is unknown, yet world_roots is still
    // filled, so a caller must not take a non-empty list as proof of a usable world.
    const SourceDetection detection = detect(c.files);
    EXPECT_EQ(detection.kind, c.kind) << c.what;
    EXPECT_EQ(detection.world_roots, c.world_roots) << c.what;
    EXPECT_EQ(detection.message, c.message) << c.what;
  }
  // An unreadable world is reported both as a plain problem line and as a coded issue; the table
  // above checks only the message.
  const SourceDetection failed = detect({{"w/level.dat", "garbage!!"}});
  EXPECT_EQ(failed.problems, std::vector<std::string>{"World at w contains an unreadable level.dat"});
  EXPECT_EQ(codes(failed.issues), std::vector<std::string>{"invalid-archive-content"});
  // The size is asserted first because the next line reads element 0. The name comes from
  // LevelName inside the file, not from the folder, which is just w.
  ASSERT_EQ(detect({{"w/level.dat", world}}).valid_worlds.size(), 1u);
  EXPECT_EQ(detect({{"w/level.dat", world}}).valid_worlds[0].name, "Fixture World");
}

// Java Edition content is recognised only to explain why it cannot be installed, so each positive
// case also expects a fixed message.
TEST(SourceDetection, JavaEditionContent) {
  const std::string shader = std::string(kJavaShaderPackMessage);
  const std::string resource = std::string(kJavaResourcePackMessage);
  struct Case {
    std::string what;
    Files files;
    DetectedKind kind;
    std::string message;
  };
  // A shader pack needs shaders.properties and at least two known program files below the same
  // shaders folder. composite.fsh with other.fsh counts as one, and programs under gl count as
  // none. A resource pack needs a real file in the assets folder next to pack.mcmeta: the bare
  // assets/ directory and other/assets/x.png both fail. Letter case is ignored.
  const Case cases[] = {
      {"shader pack",
       {{"BSL/shaders/shaders.properties", "x"}, {"BSL/shaders/composite.fsh", "x"}, {"BSL/Shaders/world0/FINAL.vsh", "x"}},
       DetectedKind::java_shader, shader},
      {"one program is not enough",
       {{"shaders/shaders.properties", "x"}, {"shaders/composite.fsh", "x"}, {"shaders/other.fsh", "x"}},
       DetectedKind::unknown, "No world or pack content was found in this archive"},
      {"programs outside a shaders folder do not count",
       {{"shaders/shaders.properties", "x"}, {"gl/composite.fsh", "x"}, {"gl/final.vsh", "x"}},
       DetectedKind::unknown, "No world or pack content was found in this archive"},
      {"resource pack",
       {{"Faithful/pack.mcmeta", "{}"}, {"Faithful/assets/minecraft/textures/block/stone.png", png_bytes()}},
       DetectedKind::java_resource_pack, resource},
      {"resource pack at the top",
       {{"pack.png", png_bytes()}, {"PACK.MCMETA", "{}"}, {"Assets/x.json", "{}"}},
       DetectedKind::java_resource_pack, resource},
      {"a lone pack.mcmeta",
       {{"pack.mcmeta", "{}"}, {"assets/", ""}, {"other/assets/x.png", "x"}},
       DetectedKind::unknown, "No world or pack content was found in this archive"},
  };
  for (const Case& c : cases) {
    const SourceDetection detection = detect(c.files);
    EXPECT_EQ(detection.kind, c.kind) << c.what;
    EXPECT_EQ(detection.message, c.message) << c.what;
  }
  // Row 0 is the shader pack, so moving rows in the table would break the checks that follow.
  const SourceDetection detection = detect(cases[0].files);
  EXPECT_EQ(detection.issues, std::vector<AddonInstallProblem>{new_install_issue("error", "java-edition-shader-pack", shader)});
  // Here the problem line is the formatted issue with severity and code in front, unlike a
  // rejected pack, whose problem line is the bare inspection error.
  EXPECT_EQ(detection.problems, std::vector<std::string>{"Error [java-edition-shader-pack] " + shader});

  // A Bedrock pack in the same archive wins over Java Edition marks.
  EXPECT_EQ(detect({{"pack.mcmeta", "{}"}, {"assets/a.png", "x"}, {"rp/manifest.json", rp(1)}}).kind, DetectedKind::pack);
}

// Tests the path filters directly on hand-made candidates, where near misses such as ab against a
// are easier to see than through whole archives.
TEST(SourceDetection, CandidateSelections) {
  // A candidate is valid exactly when its inspection has no error, so setting any text there is
  // enough to make an invalid one.
  auto candidate = [](std::string root, bool valid) {
    PackCandidate c{std::move(root), {}};
    if (!valid) c.inspection.error = "bad";
    return c;
  };
  // The mixed letter case and shared prefixes are deliberate: ab starts with a but is not below
  // it, and w/data/behavior_packs/y has a pack folder that is not directly under w.
  const std::vector<PackCandidate> candidates = {candidate("A", true), candidate("a/b", false), candidate("ab", true),
                                                 candidate("A/B/c", true), candidate("w", true),
                                                 candidate("w/RESOURCE_PACKS/x", true), candidate("w/behavior_packs", false),
                                                 candidate("w/data/behavior_packs/y", true)};
  // Filters out the two invalid roots, a/b and w/behavior_packs, and keeps the order and spelling
  // of the rest.
  EXPECT_EQ(valid_candidate_roots(candidates), (std::vector<std::string>{"A", "ab", "A/B/c", "w", "w/RESOURCE_PACKS/x",
                                                                         "w/data/behavior_packs/y"}));
  // Drops what lies strictly below the given root, ignoring letter case: a/b and A/B/c go. A stays
  // because a root is not nested in itself, and ab stays because the match must end at a slash.
  EXPECT_EQ(roots_of(drop_nested_candidates(candidates, {"a"})),
            (std::vector<std::string>{"A", "ab", "w", "w/RESOURCE_PACKS/x", "w/behavior_packs", "w/data/behavior_packs/y"}));
  // Drops the world root itself, whose manifest is the world's own, and everything in its direct
  // pack folders. w/data/behavior_packs/y stays, since its pack folder sits one level too deep.
  EXPECT_EQ(roots_of(drop_world_owned_candidates(candidates, {"w"})),
            (std::vector<std::string>{"A", "a/b", "ab", "A/B/c", "w/data/behavior_packs/y"}));
  // The world root is matched by exact letter case, unlike the pack folder names below it, so W
  // owns nothing here and all candidates survive.
  EXPECT_TRUE(roots_of(drop_world_owned_candidates(candidates, {"W"})).size() == candidates.size());
  // Each candidate lands in exactly one half: two invalid and six valid make up the eight above.
  const SplitCandidates split = split_valid_invalid(candidates);
  EXPECT_EQ(roots_of(split.invalid), (std::vector<std::string>{"a/b", "w/behavior_packs"}));
  EXPECT_EQ(split.valid.size(), 6u);

  // An empty world root means the world is at the top, so the path is tested as it stands. The
  // other three show that the root itself is in no pack folder, and that wx is not mistaken for
  // something below w.
  EXPECT_TRUE(lies_in_world_pack_folder("", "resource_packs/x"));
  EXPECT_FALSE(lies_in_world_pack_folder("", ""));
  EXPECT_FALSE(lies_in_world_pack_folder("w", "w"));
  EXPECT_FALSE(lies_in_world_pack_folder("w", "wx/resource_packs/a"));
}

// ------------------------------------------------------------------ classification

TEST(SourceClassification, ExtensionMustMatchTheContent) {
  // An extension that promises one kind of content is held to it, while .zip and a folder's empty
  // extension accept whatever was found.
  const std::string world = world_bytes();
  const Files a_world = {{"w/level.dat", world}};
  const Files one_pack = {{"p/manifest.json", rp(1)}};
  const Files bundle = {{"RP/manifest.json", rp(1)}, {"BP/manifest.json", bp(2)}};
  // Points at the file lists above, which outlive the table, so the same content can be tried with
  // many extensions without copying it.
  struct Case {
    const Files* files;
    std::string extension;
    std::optional<std::string> mismatch;
  };
  // A .mcaddon may hold a single pack as well as a bundle, but a .mcpack may not hold a bundle.
  // The message names both what was found and what the extension allows.
  const Case cases[] = {
      {&a_world, ".mcpack", "This .mcpack file contains a world, not a single pack"},
      {&bundle, ".mcpack", "This .mcpack file contains an addon bundle, not a single pack"},
      {&one_pack, ".mcworld", "This .mcworld file contains a pack, not a world"},
      {&bundle, ".mctemplate", "This .mctemplate file contains an addon bundle, not a world"},
      {&a_world, ".mcaddon", "This .mcaddon file contains a world, not a pack or addon bundle"},
      {&one_pack, ".mcaddon", std::nullopt},
      {&bundle, ".mcaddon", std::nullopt},
      {&one_pack, ".mcpack", std::nullopt},
      {&a_world, ".mcworld", std::nullopt},
      {&a_world, ".zip", std::nullopt},
      {&bundle, ".zip", std::nullopt},
      {&a_world, "", std::nullopt},
  };
  for (const Case& c : cases) {
    // The folder in/ is there so that the source_name check below can show that only the last path
    // part is kept.
    const InstallPlan plan = classify(*c.files, "in/source" + c.extension, c.extension);
    if (c.mismatch) {
      // A mismatch fails the whole plan and leaves no roots, even though the content itself is
      // readable; nothing may be installed from it.
      EXPECT_EQ(plan.status, InstallStatus::failed) << *c.mismatch;
      EXPECT_EQ(plan.problem, c.mismatch);
      EXPECT_TRUE(plan.roots.empty());
      EXPECT_EQ(plan.issues, std::vector<AddonInstallProblem>{new_install_issue("error", "extension-content-mismatch", *c.mismatch)});
      EXPECT_EQ(plan.details, std::vector<std::string>{"Error [extension-content-mismatch] " + *c.mismatch});
    } else {
      EXPECT_EQ(plan.status, InstallStatus::success) << c.extension << " " << plan.problem.value_or("");
      EXPECT_FALSE(plan.roots.empty());
    }
    EXPECT_EQ(plan.source_name, "source" + c.extension);
  }
  // The detected kind stays what was found.
  EXPECT_EQ(classify(a_world, "x.mcpack", ".mcpack").detected_kind, DetectedKind::world);
  // Java Edition content is named as such, whatever the extension.
  const InstallPlan java = classify({{"pack.mcmeta", "{}"}, {"assets/a.png", "x"}}, "x.mcpack", ".mcpack");
  // The Java Edition message takes precedence over an extension mismatch, because telling the user
  // that a .mcpack holds the wrong kind would hide the real reason.
  EXPECT_EQ(java.detected_kind, DetectedKind::java_resource_pack);
  EXPECT_EQ(java.problem, std::string(kJavaResourcePackMessage));
  EXPECT_EQ(codes(java.issues), std::vector<std::string>{"java-edition-resource-pack"});
}

TEST(SourceClassification, WorldsAndTemplates) {
  const std::string world = world_bytes("Sky Island");
  const AddonInstallProblem warning = new_install_issue("warning", "w", "careful");
  InstallPlan plan = classify({{"Sky/level.dat", world}}, "a/Sky.mcworld", ".mcworld", {warning}, {"note"});
  // For a world, an incoming warning alone is enough to lower the status to partial. Pack plans
  // differ: there a warning leaves the status at success.
  EXPECT_EQ(plan.status, InstallStatus::partial);
  EXPECT_EQ(plan.detected_kind, DetectedKind::world);
  EXPECT_EQ(plan.issues, std::vector<AddonInstallProblem>{warning});
  EXPECT_EQ(plan.repairs, std::vector<std::string>{"note"});
  // Warnings stay in issues; they are not turned into detail lines and do not set a problem.
  EXPECT_TRUE(plan.details.empty());
  EXPECT_FALSE(plan.problem);
  ASSERT_EQ(plan.roots.size(), 1u);
  const auto& root = std::get<WorldInstallRoot>(plan.roots[0]);
  EXPECT_EQ(root.root, "Sky");
  // The name is taken from level.dat, while root keeps the folder name Sky, so the two must not be
  // used for each other.
  EXPECT_EQ(root.name, "Sky Island");
  EXPECT_EQ(root.source_file, "a/Sky.mcworld");
  EXPECT_EQ(root.source_name, "Sky.mcworld");
  EXPECT_EQ(root.extension, ".mcworld");
  EXPECT_EQ(root.entries->size(), 1u);

  // A template manifest needs a boolean lock_template_options and a base_game_version; this one
  // has just those two header fields, and the plan succeeds without a uuid.
  const std::string good_template = R"({"header": {"lock_template_options": true, "base_game_version": [1, 21, 0]}})";
  plan = classify({{"level.dat", world}, {"manifest.json", good_template}}, "t.mctemplate", ".mctemplate");
  EXPECT_EQ(plan.status, InstallStatus::success);
  EXPECT_EQ(plan.roots.size(), 1u);

  // Two faults at once: the lock option is a string, and the game version is absent. Each gets its
  // own issue, the first becomes the problem, and the second is the last detail line.
  plan = classify({{"level.dat", world}, {"manifest.json", R"({"header": {"lock_template_options": "yes"}})"}},
                  "t.mctemplate", ".mctemplate");
  EXPECT_EQ(plan.status, InstallStatus::failed);
  // The kind still says world after the template check fails, so the status and not the kind tells
  // whether the plan can be used.
  EXPECT_EQ(plan.detected_kind, DetectedKind::world);
  EXPECT_TRUE(plan.roots.empty());
  EXPECT_EQ(codes(plan.issues), (std::vector<std::string>{"invalid-template-manifest", "invalid-template-manifest"}));
  EXPECT_EQ(plan.problem, "World template (.mctemplate) manifest has an invalid header.lock_template_options");
  EXPECT_EQ(plan.details.back(),
            "Error [invalid-template-manifest] World template (.mctemplate) manifest is missing header.base_game_version");

  // The same world as a plain archive needs no template manifest.
  EXPECT_EQ(classify({{"level.dat", world}}, "t.zip", ".zip").status, InstallStatus::success);
}

TEST(SourceClassification, PackPlans) {
  // Two valid packs and one invalid one: both roots, a partial status and the count problem.
  InstallPlan plan = classify({{"RP/manifest.json", rp(1, "Res")}, {"Bad/manifest.json", kBrokenManifest},
                               {"BP/manifest.json", bp(2, "Beh")}},
                              "x.mcaddon", ".mcaddon");
  EXPECT_EQ(plan.detected_kind, DetectedKind::addon_bundle);
  EXPECT_EQ(plan.status, InstallStatus::partial);
  // Stops here if a root is absent, since the checks that follow read indexes 0 and 1.
  ASSERT_EQ(plan.roots.size(), 2u);
  EXPECT_EQ(pack_root(plan, 0).pack_folder, "resource_packs");
  EXPECT_EQ(pack_root(plan, 1).pack_kind, "behavior");
  EXPECT_EQ(pack_root(plan, 1).name, "Beh");
  // A partial plan has a problem text as well as roots, so a problem on its own does not mean that
  // nothing can be installed.
  EXPECT_EQ(plan.problem, "Installed 2 pack(s), but 1 pack candidate(s) were invalid");
  const std::string bad = "Manifest at Bad/manifest.json is missing or has an invalid header.uuid";
  // The one rejected pack shows up twice in details, first as detection's problem line and then as
  // the formatted issue.
  EXPECT_EQ(plan.details, (std::vector<std::string>{bad, "Error [invalid-archive-content] " + bad}));

  // Warnings alone leave a pack plan successful; an incoming error makes it partial.
  const Files skins = {{"S/manifest.json", pack_manifest_text("Skins", "skin_pack")}};
  // The pack has a manifest but no skins.json, which inspection reports as a warning of its own.
  plan = classify(skins, "s.mcpack", ".mcpack");
  EXPECT_EQ(plan.status, InstallStatus::success);
  EXPECT_EQ(codes(plan.issues), std::vector<std::string>{"missing-skins-json"});
  plan = classify(skins, "s.mcpack", ".mcpack", {new_install_issue("error", "e", "m")});
  EXPECT_EQ(plan.status, InstallStatus::partial);

  // A manifest two folders down is recovered with a note; a single wrapper folder is normal.
  plan = classify({{"wrap/Pack/manifest.json", rp(1)}}, "d.zip", ".zip", {}, {"Normalized"});
  // Repairs handed in come first and new ones are appended. The manifest lies in wrap/Pack, two
  // folders down, which is one more than a single wrapper.
  EXPECT_EQ(plan.repairs, (std::vector<std::string>{"Normalized",
                                                     "Recovered a pack manifest buried 2 folders deep; Minecraft only "
                                                     "imports packs from the archive root or a single wrapper folder"}));
  EXPECT_TRUE(classify({{"wrap/manifest.json", rp(1)}}, "d.zip", ".zip").repairs.empty());

  // A format_version 3 pack carries its repaired manifest and notes into its root.
  Json v3 = pack_manifest("New", "resources");
  // Overwrites the version of an otherwise ordinary manifest, so the repair and its notes come
  // from the version alone.
  v3["format_version"] = 3;
  plan = classify({{"manifest.json", json::to_compact(v3)}}, "n.mcpack", ".mcpack");
  ASSERT_EQ(plan.roots.size(), 1u);
  // The root carries the repaired manifest itself, because the entries still hold the original
  // bytes.
  EXPECT_TRUE(pack_root(plan).repaired_manifest);
  EXPECT_EQ(pack_root(plan).repair_notes.size(), 3u);
}

TEST(SourceClassification, NothingFound) {
  // An empty extension marks a folder, and the standard message then says folder where it would
  // say archive.
  InstallPlan plan = classify({{"readme.txt", "hi"}}, "folder", "");
  EXPECT_EQ(plan.problem, "No world or pack content was found in this folder");
  EXPECT_EQ(plan.status, InstallStatus::failed);
  plan = classify({{"readme.txt", "hi"}}, "a.mcpack", ".mcpack");
  EXPECT_EQ(plan.problem, "No world or pack content was found in this archive");
  EXPECT_EQ(plan.detected_kind, DetectedKind::unknown);
  // Both level.dat files are also unreadable, yet the problem names the multiple roots, and it
  // keeps the word archive although the source is a folder.
  plan = classify({{"a/level.dat", "x"}, {"b/level.dat", "y"}}, "folder", "");
  EXPECT_EQ(plan.problem, "Archive contains multiple world roots (a, b)");
  EXPECT_EQ(codes(plan.issues), (std::vector<std::string>{"invalid-archive-content", "invalid-archive-content"}));

  EXPECT_EQ(with_indefinite_article("world"), "a world");
  EXPECT_EQ(with_indefinite_article("An addon"), "An addon");
  EXPECT_EQ(with_indefinite_article("apple"), "a apple");
  EXPECT_EQ(describe_content_kind(DetectedKind::unknown), "unknown content");
  // Only the standard nothing-found message is reworded for a folder; any other text is passed
  // through.
  EXPECT_EQ(no_content_found_message("Other", ""), "Other");
}

// ------------------------------------------------------------------ install roots

std::string skins_json(const std::vector<std::string>& textures) {
  // Builds a skins.json with one entry per texture. The paths are relative to the pack folder, so
  // steve.png in S/skins.json means S/steve.png.
  Json skins = Json::array();
  for (const std::string& texture : textures) skins.push_back({{"localization_name", "s"}, {"texture", texture}});
  return json::to_compact(Json{{"skins", skins}});
}

// A skin pack is warned about when none of its listed textures is really a PNG. One good texture
// is enough, and the check never blocks the install.
TEST(InstallRoots, SkinPackTextureCheck) {
  const std::string warning = "Skin pack \"Skins\" does not contain any valid skin PNG textures.";
  struct Case {
    std::string what;
    Files files;
    bool warned;
  };
  // The content decides, not the file name: JPEG bytes named .png do not count. Seven bytes fail
  // because the PNG signature is eight bytes long. An empty list or object is warned about, but a
  // missing or unparsable skins.json is not, as there is no texture list to judge.
  const Case cases[] = {
      {"a real PNG, named in other letter case", {{"S/skins.json", skins_json({"Steve.PNG"})}, {"S/steve.png", png_bytes()}},
       false},
      {"JPEG bytes named .png", {{"S/skins.json", skins_json({"steve.png"})}, {"S/steve.png", jpeg_bytes()}}, true},
      {"a PNG after a JPEG", {{"S/skins.json", skins_json({"a.png", "b.png"})}, {"S/a.png", jpeg_bytes()}, {"S/b.png", png_bytes()}},
       false},
      {"seven bytes of a PNG", {{"S/skins.json", skins_json({"a.png"})}, {"S/a.png", png_bytes().substr(0, 7)}}, true},
      {"empty skins list", {{"S/skins.json", R"({"skins": []})"}}, true},
      {"empty object", {{"S/skins.json", "{}"}}, true},
      {"skins.json not JSON", {{"S/skins.json", "{"}}, false},
      {"no skins.json", {}, false},
  };
  for (const Case& c : cases) {
    Files files = c.files;
    // Each row leaves out the manifest, so it is added here; without it the row would hold no pack
    // and the plan no root.
    files.insert(files.begin(), {"S/manifest.json", pack_manifest_text("Skins", "skin_pack")});
    const InstallPlan plan = classify(files, "s.mcpack", ".mcpack");
    ASSERT_EQ(plan.roots.size(), 1u) << c.what << ": " << plan.problem.value_or("");
    const PackInstallRoot& root = pack_root(plan);
    // The texture warning is added after the inspection notes, so only the last note needs
    // comparing. The empty check must come first because back() on an empty list is undefined.
    const bool warned = !root.notes.empty() && root.notes.back() == warning;
    EXPECT_EQ(warned, c.warned) << c.what;
    if (c.warned) {
      EXPECT_EQ(root.issues.back(), new_install_issue("warning", "missing-valid-skins", warning));
      // A root's own warnings are carried up into the plan as well, so a caller can read them
      // without visiting each root.
      EXPECT_EQ(plan.issues.back(), root.issues.back());
    }
    // Inspection warnings come first, as issue lines in the notes.
    for (std::size_t i = 0; i < root.issues.size() && !(c.warned && i + 1 == root.issues.size()); ++i)
      EXPECT_EQ(root.notes[i], format_issue_line(root.issues[i])) << c.what;
  }
  // Resource packs are never checked.
  const InstallPlan plan = classify({{"manifest.json", rp(1)}, {"skins.json", "{}"}}, "r.mcpack", ".mcpack");
  // The same empty skins.json would cause a warning in a skin pack, so this shows that the pack
  // kind is what switches the check on.
  EXPECT_TRUE(pack_root(plan).issues.empty());
}

// Both tests need the same pack as real files, once zipped and once unpacked. GoogleTest builds a
// new fixture object for each test, so each gets its own directory.
class ArchivedSkinPack : public ::testing::Test {
 protected:
  TempDir dir_;
  // The filler behind the PNG bytes makes the texture far larger than the signature that the check
  // needs, so reading only the start of the file must be enough.
  const std::vector<std::pair<std::string, std::string>> files_ = {
      {"Skins/manifest.json", pack_manifest_text("Skins", "skin_pack")},
      {"Skins/skins.json", skins_json({"textures/steve.png"})},
      {"Skins/textures/steve.png", png_bytes() + std::string(4096, 'p')},
  };
};

// Archives on disk load only the small inspection files; textures are read from the archive.
TEST_F(ArchivedSkinPack, TexturesAreReadFromTheArchive) {
  const fs::path file = dir_.path() / "skins.mcpack";
  testing::write_bytes(file, testing::libzip_zip(files_));
  // The archive stays open in this scope until classification is done, because the prefix reader
  // passed below is built on it.
  auto archive = ZipArchive::open_file(file);
  ASSERT_TRUE(archive) << archive.error();
  ScanBudget budget;
  auto scan = scan_archive_limits(*archive, budget, true);
  ASSERT_TRUE(scan) << scan.error();
  // The scanned entries are moved into one shared, constant list that detection, the plan and its
  // roots can all use without a copy.
  auto entries = std::make_shared<const std::vector<SourceEntry>>(std::move(scan->entries));
  const SourceEntry* texture = find_archive_entry(*entries, "Skins", "textures/steve.png");
  ASSERT_TRUE(texture);
  // Guards the purpose of the test: if the scan had loaded the texture, the check below could pass
  // from memory and prove nothing about reading the archive.
  ASSERT_TRUE(texture->content.empty()) << "the scan is expected to leave textures in the archive";

  const InstallPlan plan = classify_source_content(entries, detect_source_content(*entries), file.string(), ".mcpack",
                                                   {}, {}, archive_prefix_reader(*archive));
  ASSERT_EQ(plan.roots.size(), 1u);
  // The streamed call to front() runs only when the check fails, and then the list has at least
  // one issue, so it is never called on an empty list.
  EXPECT_TRUE(pack_root(plan).issues.empty()) << format_issue_line(pack_root(plan).issues.front());
  EXPECT_EQ(plan.status, InstallStatus::success);
}

TEST_F(ArchivedSkinPack, TexturesAreReadFromAFolder) {
  // Unpacks the same files below the temporary directory, which then serves as both the scan root
  // and the source path.
  for (const auto& [path, bytes] : files_) testing::write_file(dir_.path() / path, bytes);
  ScanBudget budget;
  auto scan = scan_folder_limits(dir_.path(), budget);
  ASSERT_TRUE(scan) << scan.error();
  auto entries = std::make_shared<const std::vector<SourceEntry>>(std::move(scan->entries));
  // No prefix reader is given for a folder. The texture is found through the source path and read
  // from disk while classifying, as the replacements below show.
  InstallPlan plan = classify_source_content(entries, detect_source_content(*entries), dir_.path().string(), "", {}, {});
  ASSERT_EQ(plan.roots.size(), 1u);
  EXPECT_TRUE(pack_root(plan).issues.empty());

  // What stands at the texture's path since the scan is read only when it is still a plain file:
  // a link is not followed and a pipe not waited on.
  const fs::path texture = dir_.path() / "Skins/textures/steve.png";
  // Holds a genuine PNG, so following the link would make the warning vanish and the test fail. It
  // is written after the scan and so is not among the entries.
  const fs::path elsewhere = dir_.path() / "elsewhere.png";
  testing::write_file(elsewhere, png_bytes());
  // In turn the path is left empty, made a link to a good PNG, and made a pipe. The pipe has no
  // writer, so an ordinary blocking open for reading would hang the test.
  const std::function<void()> replacements[] = {
      [] {},
      [&] { fs::create_symlink(elsewhere, texture); },
      [&] { ASSERT_EQ(::mkfifo(texture.c_str(), 0600), 0); },
  };
  // The entries are deliberately not scanned again: they still list the texture while the disk has
  // changed, and the loop checks that the disk is what counts.
  for (const auto& replace : replacements) {
    // Clears what the previous round left. Removing a link deletes the link and not its target,
    // and removing a path that does not exist is not an error.
    fs::remove(texture);
    replace();
    plan = classify_source_content(entries, detect_source_content(*entries), dir_.path().string(), "", {}, {});
    EXPECT_EQ(codes(pack_root(plan).issues), std::vector<std::string>{"missing-valid-skins"});
  }
}

// Calls the root builder directly, so its fields can be checked and a candidate altered without a
// whole plan around it.
TEST(InstallRoots, PackRootFields) {
  auto entries = shared_entries({{"Packs/RP/manifest.json", rp(4, "Ocean")}, {"Packs/RP/pack_icon.png", png_bytes()}});
  const SourceDetection detection = detect_source_content(*entries);
  // The Windows path checks that the source name is cut at a backslash too: C:\drop\Ocean.zip
  // gives Ocean.zip, while source_file keeps the full text.
  const auto roots = build_pack_roots(detection.valid_packs, entries, "C:\\drop\\Ocean.zip", ".zip");
  ASSERT_EQ(roots.size(), 1u);
  const auto& root = std::get<PackInstallRoot>(roots[0]);
  EXPECT_EQ(root.root, "Packs/RP");
  EXPECT_EQ(root.source_file, "C:\\drop\\Ocean.zip");
  EXPECT_EQ(root.source_name, "Ocean.zip");
  EXPECT_EQ(root.uuid, testing::test_uuid(4));
  EXPECT_EQ(root.name, "Ocean");
  // Compares the shared pointers, so the root must hold this very list and not an equal copy.
  EXPECT_EQ(root.entries, entries);

  // A candidate without a UUID or kind yields no root.
  std::vector<PackCandidate> candidates = detection.valid_packs;
  // Takes away only the kind and leaves the UUID in place. The candidate is skipped without an
  // error, so the number of roots can be lower than the number of candidates.
  candidates[0].inspection.pack_kind.reset();
  EXPECT_TRUE(build_pack_roots(candidates, entries, "x", "").empty());
}

// ------------------------------------------------------------------ embedded bundles

TEST(AddonBundleTest, OnlyCleanMcpackBundlesPass) {
  // Builds the smallest plan that qualifies: one successful pack with one root. Each case then
  // spoils a single property, so a refusal can be traced to that one change.
  auto pack_plan = [](int seed) {
    InstallPlan plan;
    plan.detected_kind = DetectedKind::pack;
    plan.status = InstallStatus::success;
    PackInstallRoot root;
    root.uuid = testing::test_uuid(seed);
    plan.roots.emplace_back(root);
    return plan;
  };
  // The second name is in capitals, so the passing cases also show that the extension is matched
  // without regard to letter case.
  const Files two = {{"a.mcpack", "zip"}, {"B.MCPACK", "zip"}};
  struct Case {
    std::string what;
    Files outer;
    // Alters the ready-made plans before the check; a null entry means that only the outer files
    // make the difference.
    std::function<void(std::vector<InstallPlan>&)> change;
    bool bundle;
  };
  // The outer archive must hold at least two .mcpack files, distinct when letter case is ignored,
  // and nothing else but folders. Each needs a successful plan with exactly one pack root and no
  // error issue; warnings are allowed. A plan missing for one archive also rules the bundle out.
  const Case cases[] = {
      {"two packs", two, nullptr, true},
      {"folders do not count", {{"x/", ""}, {"x/a.mcpack", "zip"}, {"x/b.mcpack", "zip"}}, nullptr, true},
      {"warnings are fine", two,
       [](auto& plans) { plans[0].issues.push_back(new_install_issue("warning", "w", "m")); }, true},
      {"one archive", {{"a.mcpack", "zip"}}, nullptr, false},
      {"another file", {{"a.mcpack", "zip"}, {"b.mcpack", "zip"}, {"readme.txt", "hi"}}, nullptr, false},
      {"a world archive", {{"a.mcpack", "zip"}, {"b.mcworld", "zip"}}, nullptr, false},
      {"same name in other case", {{"a.mcpack", "zip"}, {"A.mcpack", "zip"}}, nullptr, false},
      {"an error issue", two, [](auto& plans) { plans[1].issues.push_back(new_install_issue("error", "e", "m")); }, false},
      {"a world plan", two, [](auto& plans) { plans[1].detected_kind = DetectedKind::world; }, false},
      {"a failed plan", two, [](auto& plans) { plans[0].status = InstallStatus::failed; }, false},
      {"an add-on inside", two, [&](auto& plans) { plans[0].roots.push_back(pack_plan(3).roots[0]); }, false},
      {"a world root", two, [](auto& plans) { plans[0].roots[0] = WorldInstallRoot{}; }, false},
      {"a plan missing", two, [](auto& plans) { plans.pop_back(); }, false},
      {"a pack folder as well", {{"a.mcpack", "zip"}, {"b.mcpack", "zip"}, {"p/manifest.json", rp(1)}}, nullptr, false},
  };
  for (const Case& c : cases) {
    const auto outer = source_entries(c.outer);
    // Collects the embedded archives as the caller would pass them. The lower-case search also
    // finds B.MCPACK, because path_key is the folded form of the path.
    std::vector<SourceEntry> archives;
    for (const SourceEntry& entry : outer)
      if (!entry.is_dir && entry.path_key.find(".mc") != std::string::npos) archives.push_back(entry);
    std::vector<InstallPlan> plans;
    // One plan per archive in the same order, as the function under test is given the two lists
    // side by side. The seeds start at 1 and give each pack its own UUID.
    for (std::size_t i = 0; i < archives.size(); ++i) plans.push_back(pack_plan(static_cast<int>(i) + 1));
    if (c.change) c.change(plans);
    EXPECT_EQ(looks_like_addon_bundle(outer, detect_source_content(outer), archives, plans), c.bundle) << c.what;
  }
}

// ------------------------------------------------------------------ hostile input

TEST(SourceDetection, HostileArchivesNeverCrash) {
  // A version 3 manifest with a settings entry sends the damaged inputs through the manifest
  // repair code as well as the plain reading path.
  Json v3 = pack_manifest("V3", "data", 5);
  v3["format_version"] = 3;
  v3["settings"] = {{{"type", "toggle"}, {"text", "Fog"}, {"name", "p:fog"}}};
  // Together the seeds cover packs, skins, a world with a manifest beside it, and Java Edition
  // content. The path ../b.png makes the skin check meet a texture that points out of its pack.
  const std::vector<std::string> seeds = {
      testing::libzip_zip({{"RP/manifest.json", rp(1)}, {"BP/manifest.json", json::to_compact(v3)}}),
      testing::libzip_zip({{"S/manifest.json", pack_manifest_text("S", "skin_pack")},
                           {"S/skins.json", skins_json({"a.png", "../b.png"})}, {"S/a.png", png_bytes()}}),
      testing::libzip_zip({{"w/level.dat", world_bytes()}, {"w/levelname.txt", "W"}, {"manifest.json", "{}"}}),
      testing::libzip_zip({{"shaders/shaders.properties", ""}, {"shaders/final.fsh", ""}, {"pack.mcmeta", "{}"}}),
  };
  // Counts the inputs that got past opening and scanning. Without it the test could pass with
  // every input refused early and the plan checks never run.
  std::size_t opened = 0;
  testing::for_each_hostile_input(seeds, 1500, 3, [&](const std::string& bytes) {
    // Being refused here or by the scan is a proper outcome for damaged bytes, so both cases
    // simply end this round.
    auto archive = ZipArchive::open_memory(std::make_shared<const std::string>(bytes));
    if (!archive) return;
    ScanBudget budget;
    auto scan = scan_archive_limits(*archive, budget);
    if (!scan) return;
    ++opened;
    auto entries = std::make_shared<const std::vector<SourceEntry>>(std::move(scan->entries));
    // The three extensions lead to different rules for the same entries: a single pack, a template
    // with its manifest check, and a folder that accepts anything.
    for (const std::string extension : {".mcpack", ".mctemplate", ""}) {
      // The prefix reader is passed so that damaged texture data in the archive is read too, not
      // just the entries held in memory.
      const InstallPlan plan = classify_source_content(entries, detect_source_content(*entries), "h" + extension,
                                                       extension, {}, {}, archive_prefix_reader(*archive));
      // A plan has roots to install exactly when it did not fail.
      if (plan.status == InstallStatus::failed) EXPECT_TRUE(plan.roots.empty());
      else EXPECT_FALSE(plan.roots.empty());
    }
  });
  EXPECT_GT(opened, 0u);
}

}  // namespace
}  // namespace tessaline::installer
