// The skin commands through the command table: replies, the library event, sessions touched by
// a save, the two dialogs, and the local-file scheme serving the skin-editor folders.

#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "app/app.hpp"
#include "platform/file_dialogs.hpp"
#include "shell/local_file.hpp"
#include "skins/skin_drafts.hpp"
#include "skins/skin_places.hpp"
#include "skins/skin_sessions.hpp"
#include "skins/skin_test_env.hpp"
#include "support/app_fixture.hpp"
#include "support/encoding.hpp"
#include "support/files.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::reply_text;
using testing::write_file;

// The loop variable is unsigned char, so a byte from 0x80 up becomes a number from 128 to 255 even
// where plain char is signed. The first byte of a PNG, 0x89, goes in as 137; as a negative number
// it would fail the u8 check on imageData.
Json byte_list(std::string_view bytes) {
  Json list = Json::array();
  for (unsigned char b : bytes) list.push_back(b);
  return list;
}

class SkinCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = testing::create_test_app(folders.root());
    ASSERT_TRUE(created);
    app = std::move(*created);
    dialogs = std::make_shared<platform::QueuedFileDialogs>();
    // The fixture and the application share this one queue, so a test can push answers and read
    // back the requests while the application uses it.
    app->services().dialogs = dialogs;
    ASSERT_EQ(reply_text(call("settings_set", {{"key", "minecraftPath"}, {"value", folders.game_text()}})), "true");
    // Subscribing comes after the path is set, so events sent while settings_set runs stay out of
    // the log.
    app->services().events->subscribe([this](std::string_view name, const Json& payload) {
      std::lock_guard lock(mutex);
      log.emplace_back("event " + std::string(name), payload);
    });
  }

  Result<Json> call(std::string_view name, Json args = Json::object()) {
    return app->commands().call(name, std::move(args));
  }

  // The reply is logged after the events the command sent.
  Result<Json> call_logged(std::string_view name, Json args) {
    // The promise turns the callback of route into a blocking call, whichever thread the callback
    // runs on. The log entry is written before set_value, so it is there once this method returns,
    // and the inner scope lets go of the mutex before the waiting test wakes.
    std::promise<Result<Json>> done;
    app->commands().route(name, std::move(args), [&](Result<Json> reply) {
      {
        std::lock_guard lock(mutex);
        // A failed command is logged under the same name, with its error text as the payload.
        log.emplace_back("reply", reply ? *reply : Json(reply.error()));
      }
      done.set_value(std::move(reply));
    });
    return done.get_future().get();
  }

  std::vector<std::string> log_names() {
    std::lock_guard lock(mutex);
    std::vector<std::string> names;
    // The tests compare the whole sequence of names, so these two events are left out and may
    // arrive at any point without upsetting the comparison.
    for (const auto& [name, payload] : log)
      if (name != "event addons-updated" && name != "event worlds-updated") names.push_back(name);
    return names;
  }

  // Declared before app, so the application is destroyed before the folders it was created in.
  testing::SkinTestFolders folders;
  std::unique_ptr<App> app;
  std::shared_ptr<platform::QueuedFileDialogs> dialogs;
  std::mutex mutex;
  // Guarded by mutex. Each entry is either "event " plus the event's name with its payload, or
  // "reply" with the result.
  std::vector<std::pair<std::string, Json>> log;
};

