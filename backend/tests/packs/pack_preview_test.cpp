// The Peek Inside commands on a game folder: the pack tree with its limits and order, the file
// reader, sound bank listings, the folder guard, and bank streams served through local-file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>

#include <fmt/format.h>

#include "app/app.hpp"
#include "shell/local_file.hpp"
#include "support/app_fixture.hpp"
#include "support/encoding.hpp"
#include "support/files.hpp"
#include "support/fsb_fixture.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::write_file;

class PackPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = testing::create_test_app(dir_.path());
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
    ASSERT_EQ(text(call("settings_set", {{"key", "minecraftPath"}, {"value", game().string()}})), "true");
    write_file(pack() / "manifest.json", R"({"format_version": 2, "header": {"name": "P"}})");
  }

  fs::path game() const { return dir_.path() / "game"; }
  fs::path pack() const { return game() / "resource_packs" / "Pack"; }
  fs::path outside() const { return dir_.path() / "home"; }

  Result<Json> call(const std::string& name, Json args) { return app_->commands().call(name, std::move(args)); }
  static std::string text(const Result<Json>& reply) { return testing::reply_text(reply); }
  Result<Json> peek(const fs::path& path) { return call("addons_peek", {{"addonPath", path.string()}}); }
  Result<Json> read(const fs::path& path) { return call("addons_read_file", {{"filePath", path.string()}}); }
  Result<Json> inspect(const fs::path& path) { return call("addons_inspect_fsb", {{"filePath", path.string()}}); }

  LocalFileResponse serve(const fs::path& path, std::string query = "") {
    std::string uri = "/local-file/file?path=" + encoding::form_encode(path.string()) + query;
    return serve_local_file(app_->services(), {uri, {}});
  }

  TempDir dir_;
  ScopedEnv env_{{"APPDATA", (dir_.path() / "appdata").string()},
                 {"LOCALAPPDATA", (dir_.path() / "localappdata").string()}};
  std::unique_ptr<App> app_;
};

// ------------------------------------------------------------------ tree

TEST_F(PackPreview, TreeListsFoldersFirstByLowerCasedNameAndLeavesOutClutter) {
  fs::remove(pack() / "manifest.json");
  for (const char* file : {"README.md", "Pack_Icon.png", "manifest.json", "textures/a.png", "Scripts/main.js",
                           "Thumbs.db", ".git", "node_modules/x/index.js", ".GIT/HEAD", "thumbs.db/inside.txt",
                           "textures/.DS_Store", "zeta.txt", "Zeta.txt"})
    write_file(pack() / file, "12345");
  fs::create_directories(outside() / "far");
  write_file(outside() / "far" / "deep.txt", "x");
  fs::create_directory_symlink(outside() / "far", pack() / "linked");

  auto reply = peek(pack());
  ASSERT_TRUE(reply) << reply.error();
  const std::string link_size = std::to_string((outside() / "far").string().size());
  EXPECT_EQ(json::to_compact(*reply),
            std::string(R"({"tree":[)") +
                R"({"children":[{"name":"main.js","size":5,"type":"file"}],"name":"Scripts","type":"dir"},)" +
                R"({"children":[{"name":"a.png","size":5,"type":"file"}],"name":"textures","type":"dir"},)" +
                R"({"children":[{"name":"inside.txt","size":5,"type":"file"}],"name":"thumbs.db","type":"dir"},)" +
                R"({"name":".git","size":5,"type":"file"},)" +
                R"({"name":"linked","size":)" + link_size + R"(,"type":"file"},)" +
                R"({"name":"manifest.json","size":5,"type":"file"},)" +
                R"({"name":"Pack_Icon.png","size":5,"type":"file"},)" +
                R"({"name":"README.md","size":5,"type":"file"},)" +
                // Equal lower-cased names keep the listing's order: either may come first.
                R"({"name":")" + (*reply)["tree"][8]["name"].get<std::string>() + R"(","size":5,"type":"file"},)" +
                R"({"name":")" + (*reply)["tree"][9]["name"].get<std::string>() + R"(","size":5,"type":"file"}],)" +
                R"("truncated":false})");
  std::set<std::string> zetas = {(*reply)["tree"][8]["name"], (*reply)["tree"][9]["name"]};
  EXPECT_EQ(zetas, (std::set<std::string>{"zeta.txt", "Zeta.txt"}));
}

