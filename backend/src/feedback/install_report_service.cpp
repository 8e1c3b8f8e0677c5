#include "feedback/install_report_service.hpp"

#include <array>
#include <limits>
#include <system_error>

#include "config/app_env.hpp"
#include "feedback/report_transport.hpp"
#include "installer/archive.hpp"
#include "packs/redact.hpp"
#include "settings/settings.hpp"
#include "support/game_json.hpp"
#include "support/log.hpp"
#include "support/text.hpp"

namespace tessaline {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kReportCooldownKey = "installReportCooldownUntil";
constexpr std::string_view kReportDefaultFailure = "Could not send the report right now. Please try again later.";

using feedback::blank;

bool is_manifest_name(std::string_view name) { return text::ascii_iequals(name, "manifest.json"); }
bool is_macosx(std::string_view name) { return text::ascii_lower(name) == "__macosx"; }

// The name's parts, split at "/" and "\".
std::vector<std::string_view> name_parts(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/' || name[i] == '\\') {
      parts.push_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Relative, below the archive's root, no NUL, no drive or root.
bool safe_entry_name(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  if (name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  int depth = 0;
  for (auto part : name_parts(name)) {
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
  }
  return true;
}

void walk_folder(const fs::path& root, const fs::path& folder, std::vector<ReportManifest>& found) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error || found.size() >= kReportManifestLimit) return;
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (is_macosx(name)) continue;
    std::error_code kind_error;
    // A link is never entered: a link to a parent folder would walk without end.
    if (entry.is_symlink(kind_error)) {
      if (!is_manifest_name(name)) continue;
    } else if (entry.is_directory(kind_error)) {
      walk_folder(root, entry.path(), found);
      continue;
    }
    if (!is_manifest_name(name)) continue;
    std::error_code size_error;
    const auto size = fs::file_size(entry.path(), size_error);
    if (size_error || size > kReportManifestBytes) continue;
    auto content = read_json_file(entry.path());
    if (!content) continue;
    std::string relative = entry.path().lexically_relative(root).generic_string();
    for (auto& c : relative)
      if (c == '\\') c = '/';
    found.push_back({std::move(relative), std::move(*content)});
  }
}

void scan_archive(const fs::path& source, std::vector<ReportManifest>& found) {
  auto archive = installer::ZipArchive::open_file(source);
  if (!archive) return;
  const std::uint64_t count = archive->entry_count();
  for (std::uint64_t index = 0; index < count && found.size() < kReportManifestLimit; ++index) {
    // The last part's bytes are ASCII in every encoding the name may have, so most entries are
    // passed over on the stored name alone.
    const std::string_view raw = archive->raw_entry_name(index);
    const auto cut = raw.find_last_of("/\\");
    if (!is_manifest_name(cut == std::string_view::npos ? raw : raw.substr(cut + 1))) continue;
    auto info = archive->entry_info(index);
    if (!info) continue;
    const std::string& name = info->name;
    if (name.empty() || name.back() == '/' || name.back() == '\\') continue;
    const auto parts = name_parts(name);
    if (!is_manifest_name(parts.back())) continue;
    if (!safe_entry_name(name)) continue;
    bool in_macosx = false;
    for (auto part : parts) in_macosx = in_macosx || is_macosx(part);
    if (in_macosx || info->size > kReportManifestBytes) continue;
    std::string bytes;
    auto read = archive->read_entry(index, name, info->size, [&](std::string_view chunk) -> Status {
      bytes.append(chunk);
      return {};
    });
    if (!read) continue;
    auto content = parse_json_lenient_bytes(bytes);
    if (!content) continue;
    std::string path = name;
    for (auto& c : path)
      if (c == '\\') c = '/';
    found.push_back({std::move(path), std::move(*content)});
  }
}

// A manifest's text is cut to a fixed length before it is redacted, at the end of a word: a cut
// inside one could leave the first part of a secret that no longer reads as one.
std::string cut_before_redaction(const std::string& text) {
  if (text.size() <= kReportManifestTextLimit) return text;
  std::size_t end = kReportManifestTextLimit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  const std::size_t blank = text.find_last_of(" \t\r\n", end);
  return text.substr(0, blank == std::string::npos ? 0 : blank) + "\u2026";
}

