// The folder-size walk.

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include <tbb/parallel_for.h>

#include "folder_size_cache.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

// Creates the missing parents first, since opening an output stream does not make folders.
void write_bytes(const fs::path& file, std::size_t count) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << std::string(count, 'x');
}

// dirs^levels folders below root, each holding files of 1, 2 and 3 bytes. Returns the byte total.
std::uint64_t make_tree(const fs::path& root, int levels, int dirs) {
  std::uint64_t total = 0;
  // Puts six bytes into each folder, the innermost ones included.
  for (std::size_t size : {1, 2, 3}) {
    write_bytes(root / ("f" + std::to_string(size)), size);
    total += size;
  }
  if (levels == 0) return total;
  for (int i = 0; i < dirs; ++i) total += make_tree(root / ("d" + std::to_string(i)), levels - 1, dirs);
  return total;
}

TEST(FolderSizeWalk, CountsFileBytesAndNothingElse) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "empty");
  write_bytes(tmp.path() / "pack" / "a.json", 10);
  write_bytes(tmp.path() / "pack" / "sub" / "b.png", 5);
  fs::create_directories(tmp.path() / "pack" / "sub" / "nothing");
  struct Case {
    fs::path path;
    std::uint64_t size;
  };
  // A missing path and a plain file give 0 rather than an error. The pack's 15 is 10 plus 5 from
  // its subfolder; the empty folder inside adds nothing.
  const Case cases[] = {
      {tmp.path() / "empty", 0},
      {tmp.path() / "missing", 0},
      {tmp.path() / "pack" / "a.json", 0},  // a file cannot be listed
      {tmp.path() / "pack", 15},
  };
  for (const auto& c : cases) EXPECT_EQ(compute_folder_size(c.path), c.size) << c.path;
}

TEST(FolderSizeWalk, LinksCountNothingWhateverTheyPointTo) {
  TempDir tmp;
  const fs::path big = tmp.path() / "big";
  fs::create_directories(big);
  // A sparse gigabyte: large in length, cheap on disk.
  std::ofstream(big / "world.db").close();
  fs::resize_file(big / "world.db", 1ull << 30);
  const fs::path pack = tmp.path() / "pack";
  write_bytes(pack / "manifest.json", 1000);
  fs::create_directory_symlink(big, pack / "linked_folder");
  fs::create_symlink(big / "world.db", pack / "linked_file");
  fs::create_symlink(tmp.path() / "gone", pack / "dangling");
  fs::create_directory_symlink(pack, pack / "loop");
  // Following any link to the big file would add 2^30 bytes, and following the loop would count
  // the manifest again.
  EXPECT_EQ(compute_folder_size(pack), 1000u);
}

TEST(FolderSizeWalk, NestedAndConcurrentWalksFinishWithTheFullSum) {
  TempDir tmp;
  // Three levels of six make 1 + 6 + 36 + 216 = 259 folders, at six bytes each 1554.
  const std::uint64_t expected = make_tree(tmp.path() / "tree", 3, 6);
  // Walks started from many threads and from inside the pool's own work at once.
  std::vector<std::future<std::uint64_t>> outside;
  for (int i = 0; i < 6; ++i)
    outside.push_back(std::async(std::launch::async, [&] { return compute_folder_size(tmp.path() / "tree"); }));
  // Sized beforehand so that each task writes its own element and no lock is needed.
  std::vector<std::uint64_t> inside(16, 0);
  // A walk that blocked a pool thread while waiting for pool work could leave no thread to do that
  // work, and the test would hang.
  tbb::parallel_for(0, 16, [&](int i) { inside[i] = compute_folder_size(tmp.path() / "tree"); });
  for (auto& walk : outside) EXPECT_EQ(walk.get(), expected);
  for (auto size : inside) EXPECT_EQ(size, expected);
}

TEST(FolderSizeWalk, PathSizesKeepTheirOrder) {
  TempDir tmp;
  write_bytes(tmp.path() / "world" / "level.dat", 40);
  write_bytes(tmp.path() / "world" / "db" / "000001.ldb", 60);
  write_bytes(tmp.path() / "skin.png", 7);
  fs::create_directory_symlink(tmp.path() / "world", tmp.path() / "world_link");
  const std::vector<std::string> paths = {
      (tmp.path() / "world").string(), (tmp.path() / "skin.png").string(), (tmp.path() / "missing").string(),
      (tmp.path() / "world_link").string(),  // the named path itself is followed
  };
  // Results match the input by index, so the missing path keeps its place with 0. A file named
  // directly counts its 7 bytes here, although compute_folder_size gives 0 for one.
  EXPECT_EQ(compute_path_sizes(paths), (std::vector<std::uint64_t>{100, 7, 0, 100}));
}

}  // namespace
}  // namespace tessaline
