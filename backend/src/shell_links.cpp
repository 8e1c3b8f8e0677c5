#include "shell_links.hpp"

#include <filesystem>
#include <regex>
#include <vector>

#include "support/text.hpp"

namespace tessaline {

std::string rewrite_external_url(const std::string& text) {
  // Only web links can name the site; their parts are scheme://[user@]host[:port]/path?query#fragment.
  static const std::regex web(R"(^([A-Za-z][A-Za-z0-9+.-]*)://([^/?#@]*@)?([^/?#:]*)(:[0-9]*)?([^?#]*)(\?[^#]*)?(#.*)?$)");
  std::smatch m;
  if (!std::regex_match(text, m, web)) return text;
  std::string scheme = text::ascii_lower(m[1].str());
  if (scheme != "http" && scheme != "https") return text;
  std::string host = text::ascii_lower(m[3].str());
  if (host.empty() || !host.ends_with(kModSiteDomain)) return text;
  std::vector<std::string> segments;
  std::string path = m[5].str();
  for (std::size_t start = 0; start <= path.size();) {
    auto slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) segments.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (segments.size() != 3 || (segments[0] != "minecraft" && segments[0] != "minecraft-bedrock")) return text;
  std::string port = m[4].str();
  if (port == ":" || (scheme == "http" && port == ":80") || (scheme == "https" && port == ":443")) port.clear();
  return scheme + "://" + m[2].str() + host + port + "/" + segments[0] + "/" + segments[1] + "/" + segments[2] +
         "/files/all" + m[6].str() + m[7].str();
}

bool may_open_externally(const std::string& url) {
  static const std::regex rule(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(url, rule);
}

std::string parent_folder_of(const std::string& path) {
  std::filesystem::path p(path);
  // A trailing separator names the same item.
  if (!p.empty() && !p.has_filename()) p = p.parent_path();
  std::filesystem::path parent = p.parent_path();
  if (parent.empty() || parent == p) return path;
  return parent.string();
}

}  // namespace tessaline