// A draft gets an editor session holding both an autosave and a history, then is saved as a skin.
// The save has to drop the autosave, keep the history and send the library event ahead of its
// reply.
TEST_F(SkinCommandsTest, SavingADraftAnnouncesTheLibraryBeforeReplying) {
  auto draft = call("skin_create", {{"name", "My Skin"}, {"template", "blank"}});
  ASSERT_TRUE(draft) << draft.error();
  const std::string draft_id = draft->at("id");
  Json history = Json::array({Json{{"width", 1}, {"height", 1}, {"data", {1, 2, 3, 4}}}});
  ASSERT_EQ(reply_text(call("skin_save_editor_session",
                            {{"input",
                              {{"skinId", draft_id},
                               {"skinName", "My Skin"},
                               {"skinPath", draft->at("path")},
                               {"modelType", "classic"},
                               {"autosaveData", {137, 80}},
                               {"history", history},
                               {"redoStack", Json::array()}}}})),
            "null");
  {
    // Events from creating the draft and storing its session are dropped here, because the checks
    // below expect the log to start with the save.
    std::lock_guard lock(mutex);
    log.clear();
  }

  // With desiredName and modelType both null, the saved skin takes the name the draft was created
  // with.
  auto saved = call_logged("skin_save_edit", {{"skinId", draft_id},
                                              {"imageData", byte_list(testing::skin_png())},
                                              {"desiredName", nullptr},
                                              {"modelType", nullptr}});
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->at("source"), "pack");
  EXPECT_EQ(saved->at("name"), "My Skin");
  EXPECT_EQ(saved->at("geometry"), "geometry.humanoid.custom");
  EXPECT_EQ(log_names(), (std::vector<std::string>{"event skin:library-changed", "reply"}));
  // The payload of the event is the library itself and already lists the saved skin under the id
  // the reply gives, so a listener has no need to ask for it again.
  const Json library = log.front().second;
  ASSERT_EQ(library.at("packs").size(), 1u);
  EXPECT_EQ(library.at("packs")[0].at("skins")[0].at("id"), saved->at("id"));

  auto session = call("skin_get_editor_session", {{"skinId", draft_id}});
  ASSERT_TRUE(session);
  // The autosave key is gone altogether, not set to null, while the history comes back exactly as
  // it was stored.
  EXPECT_FALSE(session->contains("autosaveData"));
  EXPECT_EQ(session->at("history"), history);
  // The session stays under the draft's id. The saved skin has an id of its own, for which no
  // session exists, and that reads as null, not as an error.
  EXPECT_EQ(reply_text(call("skin_get_editor_session", {{"skinId", saved->at("id")}})), "null");
}

TEST_F(SkinCommandsTest, FailuresSendNothingAndTouchNoSession) {
  write_file(skins::custom_skins_dir() / "Mine.png", testing::skin_png());
  SaveSkinEditorSessionInput input;
  // The id of a custom skin is "custom:" followed by its file name, so this session belongs to the
  // Mine.png written above.
  input.skin_id = "custom:Mine.png";
  input.autosave_data = std::vector<std::uint8_t>{1};
  ASSERT_TRUE(skins::write_skin_editor_session(input));
  {
    std::lock_guard lock(mutex);
    log.clear();
  }

  // This is a well-formed PNG of 128x128, so the refusal is about its size and not its encoding.
  const std::string big = testing::rgba_png(128, 128, testing::pattern_rgba(128, 128));
  EXPECT_EQ(reply_text(call_logged("skin_save_edit", {{"skinId", "custom:Mine.png"}, {"imageData", byte_list(big)}})),
            "error: Invalid skin dimensions. Expected 64x64 or 64x32 PNG.");
  // An id with a pack's uuid before the colon names a pack skin, which is refused by the form of
  // the id; no such pack is set up here.
  EXPECT_EQ(reply_text(call_logged("skin_delete", {{"skinId", "5145e8a7-6e33-4f0e-8f5f-be0d00000001:a.png"}})),
            "error: Only custom skins can be deleted. Pack skins must be removed via pack management.");
  EXPECT_EQ(log_names(), (std::vector<std::string>{"reply", "reply"}));
  // The refused save must leave the autosave in place, or the user's unsaved work would be lost
  // along with the failed attempt.
  EXPECT_TRUE(skins::read_skin_editor_session("custom:Mine.png")->autosave_data);

  EXPECT_EQ(reply_text(call_logged("skin_delete", {{"skinId", "custom:Mine.png"}})), "null");
  // The log was not cleared in between, so the two failed replies still lead. The successful
  // delete adds its event and then its reply.
  EXPECT_EQ(log_names(), (std::vector<std::string>{"reply", "reply", "event skin:library-changed", "reply"}));
  EXPECT_EQ(reply_text(call("skin_get_library")), R"({"packs":[],"customSkins":[]})");
}

TEST_F(SkinCommandsTest, ArgumentsAreReadStrictly) {
  // 256 is one above the largest u8. No skin custom:x.png exists, yet the error is about the
  // argument, so arguments are read before the skin is looked up.
  auto bad_byte = call("skin_save_edit", {{"skinId", "custom:x.png"}, {"imageData", {1, 256}}});
  ASSERT_FALSE(bad_byte);
  EXPECT_EQ(bad_byte.error(), "invalid args `imageData` for command `skin_save_edit`: invalid value: integer `256`, expected u8");
  // The 256 sits inside the data of a history frame, but the error names the top-level argument,
  // input.
  auto bad_frame = call("skin_save_editor_session", {{"input",
                                                      {{"skinId", "a"},
                                                       {"skinName", "a"},
                                                       {"skinPath", "a"},
                                                       {"modelType", "classic"},
                                                       {"history", {{1, 1, {1, 2, 3, 256}}}},
                                                       {"redoStack", Json::array()}}}});
  ASSERT_FALSE(bad_frame);
  EXPECT_TRUE(bad_frame.error().starts_with("invalid args `input` for command `skin_save_editor_session`"))
      << bad_frame.error();
  // "Alex" is a valid string, so it passes the argument reader and is refused by the command
  // itself, without the "invalid args" prefix.
  EXPECT_EQ(reply_text(call("skin_create", {{"name", "x"}, {"template", "Alex"}})),
            "error: Unknown skin template: Alex");
}

