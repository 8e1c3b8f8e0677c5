#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <set>

#include "export/export_archive.hpp"
#include "export/zip_writer.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_command;
using testing::write_file;
using Names = std::set<std::string>;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Entry names and contents in the order the archive holds them.
std::vector<std::pair<std::string, std::string>> entries_in_order(const fs::path& archive) {
  std::vector<std::pair<std::string, std::string>> out;
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (zip == nullptr) {
    ADD_FAILURE() << "cannot open " << archive << ": libzip error " << error;
    return out;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat);
    std::string data(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    EXPECT_EQ(zip_fread(file, data.data(), stat.size), static_cast<zip_int64_t>(stat.size)) << stat.name;
    zip_fclose(file);
    out.emplace_back(stat.name, std::move(data));
  }
  zip_close(zip);
  return out;
}

// The same by name.
std::map<std::string, std::string> entries_of(const fs::path& archive) {
  const auto entries = entries_in_order(archive);
  return {entries.begin(), entries.end()};
}

// Incompressible bytes from a seeded generator.
struct Noise {
  explicit Noise(std::uint64_t seed) : random(seed) {}
  std::string operator()(std::size_t size) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
  }
  std::size_t below(std::size_t limit) { return static_cast<std::size_t>(random() % limit); }
  std::mt19937_64 random;
};

Names names_of(const fs::path& archive) {
  Names names;
  for (const auto& [name, data] : entries_of(archive)) names.insert(name);
  return names;
}

std::string manifest(std::string_view uuid, std::string_view version = "[1, 0, 0]") {
  return std::string(R"({"format_version": 2, "header": {"name": "P", "uuid": ")") + std::string(uuid) +
         R"(", "version": )" + std::string(version) + "}}";
}

class ExportArchives : public ::testing::Test {
 protected:
  fs::path at(const std::string& relative) const { return dir_.path() / relative; }
  TempDir dir_;
};

TEST_F(ExportArchives, AddonArchiveHasItsFilesAtTheTopWithFixedEntryOptions) {
  const fs::path pack = at("packs/My Pack");
  write_file(pack / "manifest.json", manifest("a-1"));
  write_file(pack / "textures/blocks/stone.png", std::string(3000, 'x'));
  write_file(pack / "textures/readme.txt", "hello");
  write_file(pack / std::string("texts/bad\xff.lang"), "k=v");
  fs::create_directories(pack / "empty/inner");
  const fs::path output = at("out/My Pack.mcpack");
  fs::create_directories(output.parent_path());

  auto result = exports::export_addon_archive(pack, output);
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(result.message, "Exported to " + output.string());

  auto [tested, status] = run_command("unzip -t " + quoted(output));
  EXPECT_EQ(status, 0) << tested;
  auto [listing, listed] = run_command("zipinfo " + quoted(output));
  ASSERT_EQ(listed, 0) << listing;
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
    if (listing.compare(start, 1, "-") == 0 || listing.compare(start, 1, "d") == 0)
      lines.push_back(listing.substr(start, end - start));
  ASSERT_EQ(lines.size(), 4u) << listing;
  // The files of a folder come before those of its sub-folders: the manifest is first.
  EXPECT_TRUE(lines.front().ends_with(" manifest.json")) << listing;
  for (const auto& line : lines) {
    EXPECT_TRUE(line.starts_with("-rw-r--r--")) << line;
    EXPECT_NE(line.find(" defN 80-Jan-01 00:00 "), std::string::npos) << line;
  }

  EXPECT_EQ(entries_of(output), (std::map<std::string, std::string>{
                                    {"manifest.json", manifest("a-1")},
                                    {"textures/blocks/stone.png", std::string(3000, 'x')},
                                    {"textures/readme.txt", "hello"},
                                    {"texts/bad\xef\xbf\xbd.lang", "k=v"},
                                }));
  EXPECT_EQ(testing::mode_of(output), 0644u);
}

