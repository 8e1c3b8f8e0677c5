#pragma once

// Install-problem reports: what the source on disk looks like (never its path), up to 12 pack
// manifests found in it, the installer's texts redacted and limited, sent with the installation
// id; 30 s of quiet after an accepted report.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "feedback/feedback_service.hpp"
#include "records/report_records.hpp"
#include "support/json.hpp"

namespace tessaline {

struct ReportSourceFacts {
  bool available = false;
  std::optional<std::uint64_t> size_bytes;
  std::optional<std::string> ext;
};

struct ReportManifest {
  std::string path;  // "/" separated, relative to the source
  Json content;
};

inline constexpr std::size_t kReportManifestLimit = 12;
inline constexpr std::uint64_t kReportManifestBytes = 524'288;
// Each text of a manifest is cut to this many bytes before it is redacted and to as many
// characters after.
inline constexpr std::size_t kReportManifestTextLimit = 1000;

// The stored end while it lies ahead; clears one that has passed or does not read.
std::optional<std::string> install_report_cooldown_remaining(SettingsState& settings, SystemTime now);
std::string install_report_cooldown_until(SystemTime now);
// ".ext" of the path's last component, lower-cased (ASCII); none without one.
std::optional<std::string> report_extension(const std::filesystem::path& path);
ReportSourceFacts report_source_facts(const std::filesystem::path& source);
// A folder walked depth first (links to folders are not entered), or the entries of a ZIP-based
// archive in order; stops at the 12th manifest.
std::vector<ReportManifest> collect_report_manifests(const std::filesystem::path& source);
Json build_install_report_body(const InstallReportInput& input, const std::vector<ReportManifest>& manifests,
                               const ReportSourceFacts& facts, const std::string& client_id, const std::string& language);
// MAIN_VITE_SUPABASE_INSTALL_REPORT_FUNCTION, else "submit-install-report".
std::string install_report_function_name();

struct ReportSubmitResult {
  bool success = false;
  std::string message;
};

class InstallReportService {
 public:
  explicit InstallReportService(ReportContext context) : context_(std::move(context)) {}
  // One report at a time: another, while one is read or sent, is refused as too quick.
  ReportSubmitResult submit(const InstallReportInput& input);

 private:
  ReportContext context_;
  std::mutex submitting_;  // guards sending_ and the cooldown setting
  bool sending_ = false;
};

}  // namespace tessaline
