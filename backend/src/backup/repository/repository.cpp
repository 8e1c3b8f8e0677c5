#include "backup/repository/repository.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaline::backup {

namespace {

// An enum member of the repository documents holding anything but a text fails as a value
// that is not there at all ("expected value"); a text outside the list names the allowed texts.
template <class E>
json::Codec<E> repository_enum_text() {
  return {[](const Json& value) -> Result<E> {
            if (!value.is_string()) {
              std::string text = "expected value";
              if (json::detail::tracking()) json::detail::note_failure(value, text, json::detail::At::open);
              return fail(std::move(text));
            }
            return json::decode<E>(value);
          },
          nullptr};
}

template <class T>
Result<T> read_document(std::string_view bytes) {
  return json::read_text<T>(bytes);
}

template <class T>
std::string write_document(const T& value) {
  return json::to_indented(json::encode(value));
}

// A list of records as the indented writer writes it as a member of the document's top object,
// one record at a time. With `out` absent only the length is counted.
template <class T>
std::size_t write_member_list(const std::vector<T>& list, std::string* out) {
  constexpr std::string_view kElement = "\n    ";  // a line of the list's level
  if (list.empty()) {
    if (out) *out += "[]";
    return 2;
  }
  std::size_t length = 0;
  auto put = [&](std::string_view text) {
    length += text.size();
    if (out) *out += text;
  };
  put("[");
  bool first = true;
  for (const auto& item : list) {
    if (!first) put(",");
    first = false;
    put(kElement);
    // A record's text holds line breaks only between its parts (texts escape theirs): each
    // moves to the list's level.
    const std::string text = json::to_indented(json::encode(item));
    std::size_t start = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
      put(std::string_view(text).substr(start, at - start));
      put(kElement);
      start = at + 1;
    }
    put(std::string_view(text).substr(start));
  }
  put("\n  ]");
  return length;
}

}  // namespace

const json::Record<ArchivedFile>& json_record(json::Tag<ArchivedFile>) {
  using F = ArchivedFile;
  static const auto record = json::Record<F>("ArchivedFile")
                                 .required("path", &F::path)
                                 .required("size", &F::size)
                                 .required("mtimeMs", &F::mtime_ms)
                                 .required("hash", &F::hash);
  return record;
}

const json::Record<LeftOutFile>& json_record(json::Tag<LeftOutFile>) {
  using L = LeftOutFile;
  static const auto record = json::Record<L>("LeftOutFile").required("name", &L::name).required("reason", &L::reason);
  return record;
}

const json::Record<BackupFileEntry>& json_record(json::Tag<BackupFileEntry>) {
  using E = BackupFileEntry;
  constexpr auto omit = json::Absent::omit;
  static const auto record = json::Record<E>("BackupFileEntry")
                                 .required("fileKey", &E::file_key)
                                 .required("itemKey", &E::item_key)
                                 .required("relativePath", &E::relative_path)
                                 .required("size", &E::size)
                                 .required("mtimeMs", &E::mtime_ms)
                                 .required("hash", &E::hash)
                                 .required("objectKey", &E::object_key)
                                 .optional("versionKey", &E::version_key, omit)
                                 .optional("fileCount", &E::file_count, omit)
                                 .optional("totalBytes", &E::total_bytes, omit)
                                 .optional("files", &E::files, omit)
                                 .optional("filesKey", &E::files_key, omit)
                                 .optional("filesDigest", &E::files_digest, omit)
                                 .optional("leftOut", &E::left_out, omit)
                                 .short_arrays();
  return record;
}

const json::Record<ItemFileList>& json_record(json::Tag<ItemFileList>) {
  using L = ItemFileList;
  static const auto record = json::Record<L>("ItemFileList")
                                 .defaulted("version", &L::version, 1u)
                                 .required("files", &L::files)
                                 .short_arrays();
  return record;
}

