#include "marketplace/catalog_store.hpp"

#include <cerrno>
#include <unistd.h>

#include "marketplace/catalog_integrity.hpp"
#include "platform/os_error.hpp"
#include "support/log.hpp"

namespace tessaline::marketplace {

Status save_catalog(const std::filesystem::path& path, const StoredCatalog& catalog,
                    std::shared_ptr<StoreFileSystem> fs) {
  JsonFileStore store(path,
                      JsonFileStoreOptions{.log_tag = "[MarketplaceCatalog]",
                                           .layout = json::Layout::compact,
                                           .keep_corrupt_copy = false,
                                           .log_save_failures = false},
                      std::move(fs));
  // Written to the file project by project: the text is never held whole beside the projects.
  return store.save_in_pieces([&catalog](const StoreFileSystem::PieceSink& sink) {
    return write_stored_catalog(catalog, sink);
  });
}

std::optional<SavedCatalog> load_saved_catalog(const std::filesystem::path& path,
                                               std::shared_ptr<StoreFileSystem> fs) {
  if (!fs) fs = real_store_file_system();
  StoredCatalog stored;
  {
    // Mapped, and given back page by page as the projects are decoded: the file is never held
    // whole beside them.
    auto raw = fs->read_for_one_pass(path);
    if (raw.state != StoreFileSystem::ReadState::ok) return std::nullopt;
    // No catalogue the update accepts is saved larger: one that is was not written by it.
    if (raw.text().size() > kSavedCatalogByteLimit) {
      log_line("[MarketplaceCatalog] ignoring unreadable saved catalog: catalog file is larger than allowed");
      return std::nullopt;
    }
    auto read = read_stored_catalog(raw.text(), [&raw](std::size_t offset) { raw.passed(offset); });
    if (!read) {
      logf("[MarketplaceCatalog] ignoring unreadable saved catalog: {}", read.error());
      return std::nullopt;
    }
    stored = std::move(*read);
  }  // the file's bytes go before the index is built from the projects
  if (stored.schema_version != 1 || stored.projects.empty() || catalog_checksum(stored.projects) != stored.checksum) {
    log_line("[MarketplaceCatalog] ignoring saved catalog that failed its checks");
    return std::nullopt;
  }
  return SavedCatalog{.version = stored.version, .projects = std::move(stored.projects)};
}

Status remove_saved_catalog(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(platform::os_error_text(errno));
  return ok();
}

}  // namespace tessaline::marketplace
