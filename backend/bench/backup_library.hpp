#pragma once

// The generated game library of the backup benchmarks (about 300 MB: 30 worlds of 100 files, 200
// packs of 12 files) and an in-memory storage provider to back it up into.

#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "backup/backup_items.hpp"
#include "backup/providers/provider.hpp"
#include "bench_support.hpp"

namespace tessaline::bench {
namespace backup_library {
namespace fs = std::filesystem;

constexpr int kWorlds = 30;
constexpr int kWorldFiles = 100;
constexpr std::size_t kWorldFileSize = 88 * 1024;
constexpr int kPacks = 200;
constexpr int kPackFiles = 12;
constexpr std::size_t kPackFileSize = 12 * 1024;

inline fs::path game_root() { return work_folder() / "com.mojang"; }

// Objects kept in memory by key, as a storage provider would keep them.
class MemoryStore final : public backup::CloudStorageProvider {
 public:
  ByosProvider kind() const override { return ByosProvider::google_drive; }
  backup::ProviderStatus upload(std::string_view key, backup::UploadSource source, std::string_view) override {
    auto bytes = source.read_all();
    if (!bytes) return backup::provider_fail(bytes.error());
    std::lock_guard lock(mutex_);
    bytes_uploaded_ += bytes->size();
    objects_[std::string(key)] = std::move(*bytes);
    ++writes_;
    return {};
  }
  // As the storages do it: no bytes travel.
  backup::ProviderStatus copy_object(std::string_view from, std::string_view to) override {
    std::lock_guard lock(mutex_);
    auto found = objects_.find(std::string(from));
    if (found == objects_.end()) return backup::provider_fail("no such object");
    objects_[std::string(to)] = found->second;
    ++writes_;
    return {};
  }
  backup::ProviderResult<std::optional<std::string>> download(std::string_view key) override {
    std::lock_guard lock(mutex_);
    auto found = objects_.find(std::string(key));
    if (found == objects_.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
  }
  backup::ProviderStatus delete_object(std::string_view key) override {
    std::lock_guard lock(mutex_);
    objects_.erase(std::string(key));
    return {};
  }
  backup::ProviderStatus delete_all_backups() override { return {}; }
  backup::ProviderResult<std::uint32_t> legacy_sweep(std::uint32_t) override { return 0u; }
  backup::ProviderResult<std::uint64_t> storage_usage() override { return 0ull; }
  std::map<std::string, std::string> objects() const {
    std::lock_guard lock(mutex_);
    return objects_;
  }
  int writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  std::uint64_t bytes_uploaded() const {
    std::lock_guard lock(mutex_);
    return bytes_uploaded_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> objects_;
  int writes_ = 0;
  std::uint64_t bytes_uploaded_ = 0;
};

inline const std::vector<backup::BackupScanItem>& library() {
  static const std::vector<backup::BackupScanItem> items = [] {
    std::vector<backup::BackupScanItem> out;
    std::mt19937_64 random(11);
    std::string bytes;
    auto add = [&](const fs::path& folder, const std::string& container, BackupItemType type, int n) {
      backup::BackupScanItem item;
      item.name = folder.filename().string();
      item.container_folder = container;
      item.folder_name = item.name;
      item.root_path = folder.string();
      item.uuid = "uuid-" + item.name + std::to_string(n);
      item.item_type = type;
      out.push_back(item);
    };
    for (int w = 0; w < kWorlds; ++w) {
      const fs::path world = game_root() / "minecraftWorlds" / ("world" + std::to_string(w));
      bytes.assign(kWorldFileSize, '\0');
      for (int i = 0; i < kWorldFiles; ++i) {
        fill_game_bytes(bytes, random, i);
        write_bytes((i < 90 ? world / "db" : world) / (std::to_string(i) + ".ldb"), bytes);
      }
      add(world, "minecraftWorlds", BackupItemType::world, w);
    }
    for (int p = 0; p < kPacks; ++p) {
      const fs::path pack = game_root() / "resource_packs" / ("pack" + std::to_string(p));
      bytes.assign(kPackFileSize, '\0');
      for (int i = 0; i < kPackFiles; ++i) {
        fill_game_bytes(bytes, random, i);
        write_bytes(pack / (i < 2 ? fs::path("manifest" + std::to_string(i) + ".json")
                                  : fs::path("textures") / ("t" + std::to_string(i) + ".png")),
                    bytes);
      }
      add(pack, "resource_packs", BackupItemType::resource, p);
    }
    return out;
  }();
  return items;
}

}  // namespace backup_library
}  // namespace tessaline::bench
