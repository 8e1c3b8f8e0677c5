#include "packs/pack_preview.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <string_view>

#include "platform/os_error.hpp"
#include "support/file_store.hpp"
#include "support/text.hpp"
#include "support/unique_fd.hpp"

namespace tessaline {
namespace fs = std::filesystem;
namespace {

constexpr std::array<std::string_view, 8> kSkippedFolders = {
    ".hg", ".git", ".svn", ".idea", ".vscode", ".github", "__macosx", "node_modules",
};
constexpr std::array<std::string_view, 5> kSkippedFiles = {
    ".ds_store", "thumbs.db", ".gitignore", "desktop.ini", ".gitattributes",
};

bool skipped(std::string_view lower_name, bool is_dir) {
  if (is_dir) return std::find(kSkippedFolders.begin(), kSkippedFolders.end(), lower_name) != kSkippedFolders.end();
  return std::find(kSkippedFiles.begin(), kSkippedFiles.end(), lower_name) != kSkippedFiles.end();
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

struct PeekNode {
  std::string name;
  bool is_dir = false;
  std::uint64_t size = 0;
  std::vector<std::size_t> children;
};

// Keys in ascending order, as every reply is written.
Json render(const std::vector<PeekNode>& nodes, std::size_t index) {
  const PeekNode& node = nodes[index];
  Json out = Json::object();
  if (node.is_dir) {
    Json children = Json::array();
    for (std::size_t child : node.children) children.push_back(render(nodes, child));
    out["children"] = std::move(children);
    out["name"] = node.name;
    out["type"] = "dir";
  } else {
    out["name"] = node.name;
    out["size"] = node.size;
    out["type"] = "file";
  }
  return out;
}

std::string read_error(int error_number) { return "Could not read file: " + platform::os_error_text(error_number); }

}  // namespace

Result<std::vector<PreviewDirEntry>> list_preview_dir(const fs::path& folder) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return fail(platform::os_error_text(errno));
  const int dir_fd = ::dirfd(dir.get());

  struct Keyed {
    std::string key;
    PreviewDirEntry entry;
  };
  std::vector<Keyed> kept;
  while (true) {
    errno = 0;
    dirent* item = ::readdir(dir.get());
    if (!item) break;  // the end, or a read error: what was read so far is the listing
    std::string_view raw = item->d_name;
    if (raw == "." || raw == "..") continue;
    struct stat st {};
    if (::fstatat(dir_fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    PreviewDirEntry entry;
    entry.name = text::to_valid_utf8(raw);
    entry.path = folder / fs::path(std::string(raw));
    entry.is_dir = S_ISDIR(st.st_mode);  // links are never followed
    if (!entry.is_dir) entry.size = static_cast<std::uint64_t>(st.st_size);
    std::string key = text::to_lower(entry.name);
    if (skipped(key, entry.is_dir)) continue;
    kept.push_back({std::move(key), std::move(entry)});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Keyed& a, const Keyed& b) {
    if (a.entry.is_dir != b.entry.is_dir) return a.entry.is_dir;
    return a.key < b.key;  // std::string compares bytes as unsigned char
  });
  std::vector<PreviewDirEntry> out;
  out.reserve(kept.size());
  for (auto& item : kept) out.push_back(std::move(item.entry));
  return out;
}

std::optional<Json> build_peek_tree(const fs::path& root) {
  struct stat st {};
  if (::stat(root.c_str(), &st) != 0) return std::nullopt;
  auto top = list_preview_dir(root);
  if (!top) return std::nullopt;

  struct Pending {
    fs::path path;
    std::size_t node;
    std::uint32_t level;
  };
  std::vector<PeekNode> nodes;
  std::vector<std::size_t> top_level;
  std::deque<Pending> queue;
  std::uint32_t count = 0;
  bool truncated = false;
  auto add = [&](PreviewDirEntry& entry) {
    nodes.push_back({std::move(entry.name), entry.is_dir, entry.size.value_or(0), {}});
    ++count;
    return nodes.size() - 1;
  };

  for (auto& entry : *top) {
    if (count >= kPeekEntryLimit) {
      truncated = true;
      break;
    }
    bool is_dir = entry.is_dir;
    fs::path path = entry.path;
    std::size_t index = add(entry);
    top_level.push_back(index);
    if (is_dir) queue.push_back({std::move(path), index, 1});
  }

  while (!queue.empty()) {
    Pending folder = std::move(queue.front());
    queue.pop_front();
    if (folder.level > kPeekDepthLimit) continue;
    if (count >= kPeekEntryLimit) {
      truncated = true;
      break;
    }
    auto entries = list_preview_dir(folder.path);
    if (!entries) continue;  // an unreadable folder just shows no children
    for (auto& entry : *entries) {
      if (count >= kPeekEntryLimit) {
        truncated = true;
        break;
      }
      bool descend = entry.is_dir && folder.level != kPeekDepthLimit;
      fs::path path = entry.path;
      std::size_t index = add(entry);
      nodes[folder.node].children.push_back(index);
      if (descend) queue.push_back({std::move(path), index, folder.level + 1});
    }
  }

  Json tree = Json::array();
  for (std::size_t index : top_level) tree.push_back(render(nodes, index));
  Json reply = Json::object();
  reply["tree"] = std::move(tree);
  reply["truncated"] = truncated;
  return reply;
}

Result<Json> read_pack_file(const fs::path& file) {
  // Folders, and also pipes and devices: opening those could block the worker or never end.
  UniqueFd fd(open_regular_file(file));
  if (!fd.valid()) return fail(errno == EINVAL || errno == EISDIR ? std::string("Not a file") : read_error(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(read_error(errno));
  const auto size = static_cast<std::uint64_t>(st.st_size);
  std::string bytes(kPreviewTextLimit + 1, '\0');
  std::size_t length = 0;
  while (length < bytes.size()) {
    ssize_t got = ::read(fd.get(), bytes.data() + length, bytes.size() - length);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(read_error(errno));
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  bytes.resize(length);

  Json reply = Json::object();
  std::string_view probe = std::string_view(bytes).substr(0, kPreviewBinaryProbe);
  if (probe.find('\0') != std::string_view::npos) {
    reply["binary"] = true;
    reply["content"] = "";
    reply["size"] = size;
    reply["truncated"] = false;
    return reply;
  }
  reply["binary"] = false;
  reply["content"] = text::to_valid_utf8(std::string_view(bytes).substr(0, kPreviewTextLimit));
  reply["size"] = size;
  reply["truncated"] = length > kPreviewTextLimit;
  return reply;
}

}  // namespace tessaline
