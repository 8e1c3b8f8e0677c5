#pragma once

// What the pack preview asks of a sound bank: the list of its streams, and one stream as a file
// the web view can play. Only the bank's header and tables and the stream played are read, so
// the cost of a request follows that stream, not the bank. Corrupt or hostile banks only ever
// give an error.

#include <cstdint>
#include <optional>
#include <string_view>

#include "records/install_records.hpp"
#include "shell/local_file.hpp"
#include "support/result.hpp"

namespace tessaline {

// The bank's format and its streams (index and name), up to the first stream cut short.
Result<FsbBankInfo> inspect_fsb_bank(const SoundBankBytes& bank);
Result<FsbBankInfo> inspect_fsb_bank(std::string_view bytes);

// The stream decode_fsb_stream plays for the index: that one when the bank has it, else the first.
Result<std::uint64_t> choose_fsb_stream(const SoundBankBytes& bank, std::optional<std::uint64_t> stream);

// One stream (the first when the index is absent or past the end) as WAV or Ogg Vorbis.
Result<DecodedAudio> decode_fsb_stream(const SoundBankBytes& bank, std::optional<std::uint64_t> stream);
Result<DecodedAudio> decode_fsb_stream(std::string_view bytes, std::optional<std::uint64_t> stream);

// The local-file scheme's decoder of sound bank streams. A PCM stream goes out as its WAV header
// followed by its samples read from the bank file, which is the file decode_fsb_stream makes; a
// Vorbis stream is decoded.
class FsbSoundBankDecoder final : public SoundBankDecoder {
 public:
  Result<std::uint64_t> tables_memory(const SoundBankBytes& bank) override;
  Result<std::shared_ptr<const SoundBankTables>> read_tables(const SoundBankBytes& bank) override;
  Result<SoundBankPlan> plan(const SoundBankTables& tables, std::optional<std::uint64_t> stream) override;
  Result<DecodedAudio> decode(const SoundBankTables& tables, const SoundBankBytes& bank,
                              std::optional<std::uint64_t> stream) override;
};

}  // namespace tessaline
