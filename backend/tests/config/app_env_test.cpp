#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "config/app_env.hpp"
#include "app/dotenv.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

// Owner-only writable whatever the umask, as a user's own .env is.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST(EnvValue, TrimsAndFallsBackToTheBuiltInDefault) {
  ::setenv("MAIN_VITE_SUPABASE_AVATAR_BUCKET", "  bucket-a \t", 1);
  EXPECT_EQ(env_value("MAIN_VITE_SUPABASE_AVATAR_BUCKET"), "bucket-a");
  ::setenv("MAIN_VITE_SUPABASE_AVATAR_BUCKET", "   ", 1);
  EXPECT_EQ(env_value("MAIN_VITE_SUPABASE_AVATAR_BUCKET"), "profile-avatars");
  ::setenv("MAIN_VITE_SUPABASE_AVATAR_BUCKET", "", 1);
  EXPECT_EQ(env_value("MAIN_VITE_SUPABASE_AVATAR_BUCKET"), "profile-avatars");
  ::setenv("MAIN_VITE_SUPABASE_AVATAR_BUCKET", "\xe3\x80\x80x\xc2\xa0", 1);  // ideographic and no-break spaces
  EXPECT_EQ(env_value("MAIN_VITE_SUPABASE_AVATAR_BUCKET"), "x");
  ::setenv("MAIN_VITE_SUPABASE_AVATAR_BUCKET", "bad\xff", 1);  // not Unicode: the default
  EXPECT_EQ(env_value("MAIN_VITE_SUPABASE_AVATAR_BUCKET"), "profile-avatars");
  ::unsetenv("MAIN_VITE_SUPABASE_AVATAR_BUCKET");

  ::unsetenv("MAIN_VITE_SUPABASE_REDIRECT_URL");
  EXPECT_EQ(env_value("MAIN_VITE_SUPABASE_REDIRECT_URL"), "tessaline://auth/callback");
  ::unsetenv("MAIN_VITE_SUPABASE_INSTALL_REPORT_FUNCTION");
  EXPECT_EQ(env_value("MAIN_VITE_SUPABASE_INSTALL_REPORT_FUNCTION"), "");
  EXPECT_EQ(env_value("MAIN_VITE_SUPABASE_FEEDBACK_FUNCTION"), "submit-feedback");
}

TEST(EnvValue, TheBackEndModeFollowsTheConfiguration) {
  AppEnvConfig hosted;
  hosted.supabase_url = "https://x.example";
  EXPECT_FALSE(hosted.firebase_mode());
  AppEnvConfig own = hosted;
  own.api_url = "https://api.example";
  EXPECT_FALSE(own.firebase_mode());
  own.firebase_api_key = "key";
  EXPECT_TRUE(own.firebase_mode());
}

TEST(Dotenv, ParsesQuotesEscapesCommentsAndReferences) {
  TempDir dir;
  ScopedEnv home{{"HOME", dir.path().string()}};
  ::unsetenv("MAIN_VITE_T_A");
  ::unsetenv("MAIN_VITE_T_B");
  ::unsetenv("MAIN_VITE_T_C");
  ::unsetenv("MAIN_VITE_T_D");
  ::unsetenv("MAIN_VITE_T_E");
  write(dir.path() / ".env",
        "\xEF\xBB\xBF# comment\n"
        "MAIN_VITE_T_A=plain value # trailing comment\n"
        "export MAIN_VITE_T_B='single $NOT'\n"
        "MAIN_VITE_T_C=\"line\\nbreak ${MAIN_VITE_T_A}\"\n"
        "\n"
        "MAIN_VITE_T_D=$MAIN_VITE_T_A-x\n");
  ASSERT_TRUE(load_dotenv_file(dir.path() / ".env"));
  EXPECT_STREQ(std::getenv("MAIN_VITE_T_A"), "plain value");
  EXPECT_STREQ(std::getenv("MAIN_VITE_T_B"), "single $NOT");
  EXPECT_STREQ(std::getenv("MAIN_VITE_T_C"), "line\nbreak plain value");
  EXPECT_STREQ(std::getenv("MAIN_VITE_T_D"), "plain value-x");
}

