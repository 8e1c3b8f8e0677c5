#include "skins/skin_save.hpp"

#include <cerrno>
#include <filesystem>
#include <mutex>

#include <sys/stat.h>

#include "skins/app_skin_pack.hpp"
#include "skins/skin_drafts.hpp"
#include "skins/skin_files.hpp"
#include "skins/skin_library.hpp"
#include "skins/skin_places.hpp"
#include "skins/skin_png.hpp"
#include "support/text.hpp"

namespace tessaline::skins {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnsafeTexture = "Tessaline skin contains an unsafe texture path";

// The texture must name a file directly inside the pack folder, also after links are resolved.
// A separator of either kind is refused: "a\\b.png" is one name here but a path on the game's system.
Status check_texture_path(const fs::path& pack_folder, std::string_view texture) {
  if (texture.find_first_of("/\\") != std::string_view::npos) return fail(std::string(kUnsafeTexture));
  const fs::path relative{std::string(texture)};
  if (relative.has_root_path()) return fail(std::string(kUnsafeTexture));
  for (const auto& part : relative)
    if (part == "..") return fail(std::string(kUnsafeTexture));

  const fs::path joined = pack_folder / relative;
  std::error_code ec;
  fs::path resolved = fs::canonical(joined, ec);
  if (ec) {
    auto in_parent = resolve_in_canonical_parent(joined, pack_folder);
    if (!in_parent) return fail("Tessaline skin path safety validation failed");
    resolved = std::move(*in_parent);
  }
  const fs::path folder = fs::canonical(pack_folder, ec);
  if (ec) return fail("Tessaline skin path safety validation failed");
  if (!resolved.has_parent_path() || resolved.parent_path() != folder) return fail(std::string(kUnsafeTexture));
  return ok();
}

Result<SkinLibraryEntry> save_app_pack_skin(const fs::path& game_folder, std::string_view texture,
                                            std::string_view png, std::string_view model_type) {
  std::lock_guard lock(app_skin_pack_mutex());
  auto state = read_app_skin_pack(game_folder, false);
  if (!state) return fail(std::move(state.error()));

  Json* found = nullptr;
  for (auto& entry : state->skins) {
    if (!entry.is_object()) continue;
    auto it = entry.find("texture");
    if (it != entry.end() && it->is_string() && it->get_ref<const std::string&>() == texture) {
      found = &entry;
      break;
    }
  }
  if (!found) return fail("Tessaline skin is missing from skins.json");
  if (auto status = check_texture_path(state->folder, texture); !status) return fail(std::move(status.error()));

  // The fixed files are refreshed with the list as it was, then the changed entry is stored.
  if (auto status = refresh_app_skin_pack(*state); !status) return fail(std::move(status.error()));
  (*found)["geometry"] = std::string(geometry_for_model(model_type));
  if (auto status = write_file_replacing(state->folder / std::string(texture), png); !status)
    return fail(std::move(status.error()));
  if (auto status = write_json_file(state->folder / "skins.json", app_skin_pack_skins_json(state->skins)); !status)
    return fail(std::move(status.error()));
  return find_app_skin_pack_entry(game_folder, texture);
}

Result<SkinLibraryEntry> save_draft(const fs::path& game_folder, std::string_view file_name, std::string_view png,
                                    std::string_view model_type) {
  // The name comes from the interface: it must stay a plain name inside the drafts folder.
  const bool plain_name = !file_name.empty() && file_name != "." && file_name != ".." &&
                          file_name.find('/') == std::string_view::npos;
  struct stat info;
  if (!plain_name || ::stat(skin_draft_path(file_name).c_str(), &info) != 0) return fail("Draft skin not found");
  return write_app_skin_pack(game_folder, png, file_name_stem(file_name), model_type);
}

Result<SkinLibraryEntry> save_custom_skin(std::string_view skin_id, std::string_view png) {
  for (auto& entry : read_custom_skins()) {
    if (entry.id != skin_id) continue;
    const fs::path path(entry.path);
    if (auto status = write_file_replacing(path, png); !status) return fail(std::move(status.error()));
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return fail(io_error_text(errno));
    entry.model_type = detect_skin_model_type(path);
    entry.last_modified = file_modified_time(path);
    entry.size = static_cast<std::uint64_t>(info.st_size);
    return entry;
  }
  return fail(std::string(kCustomSkinNotFound));
}

}  // namespace

Result<SkinLibraryEntry> save_skin_edit(std::string_view skin_id, std::string_view png,
                                        std::optional<std::string_view> desired_name, std::string_view model_type,
                                        std::optional<std::string_view> minecraft_path) {
  auto stored = check_skin_png(png);
  if (!stored) return fail(std::move(stored.error()));
  const fs::path game_folder = game_com_mojang_dir(minecraft_path);

  if (desired_name && !text::trim(*desired_name).empty())
    return write_app_skin_pack(game_folder, *stored, *desired_name, model_type);

  const std::string app_prefix = std::string(kAppPackHeaderUuid) + ":";
  if (skin_id.starts_with(app_prefix))
    return save_app_pack_skin(game_folder, skin_id.substr(app_prefix.size()), *stored, model_type);
  if (skin_id.starts_with("draft:")) return save_draft(game_folder, skin_id.substr(6), *stored, model_type);
  if (skin_id.starts_with("custom:")) return save_custom_skin(skin_id, *stored);
  return fail("Choose a name before saving this skin into Tessaline Skins.");
}

}  // namespace tessaline::skins
