/*
 * Pins the string rules that turn a source path, archive entry or display name into folder names,
 * labels and report text. The table-driven tests run rows through the functions under test and
 * stream the input into the failure message, so a broken row can be told from its neighbours.
 * Non-ASCII input is written as UTF-8 byte escapes. Where the answer depends on what is on disk or
 * on the user's language, the test builds a temporary directory or sets environment variables for
 * its own scope.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "installer/naming.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_fixture.hpp"

namespace tessaline::installer {
namespace {

namespace fs = std::filesystem;

// Both slash kinds separate parts, and the extension starts at the last dot with its case kept. A
// dot that opens the name starts no extension, so ".mcpack" is all stem, while "pack." has the
// extension ".". In each row stem plus extension gives the name back, as "a.tar" and ".gz" do.
TEST(InstallNaming, FileNamesStemsAndExtensions) {
  struct Case {
    std::string path, name, extension, stem;
  };
  const Case cases[] = {
      {"a/b/c.mcpack", "c.mcpack", ".mcpack", "c"},
      {"a\\b\\Ocean.MCPACK", "Ocean.MCPACK", ".MCPACK", "Ocean"},
      {"a/b/", "", "", ""},
      {"", "", "", ""},
      {"x/.mcpack", ".mcpack", "", ".mcpack"},
      {"x/a.tar.gz", "a.tar.gz", ".gz", "a.tar"},
      {"x/pack.", "pack.", ".", "pack"},
      {"C:/dl/My.Pack", "My.Pack", ".Pack", "My"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_file_name(c.path), c.name) << c.path;
    EXPECT_EQ(path_extension(c.path), c.extension) << c.path;
    EXPECT_EQ(path_file_stem(c.path), c.stem) << c.path;
  }
}

TEST(InstallNaming, FolderSafeNames) {
  EXPECT_EQ(replace_invalid_file_name_chars("a:b*c"), "a_b_c");
  // Replacement is one for one, without merging runs: the nine characters between "q" and "x" give
  // nine underscores.
  EXPECT_EQ(replace_invalid_file_name_chars("q\"<>?|/\\\t\x01x"), "q_________x");
  EXPECT_EQ(replace_invalid_file_name_chars("\xc3\xa9\x7f"), "\xc3\xa9\x7f");  // é and DEL stay

  struct Case {
    std::string display, folder;
  };
  // "\xc2\xa7" is the section sign, which forms a code with the character after it. Known codes go
  // in either case, while "§z" and a sign at the very end stay as text. Literals are split before
  // a hex digit, as in "\xa7" "6", because the escape would otherwise swallow that digit.
  const Case cases[] = {
      {"\xc2\xa7lBold \xc2\xa7zName\xc2\xa7", "Bold \xc2\xa7zName\xc2\xa7"},
      {"\xc2\xa7" "AGreen", "Green"},
      {"  Pack?  ", "Pack_"},
      {"Cool\xc2\xa7" "6Pack", "CoolPack"},
      {"\xc2\xa7\xc2\xa7" "6x", "\xc2\xa7\xc2\xa7" "6x"},          // "§§" is kept whole, so "6" is plain
      {"\xc2\xa7\xc3\xa9" "\xc2\xa7r", "\xc2\xa7\xc3\xa9"},        // "§é" is not a code; "§r" is
      {"\xe3\x80\x80\xc2\xa7l\xe3\x80\x80", ""},                   // only codes and white space
  };
  for (const Case& c : cases) EXPECT_EQ(folder_name_from_display_name(c.display), c.folder) << c.display;
}

TEST(InstallNaming, PackFolderBaseNames) {
  struct Case {
    std::string root, source;
    bool archive;
    std::string base;
  };
  // The root folder's name wins, then the source's, then the fallback "Pack", and a candidate that
  // is empty after cleaning is passed over. The archive flag decides whether a plain path loses
  // its extension: "Ocean.mcpack" becomes "Ocean", but the folder "My.Pack" keeps its dot. An
  // entry after " :: " loses its extension even with the flag false.
  const Case cases[] = {
      {"Packs/Cool\xc2\xa7" "6Pack", "C:/dl/x.mcaddon", true, "CoolPack"},
      {"", "C:/dl/Ocean.mcpack", true, "Ocean"},
      {"", "big.mcaddon :: packs/Forest RP.mcpack", false, "Forest RP"},
      {"", "C:/dl/My.Pack", false, "My.Pack"},
      {"", "C:/dl/.mcpack", true, ".mcpack"},
      {"", "", false, "Pack"},
      {"\xc2\xa7l", "  ", true, "Pack"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pack_folder_base_name(c.root, c.source, c.archive, "Pack"), c.base) << c.root << " | " << c.source;

  EXPECT_EQ(source_display_label("worlds/My:World", "x.zip", "World"), "My_World");
  // Unlike the folder base name, a label taken from the source keeps its extension.
  EXPECT_EQ(source_display_label("", "a.mcaddon :: inner/w.mcworld", "World"), "w.mcworld");
  EXPECT_EQ(source_display_label("", "", "World"), "World");
  EXPECT_EQ(virtual_path_outer(" a.mcaddon :: b.zip :: c.mcpack"), "a.mcaddon");
  EXPECT_EQ(virtual_path_tail("a.mcaddon :: b.zip :: c.mcpack"), "c.mcpack");
}

TEST(InstallNaming, UniqueFolderNames) {
  TempDir dir;
  fs::create_directory(dir.path() / "Ocean");
  // Numbering starts at 1 and takes the first free number, whether a folder or a file holds the
  // earlier ones.
  EXPECT_EQ(unique_folder_name(dir.path(), "Ocean"), "Ocean (1)");
  testing::write_bytes(dir.path() / "Ocean (1)", "a file takes the name too");
  EXPECT_EQ(unique_folder_name(dir.path(), "Ocean"), "Ocean (2)");
  // A dangling link still holds its name.
  fs::create_symlink(dir.path() / "gone", dir.path() / "Ocean (2)");
  // fs::exists follows links and would report this name as free, so the lookup has to examine the
  // link itself.
  EXPECT_EQ(unique_folder_name(dir.path(), "Ocean"), "Ocean (3)");
  EXPECT_EQ(unique_folder_name(dir.path(), "River"), "River");

  // A reinstall keeps the installed folder's own spelling.
  EXPECT_EQ(unique_folder_name(dir.path(), "Ocean", dir.path() / "ocean"), "ocean");
  // The folder being replaced may carry a number and still match the wanted name regardless of
  // case. "Other" below does not match, so it gets the next free number like a new install.
  EXPECT_EQ(unique_folder_name(dir.path(), "Ocean", dir.path() / "OCEAN (1)"), "OCEAN (1)");
  EXPECT_EQ(unique_folder_name(dir.path(), "Ocean", dir.path() / "Other"), "Ocean (3)");
}

TEST(InstallNaming, DirectoryPathsAndInstallablePaths) {
  struct Case {
    std::string in, out;
  };
  // Trailing separators go, but a lone "/" and the one in "C:/" stay, since removing them would
  // change which directory is meant. Two separators with nothing else come out empty.
  const Case cases[] = {
      {"  C:/  ", "C:/"}, {"C:/Games//", "C:/Games"}, {"C:", "C:"}, {"/", "/"},
      {"//", ""},         {"\\\\", ""},               {"D:\\x\\", "D:\\x"}, {" \t", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_dir_path(c.in), c.out) << c.in;

  TempDir dir;
  fs::create_directory(dir.path() / "folder.txt");
  EXPECT_TRUE(is_installable_path("D:/Downloads/Pack.MCADDON"));
  // An existing folder is accepted whatever its name ends in, even with a trailing slash, so the
  // answer depends on the disk as well as on the extension.
  EXPECT_TRUE(is_installable_path((dir.path() / "folder.txt").string() + "/"));
  EXPECT_FALSE(is_installable_path("D:/notes.txt"));
  EXPECT_FALSE(is_installable_path("   "));
  EXPECT_FALSE(is_installable_path("D:/pack.mcpack.txt"));
  // This check compares case exactly, so callers must lower-case the extension first. The path
  // check above accepts ".MCADDON".
  EXPECT_FALSE(is_supported_archive_extension(".MCPACK"));
}

TEST(InstallNaming, LanguageFilesOfAPack) {
  const std::map<std::string, std::string> files = {
      {"./texts/en_US.lang", "a"}, {"Texts\\de_DE.LANG", "b"}, {"texts/old/en_US.lang", "c"},
      {"manifest.json", "{}"},     {"texts/languages.json", "[]"}};
  // Only files directly inside the texts folder count, matched without regard to case but returned
  // in their own spelling, with "./" dropped and backslashes turned. The order is that of the
  // map's original keys: "./texts" sorts before "Texts", although the cleaned "texts" would sort
  // after it.
  EXPECT_EQ(lang_file_paths(files), (std::vector<std::string>{"texts/en_US.lang", "Texts/de_DE.LANG"}));
}

TEST(InstallNaming, CountsGroupedPerLanguage) {
  struct Case {
    std::string tag, grouped;
  };
  // Language and region both matter: "de-CH" groups with a dot, but "rm-CH" and "fil-CH" with an
  // apostrophe. Hyphen and underscore tags both work, and an empty tag gives commas. "\xc2\xa0" is
  // a no-break space, which keeps a number from being split across lines.
  const Case cases[] = {
      {"en-US", "100,000"},        {"fr-FR", "100\xc2\xa0" "000"}, {"pl_PL", "100\xc2\xa0" "000"},
      {"de-CH", "100.000"},        {"pt_BR", "100.000"},           {"rm-CH", "100'000"},
      {"fil-CH", "100'000"},       {"ja", "100,000"},              {"", "100,000"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_grouped_count(100000, c.tag), c.grouped) << c.tag;
  // This is 2 to the power 32, which would wrap to 0 if the count passed through a 32-bit type.
  EXPECT_EQ(format_grouped_count(4294967296ULL, "en"), "4,294,967,296");
  EXPECT_EQ(format_grouped_count(999, "de"), "999");
  EXPECT_EQ(format_grouped_count(0, "en"), "0");

  // Without an argument the user's language decides, read at each call.
  ScopedEnv env{{"LANGUAGE", std::nullopt}, {"LC_ALL", "sv_SE.UTF-8"}};
  EXPECT_EQ(format_grouped_count(1234567), "1\xc2\xa0" "234\xc2\xa0" "567");
  // "C" names no language, so the result falls back to commas, as for the empty tag.
  env.set("LC_ALL", "C");
  EXPECT_EQ(format_grouped_count(1234567), "1,234,567");
}

AddonInstallReport report(std::string name, InstallStatus status, std::vector<std::string> targets,
                          std::optional<std::string> problem) {
  AddonInstallReport r;
  r.source_name = std::move(name);
  r.status = status;
  r.installed_targets = std::move(targets);
  r.problem = std::move(problem);
  return r;
}

TEST(InstallNaming, BatchMessageHasOneLinePerSource) {
  EXPECT_EQ(install_batch_message({}), "");
  EXPECT_EQ(install_batch_message({report("a.mcpack", InstallStatus::success, {"A", "B"}, std::nullopt)}),
            "Installed: a.mcpack - \nInstalled A, B");
  // A problem text takes the place of the target list, as the partial row shows. An absent problem
  // with no targets ends the line after the name, while an empty problem string still counts as
  // present and leaves the " - " behind.
  EXPECT_EQ(install_batch_message({
                report("empty.zip", InstallStatus::success, {}, std::nullopt),
                report("half.mcaddon", InstallStatus::partial, {"A"}, "Installed 1 target(s), but 1 embedded archive(s) had problems"),
                report("bad.mcworld", InstallStatus::failed, {}, ""),
            }),
            "Installed: empty.zip\n"
            "Partially installed: half.mcaddon - Installed 1 target(s), but 1 embedded archive(s) had problems\n"
            "Failed: bad.mcworld - ");
}

}  // namespace
}  // namespace tessaline::installer