TEST_F(PackPreview, TreeStopsAtTenThousandEntriesBreadthFirst) {
  fs::remove(pack() / "manifest.json");
  // One folder with one file, and root files: 1 + 9,998 + 1 entries.
  write_file(pack() / "d" / "last.txt", "");
  for (int i = 0; i < 9998; ++i) write_file(pack() / fmt::format("f{:05}", i), "");
  auto full = peek(pack());
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ((*full)["truncated"], false);
  EXPECT_EQ((*full)["tree"].size(), 9999u);
  EXPECT_EQ((*full)["tree"][0]["children"].size(), 1u);

  // One more root file: the folder's file is the 10,001st entry in breadth-first order.
  write_file(pack() / "f99999", "");
  auto cut = peek(pack());
  ASSERT_TRUE(cut) << cut.error();
  EXPECT_EQ((*cut)["truncated"], true);
  EXPECT_EQ((*cut)["tree"].size(), 10000u);
  EXPECT_EQ((*cut)["tree"][0]["name"], "d");
  EXPECT_EQ((*cut)["tree"][0]["children"], Json::array());
  EXPECT_EQ((*cut)["tree"][9999]["name"], "f99999");
}

TEST_F(PackPreview, TreeListsTheTenthLevelWithoutDescendingFurther) {
  fs::path folder = pack();
  for (int level = 1; level <= 12; ++level) {
    folder /= fmt::format("l{}", level);
    write_file(folder / "file.txt", "abc");
  }
  auto reply = peek(pack());
  ASSERT_TRUE(reply) << reply.error();
  const Json* node = &(*reply)["tree"][0];
  for (int level = 1; level < 10; ++level) {
    ASSERT_EQ((*node)["name"], fmt::format("l{}", level));
    node = &(*node)["children"][0];
  }
  EXPECT_EQ((*node)["name"], "l10");
  EXPECT_EQ(json::to_compact((*node)["children"]),
            R"([{"children":[],"name":"l11","type":"dir"},{"name":"file.txt","size":3,"type":"file"}])");
}

// ------------------------------------------------------------------ guard

TEST_F(PackPreview, PathsOutsideThePackFoldersAreRefused) {
  write_file(outside() / "secret.txt", "mine");
  write_file(outside() / "manifest.json", "{}");
  const fs::path cases[] = {
      outside() / "secret.txt",
      pack() / ".." / ".." / ".." / "home" / "secret.txt",
      game() / "resource_packs",  // a content folder itself
      pack() / "missing.txt",
      "",
  };
  for (const auto& path : cases) {
    EXPECT_EQ(text(peek(path)), "null") << path;
    EXPECT_EQ(text(call("addons_pack_details", {{"packPath", path.string()}})), "null") << path;
    EXPECT_EQ(text(read(path)), "error: This file is not inside an installed pack.") << path;
    EXPECT_EQ(text(inspect(path)), "error: This file is not inside an installed pack.") << path;
  }
  EXPECT_EQ(text(peek(outside())), "null");
  // Inside, the same commands answer.
  EXPECT_NE(text(peek(pack())), "null");
  EXPECT_NE(text(call("addons_pack_details", {{"packPath", pack().string()}})), "null");
}

// ------------------------------------------------------------------ file reader

