#pragma once

// Making the desktop start this program for links of the application's scheme: a desktop
// entry with x-scheme-handler/<scheme>, made the default handler with xdg-mime.

#include <filesystem>
#include <string>

#include "support/result.hpp"

namespace tessaline::platform {

// The desktop entry's text for the program.
std::string desktop_entry_text(const std::filesystem::path& program, const std::string& scheme);

// Writes <XDG data>/applications/<identifier>.desktop (only when it changed) and runs
// `xdg-mime default`; the outcome of xdg-mime is not examined.
Status register_url_scheme(const std::string& identifier, const std::string& scheme,
                           const std::filesystem::path& program);

// The path of the running program.
std::filesystem::path current_program();

}  // namespace tessaline::platform
