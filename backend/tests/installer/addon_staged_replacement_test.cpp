/*
 * Runs replace_directory_staged on real folders and checks that the target ends up with either the
 * complete old content or the complete new content. A test writes a starting tree, passes a
 * populate step that fills the staged content and a verify step that judges the result, then
 * compares whole trees and looks for hidden .tessaline- folders left behind. Failures are injected
 * through subclasses of InstallFiles: ScriptedFiles returns chosen errors, while KillingFiles ends
 * a forked child in the middle of its run. After a failed restore, a refused removal or a kill,
 * the recovery functions must finish the job from what lies on disk.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "installer/staging.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::installer {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;  // relative path -> bytes

// Writes only the listed paths and leaves other files in the folder alone. The target usually does
// not exist yet, so write_file has to create missing parent folders.
void write_tree(const fs::path& folder, const Tree& tree) {
  for (const auto& [path, bytes] : tree) testing::write_file(folder / path, bytes);
}

// Every regular file below the folder; a missing folder is the empty optional.
std::optional<Tree> read_present_tree(const fs::path& folder) {
  // A missing folder and a folder without files are different results: no value against an empty
  // map. The fresh install tests depend on the difference.
  if (!fs::exists(folder)) return std::nullopt;
  Tree tree;
  // Empty folders leave no trace in the tree, so a test that cares about one checks it separately.
  // generic_string gives forward slashes, which match the keys of the literal trees.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) tree[fs::relative(entry.path(), folder).generic_string()] = testing::read_file(entry.path());
  return tree;
}

// Finds staging and backup folders alike, since both share the prefix. A parent that does not
// exist gives an empty list. Directory order is unspecified, so the tests compare names only where
// a single one is expected.
std::vector<std::string> hidden_folders(const fs::path& parent) {
  std::vector<std::string> names;
  if (!fs::exists(parent)) return names;
  for (const auto& entry : fs::directory_iterator(parent)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".tessaline-")) names.push_back(name);
  }
  return names;
}

// The two trees share two paths with different bytes, and each has a file the other lacks. Old and
// new content mixed in one folder therefore equals neither tree.
const Tree kOld = {{"manifest.json", "old manifest"}, {"textures/a.png", "old a"}, {"old_only.txt", "gone later"}};
const Tree kNew = {{"manifest.json", "new manifest"}, {"textures/a.png", "new a"}, {"textures/b.png", "new b"}};

// Captures a copy of the tree, so the returned step does not depend on the lifetime of the
// argument.
PopulateStep populate_with(const Tree& tree) {
  return [tree](const fs::path& content) -> Status {
    write_tree(content, tree);
    return ok();
  };
}

Status verified(const fs::path&) { return ok(); }

// Real file operations, except those a test chooses to fail.
class ScriptedFiles : public InstallFiles {
 public:
  // A hook decides before the real operation: an error it returns is passed on and nothing is done
  // on disk, while a zero error code, or no hook at all, lets the real operation run.
  std::function<std::error_code(const fs::path&, const fs::path&)> on_rename;
  std::function<std::error_code(const fs::path&)> on_remove_all;
  std::function<std::error_code(const fs::path&)> on_create_directory;

  std::error_code rename(const fs::path& from, const fs::path& to) override {
    if (on_rename)
      if (auto error = on_rename(from, to)) return error;
    return InstallFiles::rename(from, to);
  }
  std::error_code remove_all(const fs::path& path) override {
    if (on_remove_all)
      if (auto error = on_remove_all(path)) return error;
    return InstallFiles::remove_all(path);
  }
  std::error_code create_directory(const fs::path& folder) override {
    if (on_create_directory)
      if (auto error = on_create_directory(folder)) return error;
    return InstallFiles::create_directory(folder);
  }
};

// std::errc values are errno numbers on Linux, so io_error appears as "(os error 5)" in the
// messages compared below.
std::error_code errc(std::errc code) { return std::make_error_code(code); }

class StagedReplacement : public ::testing::Test {
 protected:
  // The order of these members matters, because each path is built from the member above it. Only
  // the paths are computed here; the parent folder is not created, which the fresh install test
  // relies on.
  TempDir temp;
  fs::path parent = temp.path() / "resource_packs";
  fs::path target = parent / "Pack";
};

TEST_F(StagedReplacement, UpdateLeavesOnlyTheNewContent) {
  write_tree(target, kOld);
  // Passing the same path as existing folder and as target means an update in place.
  ASSERT_TRUE(replace_directory_staged(target, target, populate_with(kNew), verified));
  EXPECT_EQ(read_present_tree(target), kNew);
  EXPECT_TRUE(hidden_folders(parent).empty());
}

TEST_F(StagedReplacement, FreshInstallCreatesTheParentAndNoBackup) {
  std::vector<std::string> seen_while_verifying;
  // The verify step is the one moment at which a test can look into the middle of a run: the new
  // content is placed, but the staging folder is not yet removed.
  ASSERT_TRUE(replace_directory_staged(target, target, populate_with(kNew), [&](const fs::path&) -> Status {
    seen_while_verifying = hidden_folders(parent);
    return ok();
  }));
  EXPECT_EQ(read_present_tree(target), kNew);
  ASSERT_EQ(seen_while_verifying.size(), 1u);  // the staging folder only
  EXPECT_TRUE(seen_while_verifying[0].starts_with(".tessaline-stage-"));
  // The prefix is followed by exactly eight characters, so the whole name has 17 + 8 = 25.
  EXPECT_EQ(seen_while_verifying[0].size(), std::string(".tessaline-stage-").size() + 8);
  EXPECT_TRUE(hidden_folders(parent).empty());
}

TEST_F(StagedReplacement, PackInstalledUnderAnotherNameReplacesTheOldFolder) {
  // The old folder and the target differ in name but share a parent, so success must both create
  // the target and remove the old name.
  const fs::path existing = parent / "Pack (old name)";
  write_tree(existing, kOld);
  ASSERT_TRUE(replace_directory_staged(existing, target, populate_with(kNew), verified));
  EXPECT_FALSE(fs::exists(existing));
  EXPECT_EQ(read_present_tree(target), kNew);
  EXPECT_TRUE(hidden_folders(parent).empty());
}

TEST_F(StagedReplacement, FailedVerificationRestoresThePreviousFolderByteForByte) {
  write_tree(target, kOld);
  // read_present_tree does not see an empty folder, so it is checked on its own after the restore.
  fs::create_directories(target / "empty folder");
  const auto before = read_present_tree(target);
  auto result = replace_directory_staged(target, target, populate_with(kNew),
                                         [](const fs::path&) -> Status { return fail("Installed pack is missing manifest.json"); });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Installed pack is missing manifest.json");
  EXPECT_EQ(read_present_tree(target), before);
  EXPECT_TRUE(fs::is_directory(target / "empty folder"));
  EXPECT_TRUE(hidden_folders(parent).empty());

  // Under another name the previous folder comes back under its own.
  const fs::path existing = parent / "Old Name";
  // Moves the folder that was just restored, so the second round starts from the same bytes under
  // another name.
  fs::rename(target, existing);
  ASSERT_FALSE(replace_directory_staged(existing, target, populate_with(kNew),
                                        [](const fs::path&) -> Status { return fail("bad"); }));
  EXPECT_EQ(read_present_tree(existing), before);
  // The new content had been placed here before verification refused it, so it has to be taken
  // away again as well as the old folder put back.
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(hidden_folders(parent).empty());
}

TEST_F(StagedReplacement, FreshInstallFailingVerificationLeavesNothing) {
  // With no previous version to put back, undoing means removing what was placed, so that the
  // target is missing again and not merely empty.
  auto result = replace_directory_staged(target, target, populate_with(kNew),
                                         [](const fs::path&) -> Status { return fail("Installed world failed verification (missing-level-dat)"); });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Installed world failed verification (missing-level-dat)");
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(hidden_folders(parent).empty());
}

TEST_F(StagedReplacement, FailedPopulateLeavesTheExistingFolderAlone) {
  write_tree(target, kOld);
  // Writes a file before it fails, so there is partial content to clear away. It must lie in the
  // staging folder only, as the existing tree is compared in full afterwards.
  auto result = replace_directory_staged(target, target, [](const fs::path& content) -> Status {
    testing::write_file(content / "half.txt", "partial");
    return fail("No space left on device (os error 28)");
  }, verified);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "No space left on device (os error 28)");
  EXPECT_EQ(read_present_tree(target), kOld);
  EXPECT_TRUE(hidden_folders(parent).empty());
}

TEST_F(StagedReplacement, RefusedArguments) {
  // This folder is the occupied target of the second case; its content is compared at the end to
  // show that the refusal did not touch it.
  write_tree(parent / "Other", kOld);
  struct Case {
    fs::path existing, target;
    std::string error;
  };
  // The last case carries the staging prefix and eight hex digits. Recovery removes folders named
  // like that as leftovers, so an install under such a name could be deleted by a later run.
  const Case cases[] = {
      {temp.path() / "behavior_packs" / "Pack", target, "Cannot replace a directory across different parent folders"},
      {parent / "Old", parent / "Other",
       "Target directory " + (parent / "Other").string() + " already exists while replacing " + (parent / "Old").string()},
      {"/", "/", "Target / has no parent directory"},
      {parent / ".tessaline-stage-0a1b2c3d", parent / ".tessaline-stage-0a1b2c3d",
       "Target " + (parent / ".tessaline-stage-0a1b2c3d").string() + " has a name reserved for staging folders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    auto result = replace_directory_staged(c.existing, c.target, populate_with(kNew), verified);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
    // The refusal has to come before a staging folder is created.
    EXPECT_TRUE(hidden_folders(parent).empty());
  }
  EXPECT_EQ(read_present_tree(parent / "Other"), kOld);
  // Trailing separators and "." do not make another parent.
  EXPECT_TRUE(replace_directory_staged(parent / "." / "Pack/", target, populate_with(kNew), verified));
  EXPECT_EQ(read_present_tree(target), kNew);
}

TEST_F(StagedReplacement, CrossDeviceMoveFallsBackToACopy) {
  write_tree(target, kOld);
  ScriptedFiles files;
  int refused = 0;
  // Refuses only the move of the staged content. The rename that sets the old version aside gets a
  // zero error code and really happens.
  files.on_rename = [&](const fs::path& from, const fs::path&) -> std::error_code {
    if (from.filename() != "content") return {};
    ++refused;
    return errc(std::errc::cross_device_link);
  };
  ASSERT_TRUE(replace_directory_staged(target, target, populate_with(kNew), verified, files));
  // The refused rename is tried once and not repeated before the copy takes over.
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(read_present_tree(target), kNew);
  EXPECT_TRUE(hidden_folders(parent).empty());

  // The copy went through but the staged content cannot be removed: the update is undone.
  files.on_remove_all = [&](const fs::path& path) -> std::error_code {
    return path.filename() == "content" ? errc(std::errc::device_or_resource_busy) : std::error_code();
  };
  // The roles are swapped here: the target now holds kNew and the update brings kOld, so finding
  // kNew afterwards means the update was undone.
  auto result = replace_directory_staged(target, target, populate_with(kOld), verified, files);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Device or resource busy (os error 16)");
  EXPECT_EQ(read_present_tree(target), kNew);
  // The hook sees only the path handed to remove_all. Removing the staging folder as a whole has
  // another file name and succeeds, taking the content inside with it.
  EXPECT_TRUE(hidden_folders(parent).empty());
}

TEST_F(StagedReplacement, PreviousContentThatCannotBeMovedBackIsKeptAndRestoredByTheNextInstall) {
  write_tree(target, kOld);
  ScriptedFiles files;
  // Blocks only the way back. Moving the old version into the backup has the target as its source,
  // so it still works.
  files.on_rename = [&](const fs::path& from, const fs::path&) -> std::error_code {
    return from.filename() == "previous" ? errc(std::errc::io_error) : std::error_code();
  };
  auto result = replace_directory_staged(target, target, populate_with(kNew),
                                         [](const fs::path&) -> Status { return fail("bad"); }, files);
  ASSERT_FALSE(result);
  // The message has to carry the reason for the failure, the reason the restore failed and the
  // place of the old content. The path comes last, so everything after the prefix can be read as a
  // path.
  const std::string prefix = "Install failed and previous content could not be restored for " + target.string() +
                             ": bad; restore failure: Input/output error (os error 5); previous content preserved at ";
  ASSERT_TRUE(result.error().starts_with(prefix)) << result.error();
  const fs::path preserved = result.error().substr(prefix.size());
  EXPECT_EQ(preserved.filename(), "previous");
  EXPECT_TRUE(preserved.parent_path().filename().string().starts_with(".tessaline-backup-"));
  EXPECT_EQ(read_present_tree(preserved), kOld);
  // The rejected new content is gone although the old version could not return; leaving it would
  // present an unverified pack as installed.
  EXPECT_FALSE(fs::exists(target));

  // The next install in the same folder first puts the previous version back, then replaces it.
  EXPECT_TRUE(recover_staging_leftovers(parent).empty());
  // Recovery was called without the scripted files, so the rename that had been refused now works.
  EXPECT_EQ(read_present_tree(target), kOld);
  EXPECT_TRUE(hidden_folders(parent).empty());
}

TEST_F(StagedReplacement, LeftoversOfARestoredRunLeaveTheRestoredFolderAlone) {
  write_tree(target, kOld);
  ScriptedFiles files;
  // The previous version is back, but the staging folder (with its record of the run) stays.
  files.on_remove_all = [&](const fs::path& path) -> std::error_code {
    return path.filename().string().starts_with(".tessaline-stage-") ? errc(std::errc::device_or_resource_busy)
                                                                      : std::error_code();
  };
  ASSERT_FALSE(replace_directory_staged(target, target, populate_with(kNew),
                                        [](const fs::path&) -> Status { return fail("bad"); }, files));
  EXPECT_EQ(read_present_tree(target), kOld);
  // Only the staging folder is left, because the hook does not match the backup folder and that
  // one was removed.
  ASSERT_EQ(hidden_folders(parent).size(), 1u);

  // There is no backup beside this staging folder any more. Recovery must delete the leftover
  // without mistaking the restored target for new content of an unfinished run.
  EXPECT_TRUE(recover_staging_leftovers(parent).empty());
  EXPECT_EQ(read_present_tree(target), kOld);
  EXPECT_TRUE(hidden_folders(parent).empty());
}

TEST_F(StagedReplacement, LeftoversOfEveryGameRootAreCleanedAtStart) {
  // One run killed before it placed anything, one killed after it moved the old version aside.
  write_tree(target, kOld);
  ScriptedFiles keep_stage;
  // Refuses to remove staging and backup folders alike, so a failed verification leaves its
  // folders behind much as a killed process would.
  keep_stage.on_remove_all = [&](const fs::path& path) -> std::error_code {
    return path.filename().string().starts_with(".tessaline-") ? errc(std::errc::device_or_resource_busy)
                                                                 : std::error_code();
  };
  ASSERT_FALSE(replace_directory_staged(target, target, populate_with(kNew),
                                        [](const fs::path&) -> Status { return fail("bad"); }, keep_stage));
  const fs::path other_root = temp.path() / "other";
  // Leftovers made by hand, with eight hex digits after the prefix. The suffix "not-ours" is also
  // eight characters long but not hexadecimal, so that folder must stay: the length alone does not
  // make a match.
  fs::create_directories(other_root / "minecraftWorlds" / ".tessaline-stage-0123abcd" / "content");
  fs::create_directories(other_root / "skin_packs" / ".tessaline-backup-89abcdef");
  fs::create_directories(other_root / "skin_packs" / ".tessaline-stage-not-ours");
  ASSERT_FALSE(hidden_folders(parent).empty());

  // Receives the roots, not the pack folders. It has to find resource_packs, minecraftWorlds and
  // skin_packs below them by itself.
  recover_staging_in_game_roots({temp.path().string(), other_root.string(), ""});
  EXPECT_TRUE(hidden_folders(parent).empty());
  EXPECT_EQ(read_present_tree(target), kOld);
  EXPECT_TRUE(hidden_folders(other_root / "minecraftWorlds").empty());
  EXPECT_EQ(hidden_folders(other_root / "skin_packs"), std::vector<std::string>{".tessaline-stage-not-ours"});
}

TEST_F(StagedReplacement, TemporaryFolderNamesAreRetriedThenGivenUp) {
  fs::create_directories(parent);
  ScriptedFiles files;
  int attempts = 0;
  // Makes each candidate name look taken. The allocation must end with an error after 32 tries
  // instead of looping on.
  files.on_create_directory = [&](const fs::path&) {
    ++attempts;
    return errc(std::errc::file_exists);
  };
  auto folder = create_unique_temp_dir(parent, kStagePrefix, files);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), "Failed to allocate temp directory");
  EXPECT_EQ(attempts, 32);

  // The counter goes on from 32, so the calls numbered 33 to 39 are refused and number 40 creates
  // the folder. That is the eighth try of this allocation, well within its 32.
  files.on_create_directory = [&](const fs::path&) { return ++attempts < 40 ? errc(std::errc::file_exists) : std::error_code(); };
  folder = create_unique_temp_dir(parent, kBackupPrefix, files);
  ASSERT_TRUE(folder);
  EXPECT_TRUE(fs::is_directory(*folder));
}

// ------------------------------------------------------------------ interrupted runs

// Counts every file operation of a run and kills its process at the chosen one; can also refuse
// to rename the staged content, as a move to another device would.
class KillingFiles : public InstallFiles {
 public:
  // Counting starts at 0, so a kill_at of -1 never matches and lets the run go to its end.
  KillingFiles(long kill_at, bool cross_device) : kill_at_(kill_at), cross_device_(cross_device) {}

  std::error_code create_directory(const fs::path& p) override { return step([&] { return InstallFiles::create_directory(p); }); }
  std::error_code create_directories(const fs::path& p) override { return step([&] { return InstallFiles::create_directories(p); }); }
  std::error_code rename(const fs::path& a, const fs::path& b) override {
    return step([&] {
      // The refusal happens inside the counted step, so a rename that is turned down is still a
      // point at which the process can be killed.
      if (cross_device_ && a.filename() == "content") return errc(std::errc::cross_device_link);
      return InstallFiles::rename(a, b);
    });
  }
  std::error_code remove_all(const fs::path& p) override { return step([&] { return InstallFiles::remove_all(p); }); }
  std::error_code copy_file(const fs::path& a, const fs::path& b) override { return step([&] { return InstallFiles::copy_file(a, b); }); }
  // Returns a file or an error, which does not fit step(), so the counting is repeated here.
  std::expected<std::unique_ptr<OutputFile>, std::error_code> create_file(const fs::path& file) override {
    if (count_++ == kill_at_) ::kill(::getpid(), SIGKILL);
    return InstallFiles::create_file(file);
  }

 private:
  // The kill comes before the operation: with kill_at 3, operations 0 to 2 are done and number 3
  // is not. SIGKILL cannot be caught, so no destructor or cleanup code softens the interruption.
  std::error_code step(const std::function<std::error_code()>& operation) {
    if (count_++ == kill_at_) ::kill(::getpid(), SIGKILL);
    return operation();
  }
  long kill_at_;
  bool cross_device_;
  long count_ = 0;
};

// Replaces `target` with `tree` in a child process; true when the child was killed. With
// `kill_at` the child kills itself at that file operation; with `delay` the parent kills it that
// long after it started.
bool run_killed_child(const fs::path& target, const Tree& tree, long kill_at,
                      std::optional<std::chrono::microseconds> delay, bool cross_device) {
  // The child sends one byte through this pipe just before it starts replacing, so the delay is
  // measured from there and not from the fork.
  int ready[2];
  if (::pipe(ready) != 0) {
    ADD_FAILURE() << "pipe";
    return false;
  }
  // The child is a copy of the test process, including its TempDir. It leaves through _exit, so it
  // neither destroys that copy nor goes on to run further tests.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    KillingFiles files(kill_at, cross_device);
    // The populate step writes through the same operations, so kills land inside it too.
    PopulateStep populate = [&](const fs::path& content) -> Status {
      for (const auto& [path, bytes] : tree) {
        const fs::path file = content / path;
        if (auto error = files.create_directories(file.parent_path())) return fail(error.message());
        auto out = files.create_file(file);
        if (!out) return fail(out.error().message());
        if (auto error = (*out)->write(bytes)) return fail(error.message());
        if (auto error = (*out)->close()) return fail(error.message());
      }
      return ok();
    };
    (void)!::write(ready[1], "r", 1);
    ::_exit(replace_directory_staged(target, target, populate, verified, files) ? 0 : 1);
  }
  ::close(ready[1]);
  // The read waits for the byte of the child. The parent has closed its own write end, so a child
  // that dies early produces end of file instead of an endless wait.
  char byte;
  (void)!::read(ready[0], &byte, 1);
  ::close(ready[0]);
  // The child may already have finished. Until waitpid collects it, its process id is not reused,
  // so the signal cannot hit another process.
  if (delay) {
    std::this_thread::sleep_for(*delay);
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return true;
  // A child that was not killed must have completed the replacement; an error returned by it would
  // show up as exit code 1.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  return false;
}

// The tree of a pack big enough that a run takes a while.
Tree large_tree(const std::string& tag) {
  // Makes 81 files: 80 spread over seven folders, plus the manifest. With the tag "old", file 10
  // becomes files/3/f10.txt containing "old10", so a single file from the wrong version is
  // noticed.
  Tree tree;
  for (int i = 0; i < 80; ++i)
    tree["files/" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt"] = tag + std::to_string(i);
  tree["manifest.json"] = tag;
  return tree;
}

class InterruptedReplacement : public StagedReplacement {
 protected:
  // After a kill, the next install's cleanup must leave the target exactly as before or after.
  void expect_before_or_after(const std::optional<Tree>& before, const Tree& after) {
    // Stands in for the start of the next install, which is why it uses the real file operations
    // and expects no reported problems.
    EXPECT_TRUE(recover_staging_leftovers(parent).empty());
    const auto now = read_present_tree(target);
    // For a fresh install the state before is no value, so a missing target is accepted there, but
    // an empty folder is not.
    EXPECT_TRUE(now == before || now == after) << "mixed or lost content at " << target;
    EXPECT_TRUE(hidden_folders(parent).empty());
  }
};

TEST_F(InterruptedReplacement, KilledAtEveryFileOperation) {
  struct Case {
    bool fresh, cross_device;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    // Moves the kill one operation further each round, until the child gets through because the
    // run has fewer operations. The bound of 1000 ends the loop if that never happens.
    bool finished = false;
    long kill_at = 0;
    for (; !finished && kill_at < 1000; ++kill_at) {
      SCOPED_TRACE(std::string(c.fresh ? "fresh install" : "update") + (c.cross_device ? " by copy" : "") +
                   ", killed at operation " + std::to_string(kill_at));
      // Each round starts from a rebuilt folder, so leftovers of the previous kill cannot affect
      // the next one.
      fs::remove_all(parent);
      fs::create_directories(parent);
      if (!c.fresh) write_tree(target, kOld);
      finished = !run_killed_child(target, kNew, kill_at, std::nullopt, c.cross_device);
      expect_before_or_after(c.fresh ? std::nullopt : std::optional<Tree>(kOld), kNew);
      // Stops at the first broken kill point, whose number is in the trace, instead of repeating
      // the failure for the following ones.
      if (HasFailure()) return;
    }
    EXPECT_TRUE(finished);
    // The counter is raised once more after the finishing round, so this requires at least ten
    // counted operations. It would fail if the replacement bypassed the counting class.
    EXPECT_GT(kill_at, 10);
  }
}

TEST_F(InterruptedReplacement, KilledAtRandomMoments) {
  const Tree before = large_tree("old");
  const Tree after = large_tree("new");
  // How long one run takes here, so that the kills spread over the whole of it.
  write_tree(target, before);
  const auto start = std::chrono::steady_clock::now();
  // Neither a kill point nor a delay is given, so this run must finish; otherwise the measured
  // time would be too short.
  ASSERT_FALSE(run_killed_child(target, after, -1, std::nullopt, false));
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

  std::mt19937 random(20261214);
  // Reaches 200 microseconds beyond the measured time, so some kills can arrive at the very end of
  // a run or after it.
  std::uniform_int_distribution<long> pick(0, span.count() + 200);
  int killed = 0;
  for (int run = 0; run < 50; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    fs::remove_all(parent);
    write_tree(target, before);
    // Every fifth run, starting with number 4, goes through the copy instead of the rename: 10 of
    // the 50.
    if (run_killed_child(target, after, -1, std::chrono::microseconds(pick(random)), run % 5 == 4)) ++killed;
    expect_before_or_after(before, after);
    // And the next install goes through.
    ASSERT_TRUE(replace_directory_staged(target, target, populate_with(after), verified));
    // Shows that recovery left a folder that can be updated as usual, whichever of the two
    // versions it had settled on.
    EXPECT_EQ(read_present_tree(target), after);
    EXPECT_TRUE(hidden_folders(parent).empty());
    if (HasFailure()) return;
  }
  // The number of hits depends on the speed of the machine, so only one is demanded. Without any,
  // the loop would have tested nothing but finished runs.
  EXPECT_GT(killed, 0);
}

}  // namespace
}  // namespace tessaline::installer
