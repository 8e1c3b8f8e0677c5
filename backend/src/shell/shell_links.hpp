#pragma once

// Links and paths handed to the desktop by the shell commands.

#include <string>
#include <string_view>

namespace tessaline {

// The mod-hosting site whose Minecraft project links open on their files page.
inline constexpr std::string_view kModSiteDomain = "curseforge.com";

// A link to a project on the mod-hosting site ("/minecraft[-bedrock]/<section>/<project>")
// gains "/files/all"; every other text comes back unchanged.
std::string rewrite_external_url(const std::string& text);

// The desktop's rule for links it opens: http:// or https:// followed by a word character and
// more, mailto: or tel: followed by a word character and more.
bool may_open_externally(const std::string& url);

// The folder holding the path; the path itself when it has none (a root, an empty text).
std::string parent_folder_of(const std::string& path);

}  // namespace tessaline
