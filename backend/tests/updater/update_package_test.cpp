// Installing a package into a temporary install folder: what it leaves, what it refuses, and that
// a failure at any step leaves the folder as it was.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <map>

#include <fmt/format.h>

#include "fakes/release_host_fake.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_fixture.hpp"
#include "updater/update_package.hpp"

namespace tessaline::updater {
namespace {
namespace fs = std::filesystem;
using testing::PackageFile;
using testing::script_package_files;
using testing::zip_package;

// Every entry below a folder: kind, mode and content.
std::map<std::string, std::string> entries_below(const fs::path& folder) {
  // Keys are paths relative to the folder, and the folder itself gets no entry. Two snapshots are
  // therefore equal exactly when the same names exist below it with the same recorded text.
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), folder).string();
    // symlink_status looks at the entry itself, so a link to a folder is recorded as a link with
    // its target instead of passing for a folder.
    const auto status = it->symlink_status();
    const std::string mode = fmt::format("{:o}", testing::mode_of(it->path()));
    if (fs::is_directory(status)) entries[name] = "folder " + mode;
    else if (fs::is_symlink(status)) entries[name] = "link " + fs::read_symlink(it->path()).string();
    else entries[name] = "file " + mode + " " + testing::read_file(it->path());
  }
  return entries;
}

std::shared_ptr<const std::string> bytes_of(std::string bytes) {
  return std::make_shared<const std::string>(std::move(bytes));
}

// Fails the n-th call of one step (counting from 1); passes everything else to the real steps.
class FailingSteps final : public InstallSteps {
 public:
  enum class Step { write, flush, exchange, none };
  FailingSteps(Step step, int nth) : step_(step), nth_(nth) {}

  Status write_file(const fs::path& file, std::string_view bytes, bool executable) override {
    // The error is returned before the real step runs, so the failing call itself changes nothing
    // on disk. The flush and exchange overrides work the same way.
    if (hit(Step::write)) return fail("No space left on device (os error 28)");
    return InstallSteps::write_file(file, bytes, executable);
  }
  Status flush(const fs::path& path) override {
    if (hit(Step::flush)) return fail("Input/output error (os error 5)");
    return InstallSteps::flush(path);
  }
  Status exchange(const fs::path& a, const fs::path& b) override {
    // The exchange case searches for the start of this text behind the prefix "the installed
    // program cannot be replaced: ", so the two wordings must stay in step.
    if (hit(Step::exchange)) return fail("the file system of " + b.string() + " cannot exchange folders in one step");
    return InstallSteps::exchange(a, b);
  }

 private:
  // Files are flushed on several threads.
  bool hit(Step step) { return step == step_ && ++calls_ == nth_; }
  Step step_;
  int nth_;
  // Counts only calls of the chosen step, because hit() compares the step before it increments.
  // The atomic increment gives each thread its own number, so exactly one call can equal nth_ and
  // later calls pass again.
  std::atomic<int> calls_{0};
};

// Gives each test its own temporary folder with an installed 2.2.1 in it. The install folder lies
// one level below the temporary folder, so a snapshot of the latter also shows anything left
// beside the install folder.
class UpdatePackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = temp.path() / "tessaline";
    testing::write_file(root / ".tessaline-install", "release\n");
    testing::write_file(root / "bin" / "tessaline", "#!/bin/sh\necho tessaline 2.2.1\n");
    fs::permissions(root / "bin" / "tessaline", fs::perms(0755));
    // None of the packages built here has a lib folder, so this file shows whether the old tree
    // was replaced or merely written over.
    testing::write_file(root / "lib" / "old.txt", "the old program's file");
    // Must come last, once the tree is complete: the refusal and failure tests compare the folder
    // with this snapshot.
    before = entries_below(temp.path());
  }
  // Runs both halves of an update. The exchange needs the staged folder, so it is reached only
  // when staging succeeded; an error from either half is returned as the result.
  Status install(const std::string& package, InstallSteps& steps, std::string_view version = "2.3.0") {
    auto staged = stage_package(bytes_of(package), root, version, steps);
    if (!staged) return fail(std::move(staged.error()));
    return swap_install_folder(*staged, root, steps);
  }

  TempDir temp;
  fs::path root;
  std::map<std::string, std::string> before;
};

