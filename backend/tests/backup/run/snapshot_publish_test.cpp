#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include "backup/repository/content.hpp"
#include "backup/repository/guide.hpp"
#include "backup/run/item_scan.hpp"
#include "backup/repository/keys.hpp"
#include "backup/run/publish.hpp"
#include "backup/repository/repository_access.hpp"
#include "fakes/memory_provider.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {

namespace fs = std::filesystem;
using tessaline::testing::MemoryProvider;
using tessaline::testing::write_file;

constexpr const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";

SelectedBackupItem folder_item(const fs::path& folder, std::string key, std::string container, BackupItemType type) {
  SelectedBackupItem item;
  item.item_key = std::move(key);
  item.name = folder.filename().string();
  item.container_folder = std::move(container);
  item.folder_name = folder.filename().string();
  item.root_path = folder.string();
  item.uuid = "u";
  item.item_type = type;
  return item;
}

SelectedBackupItem skin_folder_item(const fs::path& file) {
  SelectedBackupItem item = folder_item(file, "skin:custom:" + file.stem().string(), "skins", BackupItemType::skin);
  item.name = file.stem().string();
  return item;
}

std::string raw_deflate(const std::string& bytes) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// What the call log shows of one call.
std::string call_text(const MemoryProvider::Call& call) {
  return call.operation + " " + call.key + (call.content_type.empty() ? "" : " " + call.content_type);
}

std::vector<std::string> call_texts_with_types(const MemoryProvider& provider) {
  std::vector<std::string> out;
  for (const auto& call : provider.calls()) out.push_back(call_text(call));
  return out;
}

class SnapshotPublish : public ::testing::Test {
 protected:
  // The committed scan of the items; archives past 64 bytes wait in temporary files.
  ScanOutcome scan(const std::vector<SelectedBackupItem>& items, const SnapshotManifest* previous = nullptr) {
    ItemScanOptions options;
    options.archive.temp_dir = temp_;
    options.archive.memory_limit = 64;
    return committed_scan(scan_backup_items(items, previous, options));
  }

  static SnapshotManifest manifest_of(const ScanOutcome& scan) {
    SnapshotManifest manifest;
    manifest.version = 2;
    manifest.storage_format = "transparent";
    manifest.snapshot_id = kId;
    manifest.created_at = "2024-05-01T10:00:00.000Z";
    manifest.entries = scan.entries;
    manifest.items = scan.items;
    return manifest;
  }

  Result<std::uint32_t> publish(const SnapshotManifest* previous, const SnapshotManifest& manifest,
                                std::vector<PendingUpload> uploads) {
    PublishOptions options;
    options.archive.temp_dir = temp_;
    options.progress = [this](const ByosProgressStatus& status) { progress_.push_back(status); };
    return publish_snapshot(*provider_, previous, manifest, std::move(uploads), index_, options);
  }

  // A pack folder with one file of the given content.
  fs::path pack(const std::string& name, const std::string& content) {
    const fs::path folder = dir_.path() / "resource_packs" / name;
    write_file(folder / "manifest.json", content);
    return folder;
  }

  bool temp_empty() const { return fs::is_empty(temp_); }

  TempDir dir_;
  fs::path temp_ = [this] {
    fs::create_directories(dir_.path() / "tmp");
    return dir_.path() / "tmp";
  }();
  std::shared_ptr<MemoryProvider> provider_ = std::make_shared<MemoryProvider>();
  V2BackupIndex index_;
  std::vector<ByosProgressStatus> progress_;
};

