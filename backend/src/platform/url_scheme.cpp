#include "platform/url_scheme.hpp"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "platform/known_folders.hpp"
#include "platform/processes.hpp"

namespace tessaline::platform {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One Exec argument: quoted, with the characters the entry format reserves escaped.
std::string exec_argument(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The entry format reads backslashes in values as escapes too.
  std::string value;
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

}  // namespace

std::string desktop_entry_text(const fs::path& program, const std::string& scheme) {
  return fmt::format(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Tessaline\n"
      "Comment=Manage packs, add-ons, worlds and skins of Minecraft: Bedrock Edition\n"
      "Exec={} %u\n"
      "Terminal=false\n"
      "Categories=Game;Utility;\n"
      "MimeType=x-scheme-handler/{};\n",
      exec_argument(program.string()), scheme);
}

Status register_url_scheme(const std::string& identifier, const std::string& scheme, const fs::path& program) {
  auto data = xdg_data_home();
  if (!data) return fail("no data folder for desktop entries");
  fs::path dir = *data / "applications";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail(ec.message());
  fs::path entry = dir / (identifier + ".desktop");
  std::string text = desktop_entry_text(program, scheme);
  std::ifstream existing(entry, std::ios::binary);
  std::stringstream current;
  current << existing.rdbuf();
  if (current.str() != text) {
    fs::path temporary = entry;
    temporary += ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << text;
      if (!out) return fail("cannot write " + temporary.string());
    }
    fs::rename(temporary, entry, ec);
    if (ec) return fail(ec.message());
  }
  (void)run_command({"xdg-mime", "default", identifier + ".desktop", "x-scheme-handler/" + scheme}, 10s);
  return ok();
}

fs::path current_program() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("tessaline") : exe;
}

}  // namespace tessaline::platform
