#include "shell/sound_bank_cache.hpp"

#include <fmt/format.h>

namespace tessaline {
namespace {

std::string key_of(const FileVersion& file) {
  return fmt::format("{}\n{}\n{}", file.path.native(), file.size, file.modified_ns);
}

}  // namespace

CachingSoundBankDecoder::CachingSoundBankDecoder(std::unique_ptr<SoundBankDecoder> inner,
                                                 std::shared_ptr<MemoryBudget> budget, std::size_t capacity,
                                                 std::size_t tables_capacity)
    : inner_(std::move(inner)),
      budget_(budget ? std::move(budget) : std::make_shared<MemoryBudget>(LocalFileConversions::kDefaultBudget)),
      streams_(capacity),
      tables_(tables_capacity) {}

Result<SoundBankAnswer> CachingSoundBankDecoder::answer(const FileVersion& file, const SoundBankBytes& bank,
                                                        std::optional<std::uint64_t> stream) {
  const std::string bank_key = key_of(file);
  auto tables = tables_.get(
      bank_key,
      [&]() -> Result<std::shared_ptr<const SoundBankTables>> {
        auto memory = inner_->tables_memory(bank);
        if (!memory) return fail(std::move(memory.error()));
        auto lease = budget_->take(*memory);
        return inner_->read_tables(bank);
      },
      [](const SoundBankTables& read) { return read.memory(); });
  if (!tables) return fail(std::move(tables.error()));

  auto plan = inner_->plan(**tables, stream);
  if (!plan) return fail(std::move(plan.error()));
  if (plan->file_part) return SoundBankAnswer{plan->mime, std::move(plan->file_part), nullptr};

  auto audio = streams_.get(
      fmt::format("{}\n{}", bank_key, plan->stream),
      [&]() -> Result<std::shared_ptr<const DecodedAudio>> {
        auto lease = budget_->take(plan->decode_memory);
        auto decoded = inner_->decode(**tables, bank, stream);
        if (!decoded) return fail(std::move(decoded.error()));
        return std::make_shared<const DecodedAudio>(std::move(*decoded));
      },
      [](const DecodedAudio& decoded) { return decoded.bytes.size(); });
  if (!audio) return fail(std::move(audio.error()));
  return SoundBankAnswer{(*audio)->mime, std::nullopt, *audio};
}

}  // namespace tessaline