TEST_F(SnapshotPublish, ContentThenManifestsThenIndexThenGuide) {
  const fs::path world = dir_.path() / "minecraftWorlds" / "W";
  write_file(world / "level.dat", std::string(500, 'L'));
  write_file(world / "db" / "000001.ldb", std::string(700, 'd'));
  write_file(dir_.path() / "skins" / "Steve.png", "png bytes");
  auto outcome = scan({folder_item(world, "world:W", "minecraftWorlds", BackupItemType::world),
                       skin_folder_item(dir_.path() / "skins" / "Steve.png")});
  ASSERT_EQ(outcome.pending_uploads.size(), 2u);
  ASSERT_FALSE(outcome.pending_uploads[0].archive->in_memory());
  const auto manifest = manifest_of(outcome);
  const auto& world_entry = manifest.entries[0];
  const auto& skin_entry = manifest.entries[1];
  index_.snapshots = {{"older", "2024-04-01T00:00:00.000Z"}, {kId, "stale"}};
  provider_->put("v2/index.json", serialize_v2_backup_index(index_));

  auto uploaded = publish(nullptr, manifest, std::move(outcome.pending_uploads));
  ASSERT_TRUE(uploaded) << uploaded.error();
  EXPECT_EQ(*uploaded, 2u);
  const std::string id = kId;
  EXPECT_EQ(call_texts_with_types(*provider_), (std::vector<std::string>{
                                        "upload " + *world_entry.version_key + " application/zip",
                                        "upload minecraftWorlds/W.mcworld application/zip",
                                        "upload " + *skin_entry.version_key + " image/png",
                                        "upload skins/Steve.png image/png",
                                        "upload v2/manifests/" + id + ".json application/json",
                                        // Read, merged into, written, and read back.
                                        "download v2/index.json",
                                        "upload v2/index.json application/json",
                                        "download v2/index.json",
                                        "upload README.txt text/plain",
                                        "upload backup-manifest.json application/json",
                                    }));
  for (const auto& entry : manifest.entries) {
    EXPECT_EQ(sha256_hex(*provider_->object(*entry.version_key)), entry.hash);
    EXPECT_EQ(sha256_hex(*provider_->object(entry.object_key)), entry.hash);
  }
  EXPECT_EQ(*provider_->object("v2/manifests/" + id + ".json"), serialize_snapshot_manifest(manifest));
  EXPECT_EQ(index_.manifest_hashes.at(id), sha256_hex(serialize_snapshot_manifest(manifest)));
  EXPECT_EQ(*provider_->object("README.txt"), build_repository_guide(manifest).readme);

  const ByosSnapshotSummary row{kId, manifest.created_at, ByosBackupType::incremental, 2, 2, 2,
                                world_entry.size + skin_entry.size};
  ASSERT_EQ(index_.snapshots.size(), 2u);
  EXPECT_EQ(index_.snapshots[0], row);
  EXPECT_EQ(index_.snapshots[1].snapshot_id, "older");
  EXPECT_EQ(parse_v2_backup_index(*provider_->object("v2/index.json")), index_);

  EXPECT_EQ(progress_, (std::vector<ByosProgressStatus>{{"backup", "uploading", 0, 0, 2},
                                                        {"backup", "uploading", 50, 1, 2},
                                                        {"backup", "uploading", 100, 2, 2},
                                                        {"backup", "saving", 95, 0, 1}}));
  EXPECT_TRUE(temp_empty());
}

