// The skin commands: the library, saving, drafts, deleting, editor sessions and the two skin
// image dialogs. File work runs on the command's own task.

#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "commands/command_support.hpp"
#include "commands/commands.hpp"
#include "installer/naming.hpp"
#include "platform/file_dialogs.hpp"
#include "settings/settings.hpp"
#include "skins/skin_drafts.hpp"
#include "skins/skin_files.hpp"
#include "skins/skin_library.hpp"
#include "skins/skin_places.hpp"
#include "skins/skin_save.hpp"
#include "skins/skin_sessions.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {

std::optional<std::string> minecraft_path(Services& services) {
  if (!services.settings) return std::nullopt;
  return settings_minecraft_path(*services.settings);
}

std::optional<std::string_view> view(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

SkinLibrary read_library(Services& services) { return skins::read_skin_library(view(minecraft_path(services))); }

// The page learns of the change before the command replies; a failed delivery changes nothing.
void announce_library(Services& services) {
  if (!services.events) return;
  try {
    services.events->emit("skin:library-changed", json::encode(read_library(services)));
  } catch (...) {
  }
}

std::string_view bytes_view(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The name the save dialog proposes: file-name characters replaced, trailing dots and blanks
// removed, trimmed, "skin" when nothing is left.
std::string proposed_png_name(std::string_view default_name) {
  std::string name = installer::replace_invalid_file_name_chars(default_name);
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  name = text::trim(name);
  if (name.empty()) name = "skin";
  return name + ".png";
}

}  // namespace

void register_skin_commands(CommandTable& table) {
  table.bind("skin_get_library", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    return json::encode(read_library(ctx.services));
  });

  table.bind("skin_delete", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto skin_id = args.get<std::string>("skinId");
    if (!skin_id) return fail(skin_id.error());
    if (auto status = skins::delete_custom_skin(*skin_id); !status) return fail(std::move(status.error()));
    announce_library(ctx.services);
    return Json();
  });

  table.bind("skin_save_edit", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto skin_id = args.get<std::string>("skinId");
    if (!skin_id) return fail(skin_id.error());
    auto image = args.get<std::vector<std::uint8_t>>("imageData");
    if (!image) return fail(image.error());
    auto desired_name = args.opt<std::string>("desiredName");
    if (!desired_name) return fail(desired_name.error());
    auto model_type = args.opt<std::string>("modelType");
    if (!model_type) return fail(model_type.error());

    auto saved = skins::save_skin_edit(*skin_id, bytes_view(*image), view(*desired_name),
                                       model_type->value_or("classic"), view(minecraft_path(ctx.services)));
    if (!saved) return fail(std::move(saved.error()));
    // The session of the id the page edited keeps its history but no longer its autosave.
    (void)skins::clear_session_autosave(*skin_id);
    if (saved->source == SkinSource::pack || saved->source == SkinSource::custom) announce_library(ctx.services);
    return json::encode(*saved);
  });

  table.bind("skin_create", [](CommandContext&, const CommandArgs& args) -> Result<Json> {
    auto name = args.get<std::string>("name");
    if (!name) return fail(name.error());
    auto template_name = args.get<std::string>("template");
    if (!template_name) return fail(template_name.error());
    auto draft = skins::create_skin_draft(*name, *template_name);
    if (!draft) return fail(std::move(draft.error()));
    return json::encode(*draft);
  });

  table.bind("skin_import_file", [](CommandContext&, const CommandArgs& args) -> Result<Json> {
    auto file_path = args.get<std::string>("filePath");
    if (!file_path) return fail(file_path.error());
    auto desired_name = args.opt<std::string>("desiredName");
    if (!desired_name) return fail(desired_name.error());
    auto draft = skins::import_skin_file(*file_path, view(*desired_name));
    if (!draft) return fail(std::move(draft.error()));
    return json::encode(*draft);
  });

  table.bind("skin_get_editor_session", [](CommandContext&, const CommandArgs& args) -> Result<Json> {
    auto skin_id = args.get<std::string>("skinId");
    if (!skin_id) return fail(skin_id.error());
    auto session = skins::read_skin_editor_session(*skin_id);
    if (!session) return Json();
    return skins::session_reply_json(*session);
  });

  table.bind("skin_save_editor_session", [](CommandContext&, const CommandArgs& args) -> Result<Json> {
    auto input = args.get<SaveSkinEditorSessionInput>("input");
    if (!input) return fail(input.error());
    if (auto status = skins::write_skin_editor_session(*input); !status) return fail(std::move(status.error()));
    return Json();
  });

  table.bind("dialog_open_skin_image", [](CommandContext& ctx, const CommandArgs&) -> Result<Json> {
    platform::DialogRequest request;
    request.kind = platform::DialogKind::OpenFiles;
    request.filters = {{"Skin Images", {"png"}}};
    Json paths = Json::array();
    if (auto answer = show_dialog(ctx.services, request))
      for (const auto& path : *answer)
        if (!path.empty()) paths.push_back(path);
    return paths;
  });

  table.bind("dialog_save_skin_png", [](CommandContext& ctx, const CommandArgs& args) -> Result<Json> {
    auto default_name = args.get<std::string>("defaultName");
    if (!default_name) return fail(default_name.error());
    auto image = args.get<std::vector<std::uint8_t>>("imageData");
    if (!image) return fail(image.error());
    platform::DialogRequest request;
    request.kind = platform::DialogKind::SaveFile;
    request.title = "Save Skin PNG";
    request.proposed_name = proposed_png_name(*default_name);
    request.filters = {{"PNG Images", {"png"}}};
    auto answer = show_dialog(ctx.services, request);
    if (!answer || answer->empty() || answer->front().empty()) return Json();
    const std::string& path = answer->front();
    // A failed write is reported, so the page does not take it for a cancel.
    if (auto status = skins::write_file_plain(path, bytes_view(*image)); !status)
      return fail(std::move(status.error()));
    return Json(text::to_valid_utf8(path));
  });
}

}  // namespace tessaline
