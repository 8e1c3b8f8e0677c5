/*
 * Checks what happens around the copying of a pack or world: the verification of the installed
 * folder against its source root, the reading of the version from the source manifest, and the
 * choice of a display name. The verification tests write real files below a temporary folder and
 * compare them with a PackInstallRoot whose entries exist in memory. The version and name tests
 * need no disk, as they work on the entries alone. Results come back as a Status whose error text
 * is compared word for word, so a changed message breaks these tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installer/pack_names.hpp"
#include "installer/verification.hpp"
#include "support/files.hpp"
#include "support/source_entries.hpp"
#include "support/temp_dir.hpp"
#include "support/world_fixture.hpp"

namespace tessaline::installer {
namespace {

namespace fs = std::filesystem;
using testing::shared_entries;
using testing::test_uuid;
using testing::write_file;
using Files = std::vector<std::pair<std::string, std::string>>;

// Both arguments are pasted into the JSON text as they are. The modules must therefore already be
// a JSON array, and the UUID must hold nothing that needs escaping.
std::string manifest_with(const std::string& uuid, const std::string& modules) {
  return R"({"format_version": 2, "header": {"name": "P", "uuid": ")" + uuid +
         R"(", "version": [1, 0, 0]}, "modules": )" + modules + "}";
}

const std::string kUuid = "abcdef01-2345-4678-9abc-def012345678";

// The root carries kUuid, so an installed manifest has to name that UUID to pass. The root's own
// folder inside the source is not set here; a test whose files lie in a sub-folder sets it
// afterwards.
PackInstallRoot root_of(const std::string& folder, const std::string& kind, Files files = {}) {
  PackInstallRoot root;
  root.uuid = kUuid;
  root.pack_folder = folder;
  root.pack_kind = kind;
  root.entries = shared_entries(files);
  return root;
}

class InstalledPackCheck : public ::testing::Test {
 protected:
  // Must stay above folder: members are initialised in the order of their declaration, and folder
  // is built from temp.path().
  TempDir temp;
  fs::path folder = temp.path() / "Pack";
};

TEST_F(InstalledPackCheck, ManifestRules) {
  const std::string uuid = kUuid;
  const std::string resources = R"([{"type": "resources"}])";
  struct Case {
    std::string what, file_name, manifest, folder;
    std::optional<std::string> error;
  };
  std::string upper_uuid = uuid;
  // The cast to unsigned char matters because std::toupper is undefined for negative values other
  // than EOF. Digits and dashes pass through unchanged.
  for (char& c : upper_uuid) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The file name is matched without regard to letter case, but the UUID is not: spaces around it
  // are dropped, while the same UUID in capitals counts as another pack. One known module is
  // enough to decide the type, so client_data beside " Script " still gives a behaviour pack.
  const Case cases[] = {
      {"a manifest named in capitals", "MANIFEST.JSON", manifest_with(uuid, resources), "resource_packs", std::nullopt},
      {"spaces around the UUID", "manifest.json", manifest_with("  " + uuid + " ", resources), "resource_packs",
       std::nullopt},
      {"a script module makes a behaviour pack", "manifest.json",
       manifest_with(uuid, R"([{"type": "client_data"}, {"type": " Script "}])"), "behavior_packs", std::nullopt},
      {"a lenient manifest", "manifest.json", "// made by hand\n" + manifest_with(uuid, resources) + ",",
       "resource_packs", std::nullopt},
      {"no manifest", "pack.json", manifest_with(uuid, resources), "resource_packs",
       "Installed pack is missing manifest.json"},
      {"unreadable", "manifest.json", "{\"header\": ", "resource_packs", "Installed pack manifest.json is invalid"},
      {"a header that is no object", "manifest.json", R"({"header": "x"})", "resource_packs",
       "Installed pack manifest.json is missing a valid header"},
      {"a UUID that differs in case", "manifest.json", manifest_with(upper_uuid, resources), "resource_packs",
       "Installed pack manifest UUID does not match the source pack"},
      {"another pack", "manifest.json", manifest_with(test_uuid(2), resources), "resource_packs",
       "Installed pack manifest UUID does not match the source pack"},
      {"modules of another pack type", "manifest.json", manifest_with(uuid, resources), "behavior_packs",
       "Installed pack manifest no longer matches the expected pack type"},
      {"only unknown modules", "manifest.json", manifest_with(uuid, R"([{"type": "world_template"}])"),
       "resource_packs", "Installed pack manifest no longer matches the expected pack type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the files of the previous case. Otherwise the "no manifest" case would find the
    // manifest.json written just before it.
    fs::remove_all(folder);
    write_file(folder / c.file_name, c.manifest);
    // The kind is "resource" for every case, even the one that expects a behaviour pack, so the
    // outcome shows that the expected type is taken from the pack folder.
    const Status result = verify_installed_pack(folder, root_of(c.folder, "resource"));
    if (c.error) {
      // Stops the test when verification passes by mistake, since there would be no error to read
      // in the next line.
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), *c.error);
    } else {
      EXPECT_TRUE(result) << result.error();
    }
  }
}

TEST_F(InstalledPackCheck, SkinPacksKeepSkinsJsonAndTheirTextures) {
  const std::string manifest = manifest_with(kUuid, R"([{"type": "skin_pack"}])");
  // The byte order mark stands in its own literal because a raw string does not process escapes.
  // Of the six entries only the first can be lost: its trimmed path matches a source file when
  // letter case is ignored. gone.png was not in the source either, and the paths leading outside,
  // the number and the empty text are passed over.
  const std::string skins = "\xEF\xBB\xBF" R"({"skins": [{"texture": " Skins/Alex.png "}, {"texture": "gone.png"},
      {"texture": "../outside.png"}, {"texture": "C:/x.png"}, {"texture": 5}, {"texture": ""}]})";
  const PackInstallRoot root = root_of("skin_packs", "skin",
                                       {{"sp/manifest.json", manifest},
                                        {"sp/skins.json", skins},
                                        {"sp/skins/alex.png", "png"}});
  PackInstallRoot in_sp = root;
  // The source files lie below sp/, so the lookup of skins.json and of the textures has to start
  // there.
  in_sp.root = "sp";

  write_file(folder / "manifest.json", manifest);
  write_file(folder / "skins.json", skins);
  write_file(folder / "Skins" / "Alex.png", "png");
  EXPECT_TRUE(verify_installed_pack(folder, in_sp));

  fs::remove(folder / "Skins" / "Alex.png");
  Status lost = verify_installed_pack(folder, in_sp);
  ASSERT_FALSE(lost);
  // The message quotes the trimmed path as skins.json spells it, not the source's own
  // skins/alex.png.
  EXPECT_EQ(lost.error(), "Installed skin pack lost texture \"Skins/Alex.png\" during staging");

  // Both files are gone now, and the missing skins.json is what gets reported.
  fs::remove(folder / "skins.json");
  lost = verify_installed_pack(folder, in_sp);
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error(), "Installed skin pack lost skins.json during staging");

  // Without skins.json in the source there is nothing to lose.
  EXPECT_TRUE(verify_installed_pack(folder, root_of("skin_packs", "skin", {{"manifest.json", manifest}})));
}

TEST_F(InstalledPackCheck, WorldsAreCheckedByTheWorldRules) {
  // The folder has to exist but stay empty, so that the failure is about level.dat; the code in
  // parentheses names the broken world rule.
  fs::create_directories(folder);
  Status missing = verify_installed_world(folder);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Installed world failed verification (missing-level-dat)");

  testing::write_world(folder, testing::fixture_level_root(), "My World");
  EXPECT_TRUE(verify_installed_world(folder));
}

TEST(SourceManifestVersion, ReadsTheHeaderVersionFromTheSource) {
  struct Case {
    std::string manifest;
    std::optional<VersionList> version;
  };
  // A version that is present but unreadable, like the object here, counts as 1.0.0, whereas an
  // absent version, an invalid header or broken JSON gives no version at all. The suffix of
  // "2.1.0-beta" is dropped.
  const Case cases[] = {
      {R"({"header": {"version": "2.1.0-beta"}})", VersionList{2, 1, 0}},
      {R"({"header": {"version": [3, 4, 5]}})", VersionList{3, 4, 5}},
      {R"({"header": {"version": {"odd": true}}})", VersionList{1, 0, 0}},
      {R"({"header": {"name": "no version"}})", std::nullopt},
      {R"({"header": [1]})", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manifest);
    PackInstallRoot root = root_of("resource_packs", "resource", {{"RP/Manifest.json", c.manifest}});
    // Differs in letter case from the entry's folder RP, so the manifest is found only if the
    // lookup ignores case.
    root.root = "rp";
    EXPECT_EQ(source_manifest_version(root), c.version);
  }
  EXPECT_EQ(source_manifest_version(root_of("resource_packs", "resource")), std::nullopt);
}

TEST(PackDisplayName, NamesFromTheManifestAndItsLanguageFiles) {
  // Listed by preference: a file named here is tried before other languages, and again letter case
  // does not matter.
  const std::vector<std::string> english = {"texts/en_US.lang", "texts/en_GB.lang", "texts/en.lang"};
  struct Case {
    std::string what;
    std::optional<std::string> name;
    std::string root;
    Files files;
    std::string uuid, source, expected;
  };
  // The name comes from the first of these that is not blank: the manifest name, the UUID, the
  // last folder of the root, the last part of the source path, the word Pack. A key such as
  // pack.name or %pack.name% is looked up in the language files directly inside the root's texts
  // folder, and stays as written when nothing is found. "Pack!2" is not treated as a key even
  // though the language file has an entry for it.
  const Case cases[] = {
      {"a key resolved from the pack's language file", "pack.name", "",
       {{"texts/en_US.lang", "pack.name=My Pack\npack.description=Blocks"}}, "u", "/dl/x.mcpack", "My Pack"},
      {"the preferred language first, any other file after", "%pack.name%", "",
       {{"texts/de_DE.lang", "pack.name=Mein Paket"}, {"texts/EN_us.lang", "pack.name=My Pack"}}, "u", "/dl/x.mcpack",
       "My Pack"},
      {"another language when the preferred one is missing", "pack.name", "",
       {{"texts/de_DE.lang", "pack.name=Mein Paket"}}, "u", "/dl/x.mcpack", "Mein Paket"},
      {"a key without language files stays", "pack.name", "", {}, "u", "/dl/x.mcpack", "pack.name"},
      {"language files in a sub-folder of texts do not count", "pack.name", "",
       {{"texts/old/en_US.lang", "pack.name=Old"}}, "u", "/dl/x.mcpack", "pack.name"},
      {"only the root's own texts folder", "pack.name", "Packs/MyRP",
       {{"other/texts/en_US.lang", "pack.name=Other"}, {"packs/myrp/Texts/en_US.lang", "pack.name=Mine"}}, "u",
       "/dl/x.zip", "Mine"},
      {"forbidden characters become underscores", "Sky: Blue?", "", {}, "u", "/dl/x.mcpack", "Sky_ Blue_"},
      {"only forbidden characters", "?*", "", {}, "u", "/dl/x.mcpack", "__"},
      {"an exclamation mark is no key and stays", "Pack!2", "", {{"texts/en_US.lang", "Pack!2=No"}}, "u",
       "/dl/x.mcpack", "Pack!2"},
      {"white space falls back to the UUID", "   ", "", {}, test_uuid(3), "/dl/x.mcpack", test_uuid(3)},
      {"then to the root's folder", std::nullopt, "packs/Forest RP", {}, "", "/dl/x.zip", "Forest RP"},
      {"then to the source", std::nullopt, "", {}, "", "/dl/outer.zip :: inner/Stone.mcpack", "Stone.mcpack"},
      {"then to the word Pack", std::nullopt, "", {}, " ", "", "Pack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackInstallRoot root;
    root.name = c.name;
    root.root = c.root;
    root.uuid = c.uuid;
    root.source_file = c.source;
    root.entries = shared_entries(c.files);
    EXPECT_EQ(pack_display_name(root, english), c.expected);
  }
}

}  // namespace
}  // namespace tessaline::installer
