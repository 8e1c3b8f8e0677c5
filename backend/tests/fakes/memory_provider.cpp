#include "fakes/memory_provider.hpp"

#include <atomic>

#include "backup/repository/keys.hpp"

namespace tessaline::testing {

namespace {

// Unique across every provider of the process: a test that swaps in a fresh provider never
// meets the version of an object another one stored.
std::string next_version() {
  static std::atomic<std::uint64_t> counter{0};
  return "v" + std::to_string(++counter);
}

}  // namespace

using backup::ProviderError;
using backup::ProviderResult;
using backup::ProviderStatus;

void MemoryProvider::Latch::wait_reached() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return reached_; });
}

bool MemoryProvider::Latch::reached() const {
  std::lock_guard lock(mutex_);
  return reached_;
}

void MemoryProvider::Latch::release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

void MemoryProvider::Latch::arrive_and_wait() {
  std::unique_lock lock(mutex_);
  reached_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return released_; });
}

std::optional<ProviderError> MemoryProvider::enter(const std::string& operation, const std::string& key,
                                                   const std::string& content_type, std::uint64_t size) {
  std::shared_ptr<Latch> latch;
  std::optional<ProviderError> failure;
  {
    std::lock_guard lock(mutex_);
    calls_.push_back({operation, key, content_type, size});
    for (auto it = holds_.begin(); it != holds_.end(); ++it) {
      if (it->operation == operation && (it->key.empty() || it->key == key)) {
        latch = it->latch;
        holds_.erase(it);
        break;
      }
    }
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
      if (it->operation != operation || (!it->key.empty() && it->key != key)) continue;
      failure = it->error;
      if (it->remaining > 0 && --it->remaining == 0) failures_.erase(it);
      break;
    }
  }
  if (latch) latch->arrive_and_wait();
  return failure;
}

ProviderStatus MemoryProvider::prepare() {
  if (auto failure = enter("prepare", "")) return std::unexpected(*failure);
  return {};
}

ProviderStatus MemoryProvider::upload(std::string_view key, backup::UploadSource source, std::string_view content_type) {
  return backup::without_version(upload_with_version(key, std::move(source), content_type));
}

ProviderResult<std::optional<std::string>> MemoryProvider::upload_with_version(std::string_view key,
                                                                               backup::UploadSource source,
                                                                               std::string_view content_type) {
  auto safe = backup::safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  if (auto failure = enter("upload", *safe, std::string(content_type), source.size())) return std::unexpected(*failure);
  auto bytes = source.read_all();
  if (!bytes) return backup::provider_fail(bytes.error());
  std::lock_guard lock(mutex_);
  auto& stored = objects_[*safe] = {std::move(*bytes), std::string(content_type), next_version()};
  return std::optional<std::string>(stored.version);
}

ProviderResult<std::optional<std::string>> MemoryProvider::object_version(std::string_view key) {
  auto safe = backup::safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  if (auto failure = enter("version", *safe)) return std::unexpected(*failure);
  std::lock_guard lock(mutex_);
  auto found = objects_.find(*safe);
  if (found == objects_.end()) return std::optional<std::string>();
  return std::optional<std::string>(found->second.version);
}

ProviderResult<std::optional<std::string>> MemoryProvider::download(std::string_view key) {
  auto safe = backup::safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  if (auto failure = enter("download", *safe)) return std::unexpected(*failure);
  std::lock_guard lock(mutex_);
  auto found = objects_.find(*safe);
  if (found == objects_.end()) return std::optional<std::string>();
  return std::optional<std::string>(found->second.bytes);
}

ProviderResult<backup::VersionedObject> MemoryProvider::download_versioned(std::string_view key, std::uint64_t max_bytes) {
  auto safe = backup::safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  if (auto failure = enter("download", *safe)) return std::unexpected(*failure);
  std::lock_guard lock(mutex_);
  backup::VersionedObject out;
  if (auto found = objects_.find(*safe); found != objects_.end()) {
    if (found->second.bytes.size() > max_bytes) return std::unexpected(backup::too_large_error(max_bytes));
    out.bytes = found->second.bytes;
    out.version = found->second.version;
  }
  return out;
}