// Every text inside a manifest (its author's address, a path in a description) gets the same
// redaction as the report's own texts.
Json redacted_json(const Json& value) {
  if (value.is_string())
    return redact_personal_data(cut_before_redaction(value.get_ref<const std::string&>()), kReportManifestTextLimit);
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(redacted_json(element));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = redacted_json(it.value());
    return out;
  }
  return value;
}

using feedback::optional_text;

// The installer's codes ("extension-content-mismatch") are its own words, kept as they are; a
// code of any other form is redacted like the other texts.
std::string issue_code(const std::string& code) {
  bool own = !code.empty() && code.front() != '-' && code.back() != '-';
  for (std::size_t i = 0; own && i < code.size(); ++i)
    own = (code[i] >= 'a' && code[i] <= 'z') || (code[i] == '-' && code[i - 1] != '-');
  return own ? limit_characters(code, 64) : redact_personal_data(code, 64);
}

// Null when absent or blank, else trimmed and redacted.
Json text_or_null_when_blank(const std::optional<std::string>& text, std::size_t limit) {
  if (!text || blank(*text)) return nullptr;
  return redact_personal_data(text::trim(*text), limit);
}

// Null only when absent; a blank text is "".
Json text_or_null_when_absent(const std::optional<std::string>& text, std::size_t limit) {
  if (!text) return nullptr;
  if (blank(*text)) return "";
  return redact_personal_data(text::trim(*text), limit);
}

}  // namespace

std::optional<std::string> install_report_cooldown_remaining(SettingsState& settings, SystemTime now) {
  const Json stored = settings.get_setting_value(kReportCooldownKey);
  if (!stored.is_string() || blank(stored.get_ref<const std::string&>())) return std::nullopt;
  const std::string text = text::trim(stored.get_ref<const std::string&>());
  auto end = parse_rfc3339(text);
  if (end && *end > now) return text;
  settings.set_setting_value(kReportCooldownKey, nullptr);
  return std::nullopt;
}

std::string install_report_cooldown_until(SystemTime now) { return format_rfc3339_millis(now + std::chrono::seconds(30)); }

std::optional<std::string> report_extension(const fs::path& path) {
  const std::string component = path.filename().string();
  if (component.empty() || component == "..") return std::nullopt;
  const auto dot = component.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string_view after = std::string_view(component).substr(dot + 1);
  if (!text::is_valid_utf8(after)) return std::nullopt;
  std::string ext = ".";
  for (char c : after) ext += text::ascii_lower(c);
  return ext;
}

ReportSourceFacts report_source_facts(const fs::path& source) {
  ReportSourceFacts facts;
  std::error_code error;
  const auto status = fs::status(source, error);
  if (!error && fs::is_directory(status)) return {true, std::nullopt, std::nullopt};
  const bool found = !error && fs::exists(status);
  facts.available = found;
  if (found && fs::is_regular_file(status)) {
    std::error_code size_error;
    const auto size = fs::file_size(source, size_error);
    if (!size_error) facts.size_bytes = size;
  }
  if (auto ext = report_extension(source)) {
    std::string limited = redact_personal_data(*ext, 16);
    if (limited.size() > 1) facts.ext = std::move(limited);
  }
  return facts;
}

std::vector<ReportManifest> collect_report_manifests(const fs::path& source) {
  std::vector<ReportManifest> found;
  std::error_code error;
  if (fs::is_directory(source, error)) {
    walk_folder(source, source, found);
    return found;
  }
  static constexpr std::array<std::string_view, 5> kArchives = {".zip", ".mcpack", ".mcaddon", ".mcworld", ".mctemplate"};
  const auto ext = report_extension(source);
  if (!ext) return found;
  for (auto archive : kArchives)
    if (*ext == archive) {
      scan_archive(source, found);
      break;
    }
  return found;
}