TEST(Dotenv, AnExistingVariableKeepsItsValueAndAFaultyLineKeepsEarlierKeys) {
  TempDir dir;
  ScopedEnv home{{"HOME", dir.path().string()}};
  ::setenv("MAIN_VITE_T_KEEP", "from-environment", 1);
  ::unsetenv("MAIN_VITE_T_EARLY");
  ::unsetenv("MAIN_VITE_T_LATE");
  write(dir.path() / ".env",
        "MAIN_VITE_T_KEEP=from-file\nMAIN_VITE_T_EARLY=1\nthis line is not valid secret-value\nMAIN_VITE_T_LATE=2\n");
  auto loaded = load_dotenv_file(dir.path() / ".env");
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().find("secret-value"), std::string::npos) << "the failing line must not be quoted";
  EXPECT_STREQ(std::getenv("MAIN_VITE_T_KEEP"), "from-environment");
  EXPECT_STREQ(std::getenv("MAIN_VITE_T_EARLY"), "1");
  EXPECT_EQ(std::getenv("MAIN_VITE_T_LATE"), nullptr);
}

TEST(Dotenv, StartUpSearchLogsWhatItDid) {
  TempDir dir;
  ScopedEnv home{{"HOME", dir.path().string()}};
  fs::path a = dir.path() / "project" / ".env";
  fs::path b = dir.path() / ".env-parent" / ".env";
  fs::create_directories(a);  // a folder named .env is skipped silently
  fs::path work = dir.path() / "work" / "deep";
  fs::create_directories(work);

  ::testing::internal::CaptureStderr();
  load_env_files({a, b}, work);
  std::string none = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(none, "[dotenv] no .env file found (looked in [\"" + a.string() + "\", \"" + b.string() + "\"])\n");

  ::unsetenv("MAIN_VITE_T_UP");
  write(dir.path() / "work" / ".env", "MAIN_VITE_T_UP=found\n");
  ::testing::internal::CaptureStderr();
  load_env_files({a, b}, work);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[dotenv] loaded " + (dir.path() / "work" / ".env").string() + "\n");
  EXPECT_STREQ(std::getenv("MAIN_VITE_T_UP"), "found");

  // A faulty candidate is reported and the search goes on; a faulty upward file is "not found".
  write(b, "=nokey\n");
  write(dir.path() / "work" / ".env", "broken line\n");
  ::testing::internal::CaptureStderr();
  load_env_files({a, b}, work);
  std::string lines = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(lines.find("[dotenv] failed to load " + b.string() + ": "), std::string::npos);
  EXPECT_NE(lines.find("[dotenv] no .env file found"), std::string::npos);
}

TEST(Dotenv, AFileOthersCanWriteIsSkippedWithItsReason) {
  TempDir dir;
  ScopedEnv home{{"HOME", dir.path().string()}};
  const fs::path good = dir.path() / "good.env";
  write(good, "MAIN_VITE_T_TRUST=from-file\n");
  const fs::path shared = dir.path() / "shared.env";
  write(shared, "MAIN_VITE_T_TRUST=planted\n");
  const fs::path link_to_shared = dir.path() / "link-shared" / ".env";
  fs::create_directories(link_to_shared.parent_path());
  fs::create_symlink(shared, link_to_shared);
  const fs::path link_to_good = dir.path() / "link-good" / ".env";
  fs::create_directories(link_to_good.parent_path());
  fs::create_symlink(good, link_to_good);
  const fs::path fifo = dir.path() / "fifo.env";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    const char* name;
    fs::path path;
    fs::perms mode;  // of the file the path leads to
    const char* reason;  // nullptr: loaded
  } cases[] = {
      {"owner only", good, fs::perms::owner_read | fs::perms::owner_write, nullptr},
      {"read by all", good, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, nullptr},
      {"group-writable", shared, fs::perms::owner_all | fs::perms::group_write, "writable by group or others"},
      {"world-writable", shared, fs::perms::owner_read | fs::perms::others_write, "writable by group or others"},
      {"link to a world-writable file", link_to_shared, fs::perms::owner_read | fs::perms::others_write, "a link"},
      {"link to an owner-only file", link_to_good, fs::perms::owner_read | fs::perms::owner_write, "a link"},
      {"pipe", fifo, fs::perms::owner_read | fs::perms::owner_write, "not a regular file"},
  };
  for (const auto& c : cases) {
    fs::permissions(c.path, c.mode);  // follows links
    ::unsetenv("MAIN_VITE_T_TRUST");
    std::string refused;
    auto loaded = load_dotenv_file(c.path, &refused);
    if (c.reason == nullptr) {
      EXPECT_TRUE(loaded.has_value()) << c.name;
      EXPECT_STREQ(std::getenv("MAIN_VITE_T_TRUST"), "from-file") << c.name;
    } else {
      EXPECT_FALSE(loaded.has_value()) << c.name;
      EXPECT_EQ(refused, c.reason) << c.name;
      EXPECT_EQ(std::getenv("MAIN_VITE_T_TRUST"), nullptr) << c.name;
    }
  }

  // Only root can give a file away; elsewhere the owner rule is checked on its own.
  struct stat st {};
  ASSERT_EQ(::stat(good.c_str(), &st), 0);
  st.st_uid = ::geteuid() + 1;
  EXPECT_EQ(dotenv_refusal(st, ::geteuid()), "owned by another user");
  st.st_uid = 0;
  EXPECT_EQ(dotenv_refusal(st, ::geteuid()), std::nullopt);
  if (::geteuid() == 0) {
    const fs::path other = dir.path() / "other.env";
    write(other, "MAIN_VITE_T_TRUST=planted\n");
    ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
    std::string refused;
    EXPECT_FALSE(load_dotenv_file(other, &refused).has_value());
    EXPECT_EQ(refused, "owned by another user");
  }
}