ProviderResult<backup::ConditionalUpload> MemoryProvider::upload_if(std::string_view key, backup::UploadSource source,
                                                                    std::string_view content_type,
                                                                    const std::optional<std::string>& expected) {
  auto safe = backup::safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  if (auto failure = enter("upload", *safe, std::string(content_type), source.size())) return std::unexpected(*failure);
  auto bytes = source.read_all();
  if (!bytes) return backup::provider_fail(bytes.error());
  std::lock_guard lock(mutex_);
  auto found = objects_.find(*safe);
  const std::optional<std::string> now = found == objects_.end() ? std::nullopt : std::optional(found->second.version);
  if (now != expected) return backup::ConditionalUpload{true, std::nullopt};
  auto& stored = objects_[*safe] = {std::move(*bytes), std::string(content_type), next_version()};
  return backup::ConditionalUpload{false, stored.version};
}

ProviderStatus MemoryProvider::delete_object(std::string_view key) {
  auto safe = backup::safe_remote_key(key);
  if (!safe) return std::unexpected(safe.error());
  if (auto failure = enter("delete", *safe)) return std::unexpected(*failure);
  std::lock_guard lock(mutex_);
  objects_.erase(*safe);
  return {};
}

ProviderStatus MemoryProvider::delete_all_backups() {
  if (auto failure = enter("delete_all_backups", "")) return std::unexpected(*failure);
  std::lock_guard lock(mutex_);
  objects_.clear();
  return {};
}

ProviderResult<std::uint32_t> MemoryProvider::legacy_sweep(std::uint32_t) {
  if (auto failure = enter("legacy_sweep", "")) return std::unexpected(*failure);
  return 0u;
}

ProviderResult<std::uint64_t> MemoryProvider::storage_usage() {
  if (auto failure = enter("storage_usage", "")) return std::unexpected(*failure);
  std::lock_guard lock(mutex_);
  std::uint64_t total = 0;
  for (const auto& [key, stored] : objects_) total += stored.bytes.size();
  return total;
}

void MemoryProvider::put(const std::string& key, std::string bytes, std::string content_type) {
  std::lock_guard lock(mutex_);
  objects_[backup::normalize_remote_key(key)] = {std::move(bytes), std::move(content_type), next_version()};
}

std::optional<std::string> MemoryProvider::object(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto found = objects_.find(backup::normalize_remote_key(key));
  if (found == objects_.end()) return std::nullopt;
  return found->second.bytes;
}

std::optional<std::string> MemoryProvider::content_type(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto found = objects_.find(backup::normalize_remote_key(key));
  if (found == objects_.end()) return std::nullopt;
  return found->second.content_type;
}

std::vector<std::string> MemoryProvider::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [key, stored] : objects_) out.push_back(key);
  return out;
}

std::vector<MemoryProvider::Call> MemoryProvider::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<MemoryProvider::Call> MemoryProvider::calls(std::string_view operation) const {
  std::lock_guard lock(mutex_);
  std::vector<Call> out;
  for (const auto& call : calls_)
    if (call.operation == operation) out.push_back(call);
  return out;
}

void MemoryProvider::clear_calls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void MemoryProvider::fail(const std::string& operation, const std::string& key, ProviderError error, int times) {
  std::lock_guard lock(mutex_);
  failures_.push_back({operation, backup::normalize_remote_key(key), std::move(error), times});
}

void MemoryProvider::clear_failures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

std::shared_ptr<MemoryProvider::Latch> MemoryProvider::hold(const std::string& operation, const std::string& key) {
  auto latch = std::make_shared<Latch>();
  std::lock_guard lock(mutex_);
  holds_.push_back({operation, backup::normalize_remote_key(key), latch});
  return latch;
}

}  // namespace tessaline::testing
