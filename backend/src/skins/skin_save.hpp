#pragma once

// Saving an edited skin: over a custom skin's file, over a skin of the app-owned pack, or as a
// new skin of that pack (drafts, and any skin saved under a name).

#include <optional>
#include <string_view>

#include "records/skin_records.hpp"
#include "support/result.hpp"

namespace tessaline::skins {

// The image is checked (and a 64x32 one upgraded) before anything is written. Only exactly
// "slim" as the model type selects the slim geometry.
Result<SkinLibraryEntry> save_skin_edit(std::string_view skin_id, std::string_view png,
                                        std::optional<std::string_view> desired_name, std::string_view model_type,
                                        std::optional<std::string_view> minecraft_path);

}  // namespace tessaline::skins
