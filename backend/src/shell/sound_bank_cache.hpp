#pragma once

// Decoded sound bank streams kept in memory, so that a stream is decoded once per file version:
// later requests (replay, seeking, byte ranges) are answered from the same bytes. Kept by the
// stream actually played, so requests for indexes that fall back to the first stream share its
// entry. Bounded by the total size of the kept audio; the least recently used streams go first.

#include <cstddef>
#include <cstdint>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "shell/local_file.hpp"

namespace tessaline {

class CachingSoundBankDecoder final : public SoundBankDecoder {
 public:
  static constexpr std::size_t kDefaultCapacity = std::size_t(192) << 20;

  explicit CachingSoundBankDecoder(std::unique_ptr<SoundBankDecoder> inner, std::size_t capacity = kDefaultCapacity);

  Result<std::uint64_t> choose(const SoundBankBytes& bank, std::optional<std::uint64_t> stream) override;
  // Uncached: the bytes have no file to key them by.
  Result<DecodedAudio> decode(const SoundBankBytes& bank, std::optional<std::uint64_t> stream) override;
  // Requests for a stream that is being decoded wait for that decode. Failures are not kept.
  Result<std::shared_ptr<const DecodedAudio>> decode_file(const SoundBankFile& file, const SoundBankBytes& bank,
                                                          std::optional<std::uint64_t> stream) override;

  std::size_t kept_bytes() const;
  std::size_t kept_streams() const;

 private:
  using Audio = std::shared_ptr<const DecodedAudio>;
  struct Entry {
    Audio audio;
    std::list<std::string>::iterator use;
  };
  static std::string key_of(const SoundBankFile& file, std::uint64_t stream);
  void keep(const std::string& key, const Audio& audio);

  std::unique_ptr<SoundBankDecoder> inner_;
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::list<std::string> uses_;  // most recent first
  std::size_t bytes_ = 0;
  std::unordered_map<std::string, std::shared_future<Result<Audio>>> pending_;
};

}  // namespace tessaline
