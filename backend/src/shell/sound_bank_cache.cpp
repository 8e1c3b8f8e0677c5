#include "shell/sound_bank_cache.hpp"

#include <new>

#include <fmt/format.h>

namespace tessaline {

CachingSoundBankDecoder::CachingSoundBankDecoder(std::unique_ptr<SoundBankDecoder> inner, std::size_t capacity)
    : inner_(std::move(inner)), capacity_(capacity) {}

Result<std::uint64_t> CachingSoundBankDecoder::choose(const SoundBankBytes& bank,
                                                      std::optional<std::uint64_t> stream) {
  return inner_->choose(bank, stream);
}

Result<DecodedAudio> CachingSoundBankDecoder::decode(const SoundBankBytes& bank, std::optional<std::uint64_t> stream) {
  return inner_->decode(bank, stream);
}

std::string CachingSoundBankDecoder::key_of(const SoundBankFile& file, std::uint64_t stream) {
  return fmt::format("{}\n{}\n{}\n{}", file.path.native(), file.size, file.modified_ns, stream);
}

void CachingSoundBankDecoder::keep(const std::string& key, const Audio& audio) {
  const std::size_t size = audio->bytes.size();
  if (size > capacity_ || entries_.contains(key)) return;
  while (bytes_ + size > capacity_ && !uses_.empty()) {
    auto oldest = entries_.find(uses_.back());
    bytes_ -= oldest->second.audio->bytes.size();
    entries_.erase(oldest);
    uses_.pop_back();
  }
  auto added = entries_.emplace(key, Entry{audio, {}}).first;
  try {
    uses_.push_front(key);
  } catch (...) {
    entries_.erase(added);
    throw;
  }
  added->second.use = uses_.begin();
  bytes_ += size;
}

Result<std::shared_ptr<const DecodedAudio>> CachingSoundBankDecoder::decode_file(const SoundBankFile& file,
                                                                                 const SoundBankBytes& bank,
                                                                                 std::optional<std::uint64_t> stream) {
  // Only the bank's tables are read to know which stream the request plays.
  auto chosen = inner_->choose(bank, stream);
  if (!chosen) return fail(std::move(chosen.error()));
  const std::string key = key_of(file, *chosen);
  std::promise<Result<Audio>> promise;
  {
    std::unique_lock lock(mutex_);
    if (auto found = entries_.find(key); found != entries_.end()) {
      uses_.splice(uses_.begin(), uses_, found->second.use);
      return found->second.audio;
    }
    if (auto running = pending_.find(key); running != pending_.end()) {
      auto waiting = running->second;
      lock.unlock();
      return waiting.get();
    }
    pending_.emplace(key, promise.get_future().share());
  }

  Result<Audio> result = fail("the sound bank could not be decoded");
  try {
    auto decoded = inner_->decode(bank, stream);
    if (decoded) result = std::make_shared<const DecodedAudio>(std::move(*decoded));
    else result = fail(std::move(decoded.error()));
  } catch (const std::exception& error) {
    result = fail(error.what());
  }
  {
    std::lock_guard lock(mutex_);
    try {
      if (result) keep(key, *result);
    } catch (const std::bad_alloc&) {
      // Not kept; the waiting requests still get the audio.
    }
    pending_.erase(key);
  }
  promise.set_value(result);
  return result;
}

std::size_t CachingSoundBankDecoder::kept_bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::size_t CachingSoundBankDecoder::kept_streams() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace tessaline
