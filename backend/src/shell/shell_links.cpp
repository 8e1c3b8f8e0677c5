#include "shell/shell_links.hpp"

#include <filesystem>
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
  // Checked by hand: the standard library's pattern matcher recurses once per character, and a
  // link of 100,000 characters (a pack's description may hold one) overflowed the stack.
  auto is_word = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  for (std::string_view scheme : {"mailto:", "tel:", "http://", "https://"}) {
    if (!url.starts_with(scheme)) continue;
    const std::size_t at = scheme.size();
    // "and more": any character but a line break after the first word character.
    return at + 1 < url.size() && is_word(url[at]) && url[at + 1] != '\n' && url[at + 1] != '\r';
  }
  return false;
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
