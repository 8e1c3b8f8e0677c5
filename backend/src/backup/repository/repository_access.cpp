#include "backup/repository/repository_access.hpp"

#include "backup/repository/content.hpp"
#include "backup/repository/manifest_cache.hpp"
#include "backup/restore/listing.hpp"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

namespace tessaline::backup {

namespace {

ProviderResult<std::optional<std::string>> read_index(CloudStorageProvider& provider, std::string_view key,
                                                      const IndexCopies* copies) {
  return copies ? copies->read(provider, key, kIndexDocumentLimit) : provider.download_within(key, kIndexDocumentLimit);
}

}  // namespace

std::string oversized_document_text(std::string_view label, std::string_view key, std::uint64_t limit) {
  std::string subject(label);
  if (!subject.empty() && subject[0] >= 'a' && subject[0] <= 'z') subject[0] = static_cast<char>(subject[0] - 'a' + 'A');
  return fmt::format("{} '{}' is larger than {} MiB, far more than any backup writes, so it was not read.", subject, key,
                     limit >> 20);
}

Result<BackupIndex> load_backup_index(CloudStorageProvider& provider, const IndexCopies* copies) {
  return parse_repository_document<BackupIndex>(read_index(provider, kBackupIndexKey, copies), kBackupIndexKey,
                                                "backup index", BackupIndex{}, kIndexDocumentLimit);
}

Result<V2BackupIndex> load_v2_backup_index(CloudStorageProvider& provider, const IndexCopies* copies) {
  return parse_repository_document<V2BackupIndex>(read_index(provider, kV2BackupIndexKey, copies), kV2BackupIndexKey,
                                                  "backup index", V2BackupIndex{}, kIndexDocumentLimit);
}

Result<V2BlobIndex> load_blob_index(CloudStorageProvider& provider) {
  return load_repository_document<V2BlobIndex>(provider, kV2BlobIndexKey, "blob index", V2BlobIndex{},
                                               kBlobIndexDocumentLimit);
}

// ------------------------------------------------------------------ index publication

namespace {

// A three-way merge of rows keyed by `id`: the change from `base` to `wanted` applied to
// `current`. Rows come in `wanted`'s order; rows only `current` holds (another writer's) are
// placed by `place`. A row `wanted` keeps unchanged but `current` no longer holds was removed by
// another writer, and stays removed.
template <class Row, class Id, class Place>
std::vector<Row> merge_rows(const std::vector<Row>& base, const std::vector<Row>& wanted,
                            const std::vector<Row>& current, Id id, Place place) {
  std::unordered_map<std::string, const Row*> in_base, in_wanted, in_current;
  for (const Row& row : base) in_base.emplace(id(row), &row);
  for (const Row& row : wanted) in_wanted.emplace(id(row), &row);
  for (const Row& row : current) in_current.emplace(id(row), &row);
  std::vector<Row> out;
  out.reserve(std::max(wanted.size(), current.size()));
  std::unordered_set<std::string> placed;
  for (const Row& row : wanted) {
    const std::string key = id(row);
    if (!placed.insert(key).second) continue;
    const auto was = in_base.find(key);
    const bool put = was == in_base.end() || !(*was->second == row);
    const auto now = in_current.find(key);
    if (put) out.push_back(row);
    else if (now != in_current.end()) out.push_back(*now->second);
  }
  for (const Row& row : current) {
    const std::string key = id(row);
    if (placed.contains(key) || (in_base.contains(key) && !in_wanted.contains(key))) continue;
    placed.insert(key);
    place(out, row);
  }
  return out;
}

template <class Row>
void append(std::vector<Row>& rows, const Row& row) {
  rows.push_back(row);
}

// Another writer's snapshot row goes before the first row it is newer than.
void place_snapshot(std::vector<ByosSnapshotSummary>& rows, const ByosSnapshotSummary& row) {
  const auto at = std::find_if(rows.begin(), rows.end(), [&](const ByosSnapshotSummary& other) {
    return created_at_newer(row.created_at, other.created_at);
  });
  rows.insert(at, row);
}

const auto snapshot_id = [](const ByosSnapshotSummary& row) { return row.snapshot_id; };
const auto history_key = [](const V2ItemHistoryRecord& record) { return record.item_key; };
const auto itself = [](const std::string& text) { return text; };

template <class Map>
Map merge_map(const Map& base, const Map& wanted, const Map& current) {
  Map out = current;
  for (const auto& [key, value] : base)
    if (!wanted.contains(key)) out.erase(key);
  for (const auto& [key, value] : wanted)
    if (auto was = base.find(key); was == base.end() || was->second != value) out[key] = value;
  return out;
}

// Whether every row the change puts is in `stored` as put, and every row of `onto` the change
// does not remove is there.
template <class Row, class Id>
bool holds_rows(const std::vector<Row>& base, const std::vector<Row>& wanted, const std::vector<Row>& onto,
                const std::vector<Row>& stored, Id id) {
  std::unordered_map<std::string, const Row*> in_base, in_stored;
  std::unordered_set<std::string> in_wanted;
  for (const Row& row : base) in_base.emplace(id(row), &row);
  for (const Row& row : stored) in_stored.emplace(id(row), &row);
  for (const Row& row : wanted) {
    in_wanted.insert(id(row));
    const auto was = in_base.find(id(row));
    if (was != in_base.end() && *was->second == row) continue;
    const auto now = in_stored.find(id(row));
    if (now == in_stored.end() || !(*now->second == row)) return false;
  }
  for (const Row& row : onto) {
    const std::string key = id(row);
    if (in_base.contains(key) && !in_wanted.contains(key)) continue;
    if (!in_stored.contains(key)) return false;
  }
  return true;
}

// Adds to `into` what `twin` holds and `into` lacks.
template <class Row, class Id>
void add_missing(std::vector<Row>& into, const std::vector<Row>& twin, Id id) {
  std::unordered_set<std::string> held;
  for (const Row& row : into) held.insert(id(row));
  for (const Row& row : twin)
    if (held.insert(id(row)).second) into.push_back(row);
}

void add_twin(BackupIndex& into, const BackupIndex& twin) {
  for (const auto& row : twin.snapshots)
    if (std::none_of(into.snapshots.begin(), into.snapshots.end(),
                     [&](const ByosSnapshotSummary& held) { return held.snapshot_id == row.snapshot_id; }))
      place_snapshot(into.snapshots, row);
  add_missing(into.object_hashes, twin.object_hashes, itself);
}

void add_twin(V2BackupIndex& into, const V2BackupIndex& twin) {
  for (const auto& row : twin.snapshots)
    if (std::none_of(into.snapshots.begin(), into.snapshots.end(),
                     [&](const ByosSnapshotSummary& held) { return held.snapshot_id == row.snapshot_id; }))
      place_snapshot(into.snapshots, row);
  add_missing(into.item_histories, twin.item_histories, history_key);
  for (const auto& [id, hash] : twin.manifest_hashes) into.manifest_hashes.emplace(id, hash);
}

Result<BackupIndex> parse_index(std::string_view bytes, const BackupIndex*) { return parse_backup_index(bytes); }
Result<V2BackupIndex> parse_index(std::string_view bytes, const V2BackupIndex*) { return parse_v2_backup_index(bytes); }
std::string serialize_index(const BackupIndex& index) { return serialize_backup_index(index); }
std::string serialize_index(const V2BackupIndex& index) { return serialize_v2_backup_index(index); }

// The index as the storage holds it now, with what twin objects hold merged in.
template <class Index>
struct StoredIndex {
  Index record;
  bool exists = false;
  std::optional<std::string> version;
  std::string bytes;
  bool twins = false;
};

template <class Index>
Result<StoredIndex<Index>> read_stored_index(CloudStorageProvider& provider, std::string_view key) {
  auto read = provider.download_versioned(key, kIndexDocumentLimit);
  if (!read && read.error().too_large) return fail(oversized_document_text("backup index", key, kIndexDocumentLimit));
  if (!read) return fail("Failed to download backup index '" + std::string(key) + "': " + read.error().message);
  StoredIndex<Index> out;
  if (!read->bytes) return out;
  auto parsed = parse_index(*read->bytes, static_cast<const Index*>(nullptr));
  if (!parsed)
    return fail("backup index '" + std::string(key) + "' is corrupt and could not be parsed: " + parsed.error());
  out.record = std::move(*parsed);
  out.exists = true;
  out.version = std::move(read->version);
  out.bytes = std::move(*read->bytes);
  for (const auto& twin : read->twins) {
    out.twins = true;
    // A twin that does not read holds nothing to keep.
    if (auto other = parse_index(twin, static_cast<const Index*>(nullptr))) add_twin(out.record, *other);
  }
  return out;
}

constexpr int kPublicationAttempts = 8;

template <class Index>
Result<Index> publish_index(CloudStorageProvider& provider, std::string_view key, const Index& base,
                            const Index& wanted, const IndexCopies* copies) {
  auto read = read_stored_index<Index>(provider, key);
  if (!read) return fail(std::move(read.error()));
  StoredIndex<Index> current = std::move(*read);
  for (int attempt = 0; attempt < kPublicationAttempts; ++attempt) {
    const Index merged = merge_index_change(base, wanted, current.record);
    if (merged == current.record && !current.twins) {
      if (copies) copies->remember(provider, key, current.version, current.bytes);
      return current.record;
    }
    std::string bytes = serialize_index(merged);
    const std::optional<std::string> expected = current.exists ? current.version : std::nullopt;
    auto stored = provider.upload_if(key, UploadSource(bytes), "application/json", expected);
    if (!stored) return fail(stored.error().message);
    if (stored->conflict) {
      read = read_stored_index<Index>(provider, key);
      if (!read) return fail(std::move(read.error()));
      current = std::move(*read);
      continue;
    }
    // A storage that cannot refuse a stale write is asked what the write replaced: another
    // writer's index stored after the read was overwritten, and is merged in again.
    if (!provider.writes_conditionally() && stored->version && current.exists) {
      auto before = provider.version_before(key, *stored->version);
      if (!before && before.error().message != kVersionUnknownText) return fail(before.error().message);
      if (before && *before && *before != current.version) {
        auto overwritten = provider.download_version(key, **before);
        if (!overwritten) return fail("Failed to download backup index '" + std::string(key) + "': " +
                                      overwritten.error().message);
        if (*overwritten) {
          auto parsed = parse_index(**overwritten, static_cast<const Index*>(nullptr));
          if (parsed) {
            // The change is applied again to what the other writer stored.
            current.record = std::move(*parsed);
            current.version = stored->version;
            current.bytes = std::move(bytes);
            continue;
          }
        }
      }
    }
    if (current.twins)
      if (auto removed = provider.remove_twins(key); !removed) return fail(removed.error().message);
    const Index onto = current.record;
    read = read_stored_index<Index>(provider, key);
    if (!read) return fail(std::move(read.error()));
    current = std::move(*read);
    if (holds_index_change(base, wanted, onto, current.record)) {
      // A version that stayed what it was across a change of the bytes tells nothing: this
      // device's copy of the index must not stand in for reading it.
      if (copies && expected && stored->version == expected) copies->distrust(provider);
      else if (copies) copies->remember(provider, key, current.version, current.bytes);
      return current.record;
    }
  }
  return fail(std::string(kIndexKeptChangingText));
}

}  // namespace

BackupIndex merge_index_change(const BackupIndex& base, const BackupIndex& wanted, const BackupIndex& current) {
  if (current == base) return wanted;
  BackupIndex out;
  out.version = wanted.version != base.version ? wanted.version : current.version;
  out.snapshots = merge_rows(base.snapshots, wanted.snapshots, current.snapshots, snapshot_id, place_snapshot);
  out.object_hashes = merge_rows(base.object_hashes, wanted.object_hashes, current.object_hashes, itself,
                                 append<std::string>);
  return out;
}

V2BackupIndex merge_index_change(const V2BackupIndex& base, const V2BackupIndex& wanted,
                                 const V2BackupIndex& current) {
  if (current == base) return wanted;
  V2BackupIndex out;
  out.version = wanted.version != base.version ? wanted.version : current.version;
  out.snapshots = merge_rows(base.snapshots, wanted.snapshots, current.snapshots, snapshot_id, place_snapshot);
  out.item_histories = merge_rows(base.item_histories, wanted.item_histories, current.item_histories, history_key,
                                  append<V2ItemHistoryRecord>);
  out.manifest_hashes = merge_map(base.manifest_hashes, wanted.manifest_hashes, current.manifest_hashes);
  return out;
}

bool holds_index_change(const BackupIndex& base, const BackupIndex& wanted, const BackupIndex& onto,
                        const BackupIndex& stored) {
  return holds_rows(base.snapshots, wanted.snapshots, onto.snapshots, stored.snapshots, snapshot_id) &&
         holds_rows(base.object_hashes, wanted.object_hashes, onto.object_hashes, stored.object_hashes, itself);
}

// Item histories and manifest hashes are rebuilt by every retention pass: another writer's
// newer ones are no loss, so only the snapshot rows are checked.
bool holds_index_change(const V2BackupIndex& base, const V2BackupIndex& wanted, const V2BackupIndex& onto,
                        const V2BackupIndex& stored) {
  return holds_rows(base.snapshots, wanted.snapshots, onto.snapshots, stored.snapshots, snapshot_id);
}

Result<BackupIndex> save_backup_index(CloudStorageProvider& provider, const BackupIndex& base,
                                      const BackupIndex& wanted, const IndexCopies* copies) {
  return publish_index(provider, kBackupIndexKey, base, wanted, copies);
}

Result<V2BackupIndex> save_v2_backup_index(CloudStorageProvider& provider, const V2BackupIndex& base,
                                           const V2BackupIndex& wanted, const IndexCopies* copies) {
  return publish_index(provider, kV2BackupIndexKey, base, wanted, copies);
}

namespace {

struct ManifestDocument {
  SnapshotManifest manifest;
  std::string bytes;
};

Result<std::optional<ManifestDocument>> download_manifest_document(CloudStorageProvider& provider,
                                                                   std::string_view key,
                                                                   std::uint32_t expected_version) {
  auto bytes = provider.download_within(key, kManifestDocumentLimit);
  if (!bytes && bytes.error().too_large)
    return fail(oversized_document_text("snapshot manifest", key, kManifestDocumentLimit));
  if (!bytes)
    return fail("Failed to download snapshot manifest '" + std::string(key) + "': " + bytes.error().message);
  if (!*bytes) return std::optional<ManifestDocument>();
  if ((*bytes)->size() > kManifestDocumentLimit)
    return fail(oversized_document_text("snapshot manifest", key, kManifestDocumentLimit));
  auto manifest = read_snapshot_manifest(**bytes);
  if (!manifest)
    return fail("Snapshot manifest '" + std::string(key) + "' is corrupt and could not be parsed: " + manifest.error());
  if (manifest->version != expected_version) return std::optional<ManifestDocument>();
  return std::optional<ManifestDocument>(ManifestDocument{std::move(*manifest), std::move(**bytes)});
}

}  // namespace

Result<std::optional<SnapshotManifest>> download_snapshot_manifest(CloudStorageProvider& provider,
                                                                   std::string_view key,
                                                                   std::uint32_t expected_version) {
  auto document = download_manifest_document(provider, key, expected_version);
  if (!document) return fail(std::move(document.error()));
  if (!*document) return std::optional<SnapshotManifest>();
  return std::optional<SnapshotManifest>(std::move((*document)->manifest));
}

std::string manifest_key(std::string_view prefix, std::string_view snapshot_id) {
  return std::string(prefix) + "/" + std::string(snapshot_id) + ".json";
}

Result<std::optional<LoadedManifest>> load_snapshot_manifest(CloudStorageProvider& provider,
                                                             std::string_view snapshot_id) {
  return load_snapshot_manifest(provider, snapshot_id, {});
}

Result<std::optional<LoadedManifest>> load_snapshot_manifest(CloudStorageProvider& provider,
                                                             std::string_view snapshot_id,
                                                             const std::function<void(std::string_view)>& read) {
  auto found = [&](ManifestDocument document, std::string_view tag) {
    if (read) read(document.bytes);
    return std::optional<LoadedManifest>(
        LoadedManifest{std::move(document.manifest), std::string(tag), sha256_hex(document.bytes)});
  };
  auto current = download_manifest_document(provider, manifest_key(kManifestPrefix, snapshot_id), 2);
  if (!current) return fail(std::move(current.error()));
  if (*current) return found(std::move(**current), kStorageTagV2);
  auto first = download_manifest_document(provider, manifest_key(kV1ManifestPrefix, snapshot_id), 1);
  if (!first) return fail(std::move(first.error()));
  if (*first) return found(std::move(**first), kStorageTagV1);
  return std::optional<LoadedManifest>();
}

}  // namespace tessaline::backup

