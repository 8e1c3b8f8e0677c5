#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "config/app_env.hpp"
#include "app/dotenv.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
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
  fs::path a = dir.path() / "project" / ".env";
  fs::path b = dir.path() / ".env-parent" / ".env";
  fs::create_directories(a);  // a folder named .env is skipped silently
  fs::path work = dir.path() / "work" / "deep";
  fs::create_directories(work);

  testing::internal::CaptureStderr();
  load_env_files({a, b}, work);
  std::string none = testing::internal::GetCapturedStderr();
  EXPECT_EQ(none, "[dotenv] no .env file found (looked in [\"" + a.string() + "\", \"" + b.string() + "\"])\n");

  ::unsetenv("MAIN_VITE_T_UP");
  write(dir.path() / "work" / ".env", "MAIN_VITE_T_UP=found\n");
  testing::internal::CaptureStderr();
  load_env_files({a, b}, work);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[dotenv] loaded " + (dir.path() / "work" / ".env").string() + "\n");
  EXPECT_STREQ(std::getenv("MAIN_VITE_T_UP"), "found");

  // A faulty candidate is reported and the search goes on; a faulty upward file is "not found".
  write(b, "=nokey\n");
  write(dir.path() / "work" / ".env", "broken line\n");
  testing::internal::CaptureStderr();
  load_env_files({a, b}, work);
  std::string lines = testing::internal::GetCapturedStderr();
  EXPECT_NE(lines.find("[dotenv] failed to load " + b.string() + ": "), std::string::npos);
  EXPECT_NE(lines.find("[dotenv] no .env file found"), std::string::npos);
}

}  // namespace
}  // namespace tessaline