const json::Record<SnapshotItemMetadata>& json_record(json::Tag<SnapshotItemMetadata>) {
  using M = SnapshotItemMetadata;
  static const auto record = json::Record<M>("SnapshotItemMetadata")
                                 .required("itemKey", &M::item_key)
                                 .required("itemType", &M::item_type, repository_enum_text<BackupItemType>())
                                 .required("name", &M::name)
                                 .required("containerFolder", &M::container_folder)
                                 .required("folderName", &M::folder_name)
                                 .required("uuid", &M::uuid)
                                 .short_arrays();
  return record;
}

const json::Record<SnapshotManifest>& json_record(json::Tag<SnapshotManifest>) {
  using M = SnapshotManifest;
  static const auto record = json::Record<M>("SnapshotManifest")
                                 .defaulted("version", &M::version, 1u)
                                 .optional("storageFormat", &M::storage_format, json::Absent::omit)
                                 .required("snapshotId", &M::snapshot_id)
                                 .required("createdAt", &M::created_at)
                                 .required("type", &M::type, repository_enum_text<ByosBackupType>())
                                 .required("entries", &M::entries)
                                 .required("items", &M::items)
                                 .short_arrays();
  return record;
}

const json::Record<ByosSnapshotSummary>& json_record(json::Tag<ByosSnapshotSummary>) {
  using S = ByosSnapshotSummary;
  static const auto record = json::Record<S>("ByosSnapshotSummary")
                                 .required("snapshotId", &S::snapshot_id)
                                 .required("createdAt", &S::created_at)
                                 .required("type", &S::type, repository_enum_text<ByosBackupType>())
                                 .required("fileCount", &S::file_count)
                                 .required("itemCount", &S::item_count)
                                 .required("changedFiles", &S::changed_files)
                                 .defaulted("totalSizeBytes", &S::total_size_bytes)
                                 .short_arrays();
  return record;
}

const json::Record<ByosItemVersionSummary>& json_record(json::Tag<ByosItemVersionSummary>) {
  using S = ByosItemVersionSummary;
  static const auto record = json::Record<S>("ByosItemVersionSummary")
                                 .required("itemKey", &S::item_key)
                                 .required("snapshotId", &S::snapshot_id)
                                 .required("createdAt", &S::created_at)
                                 .required("type", &S::type, repository_enum_text<ByosBackupType>())
                                 .required("fileCount", &S::file_count)
                                 .required("changedFiles", &S::changed_files)
                                 .defaulted("totalSizeBytes", &S::total_size_bytes)
                                 .short_arrays();
  return record;
}

const json::Record<V2ItemHistoryRecord>& json_record(json::Tag<V2ItemHistoryRecord>) {
  using H = V2ItemHistoryRecord;
  static const auto record = json::Record<H>("V2ItemHistoryRecord")
                                 .required("itemKey", &H::item_key)
                                 .required("itemType", &H::item_type, repository_enum_text<BackupItemType>())
                                 .required("name", &H::name)
                                 .required("uuid", &H::uuid)
                                 .required("versions", &H::versions)
                                 .short_arrays();
  return record;
}

const json::Record<BackupIndex>& json_record(json::Tag<BackupIndex>) {
  using I = BackupIndex;
  static const auto record = json::Record<I>("BackupIndex")
                                 .defaulted("version", &I::version, 1u)
                                 .defaulted("snapshots", &I::snapshots)
                                 .defaulted("objectHashes", &I::object_hashes)
                                 .short_arrays();
  return record;
}

const json::Record<V2BackupIndex>& json_record(json::Tag<V2BackupIndex>) {
  using I = V2BackupIndex;
  static const auto record = json::Record<I>("V2BackupIndex")
                                 .defaulted("version", &I::version, 2u)
                                 .defaulted("snapshots", &I::snapshots)
                                 .defaulted("itemHistories", &I::item_histories)
                                 .defaulted("manifestHashes", &I::manifest_hashes)
                                 .omit_when_empty()
                                 .short_arrays();
  return record;
}

