#pragma once

// The arguments of feedback_submit and install_report_submit. The readers check JSON types and
// presence only; ranges, lengths and redaction are the report services' business.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/json.hpp"

namespace tessaline {

struct FeedbackSubmitInput {
  std::int32_t rating = 0;  // stars; any 32-bit integer reads
  std::optional<std::string> comment;
  std::optional<std::string> language;
  std::string app_version;
  std::string platform;
  bool operator==(const FeedbackSubmitInput&) const = default;
};

// One issue of an install report, as the installer reported it.
struct InstallReportIssue {
  std::string severity;
  std::string code;
  std::string message;
  bool operator==(const InstallReportIssue&) const = default;
};

struct InstallReportInput {
  std::string source_file;
  std::optional<std::string> source_name;
  std::optional<std::string> detected_kind;
  std::optional<std::string> status;
  std::optional<std::string> problem;
  std::vector<InstallReportIssue> issues;         // required, may be empty
  std::vector<std::string> repairs_applied;       // [] when missing; null fails
  std::string app_version;
  std::string platform;
  std::optional<std::string> language;
  bool operator==(const InstallReportInput&) const = default;
};

const json::Record<FeedbackSubmitInput>& json_record(json::Tag<FeedbackSubmitInput>);
const json::Record<InstallReportIssue>& json_record(json::Tag<InstallReportIssue>);
const json::Record<InstallReportInput>& json_record(json::Tag<InstallReportInput>);

}  // namespace tessaline
