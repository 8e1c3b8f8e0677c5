/*
 * Checks how add-on sources, zip archives on disk or in memory and plain folders, are opened and
 * listed before anything is installed. The scan tests build their input as zip bytes or files in a
 * temporary folder, open it as a ZipArchive where it is an archive, and turn it into an
 * ArchiveScan of entries, repairs and refused paths. A ScanBudget passed from scan to scan carries
 * the running totals, so the archives nested in one source share its limits. The limits are probed
 * at the largest value that passes and the next one up.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "installer/archive.hpp"
#include "support/hostile_input.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_fixture.hpp"

namespace tessaline::installer {
namespace {

namespace fs = std::filesystem;
using testing::raw_zip;
using testing::write_bytes;
using testing::ZipFixtureEntry;

// 64 bits wide so that products such as 4 * 1024 * kMiB, which is 4,294,967,296, do not wrap as
// they would in 32 bits.
constexpr std::uint64_t kMiB = 1024 * 1024;

// Limit messages group digits by the user's language; these tests read English.
class ArchiveScanTest : public ::testing::Test {
 protected:
  // LC_ALL alone would not be enough: gettext lets LANGUAGE override it when it picks a
  // translation, so that one is cleared as well.
  ScopedEnv env_{{"LANGUAGE", std::nullopt}, {"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", std::nullopt}, {"LANG", std::nullopt}};
  TempDir dir_;

  // Writes the bytes under the test's temporary folder and opens them from there. A failure is
  // reported with EXPECT because gtest's ASSERT macros need a function returning void, so the
  // bytes passed in must be something that opens.
  ZipArchive open_file(const std::string& name, const std::string& bytes) {
    write_bytes(dir_.path() / name, bytes);
    auto archive = ZipArchive::open_file(dir_.path() / name);
    EXPECT_TRUE(archive) << (archive ? "" : archive.error());
    return std::move(*archive);
  }
};

std::vector<std::string> paths_of(const ArchiveScan& scan) {
  std::vector<std::string> paths;
  for (const SourceEntry& entry : scan.entries) paths.push_back(entry.path);
  return paths;
}

std::vector<ZipFixtureEntry> empty_files(std::size_t count, const std::string& folder) {
  std::vector<ZipFixtureEntry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) entries.push_back({folder + "/f" + std::to_string(i), "", std::nullopt, false});
  return entries;
}

// Either slash separates segments; empty segments and single dots are dropped, so "a//./b/"
// becomes "a/b" and "///" becomes an empty path that is not an error. A segment is refused as
// traversal when it is exactly two dots, which leaves "..b" and "..." as ordinary names. Refusals
// quote the path as it was given, before cleaning.
TEST(ArchivePaths, CleaningAndRefusals) {
  struct Case {
    std::string raw;
    std::string cleaned;  // empty with a refusal
    std::string refusal;
  };
  const Case cases[] = {
      {"\\pack\\manifest.json", "pack/manifest.json", ""},
      {"a//./b/", "a/b", ""},
      {"///", "", ""},
      {"/abs/file.txt", "abs/file.txt", ""},
      {"a/..b/...", "a/..b/...", ""},
      {"C:/x", "", "unsafe drive path \"C:/x\""},
      {"c:", "", "unsafe drive path \"c:\""},
      {"/C:/x", "", "unsafe drive path \"/C:/x\""},
      {"C:x", "", "unsafe colon in path \"C:x\""},
      {"a/b:c", "", "unsafe colon in path \"a/b:c\""},
      {"..\\x", "", "unsafe parent traversal path \"..\\x\""},
      {"a/../b", "", "unsafe parent traversal path \"a/../b\""},
  };
  for (const Case& c : cases) {
    auto result = normalize_archive_path(c.raw);
    if (c.refusal.empty()) {
      ASSERT_TRUE(result) << c.raw << ": " << result.error();
      EXPECT_EQ(*result, c.cleaned) << c.raw;
    } else {
      ASSERT_FALSE(result) << c.raw;
      EXPECT_EQ(result.error(), c.refusal);
    }
  }
}

TEST(ArchivePaths, ClutterAndKeys) {
  EXPECT_TRUE(is_ignored_archive_path("__MACOSX/pack/x.png"));
  EXPECT_TRUE(is_ignored_archive_path("pack/Thumbs.db"));
  EXPECT_TRUE(is_ignored_archive_path("DESKTOP.INI"));
  EXPECT_FALSE(is_ignored_archive_path("pack/thumbs.db.bak"));
  EXPECT_FALSE(is_ignored_archive_path("macosx/a"));
  EXPECT_FALSE(is_ignored_archive_path(""));

  // A key is for comparison and is not a cleaned path: it is lower-cased and its backslashes are
  // turned, but the leading slash of "/Abs" stays, where normalize_archive_path would drop it.
  EXPECT_EQ(normalize_entry_key(".\\Texts\\EN_us.LANG"), "texts/en_us.lang");
  EXPECT_EQ(normalize_entry_key("/Abs"), "/abs");
  // "w1/sub" lies under "w1" and the second "w1" is a repeat, so both go. "w10" merely begins with
  // the same letters and stays, since containment is by whole segments. In the next case the empty
  // root holds everything and is the sole survivor.
  EXPECT_EQ(outermost_roots({"w10", "w1/sub", "w1", "w1"}), (std::vector<std::string>{"w1", "w10"}));
  EXPECT_EQ(outermost_roots({"w1", "", "w2"}), (std::vector<std::string>{""}));
  EXPECT_EQ(entry_parent_dir("a/b/level.dat"), "a/b");
  EXPECT_EQ(entry_parent_dir("level.dat"), "");
  EXPECT_TRUE(path_has_prefix("a", "a/b"));
  EXPECT_FALSE(path_has_prefix("a", "ab/c"));
}

TEST(ArchiveEntries, LookupsIgnoreCaseAndSkipFolders) {
  std::vector<SourceEntry> entries = {make_source_entry("MyPack/manifest.json", true),
                                      make_source_entry("MyPack/Manifest.JSON", false),
                                      make_source_entry("MyPack/textures/a.png", false),
                                      make_source_entry("World/db/LEVEL.DAT", false)};
  const SourceEntry* found = find_archive_entry(entries, "mypack", "./manifest.json");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->path, "MyPack/Manifest.JSON");
  // The result points into the vector that was passed in, so it is good only as long as those
  // elements stay where they are.
  EXPECT_EQ(find_archive_entry(entries, "", "mypack\\textures\\A.PNG"), &entries[2]);
  EXPECT_EQ(find_archive_entry(entries, "Other", "manifest.json"), nullptr);

  EXPECT_TRUE(has_files_below(entries, "MyPack", "Textures/"));
  EXPECT_FALSE(has_files_below(entries, "MyPack", "assets"));
  EXPECT_TRUE(has_files_below(entries, "", ""));

  EXPECT_EQ(manifest_entries(entries).size(), 0u);  // the name must be exactly manifest.json
  EXPECT_EQ(world_root_folders(entries), (std::vector<std::string>{"World/db"}));

  std::vector<SourceEntry> twice = {make_source_entry("a/b", false), make_source_entry("c", false),
                                    make_source_entry("a/b", false)};
  // Sizes 1 and 2 tell the two copies of "a/b" apart: the later copy survives at its own position,
  // which puts "c" first.
  twice[0].size = 1;
  twice[2].size = 2;
  auto kept = dedupe_entries_by_path(twice);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].path, "c");
  EXPECT_EQ(kept[1].size, 2u);

  SourceEntry text = make_source_entry("t.lang", false);
  text.content = "caf\xc3\xa9";
  EXPECT_EQ(entry_text(text), "caf\xc3\xa9");
  text.content = "\xff";
  EXPECT_EQ(entry_text(text), std::nullopt);
}

// Ten directory entries go in and five come out: two are clutter, two have refused paths, and the
// first "pack/dup.txt" gives way to the second. Refused paths do not fail the scan; they are
// collected beside the entries that passed.
TEST_F(ArchiveScanTest, ReadsEntriesCleansNamesAndDropsClutter) {
  ZipArchive archive = open_file(
      "pack.mcpack",
      raw_zip({{"pack/", "", std::nullopt, false},
               {"pack\\manifest.json", R"({"format_version":2})"},
               {"/pack/texts/en_US.lang", "pack.name=Ocean"},
               {"pack/textures/stone.png", std::string(5000, 'p')},
               {"__MACOSX/pack/._manifest.json", "junk"},
               {"pack/Thumbs.db", "junk"},
               {"..\\x", "escape"},
               {"C:x", "escape"},
               {"pack/dup.txt", "first"},
               {"pack/dup.txt", "second"}}));
  ScanBudget budget;
  // With true as the last argument, the scan leaves the data of entries such as images in the
  // archive and loads the manifest and language texts. Without it, as in the nested scan of the
  // next test, image contents are held in memory too.
  auto scan = scan_archive_limits(archive, budget, true);
  ASSERT_TRUE(scan) << scan.error();

  EXPECT_EQ(paths_of(*scan), (std::vector<std::string>{"pack", "pack/manifest.json", "pack/texts/en_US.lang",
                                                       "pack/textures/stone.png", "pack/dup.txt"}));
  EXPECT_EQ(scan->unsafe_paths,
            (std::vector<std::string>{"unsafe parent traversal path \"..\\x\"", "unsafe colon in path \"C:x\""}));
  EXPECT_EQ(scan->repairs, (std::vector<std::string>{"Normalized Windows-style backslash separators in archive paths"}));
  EXPECT_TRUE(scan->issues.empty());

  const SourceEntry& folder = scan->entries[0];
  EXPECT_TRUE(folder.is_dir);
  EXPECT_EQ(folder.size, 0u);
  const SourceEntry& manifest = scan->entries[1];
  EXPECT_EQ(manifest.content, R"({"format_version":2})");
  // The index is the position in the zip directory, not in scan->entries; the two differ once an
  // entry has been dropped. Reading an entry later goes by this index.
  EXPECT_EQ(manifest.archive_index, 1u);
  EXPECT_EQ(manifest.component_keys, (std::vector<std::string>{"pack", "manifest.json"}));
  EXPECT_FALSE(manifest.disk_path);
  EXPECT_EQ(scan->entries[2].content, "pack.name=Ocean");
  // Textures of an archive on disk are streamed when installed, not held in memory; a signature
  // can still be read from the archive.
  const SourceEntry& texture = scan->entries[3];
  EXPECT_TRUE(texture.content.empty());
  EXPECT_EQ(texture.size, 5000u);
  EXPECT_EQ(archive.read_entry_prefix(texture.archive_index, 8), "pppppppp");
  EXPECT_EQ(archive.read_entry_prefix(scan->entries[2].archive_index, 100), "pack.name=Ocean");
  EXPECT_EQ(scan->entries[4].archive_index, 9u);  // the later duplicate stays

  EXPECT_EQ(budget.archives, 1u);
  EXPECT_EQ(budget.entries, 10u);  // every directory entry counts, refused and dropped ones too
}

TEST_F(ArchiveScanTest, NestedArchiveIsLoadedWhole) {
  const std::string inner = testing::libzip_zip({{"rp/", ""}, {"rp/manifest.json", "{}"}, {"rp/a.png", "PNGDATA"}});
  ZipArchive outer = open_file("bundle.mcaddon", raw_zip({{"packs/rp.mcpack", inner}, {"readme.txt", "hello"}}));
  ScanBudget budget;
  auto outer_scan = scan_archive_limits(outer, budget, true);
  ASSERT_TRUE(outer_scan) << outer_scan.error();
  // The inner pack is loaded although the scan leaves other data behind, because it has no file of
  // its own to be opened from later.
  EXPECT_EQ(outer_scan->entries[0].content, inner);
  EXPECT_TRUE(outer_scan->entries[1].content.empty());

  auto nested = ZipArchive::open_memory(std::make_shared<const std::string>(outer_scan->entries[0].content));
  ASSERT_TRUE(nested) << nested.error();
  EXPECT_TRUE(nested->in_memory());
  // The same budget goes in again, so the totals run on: two entries of the outer archive plus
  // three of the inner one make five.
  auto inner_scan = scan_archive_limits(*nested, budget);
  ASSERT_TRUE(inner_scan) << inner_scan.error();
  ASSERT_EQ(inner_scan->entries.size(), 3u);
  EXPECT_EQ(inner_scan->entries[2].content, "PNGDATA");
  EXPECT_EQ(budget.archives, 2u);
  EXPECT_EQ(budget.entries, 5u);
}

TEST_F(ArchiveScanTest, EntryLimitCountsAcrossNestedArchives) {
  struct Case {
    std::size_t inner_entries;
    bool passes;
  };
  // The outer archive has 59,999 files plus the nested one, 60,000 in total. With 40,000 inside,
  // the count reaches 100,000 and passes; one more is refused, though neither archive is over the
  // limit by itself.
  for (const Case c : {Case{40000, true}, Case{40001, false}}) {
    SCOPED_TRACE(c.inner_entries);
    const std::string inner = raw_zip(empty_files(c.inner_entries, "inner"));
    auto outer_entries = empty_files(59999, "outer");
    outer_entries.push_back({"inner.mcpack", inner, std::nullopt, false});
    ZipArchive outer = open_file("outer.zip", raw_zip(outer_entries));

    ScanBudget budget;
    auto outer_scan = scan_archive_limits(outer, budget, true);
    ASSERT_TRUE(outer_scan) << outer_scan.error();
    auto nested = ZipArchive::open_memory(std::make_shared<const std::string>(outer_scan->entries.back().content));
    ASSERT_TRUE(nested) << nested.error();
    auto inner_scan = scan_archive_limits(*nested, budget);
    if (c.passes) {
      ASSERT_TRUE(inner_scan) << inner_scan.error();
      EXPECT_EQ(budget.entries, 100000u);
    } else {
      ASSERT_FALSE(inner_scan);
      EXPECT_EQ(inner_scan.error(), "Archive exceeds the safe entry limit of 100,000");
    }
  }
}

TEST_F(ArchiveScanTest, DeclaredEntrySizeLimit) {
  // The data is absent: only the central directory speaks, and it must be enough to refuse.
  struct Case {
    std::uint64_t declared;
    bool passes;
  };
  for (const Case c : {Case{268435456, true}, Case{268435457, false}}) {
    ZipArchive archive = open_file("big.zip", raw_zip({{"big.bin", "", c.declared, false}}));
    ScanBudget budget;
    auto scan = scan_archive_limits(archive, budget, true);
    // The declared size is charged to the budget even when the entry is then refused.
    EXPECT_EQ(budget.bytes, c.declared);
    if (c.passes) {
      ASSERT_TRUE(scan) << scan.error();
      EXPECT_EQ(scan->entries[0].size, c.declared);
    } else {
      ASSERT_FALSE(scan);
      EXPECT_EQ(scan.error(), "Archive entry \"big.bin\" exceeds the safe size limit");
    }
  }
}

TEST_F(ArchiveScanTest, DeclaredTotalLimitSpansTheArchivesOfOneSource) {
  std::vector<ZipFixtureEntry> first;
  // Twelve entries of 256 MiB come to 3 GiB, which leaves 1 GiB of the 4 GiB limit for the next
  // archive.
  for (int i = 0; i < 12; ++i) first.push_back({"a/" + std::to_string(i) + ".bin", "", 256 * kMiB, false});
  // The second archive leads with a manifest that would blow up if inflated: the declared sizes
  // must refuse the archive before anything is read.
  std::vector<ZipFixtureEntry> second = {{"manifest.json", std::string(kMiB, '\0'), 10}};
  // Four more would fill the limit exactly; the manifest's ten declared bytes tip it over.
  for (int i = 0; i < 4; ++i) second.push_back({"b/" + std::to_string(i) + ".bin", "", 256 * kMiB, false});

  ScanBudget budget;
  ZipArchive one = open_file("one.mcpack", raw_zip(first));
  ASSERT_TRUE(scan_archive_limits(one, budget, true));
  EXPECT_EQ(budget.bytes, 3 * 1024 * kMiB);

  ZipArchive two = open_file("two.mcpack", raw_zip(second));
  auto scan = scan_archive_limits(two, budget);
  ASSERT_FALSE(scan);
  // This error, and not one about the manifest outgrowing its ten bytes, shows that the totals
  // were checked before inflating.
  EXPECT_EQ(scan.error(), "Archive exceeds the safe declared size limit of 4,294,967,296 bytes");
  EXPECT_EQ(budget.archives, 2u);
  EXPECT_EQ(budget.entries, 17u);
}

TEST_F(ArchiveScanTest, InflatingPastTheDeclaredSizeFails) {
  // One MiB of zeros deflates to about a kilobyte; the headers claim ten bytes.
  const std::string bomb = raw_zip({{"pack/manifest.json", std::string(kMiB, '\0'), 10}});
  EXPECT_LT(bomb.size(), 4096u);

  ZipArchive on_disk = open_file("bomb.mcpack", bomb);
  ScanBudget budget;
  auto scan = scan_archive_limits(on_disk, budget, true);
  ASSERT_FALSE(scan);
  EXPECT_EQ(scan.error(), "Archive entry \"pack/manifest.json\" is larger than its declared size");

  // The same bound holds when an entry is streamed out later, whatever its name.
  auto in_memory = ZipArchive::open_memory(std::make_shared<const std::string>(bomb));
  ASSERT_TRUE(in_memory);
  std::uint64_t received = 0;
  Status read = in_memory->read_entry(0, "pack/manifest.json", 10, [&](std::string_view chunk) {
    received += chunk.size();
    return ok();
  });
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "Archive entry \"pack/manifest.json\" is larger than its declared size");
  // The writer is not handed a byte beyond the declared ten, even though the read goes on to fail.
  EXPECT_LE(received, 10u);
}

TEST_F(ArchiveScanTest, ShorterDataIsAcceptedAndCorruptDataIsAnError) {
  auto shorter = ZipArchive::open_memory(std::make_shared<const std::string>(raw_zip({{"a.txt", "abc", 10}})));
  ASSERT_TRUE(shorter);
  ScanBudget budget;
  auto scan = scan_archive_limits(*shorter, budget);
  ASSERT_TRUE(scan) << scan.error();
  // The declared size is a ceiling, not a promise: three bytes where ten were declared are kept as
  // three.
  EXPECT_EQ(scan->entries[0].content, "abc");

  std::string corrupt = raw_zip({{"manifest.json", std::string(4000, 'x')}});
  // A zip local header has 30 fixed bytes and the name "manifest.json" 13, so offset 45 is the
  // third byte of the data. XOR with a nonzero value is sure to change it, and the directory at
  // the end stays whole, which is why the archive still opens.
  corrupt[30 + 13 + 2] ^= 0x55;  // inside the deflated data, after the local header and name
  auto damaged = ZipArchive::open_memory(std::make_shared<const std::string>(corrupt));
  ASSERT_TRUE(damaged);
  auto failed = scan_archive_limits(*damaged, budget);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("Failed to read archive entry \"manifest.json\": ")) << failed.error();
}

// An archive on disk is inflated from a mapping of the file. Another program cutting the file
// short while it is read turns the pages past the new end into faults; the read then fails as
// the chunk-by-chunk read of the shortened file fails, instead of stopping the program.
TEST_F(ArchiveScanTest, AnArchiveCutShortWhileOpenFailsItsReadInsteadOfStopping) {
  // Random bytes do not compress, so the entry takes about 256 KiB in the file too and the cut
  // below removes nearly all of it. The fixed seed gives the same bytes on each run.
  std::string noise(256 * 1024, '\0');
  std::mt19937 random(11);
  for (char& c : noise) c = static_cast<char>(random());
  const std::string name = "db/000105.ldb";
  // Opened before the cut, because the directory sits at the end of a zip and opening the
  // shortened file would fail.
  ZipArchive archive = open_file("World.mcworld", raw_zip({{name, noise}}));
  // Past the local header and a few bytes of the data: the rest of it and the directory go.
  fs::resize_file(dir_.path() / "World.mcworld", 30 + name.size() + 100);

  std::string delivered[2];
  Status outcome[2];
  // Round 0 asks for the whole-entry read, round 1 sets the bound to 0 and so reads in chunks.
  // Both must stop with the same error after handing over the same bytes, so that a caller need
  // not know which way was taken.
  for (int streamed = 0; streamed < 2; ++streamed) {
    outcome[streamed] = archive.read_entry(0, name, noise.size(), [&](std::string_view chunk) {
      delivered[streamed] += chunk;
      return ok();
    }, streamed ? 0 : kWholeEntryBytes);
  }
  ASSERT_FALSE(outcome[0]);
  ASSERT_FALSE(outcome[1]);
  EXPECT_EQ(outcome[0].error(), outcome[1].error());
  EXPECT_TRUE(outcome[0].error().starts_with("Failed to read archive entry \"db/000105.ldb\": ")) << outcome[0].error();
  EXPECT_EQ(delivered[0], delivered[1]);
  EXPECT_LT(delivered[0].size(), noise.size());
}

TEST_F(ArchiveScanTest, OpeningSomethingThatIsNotAnArchive) {
  write_bytes(dir_.path() / "notes.mcpack", "just text");
  auto archive = ZipArchive::open_file(dir_.path() / "notes.mcpack");
  ASSERT_FALSE(archive);
  EXPECT_FALSE(archive.error().empty());
  auto missing = ZipArchive::open_file(dir_.path() / "missing.mcpack");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("(os error 2)"), std::string::npos) << missing.error();
}

// Opens and scans one input; whatever it holds, the answer is a scan or an error text.
bool scan_hostile(const std::string& bytes) {
  auto archive = ZipArchive::open_memory(std::make_shared<const std::string>(bytes));
  if (!archive) {
    EXPECT_FALSE(archive.error().empty());
    return false;
  }
  ScanBudget budget;
  auto scan = scan_archive_limits(*archive, budget);
  if (!scan) {
    EXPECT_FALSE(scan.error().empty());
    // True although the scan failed: the result tells whether the archive opened, which is what
    // the caller counts.
    return true;
  }
  for (const SourceEntry& entry : scan->entries) {
    EXPECT_LE(entry.content.size(), entry.size);
    // Whatever got through is already clean: nothing in it can leave the destination.
    auto again = normalize_archive_path(entry.path);
    EXPECT_TRUE(again && *again == entry.path) << entry.path;
  }
  return true;
}

TEST(ArchiveHostileInput, MutatedArchivesGiveErrorsNotCrashes) {
  const std::vector<std::string> seeds = {
      raw_zip({{"pack/manifest.json", R"({"header":{}})"}, {"pack/", "", std::nullopt, false}, {"a\\b.lang", "k=v"}}),
      raw_zip({{"x.mcpack", raw_zip({{"manifest.json", "{}"}})}, {"big", "", 200 * kMiB, false}}),
      testing::libzip_zip({{"w/level.dat", std::string(300, 'L')}, {"w/db/", ""}, {"w/levelname.txt", "World"}}),
  };
  testing::for_each_hostile_input(seeds, 3000, 20240611, [](const std::string& bytes) { scan_hostile(bytes); });

  // Flipped bytes keep the layout, so most of these open and reach the entry reader.
  std::mt19937 rng(7);
  std::size_t opened = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = seeds[rng() % seeds.size()];
    for (int flips = 1 + static_cast<int>(rng() % 4); flips > 0; --flips)
      bytes[rng() % bytes.size()] = static_cast<char>(rng() & 0xff);
    if (scan_hostile(bytes)) ++opened;
  }
  // Guards the test itself: if the flips kept most archives from opening, the 3000 rounds would
  // hardly touch the entry reader.
  EXPECT_GT(opened, 1000u);
}

// ------------------------------------------------------------------ folders

void write_text(const fs::path& path, const std::string& text) { write_bytes(path, text); }

// A file of the given size that takes no disk space.
void sparse_file(const fs::path& path, std::uint64_t size) {
  write_bytes(path, "");
  fs::resize_file(path, size);
}

TEST_F(ArchiveScanTest, FolderScanListsSortedEntriesAndRefusesLinks) {
  const fs::path root = dir_.path() / "src";
  write_text(root / "pack/manifest.json", "{}");
  write_text(root / "pack/Texts/EN_us.LANG", "pack.name=Ocean");
  write_text(root / "pack/textures/stone.png", "PNG");
  write_text(root / "pack/B.txt", "b");
  write_text(root / "pack/Thumbs.db", "junk");
  write_text(root / "pack/__MACOSX/x", "junk");
  write_text(root / "pack/empty/manifest.json", "");
  write_text(dir_.path() / "outside/secret/key.txt", "secret");
  // A link out of the source. It must be refused and not followed, or "secret/key.txt" would show
  // up among the entries.
  fs::create_directory_symlink(dir_.path() / "outside", root / "pack/link");
  // Opening a pipe to read waits for a writer, so the scan has to tell it by its type and leave it
  // closed.
  ASSERT_EQ(::mkfifo((root / "pack/pipe").c_str(), 0600), 0);

  ScanBudget budget;
  auto scan = scan_folder_limits(root, budget);
  ASSERT_TRUE(scan) << scan.error();
  // Sorted by byte value: capitals come before small letters, so "pack/B.txt" and "pack/Texts"
  // precede "pack/empty".
  EXPECT_EQ(paths_of(*scan),
            (std::vector<std::string>{"pack", "pack/B.txt", "pack/Texts", "pack/Texts/EN_us.LANG", "pack/empty",
                                      "pack/empty/manifest.json", "pack/manifest.json", "pack/textures",
                                      "pack/textures/stone.png"}));
  EXPECT_EQ(scan->unsafe_paths, (std::vector<std::string>{"unsafe symlink path \"pack/link\"",
                                                          "unsafe special file path \"pack/pipe\""}));
  // Unlike in an archive, clutter and refused paths are not counted here; the nine are the entries
  // listed above.
  EXPECT_EQ(budget.entries, 9u);
  EXPECT_EQ(budget.bytes, 2u + 15u + 3u + 1u);

  auto entry = [&](const std::string& path) {
    return *std::find_if(scan->entries.begin(), scan->entries.end(), [&](const SourceEntry& e) { return e.path == path; });
  };
  EXPECT_EQ(entry("pack/Texts/EN_us.LANG").content, "pack.name=Ocean");
  EXPECT_EQ(entry("pack/manifest.json").content, "{}");
  EXPECT_EQ(entry("pack/manifest.json").disk_path, root / "pack/manifest.json");
  EXPECT_TRUE(entry("pack/textures/stone.png").content.empty());
  EXPECT_EQ(entry("pack/textures/stone.png").size, 3u);
  EXPECT_TRUE(entry("pack/empty/manifest.json").content.empty());
  EXPECT_FALSE(entry("pack/textures").disk_path);
}

TEST_F(ArchiveScanTest, FolderLimits) {
  const fs::path root = dir_.path() / "src";
  write_text(root / "a.txt", "a");
  write_text(root / "b.txt", "b");

  // The count goes on from what other scans of the same source used.
  ScanBudget near_full{.entries = 99998};
  // Two files on top of 99,998 reach the limit exactly, which passes; starting from 99,999 they go
  // one over.
  EXPECT_TRUE(scan_folder_limits(root, near_full));
  EXPECT_EQ(near_full.entries, 100000u);
  ScanBudget over{.entries = 99999};
  auto counted = scan_folder_limits(root, over);
  ASSERT_FALSE(counted);
  EXPECT_EQ(counted.error(), "Folder exceeds the safe entry limit of 100,000");

  // Sparse files: listed sizes without the disk space.
  const fs::path big = dir_.path() / "big";
  fs::create_directories(big / "data");
  // 16 times 256 MiB is the total limit to the byte, and each file is at its own limit as well.
  for (int i = 0; i < 16; ++i) {
    sparse_file(big / "data" / ("part" + std::to_string(i) + ".bin"), 256 * kMiB);
  }
  ScanBudget exact;
  ASSERT_TRUE(scan_folder_limits(big, exact));
  EXPECT_EQ(exact.bytes, 4 * 1024 * kMiB);

  sparse_file(big / "data/zz.bin", 1);
  // A new budget, so the sixteen files are not counted twice and the single extra byte is what
  // fails.
  ScanBudget total;
  auto too_much = scan_folder_limits(big, total);
  ASSERT_FALSE(too_much);
  EXPECT_EQ(too_much.error(), "Folder exceeds the safe declared size limit of 4,294,967,296 bytes");

  const fs::path single = dir_.path() / "single";
  sparse_file(single / "huge.bin", 268435457);
  ScanBudget one;
  auto huge = scan_folder_limits(single, one);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), "Folder entry \"huge.bin\" exceeds the safe size limit");
}

TEST_F(ArchiveScanTest, FolderThatCannotBeListed) {
  ScanBudget budget;
  auto scan = scan_folder_limits(dir_.path() / "nothing", budget);
  ASSERT_FALSE(scan);
  EXPECT_TRUE(scan.error().starts_with("Failed to read folder: ")) << scan.error();
}

}  // namespace
}  // namespace tessaline::installer
