#include "backup/providers/upload_session.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace tessaline::backup {

namespace {

constexpr unsigned kChunkTries = 5;

// The session gave up after its own repeats; whoever called it does not repeat the upload.
std::unexpected<ProviderError> exhausted(ProviderError error) {
  error.retried = true;
  return std::unexpected(std::move(error));
}

}  // namespace

bool provider_sleep(const ProviderConfig& config, std::chrono::nanoseconds wait) {
  if (config.sleeper) return config.sleeper->sleep_for(wait);
  static RealSleeper fallback;
  return fallback.sleep_for(wait);
}

SystemTime provider_now(const ProviderConfig& config) {
  return config.clock ? config.clock->now() : std::chrono::system_clock::now();
}

ProviderStatus run_upload_session(SessionProtocol& protocol, const UploadSource& source, std::size_t chunk_size,
                                  const ProviderConfig& config) {
  const std::uint64_t total = source.size();
  chunk_size = std::max<std::size_t>(chunk_size, 1);
  bool started_over = false;

  while (true) {
    if (auto opened = protocol.open(total); !opened) return opened;
    std::uint64_t offset = 0;    // where the next chunk starts
    std::uint64_t furthest = 0;  // the most the service confirmed; failures count from there
    unsigned failures = 0;
    // The waits count from the last progress, as the failures do.
    RetryPacing pacing = config.retry_pacing();
    bool restart = false;

    // Takes a confirmed offset; true when the service holds more than before.
    auto confirm = [&](std::uint64_t confirmed) {
      offset = std::min(confirmed, total);
      if (confirmed <= furthest) return false;
      furthest = confirmed;
      failures = 0;
      pacing = config.retry_pacing();
      return true;
    };

    while (!restart) {
      const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(chunk_size, total - offset));
      const std::uint64_t sent_from = offset;
      ChunkReply reply;
      {
        auto chunk = source.read(offset, length);
        if (!chunk) return provider_fail(chunk.error());
        reply = protocol.send(offset, chunk->bytes, offset + length == total);
      }

      ProviderError error = reply.error;
      switch (reply.kind) {
        case ChunkReply::Kind::done:
          return ProviderStatus{};
        case ChunkReply::Kind::expired:
          if (started_over) return std::unexpected(reply.error);
          started_over = restart = true;
          continue;
        case ChunkReply::Kind::progress:
          if (confirm(reply.confirmed)) continue;
          error = ProviderError{fmt::format("{}: the service kept none of the bytes sent", protocol.context()),
                                std::nullopt, std::nullopt};
          if (++failures >= kChunkTries) return exhausted(error);
          if (offset != sent_from) continue;  // the service asks for earlier bytes again: send them now
          break;
        case ChunkReply::Kind::failed:
          if (!is_retryable_provider_error(error)) return std::unexpected(error);
          if (++failures >= kChunkTries) return exhausted(error);
          break;
      }

      // Wait, then ask how far the service got before sending again.
      const auto wait = pacing.next(failures, error.retry_after);
      if (!wait || !provider_sleep(config, *wait)) return exhausted(error);
      auto state = protocol.query();
      if (!state) continue;  // this provider cannot tell: the next chunk finds out
      switch (state->kind) {
        case ChunkReply::Kind::done:
          return ProviderStatus{};
        case ChunkReply::Kind::expired:
          if (started_over) return std::unexpected(state->error);
          started_over = restart = true;
          break;
        case ChunkReply::Kind::progress:
          confirm(state->confirmed);
          break;
        case ChunkReply::Kind::failed:
          break;  // the next chunk tries again
      }
    }
  }
}

}  // namespace tessaline::backup
