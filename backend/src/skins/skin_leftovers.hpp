#pragma once

// The temporary files (".<name>.<8 hex>.tmp", see write_file_replacing) that skin writes cut
// short by the end of an earlier run left in the folders the skin code writes: the app-owned
// skin pack, custom skins, drafts and editor sessions.

#include <filesystem>
#include <string_view>
#include <vector>

namespace tessaline::skins {

// Whether the name is one write_file_replacing gives its temporary files.
bool is_replacing_temporary_name(std::string_view name);

// The folders whose files are replaced through temporary files, for the game folder of skins:
// the app-owned pack and its texts folder, custom skins, drafts and each editor session.
std::vector<std::filesystem::path> skin_write_folders(const std::filesystem::path& game_folder);

// At start: removes those temporary files directly inside `folders` that were last changed
// before `started`, so that a write of this run is never touched. A link by such a name is no
// write of ours and goes whenever it was made (its target stays); folders stay.
void remove_stale_skin_temporaries(const std::vector<std::filesystem::path>& folders,
                                   std::filesystem::file_time_type started);

}  // namespace tessaline::skins