Json build_install_report_body(const InstallReportInput& input, const std::vector<ReportManifest>& manifests,
                               const ReportSourceFacts& facts, const std::string& client_id, const std::string& language) {
  Json issues = Json::array();
  for (std::size_t i = 0; i < input.issues.size() && i < 20; ++i) {
    const auto& issue = input.issues[i];
    issues.push_back({{"code", issue_code(text::trim(issue.code))},
                      {"message", blank(issue.message) ? std::string() : redact_personal_data(text::trim(issue.message), 600)},
                      {"severity", redact_personal_data(text::trim(issue.severity), 32)}});
  }
  Json repairs = Json::array();
  for (std::size_t i = 0; i < input.repairs_applied.size() && i < 10; ++i) {
    const auto& repair = input.repairs_applied[i];
    if (blank(repair)) continue;
    repairs.push_back(redact_personal_data(text::trim(repair), 300));
  }
  Json found = Json::array();
  for (const auto& manifest : manifests)
    found.push_back({{"content", redacted_json(manifest.content)},
                     {"path", redact_personal_data(manifest.path, std::numeric_limits<std::size_t>::max())}});
  return Json{{"appVersion", input.app_version},
              {"clientId", client_id},
              {"detectedKind", text_or_null_when_absent(input.detected_kind, 64)},
              {"issues", std::move(issues)},
              {"language", language},
              {"manifests", std::move(found)},
              {"platform", input.platform},
              {"problem", text_or_null_when_blank(input.problem, 600)},
              {"repairsApplied", std::move(repairs)},
              {"sourceAvailable", facts.available},
              {"sourceExt", optional_text(facts.ext)},
              {"sourceName", text_or_null_when_blank(input.source_name, 600)},
              {"sourceSizeBytes", facts.size_bytes ? Json(*facts.size_bytes) : Json(nullptr)},
              {"status", text_or_null_when_absent(input.status, 32)}};
}

std::string install_report_function_name() {
  std::string name = env_value("MAIN_VITE_SUPABASE_INSTALL_REPORT_FUNCTION");
  return name.empty() ? std::string("submit-install-report") : name;
}

ReportSubmitResult InstallReportService::submit(const InstallReportInput& input) {
  SettingsState& settings = *context_.settings;
  {
    // The lock guards the cooldown and the report under way, never the work: a report still
    // being read or sent refuses another as the cooldown does.
    std::lock_guard lock(submitting_);
    if (sending_ || install_report_cooldown_remaining(settings, context_.clock->now()))
      return {false, "You're sending reports too quickly. Please wait a moment and try again."};
    sending_ = true;
  }
  struct Done {
    InstallReportService& service;
    ~Done() {
      std::lock_guard lock(service.submitting_);
      service.sending_ = false;
    }
  } done{*this};
  if (blank(input.app_version) || blank(input.platform))
    return {false, "Unable to send report right now. App information is missing."};
  if (!feedback::reports_configured(context_.env)) return {false, "Reporting is not configured right now."};

  const fs::path source(input.source_file);
  const auto manifests = collect_report_manifests(source);
  const auto facts = report_source_facts(source);
  const std::string language = resolve_report_language(input.language, settings);
  const std::string client_id = feedback_client_id(settings);
  const Json body = build_install_report_body(input, manifests, facts, client_id, language);

  const auto destination = feedback::report_destination(context_.env, "/install-report", install_report_function_name());
  auto reply = feedback::post_report(context_.env, destination, context_.tokens.get(),
                                     json::write(body, json::Layout::compact, json::KeyOrder::as_built), context_.limits);
  if (!reply) {
    log_line("[InstallReport] Network error submitting report: " + reply.error().text);
    switch (reply.error().kind) {
      case http::FailureKind::timeout: return {false, "Request timed out. Please try again later."};
      case http::FailureKind::connect:
        return {false, "Failed to send. Please check your internet connection and try again."};
      default: return {false, std::string(kReportDefaultFailure)};
    }
  }
  if (!feedback::report_accepted(*reply))
    return {false, feedback::reply_message(*reply).value_or(std::string(kReportDefaultFailure))};
  {
    std::lock_guard lock(submitting_);
    settings.set_setting_value(kReportCooldownKey, install_report_cooldown_until(context_.clock->now()));
  }
  return {true, "Thanks! Your report was sent. It helps fix install problems."};
}

}  // namespace tessaline