TEST_F(PackPreview, ReadsTextUpToTheLimitAndTellsBinaryFiles) {
  const std::size_t limit = 524'288;
  struct Case {
    const char* name;
    std::string bytes;
    std::string want_content;
    bool binary;
    bool truncated;
  } cases[] = {
      {"limit.txt", std::string(limit, 'a'), std::string(limit, 'a'), false, false},
      {"over.txt", std::string(limit, 'a') + "b", std::string(limit, 'a'), false, true},
      {"far_over.txt", std::string(limit + 5000, 'c'), std::string(limit, 'c'), false, true},
      {"zero_8191.bin", std::string(8191, 'x') + '\0' + "tail", "", true, false},
      {"zero_8192.bin", std::string(8192, 'x') + '\0' + "tail", std::string(8192, 'x') + '\0' + "tail", false, false},
      {"empty.txt", "", "", false, false},
      {"latin1.lang", "caf\xE9=1", "caf\xEF\xBF\xBD=1", false, false},
      // A character cut by the limit becomes one replacement character.
      {"cut_char.txt", std::string(limit - 1, 'a') + "\xC3\xA9", std::string(limit - 1, 'a') + "\xEF\xBF\xBD", false, true},
  };
  for (const auto& c : cases) {
    write_file(pack() / c.name, c.bytes);
    auto reply = read(pack() / c.name);
    ASSERT_TRUE(reply) << c.name << ": " << reply.error();
    EXPECT_EQ((*reply)["binary"], c.binary) << c.name;
    EXPECT_EQ((*reply)["truncated"], c.truncated) << c.name;
    EXPECT_EQ((*reply)["size"], c.bytes.size()) << c.name;
    EXPECT_TRUE((*reply)["content"].get<std::string>() == c.want_content) << c.name;
  }
  auto small = read(pack() / "empty.txt");
  EXPECT_EQ(text(small), R"({"binary":false,"content":"","size":0,"truncated":false})");

  fs::create_directories(pack() / "textures");
  EXPECT_EQ(text(read(pack() / "textures")), "error: Not a file");
  // A pipe would block the reader until someone writes to it.
  ASSERT_EQ(::mkfifo((pack() / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(text(read(pack() / "pipe")), "error: Not a file");
}

// ------------------------------------------------------------------ sound banks

std::string float_bank(std::size_t bytes) {
  testing::FixtureBank bank;
  bank.codec = 5;
  bank.streams = {{.data = std::string(bytes, '\x11'), .rate = 48000, .channels = 1, .name = "hit"}};
  return testing::write_fsb5(bank);
}

TEST_F(PackPreview, InspectsSoundBanksInsideThePack) {
  write_file(pack() / "sounds" / "bank.fsb", float_bank(1000));
  write_file(pack() / "sounds" / "not_a_bank.fsb", "RIFF....");
  EXPECT_EQ(text(inspect(pack() / "sounds" / "bank.fsb")),
            R"({"format":"PcmFloat","num_streams":1,"streams":[{"index":0,"name":"hit"}]})");
  EXPECT_EQ(text(inspect(pack() / "sounds" / "not_a_bank.fsb")),
            "error: Failed to parse FSB sound bank: the file does not start with \"FSB5\"");
  fs::create_directories(pack() / "sounds" / "folder.fsb");
  EXPECT_EQ(text(inspect(pack() / "sounds" / "folder.fsb")).rfind("error: Could not read file: ", 0), 0u);
}

TEST_F(PackPreview, LocalFileServesBankStreamsAsPlayableAudio) {
  testing::FixtureBank three;
  three.codec = 5;
  three.streams = {{.data = std::string(1024, 'a'), .rate = 48000},
                   {.data = std::string(64, 'b'), .rate = 48000},
                   {.data = std::string(32, 'c'), .rate = 48000}};
  write_file(pack() / "sounds" / "three.fsb", testing::write_fsb5(three));
  write_file(pack() / "sounds" / "hit.fsb", float_bank(1000));
  auto encoded = testing::encode_bank_vorbis(testing::tone(2, 4800, 48000), 48000, -0.1f);
  testing::FixtureBank vorbis;
  vorbis.codec = 15;
  vorbis.streams = {{.data = encoded.packets,
                     .rate = 48000,
                     .channels = 2,
                     .num_samples = encoded.num_samples,
                     .vorbis_setup_id = encoded.setup_id}};
  write_file(pack() / "sounds" / "music.fsb", testing::write_fsb5(vorbis));
  vorbis.streams[0].vorbis_setup_id = 42;
  const std::string unknown_setup = testing::write_fsb5(vorbis);
  write_file(pack() / "sounds" / "unknown.fsb", unknown_setup);

  struct Case {
    const char* file;
    std::string query;
    std::string type;
    std::size_t size;
  } cases[] = {
      {"hit.fsb", "", "audio/wav", 1044},
      {"three.fsb", "", "audio/wav", 44 + 1024},
      {"three.fsb", "&stream=1", "audio/wav", 44 + 64},
      {"three.fsb", "&stream=5", "audio/wav", 44 + 1024},
      {"three.fsb", "&stream=x", "audio/wav", 44 + 1024},
      {"music.fsb", "&stream=0", "audio/ogg", 0},
  };
  for (const auto& c : cases) {
    auto response = serve(pack() / "sounds" / c.file, c.query);
    EXPECT_EQ(response.status, 200) << c.file << c.query;
    EXPECT_EQ(response.header("Content-Type"), c.type) << c.file << c.query;
    const std::string body = response.read_body();
    if (c.size) { EXPECT_EQ(body.size(), c.size) << c.file << c.query; }
    if (c.type == "audio/ogg") { EXPECT_EQ(body.substr(0, 4), "OggS"); }
  }

  // What cannot be decoded is sent as it is, with one line on standard error.
  ::testing::internal::CaptureStderr();
  auto raw = serve(pack() / "sounds" / "unknown.fsb");
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(raw.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(raw.read_body(), unknown_setup);
  EXPECT_EQ(log, "Failed to decode FSB stream: Failed to decode FSB stream 0: failed to encode Vorbis stream\n");
}

}  // namespace
}  // namespace tessaline
