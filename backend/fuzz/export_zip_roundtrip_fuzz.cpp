// What the export archive writer produces, a strict reader takes back whole: the input names a
// few files and their bytes, the writer packs them, and libzip (consistency checks on, every
// entry's CRC checked as it is read) must give back each name with its bytes.
//
// Input: records of [name length (1 byte, 1-40)][name][content length (2 bytes)][content].

#include <unistd.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "export/zip_writer.hpp"

namespace {

namespace fs = std::filesystem;

// Entry names of letters, digits, "_", "." and "/" between non-empty segments; anything else
// becomes "_". Names the writer's callers never produce ("", "a//b", "../x") are left out.
std::string entry_name(std::string_view raw) {
  std::string name;
  for (char c : raw) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    name += plain || c == '/' ? c : (c == '.' ? '.' : '_');
  }
  std::string_view rest = name;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    if (segment.empty() || segment == "." || segment == "..") return {};
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
    if (rest.empty()) return {};
  }
  return name;
}

const fs::path& work_folder() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("export-zip-roundtrip-" + std::to_string(::getpid()));
    fs::create_directories(path);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("export-zip-roundtrip-" + std::to_string(::getpid())), ec);
    });
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> files;
  while (input.size() >= 1 && files.size() < 16) {
    const std::size_t name_size = static_cast<unsigned char>(input[0]) % 40 + 1;
    input.remove_prefix(1);
    if (input.size() < name_size + 2) break;
    std::string name = entry_name(input.substr(0, name_size));
    input.remove_prefix(name_size);
    const std::size_t content_size =
        static_cast<unsigned char>(input[0]) | (static_cast<std::size_t>(static_cast<unsigned char>(input[1])) << 8);
    input.remove_prefix(2);
    std::string content(input.substr(0, content_size));
    input.remove_prefix(content.size());
    // A name that is a folder of another cannot be both on a disk.
    bool clash = name.empty();
    for (const auto& [other, bytes] : files)
      clash = clash || other.starts_with(name + "/") || name.starts_with(other + "/");
    if (!clash) files.emplace(std::move(name), std::move(content));
  }
  if (files.empty()) return 0;

  const fs::path root = work_folder();
  fs::remove_all(root / "in");
  std::error_code ec;
  fs::remove(root / "out.zip", ec);
  auto writer = exports::ZipWriter::create(root / "out.zip");
  if (!writer) std::abort();
  std::size_t index = 0;
  for (const auto& [name, bytes] : files) {
    // The source files are numbered: the entry names are only names inside the archive.
    const fs::path source = root / "in" / std::to_string(index++);
    fs::create_directories(source.parent_path());
    std::ofstream(source, std::ios::binary) << bytes;
    if (!(*writer)->add_file(name, source, bytes.size())) std::abort();
  }
  if (!(*writer)->finish()) std::abort();

  int error = 0;
  zip_t* archive = zip_open((root / "out.zip").c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) std::abort();
  if (zip_get_num_entries(archive, 0) != static_cast<zip_int64_t>(files.size())) std::abort();
  for (const auto& [name, bytes] : files) {
    zip_file_t* entry = zip_fopen(archive, name.c_str(), 0);
    if (!entry) std::abort();
    std::string read(bytes.size() + 1, '\0');
    const zip_int64_t got = zip_fread(entry, read.data(), read.size());
    // zip_fclose reports a CRC that does not match what was read.
    if (zip_fclose(entry) != 0 || got != static_cast<zip_int64_t>(bytes.size())) std::abort();
    read.resize(static_cast<std::size_t>(got));
    if (read != bytes) std::abort();
  }
  zip_close(archive);
  return 0;
}
