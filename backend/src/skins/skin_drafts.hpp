#pragma once

// Drafts: skins made from a template or imported from a PNG file, kept in the drafts folder under
// the temporary folder until the editor saves them into the app-owned pack; and deleting custom
// skins.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "records/skin_records.hpp"
#include "support/result.hpp"

namespace tessaline::skins {

// The built-in templates: a 64x64 slim skin and a 64x32 classic skin.
std::string_view alex_template_png();
std::string_view steve_template_png();

// Creates the drafts folder and its missing parents.
Status ensure_skin_drafts_dir();
std::filesystem::path skin_draft_path(std::string_view file_name);
// The entry of a draft file; the model type is guessed from the file when none is given.
Result<SkinLibraryEntry> draft_skin_entry(std::string_view file_name, std::optional<std::string_view> model_type);

// A draft named after `name` ("New Skin" when blank) from the template "alex", "steve" or "blank".
Result<SkinLibraryEntry> create_skin_draft(std::string_view name, std::string_view template_name);
// A draft with the checked content of a PNG file, named after `desired_name` when given, else
// after the file.
Result<SkinLibraryEntry> import_skin_file(const std::filesystem::path& file_path,
                                          std::optional<std::string_view> desired_name);
// Deletes the file of a custom skin; pack skins and drafts are refused.
Status delete_custom_skin(std::string_view skin_id);

}  // namespace tessaline::skins
