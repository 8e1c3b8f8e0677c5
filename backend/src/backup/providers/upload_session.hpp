#pragma once

// The resumable road of large uploads, shared by the three clients: open a session, send the
// source in chunks, and after a chunk fails (no reply, 429, 5xx) wait and go on from the offset
// the service confirms, so no byte is lost or sent twice. A session that expires starts over once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backup/providers/provider.hpp"
#include "backup/providers/provider_config.hpp"

namespace tessaline::backup {

struct ChunkReply {
  enum class Kind {
    progress,  // the service holds the object's bytes up to `confirmed`
    done,      // the object is stored
    expired,   // the session is gone; `error` is what to report when it cannot start over
    failed,    // `error` says why
  };
  Kind kind = Kind::failed;
  std::uint64_t confirmed = 0;
  ProviderError error;

  static ChunkReply progress(std::uint64_t confirmed) { return {Kind::progress, confirmed, {}}; }
  static ChunkReply done() { return {Kind::done, 0, {}}; }
  static ChunkReply expired(ProviderError error) { return {Kind::expired, 0, std::move(error)}; }
  static ChunkReply failed(ProviderError error) { return {Kind::failed, 0, std::move(error)}; }
};

// One provider's session requests.
class SessionProtocol {
 public:
  virtual ~SessionProtocol() = default;
  // The upload error's context ("Google Drive upload failed").
  virtual std::string_view context() const = 0;
  // Opens a new session; an error ends the upload.
  virtual ProviderStatus open(std::uint64_t total) = 0;
  // Sends the bytes at `offset`; `last` when they end the object.
  virtual ChunkReply send(std::uint64_t offset, std::string& bytes, bool last) = 0;
  // After a failed chunk: how far the service got, when the provider can say (else none, and
  // the next send finds out).
  virtual std::optional<ChunkReply> query() = 0;
};

ProviderStatus run_upload_session(SessionProtocol& protocol, const UploadSource& source, std::size_t chunk_size,
                                  const ProviderConfig& config);

// Waits through the configured sleeper; false when it was stopped.
bool provider_sleep(const ProviderConfig& config, std::chrono::nanoseconds wait);
// The configured clock's time (the system clock when none).
SystemTime provider_now(const ProviderConfig& config);

}  // namespace tessaline::backup