TEST_F(UpdatePackageTest, TheFolderHoldsExactlyThePackageAfterwards) {
  InstallSteps steps;
  ASSERT_TRUE(install(zip_package(script_package_files("2.3.0")), steps));
  auto after = entries_below(root);
  // The script is read back from the installed folder, so the comparison below proves only its
  // place and mode. The search for the version string further down checks its content.
  const std::string script = testing::read_file(root / "bin" / "tessaline");
  // Comparing whole maps also rejects extra entries: lib/old.txt from the fixture must be gone.
  EXPECT_EQ(after, (std::map<std::string, std::string>{
                       {".tessaline-install", "file 644 release\n"},
                       {"bin", "folder 755"},
                       {"bin/tessaline", "file 755 " + script},
                       {"share", "folder 755"},
                       {"share/tessaline", "folder 755"},
                       {"share/tessaline/notes.txt", "file 644 Tessaline 2.3.0\n"},
                   }));
  // The count that follows is 6 + 1: six entries inside the install folder, plus the folder
  // itself, which appears when the snapshot starts one level higher.
  EXPECT_NE(script.find("tessaline 2.3.0"), std::string::npos);
  // Nothing staged is left beside the folder.
  EXPECT_EQ(entries_below(temp.path()).size(), after.size() + 1);
}

TEST_F(UpdatePackageTest, APackageWithoutTheMarkerKeepsTheFolderUpdatable) {
  auto files = script_package_files("2.3.0");
  // Relies on the marker being the first entry of script_package_files.
  files.erase(files.begin());  // the marker
  // This entry carries no Unix attributes, so its mode cannot come from the archive; 0644 is
  // expected instead.
  files.push_back({.name = "plain.txt", .content = "no modes", .unix_attributes = false});
  InstallSteps steps;
  ASSERT_TRUE(install(zip_package(files), steps));
  EXPECT_EQ(testing::read_file(root / ".tessaline-install"), "release\n");
  EXPECT_EQ(testing::mode_of(root / "plain.txt"), 0644u);
  // An unmarked folder is not accepted as an install root, so losing the marker here would block
  // the next update.
  EXPECT_TRUE(find_install_root(root));
}

TEST_F(UpdatePackageTest, RefusesUnsafeOrIncompletePackages) {
  // Adds entries to an otherwise acceptable package, so that the added entry is the only reason
  // for a refusal.
  auto with = [](std::vector<PackageFile> extra) {
    auto files = script_package_files("2.3.0");
    files.insert(files.end(), extra.begin(), extra.end());
    return zip_package(files);
  };
  auto without_program = script_package_files("2.3.0");
  std::erase_if(without_program, [](const PackageFile& f) { return f.name == "bin/tessaline"; });
  // The error only has to occur within the message. "file and folder" clashes because the base
  // package already has notes.txt as a file, while the added name needs it as a folder. "too large
  // unpacked" stores one byte but declares kMaxUnpackedBytes + 1, so the limit is exceeded without
  // building a huge archive.
  struct Case {
    const char* name;
    std::string package;
    const char* error;
  } cases[] = {
      {"parent", with({{.name = "../x", .content = "x"}}), "the update package holds an unsafe name: \"../x\""},
      {"inner parent", with({{.name = "share/../../x", .content = "x"}}), "unsafe name: \"share/../../x\""},
      {"absolute", with({{.name = "/etc/x", .content = "x"}}), "unsafe name: \"/etc/x\""},
      {"backslash", with({{.name = "share\\x", .content = "x"}}), "unsafe name: \"share\\x\""},
      {"link", with({{.name = "bin/sh", .content = "/bin/sh", .mode = 0777, .link = true}}),
       "the update package holds a link: \"bin/sh\""},
      {"fifo", with({{.name = "pipe", .mode = S_IFIFO | 0644}}), "neither a file nor a folder: \"pipe\""},
      {"twice", testing::raw_zip({{.name = "bin/tessaline", .data = "x"}, {.name = "bin/tessaline", .data = "y"}}),
       "names \"bin/tessaline\" twice"},
      {"file and folder", with({{.name = "share/tessaline/notes.txt/x", .content = "x"}}),
       "names \"share/tessaline/notes.txt\" as a file and as a folder"},
      {"no program", zip_package(without_program), "the update package has no bin/tessaline"},
      {"program is a folder", zip_package({{.name = "bin/tessaline/", .mode = 0755}}),
       "the update package has no bin/tessaline"},
      {"not a zip", "just bytes", "the update package is not a ZIP archive"},
      {"too large unpacked",
       testing::raw_zip({{.name = "bin/tessaline", .data = "x", .declared_size = kMaxUnpackedBytes + 1}}),
       "the update package is larger than allowed when unpacked"},
      {"another version", zip_package(script_package_files("2.2.9")),
       "the unpacked update reports version \"tessaline 2.2.9\" instead of 2.3.0"},
  };
  // The cases share one install folder. That works because each refusal must leave it untouched,
  // which the last check confirms before the next case starts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallSteps steps;
    auto installed = install(c.package, steps);
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.error().find(c.error), std::string::npos) << installed.error();
    EXPECT_EQ(entries_below(temp.path()), before);
  }
}