TEST_F(ExportArchives, FailuresKeepTheEarlierArchiveAndLeaveNoTemporaryFile) {
  const fs::path pack = at("pack");
  write_file(pack / "manifest.json", manifest("a-1"));
  write_file(pack / "a.txt", std::string(100'000, 'a'));
  write_file(pack / "sub/b.txt", "b");
  const fs::path out = at("out");
  write_file(out / "Pack.mcpack", "the earlier archive");
  auto only_earlier_archive = [&] {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(out)) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"Pack.mcpack"});
    EXPECT_EQ(read_file(out / "Pack.mcpack"), "the earlier archive");
  };

  EXPECT_EQ(exports::export_addon_archive(at("gone"), out / "Pack.mcpack"),
            (CommandResult{false, "Addon folder not found"}));
  EXPECT_EQ(exports::export_addon_archive(pack, at("missing/Pack.mcpack")),
            (CommandResult{false, "Failed to export addon: No such file or directory (os error 2)"}));
  EXPECT_EQ(exports::export_world_archive(pack, out, {}),
            (CommandResult{false, "Failed to export world: Is a directory (os error 21)"}));
  // Two names that read the same once made valid text cannot both go in.
  const fs::path twins = at("twins");
  write_file(twins / std::string("a\xff.txt"), "1");
  write_file(twins / std::string("a\xfe.txt"), "2");
  EXPECT_EQ(exports::export_addon_archive(twins, out / "Pack.mcpack"),
            (CommandResult{false, "Failed to write zip header for a\xef\xbf\xbd.txt: File already exists"}));
  only_earlier_archive();

  // A complete archive replaces the earlier file.
  ASSERT_TRUE(exports::export_addon_archive(pack, out / "Pack.mcpack").success);
  EXPECT_EQ(names_of(out / "Pack.mcpack"), (Names{"manifest.json", "a.txt", "sub/b.txt"}));
}

TEST_F(ExportArchives, TheTemporaryArchiveIsRecordedWhileItExists) {
  const fs::path pack = at("pack");
  write_file(pack / "manifest.json", manifest("a-1"));
  const fs::path out = at("out");
  fs::create_directories(out);
  const LeftoverRecords records(at("data/unfinished"));
  auto listed = [](const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    return files;
  };

  for (const bool finished : {true, false}) {
    auto writer = exports::ZipWriter::create(out / "Pack.mcpack", &records);
    ASSERT_TRUE(writer) << writer.error();
    const auto temporary = listed(out);
    ASSERT_EQ(temporary.size(), 1u);
    EXPECT_TRUE(temporary[0].filename().string().starts_with(".Pack.mcpack.")) << temporary[0];
    const auto recorded = listed(records.folder());
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(read_file(recorded[0]), temporary[0].string());
    if (finished) ASSERT_TRUE((*writer)->finish());
    writer->reset();  // a dropped writer is a failed archive
    EXPECT_TRUE(listed(records.folder()).empty()) << (finished ? "finished" : "dropped");
    EXPECT_EQ(listed(out), finished ? std::vector<fs::path>{out / "Pack.mcpack"} : std::vector<fs::path>{});
    fs::remove(out / "Pack.mcpack");
  }
}

TEST_F(ExportArchives, LinksPipesAndSocketsAreLeftOutAndNothingOutsideTheItemIsRead) {
  const fs::path secret = at("elsewhere/passwd");
  write_file(secret, "root:x:0:0:secret-bytes");
  write_file(at("elsewhere/inner/more.txt"), "more-secret-bytes");
  const fs::path pack = at("pack");
  write_file(pack / "manifest.json", manifest("a-1"));
  write_file(pack / "sub/b.txt", "b");
  fs::create_symlink(secret, pack / "x.txt");
  fs::create_symlink("../manifest.json", pack / "sub/inside-link.json");
  fs::create_directory_symlink(at("elsewhere/inner"), pack / "sub/folder-link");
  fs::create_directory_symlink(pack / "sub", pack / "sub/z-link");
  ASSERT_EQ(::mkfifo((pack / "sub/pipe").c_str(), 0600), 0);
  const fs::path socket_path = pack / "sub/socket";
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const fs::path output = at("Pack.mcpack");
  auto result = exports::export_addon_archive(pack, output);
  ::close(fd);
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(names_of(output), (Names{"manifest.json", "sub/b.txt"}));
  const std::string bytes = read_file(output);
  EXPECT_EQ(bytes.find("secret-bytes"), std::string::npos);

  // The same walk serves a world's archive.
  const fs::path world = at("games/com.mojang/minecraftWorlds/w1");
  write_file(world / "levelname.txt", "W");
  fs::create_symlink(secret, world / "db.txt");
  ASSERT_TRUE(exports::export_world_archive(world, at("W.mcworld"), {}).success);
  EXPECT_EQ(names_of(at("W.mcworld")), (Names{"levelname.txt"}));
}

