#pragma once

// Lenient reading of the game's JSON files (manifest.json, skins.json, languages.json, world pack
// lists). Hand-made packs carry byte order marks, comments, raw line breaks inside strings,
// numbers with leading zeros or text around the object, so a strict parse is followed by up to
// three repair passes, each working on the output of the one before:
//
//   1. strict parse (after dropping a UTF-8 byte order mark);
//   2. strict parse without // and /* */ comments (raw control characters in strings escaped);
//   3. strict parse with number tokens repaired (007 -> 7);
//   4. strict parse of the first balanced {...} object.
//
// Nothing here reports an error: what cannot be read is absent and the caller picks the message.
// A repeated key keeps its last value; objects come out with their members in ascending byte
// order of the key. Safe to call from any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/memory_budget.hpp"

namespace tessaline {

// The most read of one file from a game folder (a manifest, a language file, level.dat): far
// above any real one, and a bound on what a hostile or broken file can take.
inline constexpr std::uint64_t kGameFileLimit = 32ull * 1024 * 1024;

// The memory that reads of game files share, however many run at once (a library listing reads
// on every core): a read waits until its file fits beside the others, and one larger than the
// whole budget is read alone. A file at kGameFileLimit takes all of it.
inline constexpr std::uint64_t kGameFileReadBudget = 192ull << 20;
MemoryBudget& game_file_budget();
// Tests: reads take from `budget` from now on (the process's own when null).
void use_game_file_budget(std::shared_ptr<MemoryBudget> budget);

// What reading and parsing a game JSON file of `size` bytes holds at its peak: its bytes, the
// copy the repair passes work on, and the parsed values.
std::uint64_t game_json_read_memory(std::uint64_t size);
// The size of a game file as a read of it takes it (0 when it is not a regular file; at most
// kGameFileLimit, past which it is not read).
std::uint64_t game_file_size(const std::filesystem::path& path);

// The whole file read as UTF-8 and parsed leniently; absent when it cannot be read, is not a
// regular file within kGameFileLimit, is not valid UTF-8 or is beyond every pass. The read takes
// its memory from game_file_budget(); given `hold`, the caller keeps that share as long as it
// keeps the value (and must not read another game file meanwhile).
std::optional<Json> read_json_file(const std::filesystem::path& path, MemoryBudget::Lease* hold = nullptr);

// The last pass takes the first "{" whatever text stands before it.
std::optional<Json> parse_json_lenient_bytes(std::string_view bytes);
// The last pass takes the first "{" only when nothing but white space stands before it
// (install candidates must not be dug out of arbitrary text).
std::optional<Json> parse_json_lenient(std::string_view bytes);

// Comments become one space each (line breaks inside block comments are kept, so positions keep
// their line numbers); raw tab, line feed, carriage return and other control characters inside
// strings become escapes. Absent for an unterminated block comment or output that is not UTF-8.
std::optional<std::string> strip_json_comments(std::string_view bytes);

// Leading zeros of numbers outside strings are dropped (007 -> 7, -01 -> -1, 00.50 -> 0.50).
std::string repair_json_tokens(std::string_view text);

// The most values one game JSON file may hold: far above any real one (a pack's largest files hold
// some tens of thousands), while a file of empty arrays within kGameFileLimit would hold millions.
inline constexpr std::size_t kGameJsonValueLimit = 1'000'000;

// The strict parse the passes use: RFC 8259, nested at most 128 levels, at most
// kGameJsonValueLimit values, a repeated key keeps the last value, members sorted by key.
std::optional<Json> parse_game_json_strict(std::string_view text);

}  // namespace tessaline
