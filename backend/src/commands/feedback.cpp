// The feedback and install-problem report commands. Every outcome is a reply with a message the
// interface shows unchanged; only an input that does not read fails the call.

#include "app/app.hpp"
#include "app/command_table.hpp"
#include "commands/commands.hpp"
#include "feedback/feedback_service.hpp"
#include "feedback/install_report_service.hpp"

namespace tessaline {

void register_feedback_commands(CommandTable& table) {
  table.bind("feedback_get_status", [](CommandContext& context, const CommandArgs&) -> Result<Json> {
    return to_json(context.services.managed.state<FeedbackService>()->status());
  });
  table.bind("feedback_submit", [](CommandContext& context, const CommandArgs& args) -> Result<Json> {
    auto input = args.get<FeedbackSubmitInput>("input");
    if (!input) return fail(std::move(input.error()));
    return to_json(context.services.managed.state<FeedbackService>()->submit(*input));
  });
  table.bind("install_report_submit", [](CommandContext& context, const CommandArgs& args) -> Result<Json> {
    auto input = args.get<InstallReportInput>("input");
    if (!input) return fail(std::move(input.error()));
    auto result = context.services.managed.state<InstallReportService>()->submit(*input);
    return Json{{"success", result.success}, {"message", std::move(result.message)}};
  });
}

}  // namespace tessaline
