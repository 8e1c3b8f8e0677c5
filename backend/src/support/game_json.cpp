#include "support/game_json.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "support/file_store.hpp"
#include "support/text.hpp"

namespace tessaline {

namespace {

using text::kByteOrderMark;
using text::is_ascii_digit;

// Game files are looked up by key; a fixed member order keeps every reader's walk the same
// whatever order the author wrote.
void sort_members(Json& value) {
  if (value.is_array()) {
    for (auto& element : value) sort_members(element);
    return;
  }
  if (!value.is_object()) return;
  std::vector<std::pair<std::string, Json>> members;
  members.reserve(value.size());
  for (auto it = value.begin(); it != value.end(); ++it) members.emplace_back(it.key(), std::move(it.value()));
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Keys are already unique: append directly instead of the map's linear look-up per member.
  Json sorted = Json::object();
  auto& out = static_cast<std::vector<std::pair<const std::string, Json>>&>(sorted.get_ref<Json::object_t&>());
  out.reserve(members.size());
  for (auto& [key, member] : members) {
    sort_members(member);
    out.emplace_back(std::move(key), std::move(member));
  }
  value = std::move(sorted);
}

std::string_view drop_byte_order_mark(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == kByteOrderMark) bytes.remove_prefix(3);
  return bytes;
}

enum class Before { anything, white_space_only };
enum class Backslash { skips_anywhere, skips_in_strings };

std::optional<Json> parse_lenient(std::string_view bytes, Before before, Backslash backslash) {
  bytes = drop_byte_order_mark(bytes);
  if (auto value = parse_game_json_strict(bytes)) return value;

  auto stripped = strip_json_comments(bytes);
  if (!stripped) return std::nullopt;
  if (auto value = parse_game_json_strict(*stripped)) return value;

  const std::string repaired = repair_json_tokens(*stripped);
  // A large file is held three times over at this point: the pass before is done with.
  stripped.reset();
  if (auto value = parse_game_json_strict(repaired)) return value;

  // Only the first "{" is tried: later ones sit inside that object or after it.
  const std::size_t open = repaired.find('{');
  if (open == std::string::npos) return std::nullopt;
  if (before == Before::white_space_only && !text::trim(std::string_view(repaired).substr(0, open)).empty())
    return std::nullopt;

  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = open; i < repaired.size(); ++i) {
    const char c = repaired[i];
    if (c == '\\' && (in_string || backslash == Backslash::skips_anywhere)) {
      ++i;
      continue;
    }
    if (c == '"') {
      in_string = !in_string;
    } else if (!in_string && c == '{') {
      ++depth;
    } else if (!in_string && c == '}') {
      if (--depth == 0) return parse_game_json_strict(std::string_view(repaired).substr(open, i - open + 1));
    }
  }
  return std::nullopt;
}

// At least as many as the values the text holds: each value but the first follows a "[", a ","
// or a ":" outside strings.
std::size_t value_count_bound(std::string_view text) {
  std::size_t count = 1;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == ',' || c == ':') {
      ++count;
    }
  }
  return count;
}

}  // namespace

std::optional<Json> parse_game_json_strict(std::string_view text) {
  if (value_count_bound(text) > kGameJsonValueLimit) return std::nullopt;
  // "Nested at most 128 levels": the limit counts the level that fails.
  auto parsed = json::parse_text(text, json::ReadOptions{.duplicates = json::Duplicates::last_wins, .depth_limit = 129});
  if (!parsed) return std::nullopt;
  sort_members(*parsed);
  return std::move(*parsed);
}

std::optional<Json> parse_json_lenient_bytes(std::string_view bytes) {
  return parse_lenient(bytes, Before::anything, Backslash::skips_anywhere);
}

std::optional<Json> parse_json_lenient(std::string_view bytes) {
  return parse_lenient(bytes, Before::white_space_only, Backslash::skips_in_strings);
}

namespace {

std::mutex budget_mutex;
std::shared_ptr<MemoryBudget> budget_in_use;

}  // namespace

