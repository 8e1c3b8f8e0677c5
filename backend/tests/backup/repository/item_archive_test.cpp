#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <zip.h>

#include "backup/repository/content.hpp"
#include "backup/repository/item_archive.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// The command's output, and whether it exited with 0.
std::pair<std::string, bool> run(const std::string& command) {
  auto [output, status] = tessaline::testing::run_command(command);
  return {output, status == 0};
}

// A small world folder: level files, a nested db folder, an empty folder.
fs::path make_world(const fs::path& root) {
  const fs::path world = root / "world";
  write_file(world / "level.dat", std::string(2000, 'L'));
  write_file(world / "levelname.txt", "My World");
  write_file(world / "db" / "000001.ldb", std::string(5000, 'd') + "tail");
  write_file(world / "db" / "CURRENT", "MANIFEST-000002\n");
  fs::create_directories(world / "empty");
  return world;
}

fs::path written(const fs::path& dir, const ItemArchive& archive) {
  const fs::path file = dir / "out.zip";
  write_file(file, *archive.read_all());
  return file;
}

TEST(ItemArchive, PackagingTheSameFolderTwiceGivesTheSameBytes) {
  TempDir dir;
  const fs::path world = make_world(dir.path());
  auto first = package_item_archive(world);
  ASSERT_TRUE(first) << first.error();
  for (const auto& entry : fs::recursive_directory_iterator(world))
    fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(50));
  ::chmod((world / "level.dat").c_str(), 0600);
  auto second = package_item_archive(world);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(first->in_memory());
  EXPECT_EQ(first->bytes(), second->bytes());
  EXPECT_EQ(first->sha256(), sha256_hex(first->bytes()));
  EXPECT_EQ(first->size(), first->bytes().size());
}