TEST_F(ExportArchives, AnEmptyFolderGivesAnEmptyArchive) {
  fs::create_directories(at("empty/only/folders"));
  write_file(at("Empty.mcpack"), "earlier");
  ASSERT_TRUE(exports::export_addon_archive(at("empty"), at("Empty.mcpack")).success);
  EXPECT_EQ(read_file(at("Empty.mcpack")), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  EXPECT_TRUE(names_of(at("Empty.mcpack")).empty());
}

// A world in game folder A, the same packs installed in A and B in various versions.
TEST_F(ExportArchives, WorldArchiveCarriesTheReferencedPacksFoundInTheGameFolders) {
  const fs::path a = at("A");
  const fs::path b = at("B");
  const fs::path world = a / "minecraftWorlds/W1";
  write_file(world / "level.dat", "level");
  write_file(world / "db/000001.ldb", "chunks");
  write_file(world / "resource_packs/Inner/manifest.json", manifest("in-world"));
  write_file(world / "world_resource_packs.json",
             "\xEF\xBB\xBF" R"([
               {"pack_id": "same-version", "version": [1, 0, 0]},
               {"pack_id": "exact-wins", "version": [1, 0, 0]},
               {"pack_id": "in-world", "version": [1, 0, 0]},
               {"pack_id": "nowhere", "version": [1, 0, 0]},
               {"pack_id": "first-of-name"},
               {"pack_id": "second-of-name"},
               "not an object", {"pack_id": 7}
             ])");
  write_file(world / "world_behavior_packs.json", R"([{"pack_id": "dev-behaviour", "version": [2, 1, 0]}])");

  write_file(a / "resource_packs/OwnCopy/manifest.json", manifest("same-version"));
  write_file(a / "resource_packs/OwnCopy/textures/a.png", "own");
  write_file(b / "resource_packs/OtherCopy/manifest.json", manifest("same-version"));
  write_file(a / "resource_packs/Newer/manifest.json", manifest("exact-wins", "[2, 0, 0]"));
  write_file(b / "resource_packs/Exact/manifest.json", manifest("exact-wins", "\"1.0.0\""));
  write_file(a / "resource_packs/Outer/manifest.json", manifest("in-world"));
  write_file(a / "resource_packs/Same/manifest.json", manifest("first-of-name"));
  write_file(b / "resource_packs/Same/manifest.json", manifest("second-of-name"));
  write_file(b / "resource_packs/Same/second.txt", "second");
  write_file(b / "development_behavior_packs/Dev/manifest.json", manifest("dev-behaviour", "[2, 1, 0]"));
  write_file(b / "development_behavior_packs/Dev/scripts/main.js", "js");

  // B first in the list: the world's own game folder still ranks above it.
  const fs::path output = at("W1.mcworld");
  auto result = exports::export_world_archive(world, output, {b, a});
  ASSERT_TRUE(result.success) << result.message;
  EXPECT_EQ(names_of(output), (Names{
                                  "level.dat",
                                  "db/000001.ldb",
                                  "resource_packs/Inner/manifest.json",
                                  "world_resource_packs.json",
                                  "world_behavior_packs.json",
                                  "resource_packs/OwnCopy/manifest.json",
                                  "resource_packs/OwnCopy/textures/a.png",
                                  "resource_packs/Exact/manifest.json",
                                  "resource_packs/Same/manifest.json",
                                  "behavior_packs/Dev/manifest.json",
                                  "behavior_packs/Dev/scripts/main.js",
                              }));
  EXPECT_EQ(entries_of(output).at("resource_packs/Same/manifest.json"), manifest("first-of-name"));

  // Outside a minecraftWorlds folder no game folder is the world's own: list order decides.
  fs::create_directories(at("loose"));
  fs::copy(world, at("loose/W1"), fs::copy_options::recursive);
  ASSERT_TRUE(exports::export_world_archive(at("loose/W1"), output, {b, a}).success);
  const Names names = names_of(output);
  EXPECT_TRUE(names.contains("resource_packs/OtherCopy/manifest.json"));
  EXPECT_FALSE(names.contains("resource_packs/OwnCopy/manifest.json"));
}

