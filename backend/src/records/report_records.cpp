/*
 * Gives the JSON shape of the two report commands' arguments, with the members of an install
 * report's issues in a record of their own. InstallReportInput reaches that record through its
 * issues list, so a malformed issue makes the list unreadable.
 */
#include "records/report_records.hpp"

namespace tessaline {

using json::Absent;

// An absent comment or language is left out when written, not sent as null. With objects_only the
// values cannot be given as an array in field order.
const json::Record<FeedbackSubmitInput>& json_record(json::Tag<FeedbackSubmitInput>) {
  static const auto record = json::Record<FeedbackSubmitInput>("FeedbackSubmitInput")
                                 .required("rating", &FeedbackSubmitInput::rating)
                                 .optional("comment", &FeedbackSubmitInput::comment, Absent::omit)
                                 .optional("language", &FeedbackSubmitInput::language, Absent::omit)
                                 .required("appVersion", &FeedbackSubmitInput::app_version)
                                 .required("platform", &FeedbackSubmitInput::platform)
                                 .objects_only();
  return record;
}

// Severity and code are free texts here; no enumeration limits them.
const json::Record<InstallReportIssue>& json_record(json::Tag<InstallReportIssue>) {
  static const auto record = json::Record<InstallReportIssue>("InstallReportIssue")
                                 .required("severity", &InstallReportIssue::severity)
                                 .required("code", &InstallReportIssue::code)
                                 .required("message", &InstallReportIssue::message)
                                 .objects_only();
  return record;
}

// An install without problems must still send "issues": [], because that key is required, while a
// missing repairsApplied reads as an empty list. The other optional texts are left out on writing
// when they have no value.
const json::Record<InstallReportInput>& json_record(json::Tag<InstallReportInput>) {
  static const auto record = json::Record<InstallReportInput>("InstallReportInput")
                                 .required("sourceFile", &InstallReportInput::source_file)
                                 .optional("sourceName", &InstallReportInput::source_name, Absent::omit)
                                 .optional("detectedKind", &InstallReportInput::detected_kind, Absent::omit)
                                 .optional("status", &InstallReportInput::status, Absent::omit)
                                 .optional("problem", &InstallReportInput::problem, Absent::omit)
                                 .required("issues", &InstallReportInput::issues)
                                 .defaulted("repairsApplied", &InstallReportInput::repairs_applied)
                                 .required("appVersion", &InstallReportInput::app_version)
                                 .required("platform", &InstallReportInput::platform)
                                 .optional("language", &InstallReportInput::language, Absent::omit)
                                 .objects_only();
  return record;
}

}  // namespace tessaline