// The guide names the items and their files: a new content of one item leaves it as it was.
TEST_F(SnapshotPublish, TheGuideIsWrittenWhenTheItemsItListsChange) {
  const fs::path folder = pack("Pack", "one");
  auto first = scan({folder_item(folder, "resource:U", "resource_packs", BackupItemType::resource)});
  const auto previous = manifest_of(first);
  struct Case {
    std::string name;
    std::string content;
    std::string shown_name;
    bool previous;
    bool written;
  };
  const std::vector<Case> cases = {
      {"first snapshot", "two", "Pack", false, true},
      {"one item's content changed", "two", "Pack", true, false},
      {"the item renamed", "two", "Renamed", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    provider_ = std::make_shared<MemoryProvider>();
    write_file(folder / "manifest.json", c.content);
    SelectedBackupItem item = folder_item(folder, "resource:U", "resource_packs", BackupItemType::resource);
    item.name = c.shown_name;
    auto outcome = scan({item}, c.previous ? &previous : nullptr);
    ASSERT_TRUE(publish(c.previous ? &previous : nullptr, manifest_of(outcome), std::move(outcome.pending_uploads)));
    EXPECT_EQ(provider_->object("README.txt").has_value(), c.written);
    EXPECT_EQ(provider_->object("backup-manifest.json").has_value(), c.written);
  }
}

TEST_F(SnapshotPublish, PreviousArchivesWithoutVersionCopyAreCopiedFirst) {
  const std::string old_bytes = "the previous archive";
  const std::string old_hash = sha256_hex(old_bytes);
  struct Case {
    std::string name;
    std::optional<std::string> stored;  // what the category key holds now
    bool copied;
  };
  const std::vector<Case> cases = {
      {"as recorded", old_bytes, true},
      {"stored as raw deflate", std::nullopt, true},
      {"changed outside the program", std::string("tampered"), false},
      {"absent", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    provider_ = std::make_shared<MemoryProvider>();
    index_ = {};
    if (c.stored) provider_->put("resource_packs/Pack.mcpack", *c.stored);
    if (c.name == "stored as raw deflate") provider_->put("resource_packs/Pack.mcpack", raw_deflate(old_bytes));
    BackupFileEntry prev;
    prev.file_key = "resource:U/Pack.mcpack";
    prev.item_key = "resource:U";
    prev.relative_path = "Pack.mcpack";
    prev.size = old_bytes.size();
    prev.mtime_ms = 1;
    prev.hash = old_hash;
    prev.object_key = "resource_packs/Pack.mcpack";
    SnapshotManifest previous;
    previous.version = 2;
    previous.storage_format = "transparent";
    previous.snapshot_id = "prev";
    previous.entries = {prev};

    auto outcome = scan({folder_item(pack("Pack", "new content"), "resource:U", "resource_packs",
                                     BackupItemType::resource)},
                        &previous);
    ASSERT_EQ(outcome.pending_uploads.size(), 1u);
    const auto manifest = manifest_of(outcome);
    auto uploaded = publish(&previous, manifest, std::move(outcome.pending_uploads));
    ASSERT_TRUE(uploaded) << uploaded.error();

    const auto texts = call_texts_with_types(*provider_);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "download resource_packs/Pack.mcpack");
    const std::string old_version = "versions/" + old_hash + ".mcpack";
    if (c.copied) {
      EXPECT_EQ(texts[1], "upload " + old_version + " application/zip");
      EXPECT_EQ(provider_->object(old_version), old_bytes);
    } else {
      EXPECT_EQ(texts[1], "upload " + *manifest.entries[0].version_key + " application/zip");
      EXPECT_FALSE(provider_->object(old_version));
    }
    EXPECT_EQ(sha256_hex(*provider_->object("resource_packs/Pack.mcpack")), manifest.entries[0].hash);
  }

  // A download error ends the publication before anything is listed.
  provider_ = std::make_shared<MemoryProvider>();
  index_ = {};
  provider_->fail("download", "", {"Google Drive download failed: HTTP 500", 500});
  BackupFileEntry prev{"resource:U/Pack.mcpack", "resource:U", "Pack.mcpack", 3, 1, std::string(64, 'a'),
                       "resource_packs/Pack.mcpack"};
  SnapshotManifest previous{2, "transparent", "prev", "", ByosBackupType::incremental, {prev}, {}};
  auto outcome = scan({folder_item(pack("Pack", "new content"), "resource:U", "resource_packs",
                                   BackupItemType::resource)},
                      &previous);
  auto failed = publish(&previous, manifest_of(outcome), std::move(outcome.pending_uploads));
  EXPECT_EQ(failed, fail("Google Drive download failed: HTTP 500"));
  EXPECT_FALSE(provider_->object("v2/index.json"));
  EXPECT_TRUE(temp_empty());
}

TEST_F(SnapshotPublish, OnlyRemovableKeysOfAnEarlierTransparentSnapshotAreTouched) {
  write_file(dir_.path() / "skins" / "Steve.png", "new skin");
  auto entry = [](std::string object_key, std::optional<std::string> version_key) {
    BackupFileEntry e;
    e.file_key = e.item_key = object_key;
    e.relative_path = "x.png";
    e.size = 1;
    e.hash = std::string(64, 'b');
    e.object_key = std::move(object_key);
    e.version_key = std::move(version_key);
    return e;
  };
  std::vector<BackupFileEntry> previous_entries = {
      entry("resource_packs/Renamed.mcpack", "versions/r.mcpack"),
      entry("resource_packs/NoVersion.mcpack", std::nullopt),
      entry("skins/Steve.png", "versions/s.png"),
      entry("../v2/index.json", "versions/1"),
      entry("Versions/x", "versions/2"),
      entry("", "versions/3"),
      // Same objectKeys without a version copy: never downloaded for copying.
      entry("../v2/index.json", std::nullopt),
      entry("Versions/x", std::nullopt),
      entry("", std::nullopt),
  };
  for (const bool transparent : {true, false}) {
    SCOPED_TRACE(transparent ? "transparent" : "older layout");
    provider_ = std::make_shared<MemoryProvider>();
    index_ = {};
    for (const auto& key : {"resource_packs/Renamed.mcpack", "resource_packs/NoVersion.mcpack", "Versions/x"})
      provider_->put(key, "kept?");
    provider_->fail("delete", "resource_packs/Renamed.mcpack", {"delete failed", 500});
    SnapshotManifest previous;
    previous.version = 2;
    if (transparent) previous.storage_format = "transparent";
    previous.entries = previous_entries;

    auto outcome = scan({skin_folder_item(dir_.path() / "skins" / "Steve.png")}, &previous);
    auto uploaded = publish(&previous, manifest_of(outcome), std::move(outcome.pending_uploads));
    ASSERT_TRUE(uploaded) << uploaded.error();  // a failed delete is ignored
    std::vector<std::string> touched;
    for (const auto& call : provider_->calls())
      if (call.operation != "upload" && call.key != "v2/index.json") touched.push_back(call_text(call));
    EXPECT_EQ(touched, transparent ? std::vector<std::string>{"delete resource_packs/Renamed.mcpack"}
                                   : std::vector<std::string>{});
  }

  // Changed items under those keys: only the removable one is downloaded.
  provider_ = std::make_shared<MemoryProvider>();
  SnapshotManifest previous;
  previous.storage_format = "transparent";
  previous.entries = {entry("../v2/index.json", std::nullopt), entry("Versions/x", std::nullopt),
                      entry("", std::nullopt), entry("skins/ok.png", std::nullopt)};
  std::vector<PendingUpload> uploads;
  for (const auto& key : {"../v2/index.json", "Versions/x", "", "skins/ok.png"}) {
    PendingUpload upload;
    upload.entry.object_key = key;
    upload.entry.hash = std::string(64, 'c');
    uploads.push_back(std::move(upload));
  }
  ASSERT_TRUE(preserve_superseded_archives(*provider_, &previous, uploads));
  EXPECT_EQ(call_texts_with_types(*provider_), std::vector<std::string>{"download skins/ok.png"});
}

TEST_F(SnapshotPublish, FailuresOfEachStep) {
  struct Case {
    std::string operation, key;
    bool succeeds;
    bool listed;
  };
  const std::string id = kId;
  const std::vector<Case> cases = {
      {"upload", "README.txt", true, true},
      {"upload", "backup-manifest.json", true, true},
      {"upload", "v2/index.json", false, false},
      {"upload", "v2/manifests/" + id + ".json", false, false},
      {"upload", "resource_packs/Pack.mcpack", false, false},
      {"upload", "versions/", false, false},  // the version copy: key filled in below
  };
  const fs::path folder = pack("Pack", std::string(300, 'p'));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    provider_ = std::make_shared<MemoryProvider>();
    index_ = {};
    auto outcome = scan({folder_item(folder, "resource:U", "resource_packs", BackupItemType::resource)});
    const auto manifest = manifest_of(outcome);
    const std::string key = c.key == "versions/" ? *manifest.entries[0].version_key : c.key;
    provider_->fail(c.operation, key, {"Dropbox upload failed: HTTP 503", 503});
    auto uploaded = publish(nullptr, manifest, std::move(outcome.pending_uploads));
    if (c.succeeds) {
      EXPECT_EQ(uploaded, 1u);
      // The other guide file is still written.
      EXPECT_TRUE(provider_->object(c.key == "README.txt" ? "backup-manifest.json" : "README.txt"));
    } else {
      EXPECT_EQ(uploaded, fail("Dropbox upload failed: HTTP 503"));
    }
    EXPECT_EQ(provider_->object("v2/index.json").has_value(), c.listed);
    EXPECT_TRUE(temp_empty());
  }
}

