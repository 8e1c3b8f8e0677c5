#pragma once

// marketplace-catalog.json: the last catalogue that passed verification, kept so that a start
// does not download it again. It is a cache: a file that fails to load is ignored (and left as
// it is until the next save replaces it), never copied aside.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "marketplace/catalog_records.hpp"
#include "support/file_store.hpp"
#include "support/result.hpp"

namespace tessaline::marketplace {

inline constexpr std::string_view kSavedCatalogName = "marketplace-catalog.json";

// Writes the catalogue compactly to marketplace-catalog.json.tmp, flushes it and renames it over
// the file; saves of one file run one at a time. The error is the file system's text.
Status save_catalog(const std::filesystem::path& path, const StoredCatalog& catalog,
                    std::shared_ptr<StoreFileSystem> fs = nullptr);

struct SavedCatalog {
  std::uint64_t version = 0;
  std::vector<CatalogProject> projects;  // in the order stored
};

// The saved catalogue, or nothing: a file that cannot be read gives nothing silently; one that is
// not a readable stored catalogue, is larger than kSavedCatalogByteLimit or holds more than
// kCatalogProjectLimit projects, or fails the schema, emptiness or checksum test, gives nothing
// with one log line.
std::optional<SavedCatalog> load_saved_catalog(const std::filesystem::path& path,
                                               std::shared_ptr<StoreFileSystem> fs = nullptr);

// Deletes the saved file; a missing file is no failure. The error is the system's text.
Status remove_saved_catalog(const std::filesystem::path& path);

}  // namespace tessaline::marketplace
