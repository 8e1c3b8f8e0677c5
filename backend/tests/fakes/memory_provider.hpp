#pragma once

// An in-memory storage provider for the backup engine's tests: objects by normalized key, each
// with a version that every write (an upload or `put`) changes and that conditional writes
// name, a log of every call (operation, key, content type, size), failures scripted per
// operation and key, and latches that hold a call until the test lets it go.
//
//   auto provider = std::make_shared<MemoryProvider>();
//   provider->fail("upload", "v2/index.json", {"Google Drive upload failed: HTTP 503", 503});
//   auto latch = provider->hold("download", "index.json");
//   ... start the work on another thread ...
//   latch->wait_reached();  ... check the state in between ...  latch->release();

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backup/providers/provider.hpp"

namespace tessaline::testing {

class MemoryProvider : public backup::CloudStorageProvider {
 public:
  struct Call {
    std::string operation;  // "upload", "version", "download", "delete", "delete_all_backups", "legacy_sweep", "storage_usage", "prepare"
    std::string key;        // normalized; empty for calls without one
    std::string content_type;
    std::uint64_t size = 0;  // uploaded bytes
  };

  // Holds one call of an operation and key until released.
  class Latch {
   public:
    void wait_reached();
    bool reached() const;
    void release();

   private:
    friend class MemoryProvider;
    void arrive_and_wait();
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool released_ = false;
  };

  explicit MemoryProvider(ByosProvider kind = ByosProvider::google_drive) : kind_(kind) {}

  ByosProvider kind() const override { return kind_; }
  backup::ProviderStatus prepare() override;
  backup::ProviderStatus upload(std::string_view key, backup::UploadSource source, std::string_view content_type) override;
  // Logged as an "upload".
  backup::ProviderResult<std::optional<std::string>> upload_with_version(std::string_view key,
                                                                         backup::UploadSource source,
                                                                         std::string_view content_type) override;
  backup::ProviderResult<std::optional<std::string>> object_version(std::string_view key) override;
  backup::ProviderResult<std::optional<std::string>> download(std::string_view key) override;
  // Logged as a "download"; the bytes and their version at one instant.
  backup::ProviderResult<backup::VersionedObject> download_versioned(std::string_view key, std::uint64_t max_bytes) override;
  // Logged as an "upload"; refused while the object's version is not the one expected.
  bool writes_conditionally() const override { return true; }
  backup::ProviderResult<backup::ConditionalUpload> upload_if(std::string_view key, backup::UploadSource source,
                                                              std::string_view content_type,
                                                              const std::optional<std::string>& expected) override;
  backup::ProviderStatus delete_object(std::string_view key) override;
  backup::ProviderStatus delete_all_backups() override;
  backup::ProviderResult<std::uint32_t> legacy_sweep(std::uint32_t limit) override;
  backup::ProviderResult<std::uint64_t> storage_usage() override;

  // The stored objects.
  void put(const std::string& key, std::string bytes, std::string content_type = "application/octet-stream");
  std::optional<std::string> object(const std::string& key) const;
  std::optional<std::string> content_type(const std::string& key) const;
  std::vector<std::string> keys() const;

  std::vector<Call> calls() const;
  std::vector<Call> calls(std::string_view operation) const;
  void clear_calls();

  // The next `times` calls of the operation on the key (any key when empty) fail with the error
  // (0 times: every later call).
  void fail(const std::string& operation, const std::string& key, backup::ProviderError error, int times = 0);
  void clear_failures();
  std::shared_ptr<Latch> hold(const std::string& operation, const std::string& key = "");

 private:
  std::optional<backup::ProviderError> enter(const std::string& operation, const std::string& key,
                                             const std::string& content_type = "", std::uint64_t size = 0);

  ByosProvider kind_;
  mutable std::mutex mutex_;
  struct Stored {
    std::string bytes;
    std::string content_type;
    std::string version;
  };
  std::map<std::string, Stored> objects_;
  std::vector<Call> calls_;
  struct Failure {
    std::string operation;
    std::string key;
    backup::ProviderError error;
    int remaining;  // 0: always
  };
  std::vector<Failure> failures_;
  struct Hold {
    std::string operation;
    std::string key;
    std::shared_ptr<Latch> latch;
  };
  std::vector<Hold> holds_;
};

}  // namespace tessaline::testing