TEST_F(SnapshotPublish, ACommitWithoutChangedItemsStillWritesManifestAndIndex) {
  write_file(dir_.path() / "skins" / "Steve.png", "skin");
  auto first = scan({skin_folder_item(dir_.path() / "skins" / "Steve.png")});
  auto previous = manifest_of(first);
  auto outcome = scan({skin_folder_item(dir_.path() / "skins" / "Steve.png")}, &previous);
  ASSERT_TRUE(outcome.pending_uploads.empty());
  auto manifest = manifest_of(outcome);
  auto uploaded = publish(&previous, manifest, {});
  EXPECT_EQ(uploaded, 0u);
  EXPECT_EQ(progress_, (std::vector<ByosProgressStatus>{{"backup", "saving", 95, 0, 1}}));
  EXPECT_EQ(provider_->object("v2/manifests/" + std::string(kId) + ".json"), serialize_snapshot_manifest(manifest));
  ASSERT_EQ(index_.snapshots.size(), 1u);
  EXPECT_EQ(index_.snapshots[0].changed_files, 0u);
  EXPECT_TRUE(provider_->object("v2/index.json"));
  // The same items as before: the guide already names them.
  EXPECT_FALSE(provider_->object("backup-manifest.json"));
}

TEST_F(SnapshotPublish, BytesAreTakenAgainAtUploadTime) {
  // A file gone between scan and upload.
  const fs::path skin = dir_.path() / "skins" / "Steve.png";
  write_file(skin, "skin");
  auto outcome = scan({skin_folder_item(skin)});
  fs::remove(skin);
  auto failed = publish(nullptr, manifest_of(outcome), std::move(outcome.pending_uploads));
  EXPECT_EQ(failed, fail("Failed to read file for backup '" + skin.string() +
                         "': No such file or directory (os error 2)"));
  EXPECT_TRUE(provider_->keys().empty());

  // A file item that is a folder by now is packaged then.
  const fs::path folder = pack("NowAFolder", "content");
  PendingUpload upload;
  upload.root_path = folder.string();
  upload.entry.relative_path = "NowAFolder.png";
  upload.entry.object_key = "skins/NowAFolder.png";
  std::vector<PendingUpload> uploads;
  uploads.push_back(std::move(upload));
  ASSERT_TRUE(publish(nullptr, manifest_of(outcome), std::move(uploads)));
  EXPECT_EQ(call_texts_with_types(*provider_)[0], "upload skins/NowAFolder.png application/zip");
  EXPECT_EQ(sha256_hex(*provider_->object("skins/NowAFolder.png")), package_item_archive(folder)->sha256());
  EXPECT_TRUE(temp_empty());
}

