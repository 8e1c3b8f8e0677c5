/*
 * Checks how scanned entries become files below an output folder. A test scans an archive or
 * folder, or makes up entries, and hands them with the root to take and the source's path to
 * extract_install_root. That writes the contents the scan kept in memory and fetches the rest from
 * the source, so the source has to match what was scanned. The result is a list of notes on
 * renamed files or an error, and read_tree lets a test compare the output as a whole. The last
 * test checks the number of workers chosen.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <map>
#include <string>

#include "installer/extraction.hpp"
#include "support/processors.hpp"
#include "support/files.hpp"
#include "support/source_entries.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_fixture.hpp"

namespace tessaline::installer {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::source_entries;
using Tree = std::map<std::string, std::string>;

// Maps relative paths to contents. Folders get a trailing slash and empty text, which tells them
// from empty files, and comparing whole maps also catches files that should not be there.
Tree read_tree(const fs::path& folder) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    tree[fs::relative(entry.path(), folder).generic_string() + (entry.is_directory() ? "/" : "")] =
        entry.is_regular_file() ? read_file(entry.path()) : "";
  return tree;
}

class Extraction : public ::testing::Test {
 protected:
  TempDir temp;
  // The initialiser uses temp, so temp must stay declared above it: members are initialised in the
  // order of declaration.
  fs::path out = [this] {
    fs::create_directories(temp.path() / "out");
    return temp.path() / "out";
  }();
};

TEST_F(Extraction, GameFileNamesAreWrittenAsTheGameSpellsThem) {
  const auto entries = source_entries({{"MyPack/", ""},
                                       {"MyPack/Manifest.JSON", "{}"},
                                       {"MyPack/Textures/Pack_Icon.PNG", "icon"},
                                       {"MyPack/Textures/Blocks/", ""},
                                       {"MyPack/readme.TXT", "hi"},
                                       {"MyPack/sub/MANIFEST.json", "nested"},
                                       {"MyPack/empty/", ""},
                                       {"Other/manifest.json", "other"},
                                       {"MyPackage/pack_icon.png", "not below the root"}});
  // Paths in the notes and on disk are relative to "MyPack". "MyPackage/pack_icon.png" shares the
  // letters but not the folder and is left out, and "readme.TXT" keeps its case because it is not
  // one of the game's own file names.
  auto notes = extract_install_root(entries, "MyPack", out, "/dl/x.zip");
  ASSERT_TRUE(notes) << notes.error().text;
  EXPECT_EQ(*notes, (std::vector<std::string>{"Normalized archive path casing for Manifest.JSON",
                                              "Normalized archive path casing for Textures/Pack_Icon.PNG",
                                              "Normalized archive path casing for sub/MANIFEST.json"}));
  // Folders exist only as parents of files; folders keep their case.
  EXPECT_EQ(read_tree(out), (Tree{{"Textures/", ""},
                                  {"Textures/pack_icon.png", "icon"},
                                  {"manifest.json", "{}"},
                                  {"readme.TXT", "hi"},
                                  {"sub/", ""},
                                  {"sub/manifest.json", "nested"}}));
}

TEST_F(Extraction, OverridesAndReplacedContentsWin) {
  const auto entries = source_entries({{"textures/a.png", "a"}, {"skins.JSON", "[]"}, {"manifest.json", "old"}});
  ExtractOptions options;
  // Override keys are matched without regard to case: "skins.json" finds "skins.JSON". The
  // replaced manifest yields no note, since its name stays as it was.
  options.path_overrides = {{"textures/a.png", "textures/A.png"}, {"skins.json", "Skins.json"}};
  options.replaced_contents = {{"manifest.json", "repaired"}};
  auto notes = extract_install_root(entries, "", out, "/dl/skins.mcpack", options);
  ASSERT_TRUE(notes) << notes.error().text;
  EXPECT_EQ(*notes, (std::vector<std::string>{"Normalized archive path casing for textures/a.png",
                                              "Normalized archive path casing for skins.JSON"}));
  EXPECT_EQ(read_file(out / "textures" / "A.png"), "a");
  EXPECT_EQ(read_file(out / "Skins.json"), "[]");
  EXPECT_EQ(read_file(out / "manifest.json"), "repaired");

  // An override that is not a clean relative path is not followed.
  fs::remove_all(out);
  fs::create_directories(out);
  options.path_overrides = {{"textures/a.png", "../../escaped.png"}};
  ASSERT_TRUE(extract_install_root(entries, "", out, "/dl/skins.mcpack", options));
  // The entry falls back to its own path and the extraction still succeeds.
  EXPECT_TRUE(fs::exists(out / "textures" / "a.png"));
  EXPECT_FALSE(fs::exists(temp.path() / "escaped.png"));
}

TEST_F(Extraction, FilesNotReadByTheScanAreStreamedFromTheArchiveOnDisk) {
  const fs::path archive_path = temp.path() / "Pack.mcpack";
  const std::string big(200000, 'q');
  testing::write_bytes(archive_path, testing::libzip_zip({{"pack/manifest.json", "{}"},
                                                          {"pack/textures/big.png", big},
                                                          {"pack/textures/empty.png", ""}}));
  auto archive = ZipArchive::open_file(archive_path);
  ASSERT_TRUE(archive);
  ScanBudget budget;
  auto scan = scan_archive_limits(*archive, budget, true);
  ASSERT_TRUE(scan) << scan.error();
  for (const auto& entry : scan->entries)
    if (entry.path == "pack/textures/big.png") {
      ASSERT_TRUE(entry.content.empty());  // left in the archive
    }

  auto notes = extract_install_root(scan->entries, "pack", out, archive_path.string());
  ASSERT_TRUE(notes) << notes.error().text;
  EXPECT_EQ(read_tree(out),
            (Tree{{"manifest.json", "{}"}, {"textures/", ""}, {"textures/big.png", big}, {"textures/empty.png", ""}}));

  // The same entries cannot be streamed once their source is only a path inside another archive.
  fs::remove_all(out);
  fs::create_directories(out);
  // The " :: " marks a source nested in another archive, for which there is no file on disk to
  // open. The manifest is already in memory; big.png is what needs the source.
  auto nested = extract_install_root(scan->entries, "pack", out, "/dl/outer.zip :: Pack.mcpack");
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error().text,
            "Cannot stream entry pack/textures/big.png because /dl/outer.zip :: Pack.mcpack is a virtual path. Nested "
            "archives must be preloaded.");

  // A missing archive, and one replaced by something else since the scan.
  fs::remove_all(out);
  fs::create_directories(out);
  auto missing = extract_install_root(scan->entries, "pack", out, (temp.path() / "gone.mcpack").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "Failed to open archive file for streaming: No such file or directory (os error 2)");
  testing::write_bytes(archive_path, testing::libzip_zip({{"other/x.png", big}, {"other/y.png", big}}));
  // big.png was entry 1 of the scanned archive. Entry 1 of the new one is "other/y.png", so the
  // name recorded by the scan does not match and the data of the wrong entry is not used.
  auto changed = extract_install_root(scan->entries, "pack", out, archive_path.string());
  ASSERT_FALSE(changed);
  EXPECT_TRUE(changed.error().text.starts_with("Failed to locate zip entry 1 for streaming: ")) << changed.error().text;
}

TEST_F(Extraction, DataLongerThanDeclaredFailsTheRoot) {
  const fs::path archive_path = temp.path() / "bomb.mcpack";
  testing::write_bytes(archive_path, testing::raw_zip({{"textures/a.png", std::string(5000, '\0'), 10},
                                                       {"textures/short.png", "abc", 10}}));
  auto archive = ZipArchive::open_file(archive_path);
  ASSERT_TRUE(archive);
  ScanBudget budget;
  // The false size passes here because the scan leaves the images unread; it comes out when
  // extraction inflates them.
  auto scan = scan_archive_limits(*archive, budget, true);
  ASSERT_TRUE(scan) << scan.error();

  // The entry keeps its index in the archive, so it can be extracted alone. Its three bytes
  // against ten declared are accepted.
  std::vector<SourceEntry> only_short = {scan->entries[1]};
  ASSERT_TRUE(extract_install_root(only_short, "", out, archive_path.string()));
  EXPECT_EQ(read_file(out / "textures" / "short.png"), "abc");

  auto result = extract_install_root(scan->entries, "", out, archive_path.string());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text, "Archive entry \"textures/a.png\" is larger than its declared size");
}

TEST_F(Extraction, SeveralWorkersWriteWhatOneWouldAndReportTheFirstFailureInEntryOrder) {
  std::vector<testing::ZipFixtureEntry> files;
  Tree expected;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "data/" + std::to_string(100 + i) + ".bin";
    // Lengths run from 3000 to 3039, so no two files are alike and data written under the wrong
    // name would show.
    files.push_back({name, std::string(3000 + i, static_cast<char>('a' + i % 26))});
    expected[name] = files.back().data;
  }
  // Two names for one file: the later entry is what stays, as when written one by one.
  files.push_back({"Pack_Icon.png", "first"});
  files.push_back({"pack_icon.PNG", "second"});
  expected["data/"] = "";
  expected["pack_icon.png"] = "second";

  const fs::path sound = temp.path() / "sound.mcworld";
  testing::write_bytes(sound, testing::raw_zip(files));
  // The same with two entries whose data is longer than they declare.
  files[12].declared_size = 10;
  files[31].declared_size = 10;
  const fs::path lying = temp.path() / "lying.mcworld";
  testing::write_bytes(lying, testing::raw_zip(files));

  for (const std::size_t workers : {1, 4}) {
    const ExtractOptions options{.workers = workers};
    ScanBudget budget;
    auto archive = ZipArchive::open_file(sound);
    ASSERT_TRUE(archive);
    auto scan = scan_archive_limits(*archive, budget, true);
    ASSERT_TRUE(scan) << scan.error();
    fs::remove_all(out);
    fs::create_directories(out);
    ASSERT_TRUE(extract_install_root(scan->entries, "", out, sound.string(), options));
    EXPECT_EQ(read_tree(out), expected) << workers;

    archive = ZipArchive::open_file(lying);
    scan = scan_archive_limits(*archive, budget, true);
    ASSERT_TRUE(scan) << scan.error();
    // With four workers either bad entry may be reached first, and timing differs from run to run;
    // five rounds give a wrong order more chances to show. Entry 12 has to be the one reported, as
    // it is with one worker.
    for (int round = 0; round < 5; ++round) {
      auto failed = extract_install_root(scan->entries, "", out, lying.string(), options);
      ASSERT_FALSE(failed);
      EXPECT_EQ(failed.error().text, "Archive entry \"data/112.bin\" is larger than its declared size") << workers;
      EXPECT_TRUE(failed.error().source_fault);
    }
  }
}

// Entries up to the bound are read whole and inflated in one call, the others chunk by chunk;
// the files written are the same either way, also for the entries the whole read hands back to
// the streaming one (data shorter than declared, an entry above the bound).
TEST_F(Extraction, WholeReadsWriteWhatStreamingWrites) {
  std::string text;
  for (int i = 0; i < 12000; ++i) text += "line " + std::to_string(i * 37 % 1000) + "\n";
  const std::string noise = [] {
    std::string bytes(6000, '\0');
    std::uint32_t state = 7;
    // The arithmetic wraps modulo 2^32, which is defined for unsigned types; the top byte is taken
    // because the low bits of such a generator repeat quickly. The result hardly compresses and is
    // the same on each run.
    for (char& c : bytes) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    return bytes;
  }();
  const fs::path archive_path = temp.path() / "Mixed.mcworld";
  testing::write_bytes(archive_path, testing::raw_zip({{"db/", ""},
                                                       {"db/stored.ldb", noise, std::nullopt, false},
                                                       {"db/deflated.ldb", noise},
                                                       {"db/empty.ldb", ""},
                                                       {"db/empty-stored.ldb", "", std::nullopt, false},
                                                       {"db/shorter.ldb", "abc", 10},
                                                       {"texts/above.txt", text},
                                                       {"levelname.txt", "Mixed"}}));
  const Tree expected = {{"db/", ""},
                         {"db/stored.ldb", noise},
                         {"db/deflated.ldb", noise},
                         {"db/empty.ldb", ""},
                         {"db/empty-stored.ldb", ""},
                         {"db/shorter.ldb", "abc"},
                         {"levelname.txt", "Mixed"},
                         {"texts/", ""},
                         {"texts/above.txt", text}};
  ASSERT_GT(text.size(), 64u * 1024);  // more than one chunk of the streaming read

  auto archive = ZipArchive::open_file(archive_path);
  ASSERT_TRUE(archive);
  ScanBudget budget;
  auto scan = scan_archive_limits(*archive, budget, true);
  ASSERT_TRUE(scan) << scan.error();
  std::map<std::uint64_t, Tree> trees;
  // A bound of 0 streams the data and is the baseline. With 8192 the 6000-byte noise is read whole
  // while the text, over 64 KiB, is streamed. kWholeEntryBytes is large enough for both to be read
  // whole.
  for (const std::uint64_t bound : {std::uint64_t{0}, std::uint64_t{8192}, kWholeEntryBytes}) {
    fs::remove_all(out);
    fs::create_directories(out);
    const ExtractOptions options{.workers = 1, .whole_entry_bytes = bound};
    auto notes = extract_install_root(scan->entries, "", out, archive_path.string(), options);
    ASSERT_TRUE(notes) << bound << ": " << notes.error().text;
    trees[bound] = read_tree(out);
  }
  // The baseline itself is checked against the fixture; the other two then need only equal it.
  EXPECT_EQ(trees[0], expected);
  EXPECT_EQ(trees[8192], trees[0]);
  EXPECT_EQ(trees[kWholeEntryBytes], trees[0]);

  // Within the bound an entry reaches its writer in one piece; above it, in chunks.
  for (const auto& [bound, pieces] : {std::pair<std::uint64_t, std::size_t>{kWholeEntryBytes, 1}, {8192, 0}}) {
    // The 0 in the second pair stands for "more than one"; how many chunks there are is left open.
    std::size_t received = 0;
    std::string bytes;
    // above.txt is the seventh entry of the fixture, hence index 6; index and name have to agree.
    ASSERT_TRUE(archive->read_entry(6, "texts/above.txt", text.size(), [&](std::string_view chunk) {
      ++received;
      bytes += chunk;
      return ok();
    }, bound));
    EXPECT_EQ(bytes, text);
    if (pieces == 1) {
      EXPECT_EQ(received, 1u);
    } else {
      EXPECT_GT(received, 1u);
    }
  }
}

TEST_F(Extraction, FolderSourcesAreCopiedFromDisk) {
  const fs::path source = temp.path() / "src";
  testing::write_file(source / "Manifest.json", "{}");
  testing::write_file(source / "textures" / "t.png", std::string(100000, 't'));
  ScanBudget budget;
  auto scan = scan_folder_limits(source, budget);
  ASSERT_TRUE(scan) << scan.error();
  auto notes = extract_install_root(scan->entries, "", out, source.string());
  ASSERT_TRUE(notes) << notes.error().text;
  EXPECT_EQ(*notes, std::vector<std::string>{"Normalized archive path casing for Manifest.json"});
  // The scan recorded the image's size without loading it, so these bytes were copied from the
  // file at extraction.
  EXPECT_EQ(read_file(out / "textures" / "t.png"), std::string(100000, 't'));

  // A file that grew after the scan, and one that went away.
  testing::write_file(source / "textures" / "t.png", std::string(100001, 't'));
  fs::remove_all(out);
  fs::create_directories(out);
  // The old scan is used again on purpose: it recorded 100000 bytes, so one byte more is refused
  // with the same words as for an archive. A new scan would simply take the new size.
  auto grown = extract_install_root(scan->entries, "", out, source.string());
  ASSERT_FALSE(grown);
  EXPECT_EQ(grown.error().text, "Archive entry \"textures/t.png\" is larger than its declared size");
  fs::remove(source / "textures" / "t.png");
  auto gone = extract_install_root(scan->entries, "", out, source.string());
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().text,
            "Failed to open source file \"textures/t.png\" for staging: No such file or directory (os error 2)");
}


// Pins the calling thread to the first `count` processors it may use, and restores its mask.
class PinnedThread {
 public:
  // Pid 0 stands for the calling thread, so other threads keep their masks. The lowest-numbered
  // allowed processors are taken: from {2, 5, 7} a count of 2 gives {2, 5}.
  explicit PinnedThread(int count) {
    ::sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t pin;
    CPU_ZERO(&pin);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) CPU_SET(cpu, &pin), ++taken;
    // With too few processors the counts differ and the && stops before the mask is changed, so
    // pinned() is false and the thread runs as before.
    pinned_ = CPU_COUNT(&pin) == count && ::sched_setaffinity(0, sizeof pin, &pin) == 0;
  }
  // Also right when nothing was pinned, as it then sets the mask already in force.
  ~PinnedThread() { ::sched_setaffinity(0, sizeof saved_, &saved_); }
  bool pinned() const { return pinned_; }

 private:
  cpu_set_t saved_;
  bool pinned_ = false;
};

TEST(ExtractionWorkers, FollowTheProcessorsTheProcessMayUse) {
  constexpr std::uint64_t kLarge = std::uint64_t{1} << 30;  // enough to want every worker
  for (const int cores : {1, 2, 3}) {
    // Must end with each round: its destructor gives the full mask back, and without that the
    // round for 2 would find just the one processor left by the round for 1.
    PinnedThread pin(cores);
    if (!pin.pinned()) continue;  // a machine with fewer processors
    EXPECT_EQ(usable_processors(), static_cast<std::size_t>(cores));
    EXPECT_EQ(default_extract_workers(kLarge), static_cast<std::size_t>(cores));
    // Nothing to write still gets one worker, whatever the number of processors.
    EXPECT_EQ(default_extract_workers(0), 1u);
  }
}

}  // namespace
}  // namespace tessaline::installer
