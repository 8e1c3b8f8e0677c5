// Getting one backed-up file's bytes: the order of the places tried, which requests each case
// makes, what comes back unchecked, and the pack slices that are passed over; the same into a
// file, checked.
#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <limits>
#include <vector>

#include "backup/repository/content.hpp"
#include "backup/restore/retrieval.hpp"
#include "fakes/memory_provider.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::backup {
namespace {

using tessaline::testing::MemoryProvider;

const std::string kFile = "the file's bytes";
const std::string kHash = sha256_hex(kFile);

std::string raw_deflate(const std::string& bytes) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

BackupFileEntry retrieval_entry(std::optional<std::string> version_key = std::nullopt,
                                std::string object_key = "loose/f.txt") {
  BackupFileEntry e;
  e.file_key = "resource:p/f.txt";
  e.item_key = "resource:p";
  e.relative_path = "f.txt";
  e.size = kFile.size();
  e.hash = kHash;
  e.object_key = std::move(object_key);
  e.version_key = std::move(version_key);
  return e;
}

struct Rig {
  std::shared_ptr<MemoryProvider> memory = std::make_shared<MemoryProvider>();
  EntryFetchContext context{.layout = "v2", .provider = memory};

  void with_item() {
    context.items["resource:p"] = SnapshotItemMetadata{.item_key = "resource:p",
                                                       .container_folder = "resource_packs",
                                                       .folder_name = "P"};
  }
  // The pack "k" holds `bytes` after a 4-byte prefix; the blob index points at them.
  void with_pack(const std::string& bytes, std::optional<std::string> compression = std::nullopt,
                 std::uint64_t offset = 4, std::optional<std::uint64_t> length = std::nullopt) {
    context.packs["k"] = "HEAD" + bytes;
    V2BlobIndex index;
    index.blobs[kHash] = V2BlobLocation{.pack_id = "k", .offset = offset, .length = length.value_or(bytes.size()),
                                        .compression = std::move(compression)};
    context.blob_index = index;
  }
  std::vector<std::string> requested() const {
    std::vector<std::string> keys;
    for (const auto& call : memory->calls("download")) keys.push_back(call.key);
    return keys;
  }
};

TEST(EntryRetrieval, TriesThePlacesInOrder) {
  const std::string versions_key = "versions/" + kHash + ".txt";
  struct Case {
    const char* name;
    std::function<void(Rig&)> arrange;
    BackupFileEntry entry;
    std::optional<std::string> expected;
    std::vector<std::string> requests;
  };
  const std::vector<Case> cases = {
      {"a recorded copy: one request, returned even when it does not match",
       [](Rig& t) { t.memory->put("rec", "not the file"); }, retrieval_entry("rec"), "not the file", {"rec"}},
      {"a recorded copy stored deflated is inflated",
       [](Rig& t) { t.memory->put("rec", raw_deflate(kFile)); }, retrieval_entry("rec"), kFile, {"rec"}},
      {"recorded copy missing, a wrong item file: returned unchecked, the content copy not asked",
       [](Rig& t) {
         t.with_item();
         t.memory->put("resource_packs/P/f.txt", "wrong");
       },
       retrieval_entry("rec"), "wrong", {"rec", "resource_packs/P/f.txt"}},
      {"the item's file matches",
       [](Rig& t) {
         t.with_item();
         t.memory->put("resource_packs/P/f.txt", kFile);
       },
       retrieval_entry(), kFile, {"resource_packs/P/f.txt"}},
      {"no item, no slice, the objectKey missing: asked twice, then the content copy",
       [=](Rig& t) { t.memory->put(versions_key, kFile); }, retrieval_entry(), kFile,
       {"loose/f.txt", "loose/f.txt", versions_key}},
      {"an empty objectKey and no item: no request before the content copy", [](Rig&) {},
       retrieval_entry(std::nullopt, ""), std::nullopt, {versions_key}},
      {"a pack slice", [](Rig& t) { t.with_pack(kFile); }, retrieval_entry(), kFile, {"loose/f.txt"}},
      {"a deflated pack slice", [](Rig& t) { t.with_pack(raw_deflate(kFile), "deflate"); }, retrieval_entry(), kFile,
       {"loose/f.txt"}},
      {"a wrong item file is not replaced by the pack or the plain object",
       [=](Rig& t) {
         t.with_item();
         t.memory->put("resource_packs/P/f.txt", "wrong");
         t.with_pack(kFile);
         t.memory->put("loose/f.txt", kFile);
       },
       retrieval_entry(), "wrong", {"resource_packs/P/f.txt", versions_key}},
      {"the content copy wins over a wrong candidate, unchecked too",
       [=](Rig& t) {
         t.memory->put("loose/f.txt", "wrong");
         t.memory->put(versions_key, "also wrong");
       },
       retrieval_entry(), "also wrong", {"loose/f.txt", versions_key}},
      {"a provider failing every request: nothing",
       [](Rig& t) {
         t.with_item();
         t.memory->fail("download", "", {"Dropbox download failed: HTTP 500", 500});
       },
       retrieval_entry("rec"), std::nullopt, {"rec", "resource_packs/P/f.txt", "loose/f.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig t;
    c.arrange(t);
    EXPECT_EQ(fetch_entry_content(c.entry, t.context), c.expected);
    EXPECT_EQ(t.requested(), c.requests);

    // Into a file: the same requests, and only the checked file stays.
    Rig streamed;
    c.arrange(streamed);
    TempDir dir;
    const std::filesystem::path file = dir.path() / "download";
    const bool fetched = fetch_entry_to_file(c.entry, streamed.context, file);
    EXPECT_EQ(fetched, c.expected == kFile);
    if (fetched) {
      EXPECT_EQ(tessaline::testing::read_file(file), kFile);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
              fetched ? 1 : 0);
    EXPECT_EQ(streamed.requested(), c.requests);
  }
}

TEST(EntryRetrieval, PassesOverPackSlicesThatCannotBeUsed) {
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* name;
    std::function<void(Rig&)> arrange;
  };
  const std::vector<Case> cases = {
      {"layout v1", [](Rig& t) {
         t.with_pack(kFile);
         t.context.layout = "v1";
       }},
      {"past the pack's end", [](Rig& t) { t.with_pack(kFile, std::nullopt, 5); }},
      {"offset plus length overflowing", [=](Rig& t) { t.with_pack(kFile, std::nullopt, max - 2, 8); }},
      {"deflate that does not inflate", [](Rig& t) { t.with_pack("\xff\xff\xff not deflate", "deflate"); }},
      {"another compression", [](Rig& t) { t.with_pack(raw_deflate(kFile), "zstd"); }},
      {"the pack was not downloaded", [](Rig& t) {
         t.with_pack(kFile);
         t.context.packs.clear();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig t;
    t.with_item();  // whose file is missing
    c.arrange(t);
    t.memory->put("loose/f.txt", kFile);  // the plain object follows
    EXPECT_EQ(fetch_entry_content(retrieval_entry(), t.context), kFile);
    EXPECT_EQ(t.requested(), (std::vector<std::string>{"resource_packs/P/f.txt", "loose/f.txt"}));
  }
}

// The in-memory store, handing objects out through the streaming download in pieces, counting
// the bytes the sink took.
class Streaming final : public CloudStorageProvider {
 public:
  static constexpr std::size_t kPiece = 16 * 1024;
  explicit Streaming(std::shared_ptr<MemoryProvider> inner) : inner_(std::move(inner)) {}
  ByosProvider kind() const override { return inner_->kind(); }
  ProviderStatus upload(std::string_view key, UploadSource source, std::string_view type) override {
    return inner_->upload(key, std::move(source), type);
  }
  ProviderResult<std::optional<std::string>> download(std::string_view) override {
    return provider_fail("whole download asked for", 400);
  }
  ProviderResult<bool> download_to(std::string_view key, DownloadSink& sink) override {
    auto stored = inner_->object(std::string(key));
    if (!stored) return false;
    if (!sink.reset()) return download_not_written();
    for (std::size_t at = 0; at < stored->size(); at += kPiece) {
      const std::string_view piece = std::string_view(*stored).substr(at, kPiece);
      if (!sink.write(piece)) return download_not_written();
      taken += piece.size();
    }
    return true;
  }
  ProviderStatus delete_object(std::string_view key) override { return inner_->delete_object(key); }
  ProviderStatus delete_all_backups() override { return inner_->delete_all_backups(); }
  ProviderResult<std::uint64_t> storage_usage() override { return inner_->storage_usage(); }
  std::uint64_t taken = 0;

 private:
  std::shared_ptr<MemoryProvider> inner_;
};

// A download is read no further than a stored form of the file can reach: the file, or a raw
// Deflate stream of it, which for bytes that do not compress is a little longer than the file.
TEST(EntryRetrieval, ReadsStopOnceTheyPassWhatTheFileCanTake) {
  std::string noise(100 * 1024, '\0');
  std::uint64_t state = 88172645463325252ull;
  for (char& c : noise) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    c = static_cast<char>(state);
  }
  const std::string deflated = raw_deflate(noise);
  ASSERT_GT(deflated.size(), noise.size());
  struct Case {
    const char* name;
    std::string served;
    bool read;
  };
  const std::vector<Case> cases = {
      {"the file", noise, true},
      {"a raw Deflate stream longer than the file", deflated, true},
      {"the file with a long tail", noise + std::string(4 << 20, 'x'), false},
      {"other bytes, far longer", std::string(8 << 20, 'y'), false},
  };
  BackupFileEntry entry = retrieval_entry("versions/rec");
  entry.size = noise.size();
  entry.hash = sha256_hex(noise);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto memory = std::make_shared<MemoryProvider>();
    memory->put("versions/rec", c.served);
    auto streaming = std::make_shared<Streaming>(memory);
    const EntryFetchContext context{.layout = "v2", .provider = streaming};
    const std::uint64_t most = stored_form_limit(noise.size()) + Streaming::kPiece;

    FetchNotes notes;
    auto bytes = fetch_entry_content(entry, context, &notes);
    EXPECT_EQ(bytes && verify_blob_hash(*bytes, entry), c.read);
    EXPECT_EQ(notes.mismatched, !c.read);
    EXPECT_LE(streaming->taken, most);

    streaming->taken = 0;
    TempDir dir;
    FetchNotes file_notes;
    EXPECT_EQ(fetch_entry_to_file(entry, context, dir.path() / "download", &file_notes), c.read);
    EXPECT_EQ(file_notes.mismatched, !c.read);
    EXPECT_FALSE(file_notes.provider_error) << *file_notes.provider_error;
    EXPECT_LE(streaming->taken, most);
    if (c.read) {
      EXPECT_TRUE(tessaline::testing::read_file(dir.path() / "download") == noise);
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir.path() / "download"));
    }
  }
}

}  // namespace
}  // namespace tessaline::backup
