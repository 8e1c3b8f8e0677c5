/*
 * Checks how game folders are named, found and chosen, from the default below APPDATA to the root
 * an install goes to. Paths are first brought to one textual form, and lists are compared in that
 * form; scanning then adds other players' folders beside the shared one, and the install root is
 * picked from such a list. The scan tests build real folders and links, while most of the others
 * need nothing on disk.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "game/minecraft_paths.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

TEST(GameFolders, TheDefaultFolderIsUnderTheRoamingApplicationData) {
  ScopedEnv env{{"APPDATA", "/home/a/.roaming"}};
  EXPECT_EQ(default_minecraft_root(), "/home/a/.roaming/Minecraft Bedrock/Users/Shared/games/com.mojang");
  // A trailing slash in the variable must not end up doubled in the result.
  env.set("APPDATA", "/home/a/.roaming/");
  EXPECT_EQ(default_minecraft_root(), "/home/a/.roaming/Minecraft Bedrock/Users/Shared/games/com.mojang");
}

TEST(GameFolders, PathsAreNormalisedByTheirText) {
  const std::string cwd = fs::current_path().string();
  // None of the absolute paths has to exist. Going up from the root stays at the root, blank input
  // stays empty instead of becoming the current folder, and a relative path is joined to it.
  const std::pair<std::string, std::string> cases[] = {
      {"  /Games//Bedrock/./com.mojang/ \t", "/Games/Bedrock/com.mojang"},
      {"/a/b/../c", "/a/c"},
      {"/../x", "/x"},
      {"/", "/"},
      {"   ", ""},
      {"", ""},
      {"games/com.mojang", cwd + "/games/com.mojang"},
      {"/Case/Kept", "/Case/Kept"},
      {"/a/b\\c", "/a/b\\c"},  // a backslash is part of a name here
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(normalize_path(path), expected) << '"' << path << '"';

  // Entries are normalised before comparison, the first of equals keeps its place, blanks go, and
  // case makes a difference: /A and /a both stay.
  EXPECT_EQ(dedupe_paths({"/A/", "/A", "", "/B", "/A/./", " ", "/a"}),
            (std::vector<std::string>{"/A", "/B", "/a"}));
}

TEST(GameFolders, OverridesReplaceTheDetectedFolders) {
  // The two overrides are one folder once normalised, and the detected root is left out entirely.
  EXPECT_EQ(scanned_minecraft_roots("/nowhere/Users/Shared/games/com.mojang", {"/D/X", "/D/X/", " "}),
            std::vector<std::string>{"/D/X"});
  // Blank overrides count as none; a root that does not exist is still listed.
  EXPECT_EQ(scanned_minecraft_roots("/nowhere/Users/Shared/games/com.mojang", {"", "  "}),
            std::vector<std::string>{"/nowhere/Users/Shared/games/com.mojang"});
  // Too short to have a users folder.
  EXPECT_EQ(scanned_minecraft_roots("/mc/com.mojang", {}), std::vector<std::string>{"/mc/com.mojang"});
}

TEST(GameFolders, OtherPlayersFoldersBesideTheSharedOneAreScanned) {
  TempDir dir;
  const fs::path users = dir.path() / "Users";
  const fs::path shared = users / "Shared" / "games" / "com.mojang";
  for (const char* name : {"Shared", "123", "000"}) fs::create_directories(users / name / "games" / "com.mojang");
  fs::create_directories(users / "456" / "games");              // no com.mojang
  fs::create_directory_symlink(users / "123", users / "J");     // a link to a player's folder
  fs::create_directory_symlink(users / "Shared", users / "S");  // and one to the shared folder
  std::ofstream(users / "notes.txt") << "x";

  // The shared root comes first and the players follow by name, though 123 was created before 000.
  // J and S are links to folders already listed, so they add no second entry.
  const std::vector<std::string> expected{shared.string(), (users / "000/games/com.mojang").string(),
                                          (users / "123/games/com.mojang").string()};
  EXPECT_EQ(scanned_minecraft_roots(shared.string(), {}), expected);

  // The shared folder reached through a link is still recognised as the root.
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directory_symlink(users, dir.path() / "elsewhere" / "Users");
  const std::string through_link = (dir.path() / "elsewhere/Users/Shared/games/com.mojang").string();
  const auto linked = scanned_minecraft_roots(through_link, {});
  // Stops here on a wrong count, because front() on an empty list is undefined.
  ASSERT_EQ(linked.size(), 3u);
  // The root is reported as it was given, not as the place the link leads to.
  EXPECT_EQ(linked.front(), through_link);
}

TEST(GameFolders, InstallsGoToTheFirstRootThatIsNotTheCurrentFolder) {
  struct Case {
    std::string path;
    std::vector<std::string> roots;
    std::string expected;
  };
  const std::string shared = "/r/Users/Shared/games/com.mojang";
  const std::string player = "/r/Users/123/games/com.mojang";
  // With no other root to go to, the current folder itself is returned in normalised form. Blank
  // roots are passed over, and /D/X/ counts as the current /D/X despite its slash.
  const Case cases[] = {
      {shared, {shared, player}, player},
      {shared, {shared}, shared},
      {shared + "/", {}, shared},
      {"/D/X/", {"/D/X", "/D/Y"}, "/D/Y"},
      {"/D/X", {" ", "/D/X/"}, "/D/X"},
  };
  for (const auto& c : cases) EXPECT_EQ(pick_install_root(c.path, c.roots), c.expected) << c.path;
}

}  // namespace
}  // namespace tessaline