// The folders above a .env are checked as ssh checks those of its configuration: from the
// file's own up to the home folder, or up to the root for a file outside it, resolved links
// included; a sticky folder such as /tmp is refused like any other others can write.
TEST(Dotenv, AFileIsTrustedOnlyThroughFoldersNoOneElseCanChange) {
  TempDir dir;
  constexpr auto kOpen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
  constexpr auto kShared = fs::perms::all;
  struct Case {
    const char* name;
    const char* shared;  // a folder made 0777 (none when empty), relative to the case's home
    const char* home;    // HOME, relative to the case's home
    const char* folder;  // the .env's folder, relative to the case's home
    fs::perms mode;      // of that folder
    const char* refused_folder;  // the folder named in the reason, relative to the case's home; nullptr: loaded
  } cases[] = {
      {"own folder", "", ".", "p", kOpen, nullptr},
      {"group-writable folder", "", ".", "p", kOpen | fs::perms::group_write, "p"},
      {"others-writable folder", "", ".", "p", kOpen | fs::perms::others_write, "p"},
      {"sticky folder", "", ".", "p", fs::perms::all | fs::perms::sticky_bit, "p"},
      {"shared folder further up", "shared", ".", "shared/p", kOpen, "shared"},
      {"shared folder above the home folder", "shared", "shared/me", "shared/me/p", kOpen, nullptr},
      {"shared home folder", "shared", "shared", "shared/p", kOpen, "shared"},
      {"link to a folder in a shared one", "shared", ".", "link", kOpen, "shared"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const fs::path base = dir.path() / std::to_string(i);
    fs::create_directories(base);
    if (*c.shared) {
      fs::create_directories(base / c.shared);
      fs::permissions(base / c.shared, kShared);
    }
    const fs::path folder = std::string(c.folder) == "link" ? base / c.shared / "p" : base / c.folder;
    write(folder / ".env", "MAIN_VITE_T_FOLDER=loaded\n");
    fs::permissions(folder, c.mode);
    if (std::string(c.folder) == "link") fs::create_directory_symlink(folder, base / "link");
    ScopedEnv home{{"HOME", (base / c.home).string()}};
    ::unsetenv("MAIN_VITE_T_FOLDER");
    std::string refused;
    auto loaded = load_dotenv_file(base / c.folder / ".env", &refused);
    if (c.refused_folder == nullptr) {
      EXPECT_TRUE(loaded.has_value()) << c.name << ": " << refused;
      EXPECT_STREQ(std::getenv("MAIN_VITE_T_FOLDER"), "loaded") << c.name;
    } else {
      EXPECT_FALSE(loaded.has_value()) << c.name;
      EXPECT_EQ(refused, "its folder " + (base / c.refused_folder).string() + " is writable by group or others") << c.name;
      EXPECT_EQ(std::getenv("MAIN_VITE_T_FOLDER"), nullptr) << c.name;
    }
  }

  // Outside the home folder every folder up to the root is checked.
  const fs::path outside = dir.path() / "outside";
  write(outside / ".env", "MAIN_VITE_T_FOLDER=loaded\n");
  ScopedEnv home{{"HOME", (dir.path() / "0").string()}};
  fs::permissions(dir.path(), kShared);
  ::unsetenv("MAIN_VITE_T_FOLDER");
  std::string refused;
  EXPECT_FALSE(load_dotenv_file(outside / ".env", &refused).has_value());
  fs::permissions(dir.path(), fs::perms::owner_all);
  ASSERT_TRUE(refused.starts_with("its folder ") && refused.ends_with(" is writable by group or others")) << refused;
  const fs::path named = refused.substr(11, refused.size() - 11 - 31);
  EXPECT_TRUE(dir.path() == named || std::ranges::mismatch(named, dir.path()).in1 == named.end()) << refused;
  EXPECT_EQ(std::getenv("MAIN_VITE_T_FOLDER"), nullptr);
}

// Only root can give a folder away; the test runs as root in CI.
TEST(Dotenv, AFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  TempDir dir;
  ScopedEnv home{{"HOME", dir.path().string()}};
  const fs::path folder = dir.path() / "theirs";
  write(folder / ".env", "MAIN_VITE_T_FOLDER=planted\n");
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  ::unsetenv("MAIN_VITE_T_FOLDER");
  std::string refused;
  EXPECT_FALSE(load_dotenv_file(folder / ".env", &refused).has_value());
  EXPECT_EQ(refused, "its folder " + folder.string() + " is owned by another user");
  EXPECT_EQ(std::getenv("MAIN_VITE_T_FOLDER"), nullptr);
}

TEST(Dotenv, TheUpwardSearchLogsASkippedFileAndLooksNoFurther) {
  TempDir dir;
  ScopedEnv home{{"HOME", dir.path().string()}};
  const fs::path a = dir.path() / "project" / ".env";
  const fs::path b = dir.path() / "parent" / ".env";
  write(b, "MAIN_VITE_T_SKIP=candidate\n");
  fs::permissions(b, fs::perms::group_write, fs::perm_options::add);
  write(dir.path() / ".env", "MAIN_VITE_T_SKIP=further-up\n");
  const fs::path planted = dir.path() / "shared" / ".env";
  write(planted, "MAIN_VITE_T_SKIP=planted\n");
  fs::permissions(planted, fs::perms::others_write, fs::perm_options::add);
  const fs::path work = dir.path() / "shared" / "work";
  fs::create_directories(work);

  ::unsetenv("MAIN_VITE_T_SKIP");
  ::testing::internal::CaptureStderr();
  load_env_files({a, b}, work);
  const std::string lines = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines, "[dotenv] skipped " + b.string() + ": writable by group or others\n" +
                       "[dotenv] skipped " + planted.string() + ": writable by group or others\n" +
                       "[dotenv] no .env file found (looked in [\"" + a.string() + "\", \"" + b.string() + "\"])\n");
  EXPECT_EQ(std::getenv("MAIN_VITE_T_SKIP"), nullptr);
}