TEST_F(ExportArchives, WorldWithoutReadablePackListsIsExportedAlone) {
  const fs::path world = at("game/minecraftWorlds/W");
  write_file(world / "level.dat", "level");
  write_file(world / "world_resource_packs.json", "[{\"pack_id\": ");
  write_file(world / "world_behavior_packs.json", R"({"pack_id": "x"})");
  ASSERT_TRUE(exports::export_world_archive(world, at("W.mcworld"), {at("game"), at("nothing-here")}).success);
  EXPECT_EQ(names_of(at("W.mcworld")), (Names{"level.dat", "world_resource_packs.json", "world_behavior_packs.json"}));
  EXPECT_EQ(exports::export_world_archive(at("game/minecraftWorlds/gone"), at("W.mcworld"), {}),
            (CommandResult{false, "World folder not found"}));
}

// Entries whose compressed data outgrows the writer's buffers, between small ones: every entry
// reads back whole through both readers, and its local header agrees with the directory.
TEST_F(ExportArchives, LargeEntriesAmongSmallOnesReadBackWhole) {
  Noise noise(7);
  const fs::path world = at("game/minecraftWorlds/W");
  std::map<std::string, std::string> expected = {
      {"a.txt", "first"},
      {"b.bin", noise(3'500'000)},
      {"c.txt", std::string(5000, 'c')},
      {"d.bin", noise(1'100'000)},
      {"e.bin", ""},
      {"f.txt", noise(300)},
  };
  for (const auto& [name, bytes] : expected) write_file(world / name, bytes);

  ASSERT_TRUE(exports::export_world_archive(world, at("W.mcworld"), {}).success);
  auto [tested, status] = run_command("unzip -t " + quoted(at("W.mcworld")));
  EXPECT_EQ(status, 0) << tested;
  EXPECT_EQ(entries_of(at("W.mcworld")), expected);
  int error = 0;
  zip_t* checked = zip_open(at("W.mcworld").c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  EXPECT_NE(checked, nullptr) << "libzip error " << error;
  if (checked) zip_discard(checked);
}

// Many small files that finish out of turn, and large ones whose output passes what a worker
// may hold before its turn: several workers must give the one-worker archive, byte for byte.
TEST_F(ExportArchives, SeveralWorkersWriteTheArchiveOfOneWorker) {
  Noise noise(3);
  const fs::path game = at("game");
  const fs::path world = game / "minecraftWorlds/W";
  write_file(world / "level.dat", "level");
  write_file(world / "db/big.ldb", noise(5'000'000));
  for (int i = 0; i < 300; ++i)
    write_file(world / ("db/" + std::to_string(i) + ".ldb"),
               i % 3 == 0 ? noise(noise.below(40'000)) : std::string(static_cast<std::size_t>(i) * 17, static_cast<char>('a' + i % 26)));
  write_file(world / "db/empty", "");
  write_file(world / "db/middle.ldb", noise(1'500'000));
  write_file(world / "world_resource_packs.json", R"([{"pack_id": "p-1", "version": [1, 0, 0]}])");
  write_file(game / "resource_packs/P/manifest.json", manifest("p-1"));
  for (int i = 0; i < 40; ++i) write_file(game / ("resource_packs/P/textures/" + std::to_string(i) + ".png"), noise(3000));

  ASSERT_TRUE(exports::export_world_archive(world, at("one.mcworld"), {game}, nullptr, 1).success);
  const auto expected = entries_in_order(at("one.mcworld"));
  ASSERT_EQ(expected.size(), 346u);
  for (const auto& [name, data] : expected) EXPECT_EQ(data, read_file(name.starts_with("resource_packs/")
                                                                         ? game / name : world / name)) << name;
  for (const std::size_t workers : {2, 4, 7}) {
    const fs::path output = at("parallel.mcworld");
    ASSERT_TRUE(exports::export_world_archive(world, output, {game}, nullptr, workers).success) << workers;
    EXPECT_EQ(entries_in_order(output), expected) << workers << " workers";
    EXPECT_TRUE(read_file(output) == read_file(at("one.mcworld"))) << workers << " workers";
    auto [tested, status] = run_command("unzip -tq " + quoted(output));
    EXPECT_EQ(status, 0) << tested;
  }
}

// Files that cannot be read, one early and one late: whichever worker fails first, the failure
// told is the first in the archive's order, and no archive is left.
TEST_F(ExportArchives, TheFirstUnreadableFileInArchiveOrderIsTheFailure) {
  for (const std::size_t workers : {1, 4}) {
    std::vector<std::pair<std::string, fs::path>> files;
    for (int i = 0; i < 60; ++i) {
      const fs::path file = at("files/" + std::to_string(i));
      // The early file is large, so a worker is still on it when the late one fails.
      if (i != 10 && i != 50) write_file(file, i == 9 ? std::string(2'000'000, 'x') : std::to_string(i));
      files.emplace_back("e" + std::to_string(i), file);
    }
    const fs::path output = at("out.zip");
    auto writer = exports::ZipWriter::create(output, nullptr, workers);
    ASSERT_TRUE(writer) << writer.error();
    std::optional<std::string> failure;
    for (const auto& [name, file] : files)
      if (auto added = (*writer)->add_file(name, file, 1); !added) {
        failure = added.error();
        break;
      }
    if (!failure) {
      auto finished = (*writer)->finish();
      ASSERT_FALSE(finished) << workers << " workers";
      EXPECT_TRUE(finished.error().own_text);
      failure = finished.error().message;
    }
    EXPECT_EQ(*failure, "Failed to open file " + files[10].second.string() + ": No such file or directory (os error 2)")
        << workers << " workers";
    writer->reset();
    EXPECT_FALSE(fs::exists(output));
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir_.path())) left.push_back(entry.path());
    EXPECT_EQ(left, std::vector<fs::path>{at("files")});
    fs::remove_all(at("files"));
  }
}

TEST(ExportNames, FileNamesAreMadeSafe) {
  EXPECT_EQ(exports::default_export_file_name("world:abc", "My World"), "My World.mcworld");
  EXPECT_EQ(exports::default_export_file_name("pack:abc", "My Pack"), "My Pack.mcpack");
  EXPECT_EQ(exports::default_export_file_name("abc", "a/b"), "a_b.mcpack");
  EXPECT_EQ(exports::default_export_file_name("abc", "   "), "export.mcpack");
  EXPECT_EQ(exports::default_export_file_name("world:x", std::nullopt), "export.mcworld");
  EXPECT_EQ(exports::default_export_file_name("abc", "  a:b  "), "a_b.mcpack");

  EXPECT_EQ(exports::sanitize_file_name(" \"a*b/c:d<e>f?g\\h|i\tj\x01 "), "_a_b_c_d_e_f_g_h_i_j_");
  EXPECT_EQ(exports::sanitize_file_name("\u00c9t\u00e9 \u65e5\u672c\x7f"), "\u00c9t\u00e9 \u65e5\u672c\x7f");

  std::set<std::string> taken;
  std::vector<std::string> names;
  for (const char* name : {"A/B", "Pack?", "Pack*", "", "   ", "Pack_", "B"})
    names.push_back(exports::bulk_export_file_name(name, ".mcpack", taken));
  EXPECT_EQ(names, (std::vector<std::string>{"A_B.mcpack", "Pack_.mcpack", "Pack_ (2).mcpack", "export.mcpack",
                                             "export (2).mcpack", "Pack_ (3).mcpack", "B.mcpack"}));
}

}  // namespace
}  // namespace tessaline
