#pragma once

// The marketplace catalogue's records: what the catalogue host publishes (manifest, snapshot and
// delta files), the stored copy in marketplace-catalog.json, and the project record they all
// carry. Every reader is strict: one bad member anywhere fails the whole file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.hpp"
#include "support/result.hpp"
#include "support/time.hpp"

namespace tessaline::marketplace {

struct CatalogProject {
  std::string id;
  std::string name;
  std::string description;
  std::string creator_name = "Author";
  std::vector<std::string> categories;
  std::optional<std::string> class_name;
  std::optional<std::int64_t> class_id;
  std::string latest_version = "1.0.0";
  std::optional<std::string> latest_date;
  std::optional<std::string> date_created;
  std::uint64_t downloads_count = 0;
  std::optional<std::string> thumbnail_url;
  std::optional<std::string> media_revision;

  bool operator==(const CatalogProject&) const = default;
};

struct CatalogFileRef {
  std::string path;
  std::string sha256;

  bool operator==(const CatalogFileRef&) const = default;
};

struct CatalogDeltaRef {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::string path;
  std::string sha256;

  bool operator==(const CatalogDeltaRef&) const = default;
};

struct CatalogManifest {
  std::uint32_t schema_version = 0;
  std::uint64_t version = 0;
  std::uint64_t count = 0;
  std::string checksum;
  CatalogFileRef snapshot;
  std::vector<CatalogDeltaRef> deltas;
  bool local_browsing = true;
};

struct CatalogSnapshotFile {
  std::uint32_t schema_version = 0;
  std::uint64_t version = 0;
  std::vector<CatalogProject> projects;
};

struct CatalogDeltaFile {
  std::uint32_t schema_version = 0;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::vector<CatalogProject> upserts;
  // New download counts by project id; a name given twice counts with its later value.
  std::map<std::string, std::uint64_t> downloads;
  std::vector<std::string> removed;
};

struct StoredCatalog {
  std::uint32_t schema_version = 1;
  std::uint64_t version = 0;
  std::string checksum;
  std::vector<CatalogProject> projects;

  bool operator==(const StoredCatalog&) const = default;
};

const json::Record<CatalogProject>& json_record(json::Tag<CatalogProject>);
const json::Record<CatalogFileRef>& json_record(json::Tag<CatalogFileRef>);
const json::Record<CatalogDeltaRef>& json_record(json::Tag<CatalogDeltaRef>);
const json::Record<CatalogManifest>& json_record(json::Tag<CatalogManifest>);
const json::Record<CatalogSnapshotFile>& json_record(json::Tag<CatalogSnapshotFile>);
const json::Record<CatalogDeltaFile>& json_record(json::Tag<CatalogDeltaFile>);
const json::Record<StoredCatalog>& json_record(json::Tag<StoredCatalog>);

// The most projects a snapshot or the stored catalogue may hold: set from the catalogue's memory
// budget (catalog_integrity.hpp).
inline constexpr std::size_t kCatalogProjectLimit = 100'000;
inline constexpr std::string_view kTooManyCatalogProjects = "catalog has more projects than allowed";

// A whole file's bytes as one record; the error is the reader's text with its line and column.
// A snapshot or stored catalogue with more than `project_limit` projects fails with
// kTooManyCatalogProjects as soon as the reader meets the one past the limit.
Result<CatalogManifest> read_catalog_manifest(std::string_view bytes);
Result<CatalogSnapshotFile> read_catalog_snapshot(std::string_view bytes,
                                                  std::size_t project_limit = kCatalogProjectLimit);
Result<CatalogDeltaFile> read_catalog_delta(std::string_view bytes);
// `passed`, when given, is told after each project how far the reader has gone (a mapped file
// gives back the pages before it).
Result<StoredCatalog> read_stored_catalog(std::string_view bytes,
                                          const std::function<void(std::size_t)>& passed = {},
                                          std::size_t project_limit = kCatalogProjectLimit);

// A project from a parsed JSON value: an object, or an array in the positional form (the detail
// file of a project).
Result<CatalogProject> catalog_project_from_json_value(const Json& value);

// The exact bytes of marketplace-catalog.json (compact, no final line break): whole, or handed to
// `sink` in pieces of some 64 KiB as they are written, the first failure of `sink` ending it.
std::string write_stored_catalog(const StoredCatalog& catalog);
Status write_stored_catalog(const StoredCatalog& catalog, const std::function<Status(std::string_view)>& sink);

// The project as the interface receives it: twelve members in byte order of their names, the
// name standing in for an empty description, and null for a missing latestDate (the clock is not
// read: a made-up date would show the project as updated today).
Json catalog_project_to_json(const CatalogProject& project, const Clock& clock);

}  // namespace tessaline::marketplace
