/*
 * Drives the add-on install command and the installable-path filter through the command table,
 * with zip archives written on the spot and a temporary game folder. The fixture records event
 * names in the order they arrive and swaps in a recycle bin that keeps a list. Tests install an
 * archive, then check the action and target path of each item, the events sent since the last
 * check, and what is on disk or in the library cache.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "app/app.hpp"
#include "library/library_cache.hpp"
#include "platform/recycle_bin.hpp"
#include "support/app_fixture.hpp"
#include "support/install_sources.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/world_fixture.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

std::string uuid(int n) { return testing::numbered_uuid(n); }

// Ids are small numbers turned into uuids, so two manifests with the same id are versions of one
// pack. A value in depends adds a dependency on the pack with that number.
std::string manifest(const std::string& name, const std::string& type, int id, Json version = {1, 0, 0},
                     std::optional<int> depends = std::nullopt) {
  return testing::numbered_manifest(name, type, id, std::move(version),
                                    depends ? std::vector<std::string>{uuid(*depends)} : std::vector<std::string>{});
}

// Flattens the items of all files in a reply into "action path" strings, in reply order, so one
// comparison covers both.
Names actions(const Json& reply) {
  Names out;
  for (const auto& file : reply.at("files"))
    for (const auto& item : file.at("installedItems"))
      out.push_back(item.at("action").get<std::string>() + " " + item.at("installPath").get<std::string>());
  return out;
}

class InstallCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = testing::create_test_app(dir_.path());
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
    app_->services().recycle_bin = trash_;
    set("minecraftPath", game().string());
    // Subscribed after the game folder is set, so the recorded list starts with the test's own
    // commands.
    id_ = app_->events().subscribe([this](std::string_view name, const Json&) {
      if (name == "sizes-updated") return;  // from the folder-size worker of a listing
      std::lock_guard lock(mutex_);
      events_.emplace_back(name);
    });
  }
  // The callback uses the mutex and the event list, which are declared after the app and destroyed
  // before it. Unsubscribing here ends its use of them in time.
  void TearDown() override { app_->events().unsubscribe(id_); }

  fs::path game() const { return dir_.path() / "game"; }
  std::string archive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    return testing::write_zip(dir_.path() / "downloads", name, files);
  }
  // A failed assertion leaves only this helper; the calling test runs on with the failure
  // recorded.
  void set(const std::string& key, Json value) {
    auto reply = app_->commands().call("settings_set", Json{{"key", key}, {"value", std::move(value)}});
    ASSERT_TRUE(reply && *reply == true) << key;
  }
  Result<Json> call(const std::string& name, Json args) { return app_->commands().call(name, std::move(args)); }
  // Options have three forms: the default sends an explicit null, a discarded value leaves the key
  // out altogether, and anything else is passed as given.
  Json install(const Names& paths, Json options = nullptr) {
    Json args = {{"filePaths", paths}};
    if (!options.is_discarded()) args["options"] = std::move(options);
    auto reply = call("addons_install", std::move(args));
    // ASSERT macros cannot be used in a function that returns a value, so a refused call is
    // recorded here and a null reply handed back.
    EXPECT_TRUE(reply) << reply.error();
    return reply ? *reply : Json();
  }
  // Takes the recorded names and leaves the list empty, so each check sees only what happened
  // since the previous one.
  Names events() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

  TempDir dir_;
  ScopedEnv env_{{"APPDATA", (dir_.path() / "appdata").string()},
                 {"LOCALAPPDATA", (dir_.path() / "localappdata").string()}};
  std::shared_ptr<platform::RecordingRecycleBin> trash_ = std::make_shared<platform::RecordingRecycleBin>();
  std::unique_ptr<App> app_;
  std::uint64_t id_ = 0;
  std::mutex mutex_;
  Names events_;
};

TEST_F(InstallCommands, AnAddonInstallsAsAPairReinstallsInPlaceAndEveryCallRefreshesTheLibrary) {
  // The behavior pack depends on id 1, the resource pack beside it. That link is what lets the
  // grouped scan below report them as one pair.
  const std::string addon =
      archive("Pair.mcaddon", {{"RP/manifest.json", manifest("Pair Looks", "resources", 1)},
                               {"BP/manifest.json", manifest("Pair Logic", "data", 2, {1, 0, 0}, 1)}});
  const Names installed_paths = {(game() / "resource_packs" / "RP").string(), (game() / "behavior_packs" / "BP").string()};

  const Json first = install({addon});
  EXPECT_EQ(first.at("success"), true);
  EXPECT_EQ(actions(first), (Names{"installed " + installed_paths[0], "installed " + installed_paths[1]}));
  EXPECT_EQ(events(), (Names{"addons-updated", "worlds-updated"}));

  const Json grouped = *call("addons_scan_grouped", Json::object());
  ASSERT_EQ(grouped.at("addonPairs").size(), 1u) << grouped.dump();
  EXPECT_EQ(grouped.at("addonPairs")[0].at("resourcePack").at("path"), installed_paths[0]);
  EXPECT_EQ(grouped.at("addonPairs")[0].at("behaviorPack").at("path"), installed_paths[1]);

  // The same archive again must land in the same two folders as a reinstall, not in new ones
  // beside them.
  const Json again = install({addon});
  EXPECT_EQ(actions(again), (Names{"reinstalled " + installed_paths[0], "reinstalled " + installed_paths[1]}));
  EXPECT_EQ(events(), (Names{"addons-updated", "worlds-updated"}));
  // The scan before the reinstall was cached; the reinstall made it stale.
  EXPECT_TRUE(call("addons_get_cached", Json::object())->is_null());

  // An empty list is a valid argument: it gets a reply with success false, and both update events
  // are still sent.
  const Json failed = install({});
  EXPECT_EQ(failed.at("success"), false);
  EXPECT_EQ(failed.at("message"), "No files were provided for installation.");
  EXPECT_EQ(events(), (Names{"addons-updated", "worlds-updated"}));
}

TEST_F(InstallCommands, DowngradesNeedTheOptionOrTheExactSetting) {
  // Both archives carry id 5 and differ only in version, 1.0.1 against 1.0.0, so installing the
  // second over the first is a downgrade.
  const std::string newer = archive("new.mcpack", {{"manifest.json", manifest("Logic", "data", 5, {1, 0, 1})}});
  const std::string older = archive("old.mcpack", {{"manifest.json", manifest("Logic", "data", 5, {1, 0, 0})}});
  install({newer});

  // Null, no key and an explicit false all hold the downgrade back. A held install leaves 1.0.1 in
  // place, which is why each round meets the same situation.
  for (const Json& options : {Json(nullptr), Json::object(), Json{{"allowDowngrades", false}}}) {
    const Json held = install({older}, options);
    EXPECT_EQ(held.at("files")[0].at("status"), "failed");
    EXPECT_EQ(held.at("files")[0].at("issues")[0].at("code"), "downgrade-confirmation-required");
    EXPECT_EQ(held.at("pendingDowngrades").size(), 1u);
  }
  // Here the options key is missing from the arguments, and the result is the same.
  EXPECT_EQ(install({older}, Json::value_t::discarded).at("pendingDowngrades").size(), 1u);
  set("downgradeBehavior", "Allow");
  // The setting is compared exactly: "Allow" with a capital does not permit the downgrade, while
  // "allow" further down does.
  EXPECT_EQ(install({older}).at("pendingDowngrades").size(), 1u);

  const Json allowed = install({older}, Json{{"allowDowngrades", true}});
  // The key is absent when nothing is held back, not present with an empty list.
  EXPECT_FALSE(allowed.contains("pendingDowngrades"));
  EXPECT_EQ(allowed.at("files")[0].at("installedItems")[0].at("action"), "downgraded");
  EXPECT_EQ(allowed.at("files")[0].at("details")[0], "Downgrade confirmed by user: " + uuid(5) + " 1.0.1 -> 1.0.0");

  // Puts 1.0.1 back. After the confirmed downgrade 1.0.0 is installed, and installing it again
  // would not be a downgrade.
  install({newer});
  set("downgradeBehavior", "allow");
  // No option is given this time, so the setting alone permits it.
  EXPECT_EQ(install({older}).at("files")[0].at("installedItems")[0].at("action"), "downgraded");
}

TEST_F(InstallCommands, SourcesGoToTheTrashOnlyWhenTheSettingIsOn) {
  const std::string pack = archive("Pack.mcpack", {{"manifest.json", manifest("Pack", "resources", 9)}});
  install({pack});
  EXPECT_TRUE(trash_->recycled().empty());
  set("deleteSourceAfterInstall", true);
  install({pack});
  // Exactly one entry, although the archive was installed twice: the first install ran before the
  // setting was on.
  EXPECT_EQ(trash_->recycled(), std::vector<fs::path>{pack});
}

TEST_F(InstallCommands, BadArgumentsFailBeforeAnythingHappens) {
  // In turn: no filePaths, a string instead of a list, a number inside the list, and a valid list
  // with a string where a boolean belongs.
  for (const Json& args : {Json::object(), Json{{"filePaths", "a.mcpack"}},
                           Json{{"filePaths", Json::array({1})}},
                           Json{{"filePaths", Json::array()}, {"options", {{"allowDowngrades", "yes"}}}}}) {
    auto reply = call("addons_install", args);
    ASSERT_FALSE(reply) << args.dump();
    EXPECT_TRUE(reply.error().starts_with("invalid args `")) << reply.error();
  }
  // Unlike the empty list, which is answered and followed by update events, a malformed argument
  // sends none.
  EXPECT_EQ(events(), Names{});
}

TEST_F(InstallCommands, FilterKeepsInstallableKindsInOrder) {
  fs::create_directories(dir_.path() / "Some Folder");
  testing::write_file(dir_.path() / "notes.txt", "x");
  // Files are judged by extension in any case, even if they do not exist, so "/nowhere/A.MCPACK"
  // stays. "/nowhere/.mcpack" goes because a name that only starts with a dot has no extension;
  // the text file and the empty string go too. The existing folder is kept.
  const Names paths = {
      "/nowhere/A.MCPACK",  "/nowhere/.mcpack",         (dir_.path() / "notes.txt").string(),
      "x/pack.mcaddon",     (dir_.path() / "Some Folder").string(), "w.McWorld", "t.mctemplate", "z.zip", "",
  };
  EXPECT_EQ(*call("addons_filter_installable_paths", {{"paths", paths}}),
            Json(Names{"/nowhere/A.MCPACK", "x/pack.mcaddon", (dir_.path() / "Some Folder").string(), "w.McWorld",
                       "t.mctemplate", "z.zip"}));
  EXPECT_EQ(*call("addons_filter_installable_paths", {{"paths", Json::array()}}), Json::array());
  EXPECT_FALSE(call("addons_filter_installable_paths", {{"paths", "a.zip"}}));
  EXPECT_EQ(events(), Names{});
}

TEST_F(InstallCommands, TwoInstallsAtOnceRunOneAfterTheOther) {
  const std::string pack = archive("Pack.mcpack", {{"manifest.json", manifest("Pack", "resources", 11)}});
  auto first = std::async(std::launch::async, [&] { return install({pack}); });
  auto second = std::async(std::launch::async, [&] { return install({pack}); });
  Names seen = {actions(first.get())[0], actions(second.get())[0]};
  // Either thread may get in first, so the results are sorted before they are compared;
  // "installed" sorts before "reinstalled".
  std::sort(seen.begin(), seen.end());
  const std::string target = (game() / "resource_packs" / "Pack").string();
  // One of each shows that the second install saw the finished first one. Had they overlapped,
  // both could have found the target free.
  EXPECT_EQ(seen, (Names{"installed " + target, "reinstalled " + target}));
  Names left;
  for (const auto& entry : fs::directory_iterator(game() / "resource_packs")) left.push_back(entry.path().filename());
  // A single folder also means that no numbered copy or working folder was left beside the pack.
  EXPECT_EQ(left, Names{"Pack"});
}

}  // namespace
}  // namespace tessaline
