#pragma once

// What the local-file scheme keeps of sound banks, so that a bank's tables are read once per
// file version and a stream decoded once: later requests (replay, seeking, byte ranges, other
// streams of the bank) are answered from what was kept. Streams are kept by the stream actually
// played, so requests for indexes that fall back to the first stream share its entry. Both are
// bounded by their total size, the least recently used going first; the reading and decoding take
// their memory from a budget shared with the scheme's other conversions.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "shell/kept_results.hpp"
#include "shell/local_file.hpp"
#include "support/memory_budget.hpp"

namespace tessaline {

class CachingSoundBankDecoder final : public SoundBankDecoder {
 public:
  static constexpr std::size_t kDefaultCapacity = std::size_t(192) << 20;
  static constexpr std::size_t kDefaultTablesCapacity = std::size_t(32) << 20;

  // Without a budget it takes one of its own, of the scheme's size.
  explicit CachingSoundBankDecoder(std::unique_ptr<SoundBankDecoder> inner, std::shared_ptr<MemoryBudget> budget = nullptr,
                                   std::size_t capacity = kDefaultCapacity,
                                   std::size_t tables_capacity = kDefaultTablesCapacity);

  Result<std::uint64_t> tables_memory(const SoundBankBytes& bank) override { return inner_->tables_memory(bank); }
  // Uncached: these have no file to key them by.
  Result<std::shared_ptr<const SoundBankTables>> read_tables(const SoundBankBytes& bank) override {
    return inner_->read_tables(bank);
  }
  Result<SoundBankPlan> plan(const SoundBankTables& tables, std::optional<std::uint64_t> stream) override {
    return inner_->plan(tables, stream);
  }
  Result<DecodedAudio> decode(const SoundBankTables& tables, const SoundBankBytes& bank,
                              std::optional<std::uint64_t> stream) override {
    return inner_->decode(tables, bank, stream);
  }
  // Requests for tables or a stream that are being made wait for that. Failures are not kept.
  Result<SoundBankAnswer> answer(const FileVersion& file, const SoundBankBytes& bank,
                                 std::optional<std::uint64_t> stream) override;

  const std::shared_ptr<MemoryBudget>& budget() const { return budget_; }
  std::size_t kept_bytes() const { return streams_.kept_bytes(); }
  std::size_t kept_streams() const { return streams_.kept_count(); }
  std::size_t kept_tables() const { return tables_.kept_count(); }

 private:
  std::unique_ptr<SoundBankDecoder> inner_;
  std::shared_ptr<MemoryBudget> budget_;
  KeptResults<DecodedAudio> streams_;
  KeptResults<SoundBankTables> tables_;
};

}  // namespace tessaline