// A skin saved between the scan and its upload: the bytes stored are the new ones, and so is
// what the manifest records of them (hash, size, version key), so that the snapshot restores.
TEST_F(SnapshotPublish, AFileSavedAfterTheScanIsRecordedAsItIsStored) {
  const fs::path skin = dir_.path() / "skins" / "Steve.png";
  write_file(skin, std::string(209, 'o'));
  auto outcome = scan({skin_folder_item(skin)});
  const std::string scanned = outcome.pending_uploads.at(0).entry.hash;
  write_file(skin, std::string(360, 'n'));
  std::vector<std::string> journaled;
  PublishOptions options;
  options.journal = [&](const std::vector<std::string>& keys) { journaled.insert(journaled.end(), keys.begin(), keys.end()); };
  auto uploaded = publish_snapshot(*provider_, nullptr, manifest_of(outcome), std::move(outcome.pending_uploads), index_,
                                   options);
  ASSERT_TRUE(uploaded) << uploaded.error();
  auto stored = load_snapshot_manifest(*provider_, kId);
  ASSERT_TRUE(stored && *stored);
  const BackupFileEntry& entry = (*stored)->manifest.entries.at(0);
  EXPECT_NE(entry.hash, scanned);
  EXPECT_EQ(entry.size, 360u);
  ASSERT_TRUE(entry.version_key);
  EXPECT_EQ(*entry.version_key, version_object_key(entry.hash, "Steve.png"));
  for (const auto& key : {*entry.version_key, entry.object_key}) {
    auto bytes = provider_->object(key);
    ASSERT_TRUE(bytes) << key;
    EXPECT_TRUE(verify_blob_hash(*bytes, entry)) << key;
  }
  // The new version key was journaled before it was written, so a run cut short cleans it up.
  EXPECT_NE(std::find(journaled.begin(), journaled.end(), *entry.version_key), journaled.end());
  EXPECT_FALSE(provider_->object(version_object_key(scanned, "Steve.png")));
}

