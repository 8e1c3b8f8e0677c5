#include "records/argument_records.hpp"

#include <map>

#include "records/account_records.hpp"
#include "records/report_records.hpp"

namespace tessaline {
namespace {

using ArgumentReader = Status (*)(const Json&);

template <class T>
Status read_as(const Json& value) {
  auto decoded = json::decode<T>(value);
  if (!decoded) return fail(std::move(decoded.error()));
  return ok();
}

const std::map<std::string_view, ArgumentReader>& readers() {
  static const std::map<std::string_view, ArgumentReader> table = {
      {"CloudSignUpInput", &read_as<CloudSignUpInput>},
      {"CloudSignInInput", &read_as<CloudSignInInput>},
      {"CloudProfileUpdates", &read_as<CloudProfileUpdates>},
      {"CloudPasswordChangeRequestInput", &read_as<CloudPasswordChangeRequestInput>},
      {"CloudPasswordChangeConfirmInput", &read_as<CloudPasswordChangeConfirmInput>},
      {"CloudEmailVerificationInput", &read_as<CloudEmailVerificationInput>},
      {"CloudPasswordResetConfirmInput", &read_as<CloudPasswordResetConfirmInput>},
      {"FeedbackSubmitInput", &read_as<FeedbackSubmitInput>},
      {"InstallReportInput", &read_as<InstallReportInput>},
  };
  return table;
}

}  // namespace

std::optional<Status> read_argument_record(std::string_view record, const Json& value) {
  auto found = readers().find(record);
  if (found == readers().end()) return std::nullopt;
  return found->second(value);
}

}  // namespace tessaline