// ------------------------------------------------------------------ manifests, piece by piece

namespace tessaline::backup {

namespace {

bool json_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t skip_space(std::string_view text, std::size_t pos) {
  while (pos < text.size() && json_space(text[pos])) ++pos;
  return pos;
}

std::optional<std::size_t> string_end(std::string_view text, std::size_t pos) {
  for (std::size_t i = pos + 1; i < text.size(); ++i) {
    if (text[i] == '\\') ++i;
    else if (text[i] == '"') return i + 1;
  }
  return std::nullopt;
}

// Where the JSON value starting at `pos` ends, by its brackets and strings alone: the reader
// checks each piece itself afterwards. None when the text breaks off.
std::optional<std::size_t> value_end(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return std::nullopt;
  if (text[pos] == '"') return string_end(text, pos);
  if (text[pos] == '{' || text[pos] == '[') {
    std::size_t depth = 0;
    for (std::size_t i = pos; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') {
        auto end = string_end(text, i);
        if (!end) return std::nullopt;
        i = *end - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return i + 1;
      }
    }
    return std::nullopt;
  }
  std::size_t end = pos;
  while (end < text.size() && !json_space(text[end]) && text[end] != ',' && text[end] != ']' && text[end] != '}') ++end;
  if (end == pos) return std::nullopt;
  return end;
}

struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The elements of the array spanning `array`; none when its text is not plainly an array.
std::optional<std::vector<Span>> array_elements(std::string_view text, Span array) {
  std::vector<Span> out;
  std::size_t pos = skip_space(text, array.start + 1);
  if (pos < array.end && text[pos] == ']') return out;
  while (pos < array.end) {
    auto end = value_end(text, pos);
    if (!end || *end > array.end) return std::nullopt;
    out.push_back({pos, *end});
    pos = skip_space(text, *end);
    if (pos < array.end && text[pos] == ',') {
      pos = skip_space(text, pos + 1);
      continue;
    }
    if (pos + 1 == array.end && text[pos] == ']') return out;
    return std::nullopt;
  }
  return std::nullopt;
}

// A reader's text whose " at line L column C" counts in `piece`, counted instead in `text`, where
// the piece's offset 0 is `to_text(0)`.
template <class ToText>
std::string relocated(const std::string& error, std::string_view piece, std::string_view text, ToText to_text) {
  constexpr std::string_view kAt = " at line ";
  const auto at = error.rfind(kAt);
  if (at == std::string::npos) return error;
  std::size_t line = 0;
  std::size_t column = 0;
  if (std::sscanf(error.c_str() + at + kAt.size(), "%zu column %zu", &line, &column) != 2 || line == 0) return error;
  std::size_t offset = 0;
  for (std::size_t seen = 1; seen < line && offset < piece.size(); ++offset)
    if (piece[offset] == '\n') ++seen;
  offset = std::min(to_text(offset + column), text.size());
  std::size_t start_of_line = 0;
  std::size_t lines = 1;
  for (std::size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++lines;
      start_of_line = i + 1;
    }
  return error.substr(0, at) + fmt::format(" at line {} column {}", lines, offset - start_of_line);
}

template <class T>
Result<std::vector<T>> read_elements(std::string_view text, const std::vector<Span>& elements) {
  // Two levels below the document's own, as inside it.
  const json::ReadOptions options{.depth_limit = json::ReadOptions{}.depth_limit - 2};
  std::vector<T> out;
  out.reserve(elements.size());
  for (const Span& span : elements) {
    const std::string_view piece = text.substr(span.start, span.end - span.start);
    auto value = json::read_text<T>(piece, options);
    if (!value)
      return fail(relocated(value.error(), piece, text, [&](std::size_t offset) { return span.start + offset; }));
    out.push_back(std::move(*value));
  }
  return out;
}

}  // namespace

