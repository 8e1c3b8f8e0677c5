/*
 * Makes a uniquely named folder and deletes it on destruction.
 */
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tessaline {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaline-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in pattern itself.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tessaline
