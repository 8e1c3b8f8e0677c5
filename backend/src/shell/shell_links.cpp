#include "shell/shell_links.hpp"

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/url.hpp"

namespace tessaline {

std::string rewrite_external_url(const std::string& text) {
  auto url = Url::parse(text);
  if (!url || !url->host()) return text;
  if (!url->host()->ends_with(kModSiteDomain)) return text;
  std::vector<std::string> segments;
  std::string path = url->path();
  for (std::size_t start = 0; start <= path.size();) {
    auto slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) segments.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  if (segments.size() != 3 || (segments[0] != "minecraft" && segments[0] != "minecraft-bedrock")) return text;
  // The same address with the new path; parsed again so it comes out in the normal form.
  std::string rebuilt = std::string(url->scheme()) + "://";
  if (!url->username().empty() || url->password()) {
    rebuilt += url->username();
    if (auto password = url->password()) rebuilt += ":" + std::string(*password);
    rebuilt += "@";
  }
  rebuilt += *url->host();
  if (auto port = url->port()) rebuilt += ":" + std::to_string(*port);
  rebuilt += "/" + segments[0] + "/" + segments[1] + "/" + segments[2] + "/files/all";
  if (auto query = url->query()) rebuilt += "?" + std::string(*query);
  if (auto fragment = url->fragment()) rebuilt += "#" + std::string(*fragment);
  auto result = Url::parse(rebuilt);
  return result ? result->href() : text;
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
