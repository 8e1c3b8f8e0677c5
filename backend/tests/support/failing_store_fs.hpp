#pragma once

#include <filesystem>

#include "support/file_store.hpp"

namespace tessaline::testing {

// Fails the chosen operations of a state file store, passes the rest to the real file system.
class FailingFileSystem : public StoreFileSystem {
 public:
  bool fail_read = false;
  bool fail_rename = false;
  ReadResult read(const std::filesystem::path& file) override {
    if (fail_read) return {ReadState::failed, "", "cannot read " + file.string() + ": Input/output error (os error 5)"};
    return StoreFileSystem::read(file);
  }
  Status rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (fail_rename) return fail("cannot replace " + to.string() + ": No space left on device (os error 28)");
    return StoreFileSystem::rename(from, to);
  }
};

}  // namespace tessaline::testing