TEST(Dotenv, ReferencesReadOnlyTheFilesOwnNamesAndHostedServiceVariables) {
  TempDir dir;
  ScopedEnv home{{"HOME", dir.path().string()}};
  ::setenv("TESSALINE_T_PRIVATE", "private-value", 1);
  ::setenv("MAIN_VITE_T_BASE", "https://base.example", 1);
  for (const char* name : {"MAIN_VITE_T_LEAK", "MAIN_VITE_T_LOCAL", "MAIN_VITE_T_HOSTED", "MAIN_VITE_T_CHAIN"})
    ::unsetenv(name);
  write(dir.path() / ".env",
        "MAIN_VITE_T_LEAK=https://x.example/?h=${TESSALINE_T_PRIVATE}$HOME\n"
        "LOCAL_PART=abc\n"
        "MAIN_VITE_T_LOCAL=${LOCAL_PART}-$LOCAL_PART\n"
        "MAIN_VITE_T_HOSTED=${MAIN_VITE_T_BASE}/v1\n"
        "MAIN_VITE_T_CHAIN=${MAIN_VITE_T_LOCAL}!\n");
  ASSERT_TRUE(load_dotenv_file(dir.path() / ".env"));
  EXPECT_STREQ(std::getenv("MAIN_VITE_T_LEAK"), "https://x.example/?h=");
  EXPECT_STREQ(std::getenv("MAIN_VITE_T_LOCAL"), "abc-abc");
  EXPECT_STREQ(std::getenv("MAIN_VITE_T_HOSTED"), "https://base.example/v1");
  EXPECT_STREQ(std::getenv("MAIN_VITE_T_CHAIN"), "abc-abc!");
  EXPECT_EQ(std::getenv("LOCAL_PART"), nullptr);
  ::unsetenv("TESSALINE_T_PRIVATE");
  ::unsetenv("MAIN_VITE_T_BASE");
}

}  // namespace
}  // namespace tessaline