// Packagings that hand their compressor and buffers on to the next give what packagings with
// their own give, also after one that stopped in the middle of a file, whatever the order.
TEST(ItemArchive, BuffersHandedOnGiveTheBytesOfFreshOnes) {
  TempDir dir;
  const fs::path world = make_world(dir.path() / "a");
  const fs::path pack = dir.path() / "pack";
  write_file(pack / "big.bin", testing::incompressible_bytes(700'000, 1));
  write_file(pack / "text.txt", std::string(300'000, 't') + "end");
  auto fresh = [](const fs::path& folder) {
    auto archive = package_item_archive(folder);
    EXPECT_TRUE(archive) << archive.error();
    return archive ? archive->bytes() : std::string();
  };
  const std::string world_bytes = fresh(world);
  const std::string pack_bytes = fresh(pack);
  ASSERT_NE(world_bytes, pack_bytes);

  ItemArchiveOptions shared;
  shared.buffers = std::make_shared<PackagingBuffers>();
  ItemArchiveOptions stopped = shared;
  stopped.limits.max_entry_size = 500'000;  // fails inside big.bin
  for (const auto& [folder, options, bytes] : std::vector<std::tuple<fs::path, ItemArchiveOptions, std::string>>{
           {pack, shared, pack_bytes},
           {world, shared, world_bytes},
           {pack, stopped, ""},
           {world, shared, world_bytes},
           {pack, shared, pack_bytes}}) {
    auto archive = package_item_archive(folder, options);
    if (bytes.empty()) {
      ASSERT_FALSE(archive);
      EXPECT_TRUE(archive.error().ends_with("Large file option has not been set")) << archive.error();
      continue;
    }
    ASSERT_TRUE(archive) << archive.error();
    EXPECT_EQ(archive->bytes(), bytes) << folder;
  }
}

TEST(ItemArchive, StandardToolsReadTheArchive) {
  TempDir dir;
  const fs::path world = make_world(dir.path());
  auto archive = package_item_archive(world);
  ASSERT_TRUE(archive) << archive.error();
  const fs::path file = written(dir.path(), *archive);

  auto [tested, tested_ok] = run("unzip -t '" + file.string() + "' 2>&1");
  EXPECT_TRUE(tested_ok) << tested;
  EXPECT_NE(tested.find("No errors detected"), std::string::npos) << tested;

  auto [listing, listed] = run("zipinfo '" + file.string() + "'");
  ASSERT_TRUE(listed) << listing;
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < listing.size();) {
    auto end = listing.find('\n', start);
    lines.push_back(listing.substr(start, end - start));
    start = end == std::string::npos ? listing.size() : end + 1;
  }
  std::size_t db = std::string::npos, ldb = std::string::npos, checked = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() < 10 || (line[0] != 'd' && line[0] != '-')) continue;
    ++checked;
    EXPECT_NE(line.find("80-Jan-01 00:00"), std::string::npos) << line;
    EXPECT_NE(line.find(" unx "), std::string::npos) << line;
    if (line[0] == 'd') {
      EXPECT_TRUE(line.starts_with("drwxr-xr-x")) << line;
      EXPECT_NE(line.find(" stor "), std::string::npos) << line;
    } else {
      EXPECT_TRUE(line.starts_with("-rw-r--r--")) << line;
      EXPECT_NE(line.find(" defN "), std::string::npos) << line;
    }
    if (line.ends_with(" db/")) db = i;
    if (line.ends_with(" db/000001.ldb")) ldb = i;
  }
  EXPECT_EQ(checked, 6u) << listing;
  ASSERT_NE(db, std::string::npos) << listing;
  ASSERT_NE(ldb, std::string::npos) << listing;
  EXPECT_LT(db, ldb);

  // Nothing but the files' own bytes comes back.
  const fs::path out = dir.path() / "unpacked";
  auto [unzipped, unzip_ok] = run("unzip -q '" + file.string() + "' -d '" + out.string() + "' 2>&1");
  ASSERT_TRUE(unzip_ok) << unzipped;
  EXPECT_EQ(read_file(out / "db" / "000001.ldb"), read_file(world / "db" / "000001.ldb"));
  EXPECT_TRUE(fs::is_directory(out / "empty"));
  EXPECT_EQ(testing::mode_of(out / "db"), 0755u);
}

TEST(ItemArchive, LinksAreLeftOutWithEverythingBehindThem) {
  TempDir dir;
  const fs::path item = dir.path() / "pack";
  write_file(item / "manifest.json", "{}");
  write_file(dir.path() / "outside" / "secret.txt", "not part of the pack");
  fs::create_symlink(dir.path() / "outside" / "secret.txt", item / "file_link");
  fs::create_directory_symlink(dir.path() / "outside", item / "folder_link");
  auto archive = package_item_archive(item);
  ASSERT_TRUE(archive) << archive.error();
  const fs::path file = written(dir.path(), *archive);
  auto [listing, ok] = run("zipinfo -1 '" + file.string() + "'");
  ASSERT_TRUE(ok) << listing;
  EXPECT_EQ(listing, "manifest.json\n");
}

// Pipes, sockets and links are never read, and files past the size cap are left out unread;
// the archive names each with its reason.
TEST(ItemArchive, OnlyRegularFilesWithinTheCapAreArchived) {
  TempDir dir;
  const fs::path item = dir.path() / "world";
  write_file(item / "level.dat", "level");
  write_file(item / "db" / "000001.ldb", "small");
  ASSERT_EQ(::mkfifo((item / "db" / "pipe").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (item / "db" / "sock").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("/dev/zero", item / "db" / "zero");
  // Sparse: as large as the cap allows and one byte more, without using the disk.
  write_file(item / "huge.bin", "");
  fs::resize_file(item / "huge.bin", 2u << 20);

  ItemArchiveOptions options;
  options.max_file_size = (2u << 20) - 1;
  auto archive = package_item_archive(item, options);
  ::close(sock);
  ASSERT_TRUE(archive) << archive.error();
  const fs::path file = written(dir.path(), *archive);
  auto [listing, ok] = run("zipinfo -1 '" + file.string() + "' | sort");
  ASSERT_TRUE(ok) << listing;
  EXPECT_EQ(listing, "db/\ndb/000001.ldb\nlevel.dat\n");

  std::map<std::string, std::string> left_out;
  for (const auto& skipped : archive->left_out()) left_out[skipped.name] = skipped.reason;
  EXPECT_EQ(left_out, (std::map<std::string, std::string>{{"db/pipe", "not a regular file"},
                                                           {"db/sock", "not a regular file"},
                                                           {"db/zero", "a link"},
                                                           {"huge.bin", "too large to archive"}}));
  EXPECT_EQ(list_folder_entries(item / "db")->size(), 4u);
}

// Without room for its temporary file, an archive past the memory limit keeps only its size
// and hash (the same as a stored one) or fails as the temporary folder's failure, never as the
// item's.
TEST(ItemArchive, NoRoomInTheTemporaryFolder) {
  TempDir dir;
  const fs::path world = make_world(dir.path());
  // Bytes that do not compress, so the archive passes the budget below.
  std::mt19937_64 random(7);
  std::string noise(300'000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  write_file(world / "db" / "noise.ldb", noise);
  const auto stored = package_item_archive(world);
  ASSERT_TRUE(stored) << stored.error();

  ItemArchiveOptions options;
  options.memory_limit = 1000;
  options.temp_dir = dir.path() / "tmp";
  fs::create_directories(options.temp_dir);
  options.temp_budget = std::make_shared<SpaceBudget>(2000);

  options.hash_only_fallback = true;
  auto hashed = package_item(world, options);
  ASSERT_TRUE(hashed) << hashed.error().text;
  EXPECT_FALSE(hashed->stored());
  EXPECT_EQ(hashed->sha256(), stored->sha256());
  EXPECT_EQ(hashed->size(), stored->size());
  EXPECT_EQ(options.temp_budget->used(), 0u);
  EXPECT_TRUE(fs::is_empty(options.temp_dir));

  options.hash_only_fallback = false;
  auto refused = package_item(world, options);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().temporary_folder);
  EXPECT_TRUE(fs::is_empty(options.temp_dir));

  // A file of its own that the budget holds until the archive goes.
  options.temp_budget = std::make_shared<SpaceBudget>(1u << 20);
  {
    auto on_disk = package_item(world, options);
    ASSERT_TRUE(on_disk) << on_disk.error().text;
    EXPECT_FALSE(on_disk->in_memory());
    EXPECT_EQ(options.temp_budget->used(), on_disk->size());
  }
  EXPECT_EQ(options.temp_budget->used(), 0u);

  // A folder that is not there is the item's failure.
  auto missing = package_item(dir.path() / "missing", options);
  ASSERT_FALSE(missing);
  EXPECT_FALSE(missing.error().temporary_folder);
}

TEST(ItemArchive, AnEmptyFolderGivesTheEndRecordAlone) {
  TempDir dir;
  fs::create_directories(dir.path() / "empty");
  auto archive = package_item_archive(dir.path() / "empty");
  ASSERT_TRUE(archive) << archive.error();
  EXPECT_EQ(archive->bytes(), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
}

TEST(ItemArchive, NamesBeyondAsciiReadBackAsUtf8) {
  TempDir dir;
  const fs::path item = dir.path() / "pack";
  const std::string name = "Caf\xC3\xA9 \xE4\xB8\x96\xE7\x95\x8C.png";
  write_file(item / "textures" / name, "png bytes");
  auto archive = package_item_archive(item);
  ASSERT_TRUE(archive) << archive.error();
  const fs::path file = written(dir.path(), *archive);

  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  ASSERT_NE(zip, nullptr) << error;
  ASSERT_EQ(zip_get_num_entries(zip, 0), 2);
  EXPECT_STREQ(zip_get_name(zip, 0, ZIP_FL_ENC_STRICT), "textures/");
  EXPECT_STREQ(zip_get_name(zip, 1, ZIP_FL_ENC_STRICT), ("textures/" + name).c_str());
  zip_stat_t stat;
  ASSERT_EQ(zip_stat_index(zip, 1, 0, &stat), 0);
  EXPECT_EQ(stat.size, 9u);
  zip_close(zip);
}

TEST(ItemArchive, WhatWouldNeedZip64FailsThePackaging) {
  TempDir dir;
  const fs::path item = dir.path() / "pack";
  write_file(item / "big.bin", std::string(4000, 'b'));
  write_file(item / "small.txt", "s");

  struct Case {
    std::string name;
    ZipLimits limits;
    std::string error;
  };
  ZipLimits big_file;
  big_file.max_entry_size = 3000;
  ZipLimits few_entries;
  few_entries.max_entries = 1;
  ZipLimits short_offsets;
  short_offsets.max_offset = 60;
  const std::vector<Case> cases = {
      {"file too large", big_file, "Failed to write file 'big.bin' in zip: Large file option has not been set"},
      {"too many entries", few_entries, "Failed to finalize zip archive: "},
      {"offsets too large", short_offsets, "Failed to finalize zip archive: "},
  };
  for (const auto& c : cases) {
    ItemArchiveOptions options;
    options.limits = c.limits;
    options.memory_limit = 16;  // on disk, so a leftover file would show
    options.temp_dir = dir.path() / "tmp";
    fs::create_directories(options.temp_dir);
    auto archive = package_item_archive(item, options);
    ASSERT_FALSE(archive) << c.name;
    EXPECT_TRUE(archive.error().starts_with(c.error)) << c.name << ": " << archive.error();
    EXPECT_TRUE(fs::is_empty(options.temp_dir)) << c.name;
  }
}

TEST(ItemArchive, FolderFailuresAnywhereFailTheItem) {
  TempDir dir;
  const fs::path item = dir.path() / "world";
  write_file(item / "level.dat", "x");
  write_file(item / "db" / "deep" / "f", "y");
  ItemArchiveOptions options;
  options.list_folder = [&](const fs::path& folder) -> Result<std::vector<FolderEntry>> {
    if (folder == item / "db" / "deep") return fail(std::string("Permission denied (os error 13)"));
    return list_folder_entries(folder);
  };
  auto archive = package_item_archive(item, options);
  ASSERT_FALSE(archive);
  EXPECT_EQ(archive.error(), "Failed to read directory '" + (item / "db" / "deep").string() +
                                 "': Permission denied (os error 13)");

  EXPECT_EQ(package_item_archive(dir.path() / "missing").error(),
            "Failed to read directory '" + (dir.path() / "missing").string() +
                "': No such file or directory (os error 2)");

  // A name the listing could not read is skipped.
  options.list_folder = [&](const fs::path& folder) -> Result<std::vector<FolderEntry>> {
    auto entries = list_folder_entries(folder);
    if (entries && folder == item) entries->push_back({"vanished", FolderEntry::Kind::unreadable});
    return entries;
  };
  EXPECT_TRUE(package_item_archive(item, options));
}

// A listing in name order, so that a test knows which file is read first.
Result<std::vector<FolderEntry>> sorted_listing(const fs::path& folder) {
  auto entries = list_folder_entries(folder);
  if (entries)
    std::sort(entries->begin(), entries->end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

// A file that changes between its reading and the check after it is read again, and the archive
// holds it whole as it is now, in memory as in a temporary file; one that changes every time is
// named and none of its versions is archived; one deleted meanwhile is simply not there.
TEST(ItemArchive, AFileChangedWhileItIsReadIsReadAgainOrNamed) {
  struct Case {
    std::string name;
    int changes;  // how many readings of db/000001.ldb see it change
    std::function<void(const fs::path&, int)> change;
    std::vector<std::string> changed_while_read;
  };
  auto rewrite = [](const fs::path& file, int n) { write_file(file, "generation " + std::to_string(n)); };
  auto same_size = [](const fs::path& file, int n) {
    // In place, the size kept: only the time tells.
    std::string bytes = read_file(file);
    bytes[0] = static_cast<char>('a' + n);
    write_file(file, bytes);
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(10 * (n + 1)));
  };
  auto renamed = [](const fs::path& file, int n) {
    write_file(file.string() + ".new", "saved by rename " + std::to_string(n));
    fs::rename(file.string() + ".new", file);
  };
  auto deleted = [](const fs::path& file, int) { fs::remove(file); };
  const std::vector<Case> cases = {
      {"rewritten once", 1, rewrite, {}},
      {"rewritten in place at the same size", 2, same_size, {}},
      {"replaced by a rename", 1, renamed, {}},
      {"deleted after its reading", 1, deleted, {}},
      {"rewritten at every reading", 100, rewrite, {"db/000001.ldb"}},
  };
  for (const std::uint64_t memory_limit : {std::uint64_t{1} << 20, std::uint64_t{16}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + (memory_limit == 16 ? ", in a temporary file" : ", in memory"));
      TempDir dir;
      const fs::path world = make_world(dir.path());
      const fs::path changing = world / "db" / "000001.ldb";
      ItemArchiveOptions options;
      options.memory_limit = memory_limit;
      options.temp_dir = dir.path() / "tmp";
      fs::create_directories(options.temp_dir);
      options.list_folder = sorted_listing;
      int changed = 0;
      options.after_file_read = [&](const fs::path& file) {
        if (file == changing && changed < c.changes) c.change(file, changed++);
      };
      auto archive = package_item_archive(world, options);
      ASSERT_TRUE(archive) << archive.error();
      EXPECT_EQ(archive->changed_while_read(), c.changed_while_read);
      if (!c.changed_while_read.empty()) {
        EXPECT_EQ(changed, kFileReadAttempts);
        continue;
      }
      // Byte for byte the archive of the folder as it is now: no part of an older reading stayed.
      ItemArchiveOptions plain;
      plain.list_folder = sorted_listing;
      auto now = package_item_archive(world, plain);
      ASSERT_TRUE(now) << now.error();
      EXPECT_EQ(archive->sha256(), now->sha256());
      EXPECT_EQ(*archive->read_all(), now->bytes());
      EXPECT_EQ(archive->files(), now->files());
      EXPECT_TRUE(archive->read_state() == now->read_state());
    }
  }
}

// Names the listing gave that are gone when their turn comes were deleted: the archive is the
// folder without them, and nothing says they were left out.
TEST(ItemArchive, NamesDeletedSinceTheListingArePassedOver) {
  TempDir dir;
  const fs::path world = make_world(dir.path());
  ItemArchiveOptions options;
  options.list_folder = [&](const fs::path& folder) -> Result<std::vector<FolderEntry>> {
    auto entries = sorted_listing(folder);
    if (entries && folder == world) {
      entries->push_back({"deleted.ldb", FolderEntry::Kind::file});
      entries->push_back({"deleted-folder", FolderEntry::Kind::folder});
    }
    return entries;
  };
  auto archive = package_item_archive(world, options);
  ASSERT_TRUE(archive) << archive.error();
  EXPECT_TRUE(archive->left_out().empty());
  ItemArchiveOptions plain;
  plain.list_folder = sorted_listing;
  auto without = package_item_archive(world, plain);
  ASSERT_TRUE(without);
  EXPECT_EQ(archive->sha256(), without->sha256());
}

TEST(ItemArchive, LargeArchivesGoToAnOwnerOnlyFileThatGoesWithThem) {
  TempDir dir;
  const fs::path world = make_world(dir.path());
  auto in_memory = package_item_archive(world);
  ASSERT_TRUE(in_memory);

  ItemArchiveOptions options;
  options.memory_limit = 100;
  options.temp_dir = dir.path() / "tmp";
  fs::create_directories(options.temp_dir);
  fs::path file;
  {
    auto on_disk = package_item_archive(world, options);
    ASSERT_TRUE(on_disk) << on_disk.error();
    ASSERT_FALSE(on_disk->in_memory());
    file = on_disk->file();
    EXPECT_EQ(file.parent_path(), options.temp_dir);
    EXPECT_EQ(testing::mode_of(file), 0600u);
    EXPECT_EQ(read_file(file), in_memory->bytes());
    EXPECT_EQ(on_disk->sha256(), in_memory->sha256());
    EXPECT_EQ(on_disk->size(), in_memory->size());
    EXPECT_EQ(*on_disk->upload_source().read_all(), in_memory->bytes());

    ItemArchive moved = std::move(*on_disk);
    EXPECT_TRUE(fs::exists(file));
  }
  EXPECT_FALSE(fs::exists(file));

  // An archive held in memory moves to such a file later; a folder it cannot write to keeps
  // the bytes where they were.
  {
    auto held = package_item_archive(world);
    ASSERT_TRUE(held && held->in_memory());
    EXPECT_FALSE(held->move_to_file(dir.path() / "missing"));
    EXPECT_EQ(held->bytes(), in_memory->bytes());
    ASSERT_TRUE(held->move_to_file(options.temp_dir));
    ASSERT_FALSE(held->in_memory());
    file = held->file();
    EXPECT_EQ(file.parent_path(), options.temp_dir);
    EXPECT_EQ(testing::mode_of(file), 0600u);
    EXPECT_EQ(*held->read_all(), in_memory->bytes());
    EXPECT_TRUE(held->bytes().empty());
    EXPECT_TRUE(held->move_to_file(options.temp_dir));
    EXPECT_EQ(held->file(), file);
  }
  EXPECT_FALSE(fs::exists(file));

  // What a killed run left behind goes at the start of the next one; other files stay.
  write_file(options.temp_dir / (std::string(kItemArchiveFilePrefix) + "abc123.zip"), "old");
  write_file(options.temp_dir / "other.zip", "keep");
  remove_leftover_item_archives(options.temp_dir);
  EXPECT_EQ(std::distance(fs::directory_iterator(options.temp_dir), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::exists(options.temp_dir / "other.zip"));
}

}  // namespace
}  // namespace tessaline::backup
