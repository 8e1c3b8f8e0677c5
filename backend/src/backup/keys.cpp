#include "backup/keys.hpp"

#include "support/encoding.hpp"

namespace tessaline::backup {

std::string normalize_remote_key(std::string_view key) {
  std::string out(key);
  for (char& c : out)
    if (c == '\\') c = '/';
  const auto first = out.find_first_not_of('/');
  out.erase(0, first == std::string::npos ? out.size() : first);
  return out;
}

std::string google_flat_file_name(std::string_view key) {
  return encoding::base64_encode(normalize_remote_key(key), encoding::Base64::url_unpadded) + ".tsl";
}

std::string onedrive_encode_path(std::string_view key) {
  std::string out;
  std::size_t start = 0;
  while (start <= key.size()) {
    std::size_t end = key.find('/', start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start) {
      if (!out.empty()) out += '/';
      out += encoding::percent_encode(key.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

}  // namespace tessaline::backup