TEST_F(SkinCommandsTest, DialogsOpenSkinImagesAndSavePngs) {
  // Queued answers are used up in the order they were pushed, one for each dialog. An empty
  // optional stands for a dismissed dialog, which the open command answers with an empty list.
  dialogs->push(std::nullopt);
  dialogs->push(std::vector<std::string>{"/a/one.png", "/b/two.png"});
  EXPECT_EQ(reply_text(call("dialog_open_skin_image")), "[]");
  EXPECT_EQ(reply_text(call("dialog_open_skin_image")), R"(["/a/one.png","/b/two.png"])");

  const fs::path target = folders.root() / "out.png";
  // Three answers for the three saves below: a file that can be written, a dismissed dialog, and a
  // folder, on which the write must fail.
  dialogs->push(std::vector<std::string>{target.string()});
  dialogs->push(std::nullopt);
  dialogs->push(std::vector<std::string>{folders.root().string()});
  EXPECT_EQ(reply_text(call("dialog_save_skin_png", {{"defaultName", "My: Skin.. "}, {"imageData", {1, 2, 3}}})),
            json::to_compact(Json(target.string())));
  // The three bytes are not a PNG and are still written unchanged, so the save does not check the
  // image.
  EXPECT_EQ(read_file(target), "\x01\x02\x03");
  EXPECT_EQ(reply_text(call("dialog_save_skin_png", {{"defaultName", "..."}, {"imageData", {1}}})), "null");
  EXPECT_EQ(reply_text(call("dialog_save_skin_png", {{"defaultName", ""}, {"imageData", {1}}})),
            "error: Is a directory (os error 21)");

  const auto requests = dialogs->requests();
  // Two open dialogs and three save dialogs make five. The assertion stops the test before the
  // indexing below could run past the end.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[0].kind, platform::DialogKind::OpenFiles);
  EXPECT_EQ(requests[0].title, "");
  EXPECT_EQ(requests[0].filters[0].name, "Skin Images");
  EXPECT_EQ(requests[0].filters[0].extensions, std::vector<std::string>{"png"});
  EXPECT_EQ(requests[2].kind, platform::DialogKind::SaveFile);
  EXPECT_EQ(requests[2].title, "Save Skin PNG");
  // In "My: Skin.. " the colon becomes an underscore, the trailing dots and space go, and the
  // extension is added.
  EXPECT_EQ(requests[2].proposed_name, "My_ Skin.png");
  EXPECT_EQ(requests[2].filters[0].name, "PNG Images");
  // Both "..." and the empty name have nothing left after that trimming, so the fallback name is
  // proposed.
  EXPECT_EQ(requests[3].proposed_name, "skin.png");
  EXPECT_EQ(requests[4].proposed_name, "skin.png");
}

TEST_F(SkinCommandsTest, LocalFilesServeTheSkinEditorFolders) {
  auto draft = skins::create_skin_draft("", "blank");
  ASSERT_TRUE(draft);
  write_file(skins::custom_skins_dir() / "Mine.png", testing::skin_png());
  // This file exists and holds the same image as Mine.png, so its 404 can only come from the
  // folder it lies in.
  write_file(folders.root() / "elsewhere.png", testing::skin_png());
  auto status_of = [&](const fs::path& path) {
    LocalFileRequest request;
    // The path travels as a query value, so it is percent-encoded to keep its special characters
    // from being read as part of the URI.
    request.uri = "local-file://localhost/skin?path=" + encoding::percent_encode(path.string());
    // Answers every header lookup with nothing, as for a request that carries no headers.
    request.header = [](std::string_view) { return std::nullopt; };
    return serve_local_file(app->services(), request).status;
  };
  EXPECT_EQ(status_of(draft->path), 200);
  EXPECT_EQ(status_of(skins::custom_skins_dir() / "Mine.png"), 200);
  EXPECT_EQ(status_of(folders.root() / "elsewhere.png"), 404);
}

}  // namespace
}  // namespace tessaline