TEST_F(UpdatePackageTest, AFailureAtAnyStepLeavesTheFolderAsItWas) {
  using Step = FailingSteps::Step;
  // The numbers follow from the package: three files, so write 3 is the last one. Three files,
  // three folders and the staged folder itself make seven flushes. Flush 2 may hit a different
  // file on each run, since files are flushed on several threads. When the package contents
  // change, adjust nth: a number that is never reached lets the install succeed and fails the
  // test.
  struct Case {
    const char* name;
    Step step;
    int nth;
    const char* error;
  } cases[] = {
      {"first file", Step::write, 1, "No space left on device"},
      {"last file", Step::write, 3, "No space left on device"},
      {"flush of a file", Step::flush, 2, "Input/output error"},
      {"flush of the staged folder", Step::flush, 7, "Input/output error"},
      {"exchange", Step::exchange, 1, "the installed program cannot be replaced: the file system of"},
  };
  const std::string package = zip_package(script_package_files("2.3.0"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case restarts the call count at zero.
    FailingSteps steps(c.step, c.nth);
    auto installed = install(package, steps);
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.error().find(c.error), std::string::npos) << installed.error();
    EXPECT_EQ(entries_below(temp.path()), before);
  }
}

TEST(UpdateRollback, OnlyAReleaseNewerThanTheRunningOneMayBeInstalled) {
  // Numbers are compared as numbers, so 2.2.10 is newer than 2.2.9, and a release is newer than
  // its own release candidate. A build suffix does not count: 2.2.1+b7 equals 2.2.1 and is refused
  // like any equal version. A version that cannot be read, on either side, is refused too.
  const struct {
    const char* offered;
    const char* running;
    bool allowed;
  } cases[] = {
      {"2.3.0", "2.2.1", true},   {"2.2.10", "2.2.9", true},  {"2.3.0", "2.3.0-rc.1", true},
      {"2.2.1", "2.2.1", false},  {"2.0.0", "2.2.1", false},  {"2.3.0-rc.1", "2.3.0", false},
      {"2.2.1+b7", "2.2.1", false}, {"banana", "2.2.1", false}, {"2.3.0", "", false},
  };
  for (const auto& c : cases) {
    auto checked = refuse_rollback(c.offered, c.running);
    EXPECT_EQ(checked.has_value(), c.allowed) << c.offered << " over " << c.running;
  }
}

TEST_F(UpdatePackageTest, ThePackageCheckForAnInstallerUnpacksAsideAndLeavesNothing) {
  InstallSteps steps;
  // Counts the check folders in the system's temporary folder. That place is shared, so the test
  // compares the count before and after instead of expecting zero.
  auto count_checks = [] {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
      n += entry.path().filename().string().starts_with("tessaline-update-check-") ? 1 : 0;
    return n;
  };
  const std::size_t before = count_checks();
  EXPECT_TRUE(check_package_version(bytes_of(zip_package(script_package_files("2.3.0"))), "2.3.0", steps));
  // The package reports 2.0.0 while 2.3.0 is asked for. The final count therefore covers cleaning
  // up after a failed check as well as after a successful one.
  auto older = check_package_version(bytes_of(zip_package(script_package_files("2.0.0"))), "2.3.0", steps);
  ASSERT_FALSE(older);
  EXPECT_NE(older.error().find("reports version"), std::string::npos) << older.error();
  EXPECT_EQ(count_checks(), before);
}

TEST_F(UpdatePackageTest, OnlyAMarkedFolderIsAnInstallFolder) {
  EXPECT_EQ(find_install_root(root).value(), root);
  // Only the marker goes; the program stays in bin/, which shows that the marker alone decides.
  fs::remove(root / ".tessaline-install");
  auto unmarked = find_install_root(root);
  ASSERT_FALSE(unmarked);
  EXPECT_EQ(unmarked.error(), "this copy was not installed from a release package");
  // The test program does not lie in a bin/ folder of a marked install folder.
  EXPECT_FALSE(find_install_root(std::nullopt));
}

}  // namespace
}  // namespace tessaline::updater
