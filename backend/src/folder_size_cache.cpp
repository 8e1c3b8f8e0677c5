#include "folder_size_cache.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

namespace tessaline {
namespace {

struct Listed {
  std::string name;
  unsigned char type;  // as the listing reports it; DT_UNKNOWN on file systems that do not say
};

std::uint64_t measure_open_folder(int folder_fd);

std::uint64_t measure_subfolder(int parent_fd, const char* name) {
  // O_NOFOLLOW: a link that appeared since the listing is still not followed.
  int fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  std::uint64_t size = measure_open_folder(fd);
  ::close(fd);
  return size;
}

std::uint64_t measure_entry(int folder_fd, const Listed& entry) {
  switch (entry.type) {
    case DT_LNK:
      return 0;
    case DT_DIR:
      return measure_subfolder(folder_fd, entry.name.c_str());
    default:
      break;
  }
  struct stat st {};
  if (::fstatat(folder_fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  if (S_ISLNK(st.st_mode)) return 0;
  if (S_ISDIR(st.st_mode)) return measure_subfolder(folder_fd, entry.name.c_str());
  return st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Takes a descriptor it does not own; the listing uses a duplicate of it.
std::uint64_t measure_open_folder(int folder_fd) {
  int list_fd = ::dup(folder_fd);
  if (list_fd < 0) return 0;
  DIR* dir = ::fdopendir(list_fd);
  if (dir == nullptr) {
    ::close(list_fd);
    return 0;
  }
  std::vector<Listed> entries;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), entry->d_type});
  }
  ::closedir(dir);
  if (entries.empty()) return 0;

  // Each level splits its entries across the pool; a waiting thread runs other queued parts,
  // so nested walks never wait on each other.
  return tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(0, entries.size()), std::uint64_t{0},
      [&](const tbb::blocked_range<std::size_t>& range, std::uint64_t sum) {
        for (std::size_t i = range.begin(); i != range.end(); ++i) sum += measure_entry(folder_fd, entries[i]);
        return sum;
      },
      [](std::uint64_t a, std::uint64_t b) { return a + b; });
}

}  // namespace

std::uint64_t compute_folder_size(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::uint64_t size = 0;
  try {
    size = measure_open_folder(fd);
  } catch (...) {
    size = 0;  // out of memory for a listing: the folder counts as unreadable
  }
  ::close(fd);
  return size;
}

std::vector<std::uint64_t> compute_path_sizes(const std::vector<std::string>& paths) {
  std::vector<std::uint64_t> sizes(paths.size(), 0);
  tbb::parallel_for(std::size_t{0}, paths.size(), [&](std::size_t i) {
    struct stat st {};
    if (::stat(paths[i].c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) sizes[i] = compute_folder_size(paths[i]);
    else if (st.st_size > 0) sizes[i] = static_cast<std::uint64_t>(st.st_size);
  });
  return sizes;
}

}  // namespace tessaline
