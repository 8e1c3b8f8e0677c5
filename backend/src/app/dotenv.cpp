#include "app/dotenv.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "support/log.hpp"
#include "support/unique_fd.hpp"

namespace tessaline {
namespace fs = std::filesystem;
namespace {

bool is_key_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_key_char(char c) { return is_key_start(c) || (c >= '0' && c <= '9') || c == '.'; }

// Parses the text after "KEY=" starting at pos; may consume further lines for quoted values.
// Returns false on a malformed value.
bool parse_value(std::string_view text, std::size_t& pos, std::string& out, const DotenvLookup& lookup) {
  out.clear();
  auto substitute = [&](std::size_t& i) -> bool {
    // text[i] == '$'
    ++i;
    std::string name;
    if (i < text.size() && text[i] == '{') {
      ++i;
      while (i < text.size() && text[i] != '}') name += text[i++];
      if (i >= text.size()) return false;
      ++i;
    } else {
      while (i < text.size() && is_key_char(text[i])) name += text[i++];
      if (name.empty()) {
        out += '$';
        return true;
      }
    }
    out += lookup(name);
    return true;
  };
  // Skip blanks after '='.
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  if (pos < text.size() && text[pos] == '\'') {
    ++pos;
    while (pos < text.size() && text[pos] != '\'') out += text[pos++];
    if (pos >= text.size()) return false;
    ++pos;
  } else if (pos < text.size() && text[pos] == '"') {
    ++pos;
    for (;;) {
      if (pos >= text.size()) return false;
      char c = text[pos];
      if (c == '"') {
        ++pos;
        break;
      }
      if (c == '\\') {
        if (pos + 1 >= text.size()) return false;
        char e = text[pos + 1];
        pos += 2;
        switch (e) {
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case '\\': out += '\\'; break;
          case '"': out += '"'; break;
          case '\'': out += '\''; break;
          case '$': out += '$'; break;
          case '\n': break;
          default: return false;
        }
        continue;
      }
      if (c == '$') {
        if (!substitute(pos)) return false;
        continue;
      }
      out += c;
      ++pos;
    }
  } else {
    while (pos < text.size() && text[pos] != '\n') {
      char c = text[pos];
      if (c == '#' && (out.empty() || out.back() == ' ' || out.back() == '\t')) {
        while (pos < text.size() && text[pos] != '\n') ++pos;
        break;
      }
      if (c == '\\') {
        if (pos + 1 >= text.size() || text[pos + 1] == '\n') return false;
        char e = text[pos + 1];
        if (e == '\\' || e == '\'' || e == '"' || e == '$' || e == ' ' || e == '#') {
          out += e;
          pos += 2;
          continue;
        }
        return false;
      }
      if (c == '$') {
        if (!substitute(pos)) return false;
        continue;
      }
      if (c == '\'' || c == '"') return false;
      out += c;
      ++pos;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t' || out.back() == '\r')) out.pop_back();
    return true;
  }
  // After a quoted value only blanks and a comment may follow on the line.
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r')) ++pos;
  if (pos < text.size() && text[pos] == '#')
    while (pos < text.size() && text[pos] != '\n') ++pos;
  return pos >= text.size() || text[pos] == '\n';
}

}  // namespace

Status parse_dotenv(std::string_view text, const DotenvLookup& lookup, const DotenvAssign& assign) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  std::size_t pos = 0;
  int line_number = 0;
  while (pos < text.size()) {
    ++line_number;
    std::size_t line_start = pos;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r')) ++pos;
    if (pos >= text.size()) break;
    if (text[pos] == '\n') {
      ++pos;
      continue;
    }
    if (text[pos] == '#') {
      while (pos < text.size() && text[pos] != '\n') ++pos;
      continue;
    }
    if (text.compare(pos, 7, "export ") == 0) pos += 7;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    std::string key;
    if (pos < text.size() && is_key_start(text[pos]))
      while (pos < text.size() && is_key_char(text[pos])) key += text[pos++];
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    // The line's own text is never quoted in the error: it may hold a secret.
    if (key.empty() || pos >= text.size() || text[pos] != '=')
      return fail(fmt::format("error parsing line {}", line_number));
    ++pos;
    std::string value;
    std::size_t before = pos;
    if (!parse_value(text, pos, value, lookup)) return fail(fmt::format("error parsing line {}", line_number));
    for (std::size_t i = before; i < pos; ++i)
      if (text[i] == '\n') ++line_number;
    (void)line_start;
    assign(key, value);
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return ok();
}

bool dotenv_may_set(std::string_view key) { return key.starts_with("MAIN_VITE_") && key.size() > 10; }

std::optional<std::string> dotenv_refusal(const struct stat& st, uid_t user) {
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (st.st_uid != user && st.st_uid != 0) return "owned by another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by group or others";
  return std::nullopt;
}

std::optional<std::string> dotenv_folder_refusal(const struct stat& st, uid_t user) {
  if (!S_ISDIR(st.st_mode)) return "not a folder";
  if (st.st_uid != user && st.st_uid != 0) return "owned by another user";
  // A sticky folder (/tmp) lets others add entries beside the file, so it is refused as well.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by group or others";
  return std::nullopt;
}

namespace {

// The folder's path with links and ".." resolved; nothing when it does not resolve.
std::optional<fs::path> resolved_folder(const fs::path& folder) {
  char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  fs::path out(real);
  std::free(real);
  return out;
}

// The home folder, where the checks stop going up: what lies above it belongs to the system.
std::optional<fs::path> home_folder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return resolved_folder(home);
}

bool is_within(const fs::path& path, const fs::path& folder) {
  auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

struct OpenedDotenv {
  UniqueFd fd;
  std::string refusal;  // why the file may not be read; empty when it may
};

OpenedDotenv refusal(std::string why) { return OpenedDotenv{UniqueFd(), std::move(why)}; }

// Opens the file through its folders one at a time from the root, none of them followed as a
// link, so that what is checked is what is read even if a name is swapped meanwhile. Every folder
// from the file's own up to the home folder (or the root, outside it) must be the user's or
// root's and writable by nobody else, as ssh requires of its configuration's folders.
Result<OpenedDotenv> open_trusted(const fs::path& path) {
  const std::string cannot_open = fmt::format("cannot open {}", path.string());
  const auto folder = resolved_folder(path.parent_path());
  if (!folder || !path.has_filename()) return fail(cannot_open);
  const auto home = home_folder();
  const bool stop_at_home = home && is_within(*folder, *home);
  const uid_t user = ::geteuid();

  UniqueFd current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!current.valid()) return fail(cannot_open);
  fs::path reached = "/";
  auto parts = folder->relative_path();
  auto part = parts.begin();
  for (;;) {
    struct stat st {};
    if (::fstat(current.get(), &st) != 0) return fail(cannot_open);
    if (!stop_at_home || is_within(reached, *home))
      if (auto reason = dotenv_folder_refusal(st, user))
        return refusal(fmt::format("its folder {} is {}", reached.string(), *reason));
    if (part == parts.end()) break;
    UniqueFd next(::openat(current.get(), part->c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      if (errno == ELOOP || errno == ENOTDIR) return refusal(fmt::format("its folder {} changed", folder->string()));
      return fail(cannot_open);
    }
    current = std::move(next);
    reached /= *part;
    ++part;
  }
  // Non-blocking, so that a pipe put in the file's place is refused rather than waited on.
  UniqueFd fd(::openat(current.get(), path.filename().c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (!fd.valid()) {
    if (errno == ELOOP) return refusal("a link");
    return fail(cannot_open);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(cannot_open);
  if (auto reason = dotenv_refusal(st, user)) return refusal(*reason);
  return OpenedDotenv{std::move(fd), std::string()};
}

}  // namespace

Status load_dotenv_file(const fs::path& path, std::string* refused) {
  auto opened = open_trusted(path);
  if (!opened) return fail(opened.error());
  if (!opened->refusal.empty()) {
    if (refused) *refused = opened->refusal;
    return fail(opened->refusal);
  }
  const UniqueFd& fd = opened->fd;
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(fmt::format("cannot read {}", path.string()));
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }

  // References read only what this file defined before, or the hosted-service variables: never
  // the rest of the environment, which a planted file could otherwise copy into an address.
  std::map<std::string, std::string, std::less<>> defined;
  std::vector<std::string> ignored;
  auto parsed = parse_dotenv(
      text,
      [&defined](const std::string& name) {
        if (dotenv_may_set(name)) {
          const char* value = std::getenv(name.c_str());
          return value ? std::string(value) : std::string();
        }
        auto found = defined.find(name);
        return found == defined.end() ? std::string() : found->second;
      },
      [&](const std::string& key, const std::string& value) {
        defined[key] = value;
        if (!dotenv_may_set(key)) {
          if (std::find(ignored.begin(), ignored.end(), key) == ignored.end()) ignored.push_back(key);
          return;
        }
        if (std::getenv(key.c_str()) == nullptr) ::setenv(key.c_str(), value.c_str(), 0);
      });
  // Only the names: a value may be a secret.
  if (!ignored.empty())
    log_line(fmt::format("[dotenv] ignored {} in {}: a .env file may set only MAIN_VITE_* variables",
                         fmt::join(ignored, ", "), path.string()));
  return parsed;
}

std::vector<fs::path> default_env_candidates() {
  fs::path project(TESSALINE_PROJECT_DIR);
  return {project / ".env", project / ".." / ".env"};
}

void load_env_files(const std::vector<fs::path>& candidates, const fs::path& working_dir) {
  for (const auto& candidate : candidates) {
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) continue;
    std::string refused;
    auto loaded = load_dotenv_file(candidate, &refused);
    if (loaded) {
      log_line(fmt::format("[dotenv] loaded {}", candidate.string()));
      return;
    }
    if (!refused.empty()) {
      log_line(fmt::format("[dotenv] skipped {}: {}", candidate.string(), refused));
      continue;
    }
    log_line(fmt::format("[dotenv] failed to load {}: {}", candidate.string(), loaded.error()));
  }
  // Upward search from the working folder.
  std::error_code ec;
  fs::path folder = working_dir;
  for (;;) {
    fs::path candidate = folder / ".env";
    if (fs::is_regular_file(candidate, ec)) {
      std::string refused;
      if (load_dotenv_file(candidate, &refused)) {
        log_line(fmt::format("[dotenv] loaded {}", candidate.string()));
        return;
      }
      // A refused file ends the search as a faulty one does: nothing further up stands in for it.
      if (!refused.empty()) log_line(fmt::format("[dotenv] skipped {}: {}", candidate.string(), refused));
      break;
    }
    if (!folder.has_parent_path() || folder.parent_path() == folder) break;
    folder = folder.parent_path();
  }
  std::string listed = "[";
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i) listed += ", ";
    std::string path = candidates[i].string();
    std::string escaped;
    for (char c : path) {
      if (c == '\\' || c == '"') escaped += '\\';
      escaped += c;
    }
    listed += "\"" + escaped + "\"";
  }
  listed += "]";
  log_line(fmt::format("[dotenv] no .env file found (looked in {})", listed));
}

}  // namespace tessaline