const json::Record<V2BlobLocation>& json_record(json::Tag<V2BlobLocation>) {
  using L = V2BlobLocation;
  static const auto record = json::Record<L>("V2BlobLocation")
                                 .required("packId", &L::pack_id)
                                 .required("offset", &L::offset)
                                 .required("length", &L::length)
                                 .optional("compression", &L::compression, json::Absent::omit)
                                 .short_arrays();
  return record;
}

const json::Record<V2BlobIndex>& json_record(json::Tag<V2BlobIndex>) {
  using I = V2BlobIndex;
  static const auto record = json::Record<I>("V2BlobIndex")
                                 .defaulted("version", &I::version, 1u)
                                 .defaulted("blobs", &I::blobs)
                                 .short_arrays();
  return record;
}

namespace {

// A document whose top object holds the named lists, written as the whole document written at
// once gives it, each list record by record into room taken once: as one JSON tree, the manifest
// and the index of a large library took several times their text. `skeleton` is the document
// written with those lists empty, in the order named.
using ListText = std::function<std::size_t(std::string*)>;
std::optional<std::string> with_lists(const std::string& skeleton,
                                      const std::vector<std::pair<std::string_view, ListText>>& lists) {
  // Members of the top object begin on lines of their own, which no text in it can hold.
  std::vector<std::size_t> at;  // where each "[]" stands
  std::size_t total = skeleton.size();
  std::size_t from = 0;
  for (const auto& [name, text] : lists) {
    const std::string member = "\n  \"" + std::string(name) + "\": []";
    const std::size_t found = skeleton.find(member, from);
    if (found == std::string::npos) return std::nullopt;
    at.push_back(found + member.size() - 2);
    from = at.back() + 2;
    total += text(nullptr) - 2;
  }
  std::string out;
  out.reserve(total);
  std::size_t copied = 0;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    out.append(skeleton, copied, at[i] - copied);
    lists[i].second(&out);
    copied = at[i] + 2;
  }
  out.append(skeleton, copied);
  return out;
}

template <class T>
ListText list_text(const std::vector<T>& list) {
  return [&list](std::string* out) { return write_member_list(list, out); };
}

}  // namespace

Result<BackupIndex> parse_backup_index(std::string_view bytes) { return read_document<BackupIndex>(bytes); }
Result<V2BackupIndex> parse_v2_backup_index(std::string_view bytes) { return read_document<V2BackupIndex>(bytes); }
Result<V2BlobIndex> parse_v2_blob_index(std::string_view bytes) { return read_document<V2BlobIndex>(bytes); }
Result<SnapshotManifest> parse_snapshot_manifest(std::string_view bytes) {
  return read_document<SnapshotManifest>(bytes);
}
Result<ItemFileList> parse_item_file_list(std::string_view bytes) { return read_document<ItemFileList>(bytes); }

std::string serialize_backup_index(const BackupIndex& index) { return write_document(index); }
std::string serialize_v2_backup_index(const V2BackupIndex& index) {
  V2BackupIndex head;
  head.version = index.version;
  head.snapshots = index.snapshots;
  head.manifest_hashes = index.manifest_hashes;
  auto text = with_lists(write_document(head), {{"itemHistories", list_text(index.item_histories)}});
  return text ? std::move(*text) : write_document(index);
}
std::string serialize_v2_blob_index(const V2BlobIndex& index) { return write_document(index); }

std::string serialize_snapshot_manifest(const SnapshotManifest& manifest) {
  SnapshotManifest head;
  head.version = manifest.version;
  head.storage_format = manifest.storage_format;
  head.snapshot_id = manifest.snapshot_id;
  head.created_at = manifest.created_at;
  head.type = manifest.type;
  auto text = with_lists(write_document(head), {{"entries", list_text(manifest.entries)},
                                                {"items", list_text(manifest.items)}});
  return text ? std::move(*text) : write_document(manifest);
}
std::string serialize_item_file_list(const ItemFileList& list) { return json::to_compact(json::encode(list)); }

}  // namespace tessaline::backup
