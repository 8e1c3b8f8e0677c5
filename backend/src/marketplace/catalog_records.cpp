#include "marketplace/catalog_records.hpp"

#include <algorithm>
#include <stdexcept>

#include "support/json_stream.hpp"

namespace tessaline::marketplace {

namespace {

// The manifest's project count is a machine-word integer and is named so in reader messages.
json::Codec<std::uint64_t> usize_codec() {
  return {
      .decode = [](const Json& value) -> Result<std::uint64_t> {
        if (value.is_number_unsigned()) return value.get<std::uint64_t>();
        if (value.is_number_integer()) return json::value_mismatch(value, "usize");
        return json::type_mismatch(value, "usize");
      },
      .encode = [](const std::uint64_t& value) { return Json(value); },
  };
}

template <class T>
Result<T> read_file(std::string_view bytes) {
  return json::read_text<T>(bytes, json::ReadOptions{.duplicates = json::Duplicates::reject});
}

}  // namespace

const json::Record<CatalogProject>& json_record(json::Tag<CatalogProject>) {
  using json::Absent;
  static const auto record = json::Record<CatalogProject>("CatalogProject")
                                 .required("id", &CatalogProject::id)
                                 .required("name", &CatalogProject::name)
                                 .defaulted("description", &CatalogProject::description, std::string())
                                 .defaulted("creatorName", &CatalogProject::creator_name, std::string("Author"))
                                 .defaulted("categories", &CatalogProject::categories, std::vector<std::string>())
                                 .optional("className", &CatalogProject::class_name, Absent::null)
                                 .optional("classId", &CatalogProject::class_id, Absent::null)
                                 .defaulted("latestVersion", &CatalogProject::latest_version, std::string("1.0.0"))
                                 .optional("latestDate", &CatalogProject::latest_date, Absent::null)
                                 .optional("dateCreated", &CatalogProject::date_created, Absent::omit)
                                 .defaulted("downloadsCount", &CatalogProject::downloads_count, std::uint64_t{0})
                                 .optional("thumbnailUrl", &CatalogProject::thumbnail_url, Absent::null)
                                 .optional("mediaRevision", &CatalogProject::media_revision, Absent::null)
                                 .short_arrays()
                                 .extra_elements_trail();
  return record;
}

const json::Record<CatalogFileRef>& json_record(json::Tag<CatalogFileRef>) {
  static const auto record = json::Record<CatalogFileRef>("CatalogFileRef")
                                 .required("path", &CatalogFileRef::path)
                                 .required("sha256", &CatalogFileRef::sha256)
                                 .short_arrays()
                                 .extra_elements_trail();
  return record;
}

const json::Record<CatalogDeltaRef>& json_record(json::Tag<CatalogDeltaRef>) {
  static const auto record = json::Record<CatalogDeltaRef>("CatalogDeltaRef")
                                 .required("from", &CatalogDeltaRef::from)
                                 .required("to", &CatalogDeltaRef::to)
                                 .required("path", &CatalogDeltaRef::path)
                                 .required("sha256", &CatalogDeltaRef::sha256)
                                 .short_arrays()
                                 .extra_elements_trail();
  return record;
}

const json::Record<CatalogManifest>& json_record(json::Tag<CatalogManifest>) {
  static const auto record = json::Record<CatalogManifest>("CatalogManifest")
                                 .required("schemaVersion", &CatalogManifest::schema_version)
                                 .required("version", &CatalogManifest::version)
                                 .required("count", &CatalogManifest::count, usize_codec())
                                 .required("checksum", &CatalogManifest::checksum)
                                 .required("snapshot", &CatalogManifest::snapshot)
                                 .defaulted("deltas", &CatalogManifest::deltas, std::vector<CatalogDeltaRef>())
                                 .defaulted("localBrowsing", &CatalogManifest::local_browsing, true)
                                 .short_arrays()
                                 .extra_elements_trail();
  return record;
}

const json::Record<CatalogSnapshotFile>& json_record(json::Tag<CatalogSnapshotFile>) {
  static const auto record = json::Record<CatalogSnapshotFile>("CatalogSnapshotFile")
                                 .required("schemaVersion", &CatalogSnapshotFile::schema_version)
                                 .required("version", &CatalogSnapshotFile::version)
                                 .required("projects", &CatalogSnapshotFile::projects)
                                 .short_arrays()
                                 .extra_elements_trail();
  return record;
}

const json::Record<CatalogDeltaFile>& json_record(json::Tag<CatalogDeltaFile>) {
  static const auto record =
      json::Record<CatalogDeltaFile>("CatalogDeltaFile")
          .required("schemaVersion", &CatalogDeltaFile::schema_version)
          .required("from", &CatalogDeltaFile::from)
          .required("to", &CatalogDeltaFile::to)
          .defaulted("upserts", &CatalogDeltaFile::upserts, std::vector<CatalogProject>())
          .defaulted("downloads", &CatalogDeltaFile::downloads, std::map<std::string, std::uint64_t>())
          .defaulted("removed", &CatalogDeltaFile::removed, std::vector<std::string>())
          .short_arrays()
          .extra_elements_trail();
  return record;
}

const json::Record<StoredCatalog>& json_record(json::Tag<StoredCatalog>) {
  static const auto record = json::Record<StoredCatalog>("StoredCatalog")
                                 .required("schemaVersion", &StoredCatalog::schema_version)
                                 .required("version", &StoredCatalog::version)
                                 .required("checksum", &StoredCatalog::checksum)
                                 .required("projects", &StoredCatalog::projects)
                                 .short_arrays()
                                 .extra_elements_trail();
  return record;
}

namespace {

// Snapshots and the stored catalogue hold every project: decoded one by one as they are parsed,
// so that loading never holds the parsed document of them all, and no further than the project
// limit. A text that runs past the limit is refused there, not read again whole for an error
// text. Every other failure gives the error text, with its position, of reading it whole.
template <class T>
Result<T> read_projects(std::string_view bytes, std::vector<CatalogProject> T::*member, std::size_t limit,
                        const std::function<void(std::size_t)>& passed) {
  const json::ReadOptions options{.duplicates = json::Duplicates::reject};
  {
    bool too_many = false;
    std::vector<CatalogProject> projects;
    auto rest = json::detail::stream_array_member(
        bytes, options, "projects", [&](std::size_t expected) { projects.reserve(std::min(expected, limit)); },
        [&](const json::detail::Document& element) {
          if (projects.size() == limit) {
            too_many = true;
            return false;
          }
          json::detail::DecodeScope scope(element);
          auto value = json::Decoder<CatalogProject>::decode(element.root);
          if (!value) return false;
          projects.push_back(std::move(*value));
          return true;
        },
        passed);
    if (too_many) return fail(std::string(kTooManyCatalogProjects));
    if (rest) {
      auto head = json::Decoder<T>::decode(*rest);
      if (head) {
        (*head).*member = std::move(projects);
        return head;
      }
    }
  }
  return json::read_text<T>(bytes, options);
}

}  // namespace

Result<CatalogManifest> read_catalog_manifest(std::string_view bytes) { return read_file<CatalogManifest>(bytes); }
Result<CatalogSnapshotFile> read_catalog_snapshot(std::string_view bytes, std::size_t project_limit) {
  return read_projects(bytes, &CatalogSnapshotFile::projects, project_limit, {});
}
Result<CatalogDeltaFile> read_catalog_delta(std::string_view bytes) { return read_file<CatalogDeltaFile>(bytes); }
Result<StoredCatalog> read_stored_catalog(std::string_view bytes, const std::function<void(std::size_t)>& passed,
                                          std::size_t project_limit) {
  return read_projects(bytes, &StoredCatalog::projects, project_limit, passed);
}

Result<CatalogProject> catalog_project_from_json_value(const Json& value) { return json::decode<CatalogProject>(value); }

std::string write_stored_catalog(const StoredCatalog& catalog) {
  std::string text;
  (void)write_stored_catalog(catalog, [&text](std::string_view piece) -> Status {
    text += piece;
    return ok();
  });
  return text;
}

Status write_stored_catalog(const StoredCatalog& catalog, const std::function<Status(std::string_view)>& sink) {
  constexpr std::size_t kPiece = 64 * 1024;
  // The members before the projects are written as the record writes them; the projects, its
  // last member, one by one after them: no document of every project is built beside them.
  std::string out = json::write(json::encode(StoredCatalog{.schema_version = catalog.schema_version,
                                                           .version = catalog.version,
                                                           .checksum = catalog.checksum}),
                                json::Layout::compact);
  if (!out.ends_with(R"("projects":[]})")) throw std::logic_error("the projects are not the stored catalog's last member");
  out.resize(out.size() - 2);
  for (std::size_t i = 0; i < catalog.projects.size(); ++i) {
    if (i > 0) out += ',';
    out += json::write(json::encode(catalog.projects[i]), json::Layout::compact);
    if (out.size() >= kPiece) {
      if (auto status = sink(out); !status) return status;
      out.clear();
    }
  }
  out += "]}";
  return sink(out);
}

Json catalog_project_to_json(const CatalogProject& project, const Clock& /*clock*/) {
  auto text_or_null = [](const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); };
  // Members are inserted in ascending byte order of their names, the order they are sent in.
  Json out = Json::object();
  out["categories"] = project.categories;
  out["classId"] = project.class_id ? Json(*project.class_id) : Json(nullptr);
  out["className"] = text_or_null(project.class_name);
  out["creatorName"] = project.creator_name;
  out["description"] = project.description.empty() ? project.name : project.description;
  out["downloadsCount"] = project.downloads_count;
  out["id"] = project.id;
  // A project without a date has none: the current time would show it as updated today.
  out["latestDate"] = text_or_null(project.latest_date);
  out["latestVersion"] = project.latest_version;
  out["mediaRevision"] = text_or_null(project.media_revision);
  out["name"] = project.name;
  out["thumbnailUrl"] = text_or_null(project.thumbnail_url);
  return out;
}

}  // namespace tessaline::marketplace