// A folder whose archive the scan did not keep is packaged again at upload time; when it changed
// since the scan, its new bytes would not match the recorded hash, so it is left out and the
// snapshot keeps its previous entry. The other item goes up as usual.
TEST_F(SnapshotPublish, AFolderChangedSinceTheScanIsLeftOutWithItsPreviousEntry) {
  const fs::path a = pack("A", std::string(200, '1'));
  const fs::path b = pack("B", std::string(200, '2'));
  const std::vector<SelectedBackupItem> items{
      folder_item(a, "resource:A", "resource_packs", BackupItemType::resource),
      folder_item(b, "resource:B", "resource_packs", BackupItemType::resource)};
  auto first = scan(items);
  const SnapshotManifest previous = manifest_of(first);
  ASSERT_TRUE(publish(nullptr, previous, std::move(first.pending_uploads)));

  write_file(a / "manifest.json", std::string(200, '3'));
  write_file(b / "manifest.json", std::string(200, '4'));
  auto second = scan(items, &previous);
  ASSERT_EQ(second.pending_uploads.size(), 2u);
  for (auto& upload : second.pending_uploads) {
    upload.archive.reset();
    upload.packaged_again = true;
  }
  write_file(a / "manifest.json", std::string(200, '5'));
  SnapshotManifest manifest = manifest_of(second);
  manifest.snapshot_id = "1f8fad5b-d9cb-469f-a165-70867728950e";
  std::vector<LeftOutItem> left_out;
  PublishOptions options;
  options.archive.temp_dir = temp_;
  options.left_out = [&](const LeftOutItem& item) { left_out.push_back(item); };
  auto uploaded = publish_snapshot(*provider_, &previous, manifest, std::move(second.pending_uploads), index_, options);
  ASSERT_TRUE(uploaded) << uploaded.error();
  EXPECT_EQ(*uploaded, 1u);
  ASSERT_EQ(left_out.size(), 1u);
  EXPECT_EQ(left_out[0].item_key, "resource:A");
  EXPECT_EQ(left_out[0].reason, "A changed while it was being backed up.");

  auto written = load_snapshot_manifest(*provider_, manifest.snapshot_id);
  ASSERT_TRUE(written && *written);
  std::map<std::string, std::string> hashes;
  for (const auto& entry : (*written)->manifest.entries) hashes[entry.item_key] = entry.hash;
  EXPECT_EQ(hashes["resource:A"], previous.entries[0].hash);
  EXPECT_EQ(hashes["resource:B"], manifest.entries[1].hash);
  EXPECT_EQ((*written)->manifest.items.size(), 2u);
  for (const auto& entry : (*written)->manifest.entries)
    EXPECT_EQ(sha256_hex(*provider_->object(entry.object_key)), entry.hash) << entry.item_key;
  EXPECT_TRUE(temp_empty());
}

// A storage that copies objects within itself while `copies_objects`, noting each copy made.
class CopyingProvider : public MemoryProvider {
 public:
  ProviderStatus copy_object(std::string_view from, std::string_view to) override {
    if (!copies_objects) return MemoryProvider::copy_object(from, to);
    auto bytes = object(std::string(from));
    if (!bytes) return provider_fail("Google Drive copy failed: '" + std::string(from) + "' is not stored");
    put(std::string(to), std::move(*bytes));
    copies.push_back(std::string(from) + " -> " + std::string(to));
    return {};
  }
  bool copies_objects = true;
  std::vector<std::string> copies;
};