constexpr std::size_t kWholeManifestFaults = 16u << 20;

Result<SnapshotManifest> read_snapshot_manifest(std::string_view bytes) {
  // Anything but a plainly written object or array of members is left to the reader whole, for
  // its own text of what is wrong.
  const auto whole = [&] { return parse_snapshot_manifest(bytes); };
  std::size_t pos = skip_space(bytes, 0);
  if (pos >= bytes.size() || (bytes[pos] != '{' && bytes[pos] != '[')) return whole();
  const bool object = bytes[pos] == '{';
  const char close = object ? '}' : ']';
  struct Streamed {
    Span span;
    bool entries = false;
  };
  std::vector<Streamed> streamed;
  pos = skip_space(bytes, pos + 1);
  if (pos < bytes.size() && bytes[pos] == close) return whole();
  for (std::size_t index = 0;; ++index) {
    std::string name;
    if (object) {
      if (pos >= bytes.size() || bytes[pos] != '"') return whole();
      auto key_end = string_end(bytes, pos);
      if (!key_end) return whole();
      auto key = json::parse_text(bytes.substr(pos, *key_end - pos));
      if (!key || !key->is_string()) return whole();
      name = key->get<std::string>();
      pos = skip_space(bytes, *key_end);
      if (pos >= bytes.size() || bytes[pos] != ':') return whole();
      pos = skip_space(bytes, pos + 1);
    }
    auto end = value_end(bytes, pos);
    if (!end) return whole();
    // Members in the record's order when written as an array: entries sixth, items seventh.
    const bool entries = object ? name == "entries" : index == 5;
    const bool items = object ? name == "items" : index == 6;
    if ((entries || items) && bytes[pos] == '[') streamed.push_back({{pos, *end}, entries});
    pos = skip_space(bytes, *end);
    if (pos < bytes.size() && bytes[pos] == ',') {
      pos = skip_space(bytes, pos + 1);
      continue;
    }
    if (pos < bytes.size() && bytes[pos] == close) break;
    return whole();
  }
  if (skip_space(bytes, pos + 1) != bytes.size() || streamed.empty()) return whole();

  // A document that does not read: which of its faults the reader names first depends on all
  // of it, so up to a size whose whole tree is no burden the reader says; a larger one is told
  // by its first fault found piece by piece.
  const auto failed = [&](std::string error) -> Result<SnapshotManifest> {
    if (bytes.size() <= kWholeManifestFaults) return whole();
    return fail(std::move(error));
  };
  std::vector<BackupFileEntry> entries;
  std::vector<SnapshotItemMetadata> items;
  for (const auto& array : streamed) {
    auto elements = array_elements(bytes, array.span);
    if (!elements) return whole();
    if (array.entries) {
      auto read = read_elements<BackupFileEntry>(bytes, *elements);
      if (!read) return failed(std::move(read.error()));
      entries = std::move(*read);
    } else {
      auto read = read_elements<SnapshotItemMetadata>(bytes, *elements);
      if (!read) return failed(std::move(read.error()));
      items = std::move(*read);
    }
  }

  // The rest, with each array read as "[]": small, and read as the reader reads a whole manifest.
  std::string rest;
  std::size_t from = 0;
  for (const auto& array : streamed) {
    rest.append(bytes.substr(from, array.span.start - from));
    rest += "[]";
    from = array.span.end;
  }
  rest.append(bytes.substr(from));
  auto manifest = parse_snapshot_manifest(rest);
  if (!manifest) {
    const auto to_bytes = [&](std::size_t offset) {
      std::size_t shift = 0;
      for (const auto& array : streamed) {
        const std::size_t start = array.span.start - shift;
        if (offset < start + 2) return offset <= start ? offset + shift : array.span.start + (offset - start);
        shift += array.span.end - array.span.start - 2;
      }
      return offset + shift;
    };
    return failed(relocated(manifest.error(), rest, bytes, to_bytes));
  }
  manifest->entries = std::move(entries);
  manifest->items = std::move(items);
  return manifest;
}

}  // namespace tessaline::backup