MemoryBudget& game_file_budget() {
  // One for the process: game files are read by every subsystem, from any thread.
  static MemoryBudget own(kGameFileReadBudget);
  std::lock_guard lock(budget_mutex);
  return budget_in_use ? *budget_in_use : own;
}

void use_game_file_budget(std::shared_ptr<MemoryBudget> budget) {
  std::lock_guard lock(budget_mutex);
  budget_in_use = std::move(budget);
}

std::uint64_t game_json_read_memory(std::uint64_t size) {
  // A value takes at least two bytes of text, and some tens of bytes parsed beside its text.
  return 3 * size + 80 * std::min<std::uint64_t>(size / 2, kGameJsonValueLimit) + 4096;
}

std::uint64_t game_file_size(const std::filesystem::path& path) {
  struct stat st {};
  // A file that cannot be looked at fails to open as well, at no cost.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), kGameFileLimit);
}

std::optional<Json> read_json_file(const std::filesystem::path& path, MemoryBudget::Lease* hold) {
  auto lease = game_file_budget().take(game_json_read_memory(game_file_size(path)));
  auto file = read_regular_file(path, kGameFileLimit);
  if (file.error != 0 || !text::is_valid_utf8(file.bytes)) return std::nullopt;
  auto value = parse_json_lenient_bytes(file.bytes);
  if (value && hold) *hold = std::move(lease);
  return value;
}

std::optional<std::string> strip_json_comments(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  bool in_string = false;
  bool escaped = false;
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    const auto u = static_cast<unsigned char>(c);
    if (in_string) {
      if (escaped) {
        out += c;
        escaped = false;
      } else if (c == '\t') {
        out += "\\t";
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if (u < 0x20) {
        out += "\\u00";
        out += kHex[u >> 4];
        out += kHex[u & 0x0F];
      } else {
        out += c;
        if (c == '"') in_string = false;
        else if (c == '\\') escaped = true;
      }
      continue;
    }
    if (c == '"') {
      out += c;
      in_string = true;
    } else if (c == '/' && i + 1 < n && bytes[i + 1] == '/') {
      out += ' ';
      i += 2;
      while (i < n && bytes[i] != '\n' && bytes[i] != '\r') ++i;
      --i;  // the line break is copied by the next round
    } else if (c == '/' && i + 1 < n && bytes[i + 1] == '*') {
      out += ' ';
      std::size_t j = i + 2;
      bool closed = false;
      for (; j < n; ++j) {
        if (bytes[j] == '*' && j + 1 < n && bytes[j + 1] == '/') {
          closed = true;
          break;
        }
        if (bytes[j] == '\n' || bytes[j] == '\r') out += bytes[j];
      }
      if (!closed) return std::nullopt;
      i = j + 1;
    } else {
      out += c;
    }
  }
  if (!text::is_valid_utf8(out)) return std::nullopt;
  return out;
}

std::string repair_json_tokens(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  bool escaped = false;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (in_string) {
      out += c;
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      ++i;
      continue;
    }
    if (c == '"') {
      out += c;
      in_string = true;
      ++i;
      continue;
    }
    const bool starts_number = is_ascii_digit(c) || (c == '-' && i + 1 < n && is_ascii_digit(text[i + 1]));
    if (!starts_number) {
      out += c;
      ++i;
      continue;
    }
    if (c == '-') {
      out += c;
      ++i;
    }
    std::size_t start = i;
    while (i < n && is_ascii_digit(text[i])) ++i;
    std::size_t first = start;
    while (first + 1 < i && text[first] == '0') ++first;  // keep at least one digit
    out.append(text.substr(first, i - first));
    if (i < n && text[i] == '.') {
      out += '.';
      ++i;
      while (i < n && is_ascii_digit(text[i])) out += text[i++];
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
      out += text[i++];
      if (i < n && (text[i] == '+' || text[i] == '-')) out += text[i++];
      while (i < n && is_ascii_digit(text[i])) out += text[i++];
    }
  }
  // Only ASCII digits are ever dropped, so valid input stays valid.
  if (!text::is_valid_utf8(out)) return std::string(text);
  return out;
}

}  // namespace tessaline