// An unchanged pack whose readable key moved since it was stored (its name holds a "%" followed
// by two hexadecimal digits, which keys now escape): the next snapshot names the new key only
// once its bytes are there, or keeps the old key when no stored copy holds them.
TEST_F(SnapshotPublish, AnUnchangedEntryWhoseKeyMovedIsStoredUnderItsNewKey) {
  const SelectedBackupItem sun = folder_item(pack("Sun%F0%9F%98%80", std::string(300, 's')), "resource:S",
                                             "resource_packs", BackupItemType::resource);
  const fs::path other_folder = pack("Other", std::string(200, '1'));
  const SelectedBackupItem other = folder_item(other_folder, "resource:O", "resource_packs", BackupItemType::resource);
  const std::string old_key = "resource_packs/Sun%F0%9F%98%80.mcpack";
  const std::string new_key = item_archive_object_key("resource_packs", sun.folder_name, BackupItemType::resource);
  ASSERT_NE(new_key, old_key);

  struct Case {
    std::string name;
    bool copies;           // the storage copies objects within itself
    bool version_copy;     // the previous entry has its version copy
    std::string old_copy;  // what the old key holds: "" nothing, "own" the pack's bytes, else those bytes
    bool moved;            // the new manifest names the new key
  };
  const std::vector<Case> cases = {
      {"version copy, copied within the storage", true, true, "own", true},
      {"version copy, downloaded and uploaded", false, true, "", true},
      {"old readable copy only", true, false, "own", true},
      {"old key holding another pack's bytes", false, false, "another pack", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto copying = std::make_shared<CopyingProvider>();
    provider_ = copying;
    index_ = {};
    write_file(other_folder / "manifest.json", std::string(200, '1'));
    auto first = scan({sun, other});
    SnapshotManifest previous = manifest_of(first);
    previous.snapshot_id = "1f8fad5b-d9cb-469f-a165-70867728950e";
    ASSERT_TRUE(publish(nullptr, previous, std::move(first.pending_uploads)));
    // As a program that did not escape that "%" stored it.
    BackupFileEntry& stored = previous.entries.at(0);
    ASSERT_EQ(stored.object_key, new_key);
    const std::string bytes = *provider_->object(new_key);
    provider_->delete_object(new_key);
    stored.object_key = old_key;
    if (!c.version_copy) {
      provider_->delete_object(*stored.version_key);
      stored.version_key.reset();
    }
    if (!c.old_copy.empty()) provider_->put(old_key, c.old_copy == "own" ? bytes : c.old_copy);
    copying->copies_objects = c.copies;
    copying->copies.clear();

    write_file(other_folder / "manifest.json", std::string(200, '2'));
    auto second = scan({sun, other}, &previous);
    ASSERT_EQ(second.pending_uploads.size(), 1u);
    auto uploaded = publish(&previous, manifest_of(second), std::move(second.pending_uploads));
    ASSERT_TRUE(uploaded) << uploaded.error();

    auto written = load_snapshot_manifest(*provider_, kId);
    ASSERT_TRUE(written && *written);
    const BackupFileEntry& entry = (*written)->manifest.entries.at(0);
    ASSERT_EQ(entry.item_key, "resource:S");
    EXPECT_EQ(entry.object_key, c.moved ? new_key : old_key);
    if (c.moved) {
      auto at_new = provider_->object(new_key);
      ASSERT_TRUE(at_new);
      EXPECT_TRUE(verify_blob_hash(*at_new, entry));
    } else {
      EXPECT_FALSE(provider_->object(new_key));
    }
    const bool copied = std::find(copying->copies.begin(), copying->copies.end(),
                                  entry_object_key(entry).value_or("") + " -> " + new_key) != copying->copies.end();
    EXPECT_EQ(copied, c.copies && c.version_copy);
    // The old key is left only where the new snapshot still names it or nothing else keeps it.
    EXPECT_EQ(provider_->object(old_key).has_value(), !c.moved || !c.version_copy);
  }
}

TEST_F(SnapshotPublish, ItemsSharingAnArchiveNameKeepTheirOwnVersions) {
  auto outcome = scan({folder_item(pack("Pack", std::string(200, '1')), "resource:A", "resource_packs",
                                   BackupItemType::resource),
                       folder_item(pack("Pack.zip", std::string(200, '2')), "resource:B", "resource_packs",
                                   BackupItemType::resource)});
  const auto manifest = manifest_of(outcome);
  ASSERT_EQ(manifest.entries.size(), 2u);
  EXPECT_EQ(manifest.entries[0].object_key, manifest.entries[1].object_key);
  EXPECT_NE(manifest.entries[0].hash, manifest.entries[1].hash);
  ASSERT_TRUE(publish(nullptr, manifest, std::move(outcome.pending_uploads)));
  for (const auto& entry : manifest.entries)
    EXPECT_EQ(sha256_hex(*provider_->object(*entry.version_key)), entry.hash) << entry.item_key;
  EXPECT_TRUE(temp_empty());
}

}  // namespace
}  // namespace tessaline::backup
