#pragma once

// The generated game library of the backup and restore benchmarks, and the Google Drive client
// they reach the Drive fake through, with the bytes it moves counted.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_items.hpp"
#include "backup/providers/google_drive.hpp"
#include "backup/providers/provider_config.hpp"
#include "bench_support.hpp"
#include "support/sleeper.hpp"
#include "support/time.hpp"

namespace tessaline::bench::backup_library {
namespace fs = std::filesystem;

// The access token the Drive fake takes.
inline constexpr const char* kToken = "test-access-token";

// Worlds of `world_files` files (90 of them in db/), packs of `pack_files` files (a manifest.json,
// a contents.json, textures); half of the files text-like, half random.
struct Shape {
  int worlds = 30;
  int world_files = 100;
  std::size_t world_file_size = 256 * 1024;
  int packs = 200;
  int pack_files = 12;
  std::size_t pack_file_size = 12 * 1024;
};

struct Library {
  std::vector<backup::BackupScanItem> items;
  std::uint64_t bytes = 0;
  std::size_t files = 0;
};

inline backup::BackupScanItem scan_item(const fs::path& folder, const std::string& container, BackupItemType type,
                                        int n) {
  backup::BackupScanItem item;
  item.name = folder.filename().string();
  item.container_folder = container;
  item.folder_name = item.name;
  item.root_path = folder.string();
  item.uuid = "uuid-" + item.name + std::to_string(n);
  item.item_type = type;
  return item;
}

// Writes the library under `game_root` (its minecraftWorlds and resource_packs folders).
inline Library generate(const fs::path& game_root, const Shape& shape) {
  Library out;
  std::mt19937_64 random(11);
  std::string bytes;
  auto write = [&](const fs::path& file) {
    write_bytes(file, bytes);
    out.bytes += bytes.size();
    ++out.files;
  };
  for (int w = 0; w < shape.worlds; ++w) {
    const fs::path world = game_root / "minecraftWorlds" / ("world" + std::to_string(w));
    bytes.assign(shape.world_file_size, '\0');
    for (int i = 0; i < shape.world_files; ++i) {
      fill_game_bytes(bytes, random, i);
      write((i < 90 ? world / "db" : world) / (std::to_string(i) + ".ldb"));
    }
    out.items.push_back(scan_item(world, "minecraftWorlds", BackupItemType::world, w));
  }
  for (int p = 0; p < shape.packs; ++p) {
    const fs::path pack = game_root / "resource_packs" / ("pack" + std::to_string(p));
    bytes.assign(shape.pack_file_size, '\0');
    for (int i = 0; i < shape.pack_files; ++i) {
      fill_game_bytes(bytes, random, i);
      write(pack / (i == 0   ? fs::path("manifest.json")
                    : i == 1 ? fs::path("contents.json")
                             : fs::path("textures") / ("t" + std::to_string(i) + ".png")));
    }
    out.items.push_back(scan_item(pack, "resource_packs", BackupItemType::resource, p));
  }
  return out;
}

// The Google Drive client of a fake at `url`, counting the bytes uploaded and downloaded.
class CountingDrive final : public backup::CloudStorageProvider {
 public:
  explicit CountingDrive(const std::string& url) {
    backup::ProviderConfig config;
    config.http = backup::make_provider_http_client();
    config.hosts = backup::ProviderHosts::all_at(url);
    config.sleeper = std::make_shared<RealSleeper>();
    config.clock = system_clock();
    backup::ProviderTokenSet tokens;
    tokens.access_token = kToken;
    drive_ = std::make_shared<backup::GoogleDriveBackend>(std::move(tokens), std::move(config));
  }

  ByosProvider kind() const override { return ByosProvider::google_drive; }
  backup::ProviderStatus prepare() override { return drive_->prepare(); }
  backup::ProviderStatus upload(std::string_view key, backup::UploadSource source, std::string_view type) override {
    count_upload(key, source);
    return drive_->upload(key, std::move(source), type);
  }
  backup::ProviderResult<std::optional<std::string>> upload_with_version(std::string_view key,
                                                                         backup::UploadSource source,
                                                                         std::string_view type) override {
    count_upload(key, source);
    return drive_->upload_with_version(key, std::move(source), type);
  }
  backup::ProviderResult<std::optional<std::string>> object_version(std::string_view key) override {
    return drive_->object_version(key);
  }
  // Bytes uploaded to keys with that start and end (item file lists: "versions/", ".json").
  std::uint64_t uploaded_to(std::string_view prefix, std::string_view suffix = {}) const {
    std::lock_guard lock(by_key_mutex_);
    std::uint64_t sum = 0;
    for (const auto& [key, bytes] : uploaded_by_key_)
      if (key.starts_with(prefix) && key.ends_with(suffix)) sum += bytes;
    return sum;
  }
  backup::ProviderStatus copy_object(std::string_view from, std::string_view to) override {
    return drive_->copy_object(from, to);
  }
  backup::ProviderResult<std::optional<std::string>> download(std::string_view key) override {
    auto got = drive_->download(key);
    if (got && *got) downloaded += (*got)->size();
    return got;
  }
  backup::ProviderResult<bool> download_to(std::string_view key, backup::DownloadSink& sink) override {
    struct Counting final : backup::DownloadSink {
      backup::DownloadSink& inner;
      std::atomic<std::uint64_t>& count;
      Counting(backup::DownloadSink& i, std::atomic<std::uint64_t>& c) : inner(i), count(c) {}
      bool reset() override { return inner.reset(); }
      bool write(std::string_view bytes) override {
        count += bytes.size();
        return inner.write(bytes);
      }
    } counting(sink, downloaded);
    return drive_->download_to(key, counting);
  }
  backup::ProviderStatus delete_object(std::string_view key) override { return drive_->delete_object(key); }
  backup::ProviderStatus delete_all_backups() override { return drive_->delete_all_backups(); }
  backup::ProviderResult<std::uint32_t> legacy_sweep(std::uint32_t limit) override {
    return drive_->legacy_sweep(limit);
  }
  backup::ProviderResult<std::uint64_t> storage_usage() override { return drive_->storage_usage(); }

  backup::GoogleDriveBackend& drive() { return *drive_; }

  std::atomic<std::uint64_t> uploaded{0};
  std::atomic<std::uint64_t> downloaded{0};

 private:
  void count_upload(std::string_view key, const backup::UploadSource& source) {
    uploaded += source.size();
    std::lock_guard lock(by_key_mutex_);
    uploaded_by_key_[std::string(key)] += source.size();
  }

  std::shared_ptr<backup::GoogleDriveBackend> drive_;
  mutable std::mutex by_key_mutex_;
  std::map<std::string, std::uint64_t> uploaded_by_key_;
};

}  // namespace tessaline::bench::backup_library
