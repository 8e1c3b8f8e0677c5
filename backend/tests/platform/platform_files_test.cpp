// Known folders, the trash and the secret store against real folders of the test.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "platform/file_dialogs.hpp"
#include "platform/known_folders.hpp"
#include "platform/recycle_bin.hpp"
#include "platform/secret_store.hpp"
#include "platform/url_scheme.hpp"
#include "support/files.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline::platform {
namespace {
namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;
using testing::mode_of;

TEST(KnownFolders, AppDataComesFromTheOverrideElseFromTheXdgDataFolder) {
  TempDir temp;
  fs::path data = temp.path() / "xdg-data";
  fs::path roaming = temp.path() / "roaming";
  fs::path local = temp.path() / "local";
  // Each row gives the three variables and the two folders they should lead to. An empty APPDATA
  // counts as unset, and without LOCALAPPDATA the local folder equals the roaming one. The last
  // row leaves only HOME to go by, which ends in .local/share.
  struct Case {
    std::optional<std::string> appdata, localappdata, xdg;
    fs::path want_appdata, want_local;
  } cases[] = {
      {roaming.string(), local.string(), data.string(), roaming, local},
      {roaming.string(), std::nullopt, data.string(), roaming, roaming},
      {std::string(""), std::nullopt, data.string(), data, data},
      {std::nullopt, std::nullopt, std::nullopt, temp.path() / ".local" / "share", temp.path() / ".local" / "share"},
  };
  for (const auto& c : cases) {
    // Created inside the loop so that each row runs under its own variables. HOME always points
    // into the temporary folder, which keeps the last row away from the real home.
    ScopedEnv env{{"APPDATA", c.appdata}, {"LOCALAPPDATA", c.localappdata}, {"XDG_DATA_HOME", c.xdg},
                  {"HOME", temp.path().string()}};
    EXPECT_EQ(appdata_dir(), c.want_appdata);
    EXPECT_EQ(local_appdata_dir(), c.want_local);
  }
}

TEST(KnownFolders, TheDataFolderIsOwnerOnlyAndFallsBackToTheTemporaryFolder) {
  TempDir temp;
  fs::path roaming = temp.path() / "roaming";
  {
    // The block ends this environment before the second one is set up below.
    ScopedEnv env{{"APPDATA", roaming.string()}, {"TMPDIR", temp.path().string()}};
    fs::path dir = app_data_dir();
    EXPECT_EQ(dir, roaming / "com.tessaline.app");
    EXPECT_EQ(mode_of(dir), 0700u);
  }
  // An application-data "folder" that is a file cannot hold the data folder.
  write_file(temp.path() / "not-a-folder", "x");
  ScopedEnv env{{"APPDATA", (temp.path() / "not-a-folder").string()}, {"TMPDIR", temp.path().string()}};
  fs::path dir = app_data_dir();
  // The fallback folder has a different name, "tessaline" instead of "com.tessaline.app", but must
  // be just as private.
  EXPECT_EQ(dir, temp.path() / "tessaline");
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(mode_of(dir), 0700u);
}

TEST(Trash, ATrashedFolderAppearsInTheTrashWithItsInfoFile) {
  TempDir temp;
  fs::path trash = temp.path() / "Trash";
  fs::path pack = temp.path() / "games" / "My Pack%";
  write_file(pack / "manifest.json", "{}");
  write_file(pack / "textures" / "a.png", "png");
  FreedesktopTrash bin(trash);

  ASSERT_TRUE(bin.recycle(pack));
  EXPECT_FALSE(fs::exists(pack));
  EXPECT_EQ(read_file(trash / "files" / "My Pack%" / "textures" / "a.png"), "png");
  std::string info = read_file(trash / "info" / "My Pack%.trashinfo");
  // The info file percent-encodes the path, so the space becomes %20 and the percent sign %25
  // while slashes stay. The copy under files keeps its plain name.
  std::string encoded = (temp.path() / "games").string() + "/My%20Pack%25";
  // regex_match has to cover the whole text and "." does not match a newline, so this allows
  // exactly three lines in this order.
  EXPECT_TRUE(std::regex_match(info, std::regex(R"(\[Trash Info\]\nPath=(.*)\nDeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\n)")))
      << info;
  EXPECT_NE(info.find("Path=" + encoded + "\n"), std::string::npos) << info;

  // A second item of the same name gets a name of its own; nothing is overwritten.
  write_file(pack / "other.txt", "second");
  // The first call moved the folder away, so writing other.txt created it anew at the same path.
  // The suffix must be the same under files and info, since the shared name is what pairs an item
  // with its record.
  ASSERT_TRUE(bin.recycle(pack));
  EXPECT_EQ(read_file(trash / "files" / "My Pack%.2" / "other.txt"), "second");
  EXPECT_TRUE(fs::exists(trash / "info" / "My Pack%.2.trashinfo"));
  EXPECT_TRUE(fs::exists(trash / "files" / "My Pack%" / "manifest.json"));
}

TEST(Trash, ALinkIsTrashedItselfAndAMissingPathFails) {
  TempDir temp;
  fs::path target = temp.path() / "real";
  write_file(target / "level.dat", "x");
  fs::create_directory_symlink(target, temp.path() / "link");
  FreedesktopTrash bin(temp.path() / "Trash");

  ASSERT_TRUE(bin.recycle(temp.path() / "link"));
  // The link itself has moved. Had it been followed, the real folder would have lost its content.
  EXPECT_TRUE(fs::is_symlink(temp.path() / "Trash" / "files" / "link"));
  EXPECT_TRUE(fs::exists(target / "level.dat"));

  auto missing = bin.recycle(temp.path() / "nothing-here");
  ASSERT_FALSE(missing);
  // The text is compared literally, including the system error number, so rewording the message
  // breaks this test.
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  // A failed call must leave no record behind for an item that never reached the trash. The record
  // of the link trashed above may still be there.
  EXPECT_TRUE(fs::is_empty(temp.path() / "Trash" / "info") ||
              !fs::exists(temp.path() / "Trash" / "info" / "nothing-here.trashinfo"));
}

TEST(Trash, WithoutAnOverrideTheTrashLivesInTheXdgDataFolder) {
  TempDir temp;
  ScopedEnv env{{"XDG_DATA_HOME", (temp.path() / "data").string()}};
  write_file(temp.path() / "old.mcpack", "zip");
  // No folder is passed, so the location comes from XDG_DATA_HOME, set above for the whole test.
  FreedesktopTrash bin;
  ASSERT_TRUE(bin.recycle(temp.path() / "old.mcpack"));
  EXPECT_EQ(read_file(temp.path() / "data" / "Trash" / "files" / "old.mcpack"), "zip");
  EXPECT_TRUE(fs::exists(temp.path() / "data" / "Trash" / "info" / "old.mcpack.trashinfo"));
}

TEST(SecretStore, FilesAreOwnerOnlyAndRoundTrip) {
  TempDir temp;
  FileSecretStore store(temp.path() / "secrets");
  // The result has two layers: value() unwraps a successful call, and the optional inside is empty
  // for an unknown key. A missing secret is therefore not an error.
  EXPECT_EQ(store.get("tessaline_cloud_auth").value(), std::nullopt);
  ASSERT_TRUE(store.set("tessaline_cloud_auth", "token-1"));
  ASSERT_TRUE(store.set("tokensByProvider/google_drive", "token-2"));
  EXPECT_EQ(store.get("tessaline_cloud_auth").value(), "token-1");
  EXPECT_EQ(store.get("tokensByProvider/google_drive").value(), "token-2");
  EXPECT_EQ(mode_of(temp.path() / "secrets"), 0700u);
  for (const auto& entry : fs::directory_iterator(temp.path() / "secrets")) {
    EXPECT_EQ(mode_of(entry.path()), 0600u) << entry.path();
    EXPECT_EQ(entry.path().parent_path(), temp.path() / "secrets");  // the "/" in a key stays in the name
  }
  ASSERT_TRUE(store.set("tessaline_cloud_auth", "token-3"));
  EXPECT_EQ(store.get("tessaline_cloud_auth").value(), "token-3");
  ASSERT_TRUE(store.remove("tessaline_cloud_auth"));
  // Removing a key that is already gone succeeds as well, so callers need not check first.
  ASSERT_TRUE(store.remove("tessaline_cloud_auth"));
  EXPECT_EQ(store.get("tessaline_cloud_auth").value(), std::nullopt);
}

TEST(SecretStore, WithoutASessionBusSecretsGoToOwnerOnlyFiles) {
  TempDir temp;
  // Clearing the address is not enough, because a bus socket can also be found in the runtime
  // folder; that is pointed at an empty one.
  ScopedEnv env{{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"XDG_RUNTIME_DIR", temp.path().string()}};
  EXPECT_FALSE(secret_service_available());
  auto store = open_secret_store(temp.path());
  ASSERT_EQ(store->kind(), SecretStoreKind::OwnerOnlyFiles);
  ASSERT_TRUE(store->set("k", "v"));
  EXPECT_TRUE(fs::exists(temp.path() / "secrets" / "k.secret"));
}

TEST(SecretStore, UsesTheKeyringWhenASecretServiceAnswers) {
  if (!secret_service_available())
    GTEST_SKIP() << "no Secret Service answers on a session bus here; the owner-only file fallback is tested instead";
  auto store = open_secret_store(fs::temp_directory_path());
  ASSERT_EQ(store->kind(), SecretStoreKind::Keyring);
  // This writes to the real keyring of whoever runs the test, so the process id keeps parallel
  // runs apart and the entry is removed again below.
  const std::string key = "tessaline-test-" + std::to_string(::getpid());
  ASSERT_TRUE(store->set(key, "secret value"));
  EXPECT_EQ(store->get(key).value(), "secret value");
  ASSERT_TRUE(store->remove(key));
  EXPECT_EQ(store->get(key).value(), std::nullopt);
}

TEST(UrlScheme, TheDesktopEntryNamesTheSchemeAndBecomesItsDefaultHandler) {
  TempDir temp;
  // All three variables point into the temporary folder, so registering the scheme does not touch
  // the user's own desktop entries or default handlers.
  ScopedEnv env{{"HOME", temp.path().string()},
                {"XDG_DATA_HOME", (temp.path() / "data").string()},
                {"XDG_CONFIG_HOME", (temp.path() / "config").string()}};
  fs::path program = temp.path() / "Tessaline $Apps" / "tessaline";
  ASSERT_TRUE(register_url_scheme("com.tessaline.app", "tessaline", program));
  std::string entry = read_file(temp.path() / "data" / "applications" / "com.tessaline.app.desktop");
  EXPECT_NE(entry.find("MimeType=x-scheme-handler/tessaline;\n"), std::string::npos) << entry;
  // Quoted, with "$" escaped for the Exec rules and the escaping backslash doubled for the file format.
  EXPECT_NE(entry.find("Exec=\"" + (temp.path() / "Tessaline \\\\$Apps").string() + "/tessaline\" %u\n"),
            std::string::npos)
      << entry;
  // Comes after the checks of the entry, so a machine without the tool skips only the
  // default-handler part.
  if (::access("/usr/bin/xdg-mime", X_OK) != 0) GTEST_SKIP() << "xdg-mime is not installed; the entry alone is checked";
  std::string defaults = read_file(temp.path() / "config" / "mimeapps.list");
  EXPECT_NE(defaults.find("x-scheme-handler/tessaline=com.tessaline.app.desktop"), std::string::npos) << defaults;
}

TEST(ScriptedDialogs, AnswersInOrderAndCancelsWhenTheScriptRunsOut) {
  TempDir temp;
  fs::path script = temp.path() / "dialogs.json";
  // The outer array is a queue of answers: a list holds the chosen paths and null stands for a
  // cancelled dialog.
  write_file(script, R"([["/a/x.mcpack","/b/ü.zip"], null, ["/dir"]])");
  ScriptedFileDialogs dialogs(script);
  DialogRequest request;
  EXPECT_EQ(dialogs.show(request), (std::vector<std::string>{"/a/x.mcpack", "/b/ü.zip"}));
  EXPECT_EQ(dialogs.show(request), std::nullopt);
  // Answers are taken out of the file itself, so after two calls only the third remains there.
  EXPECT_EQ(read_file(script), R"([["/dir"]])");
  EXPECT_EQ(dialogs.show(request), std::vector<std::string>{"/dir"});
  EXPECT_EQ(dialogs.show(request), std::nullopt);
  // A script that does not exist behaves like one that has run out: the dialog counts as
  // cancelled.
  ScriptedFileDialogs missing(temp.path() / "none.json");
  EXPECT_EQ(missing.show(request), std::nullopt);
}

}  // namespace
}  // namespace tessaline::platform
