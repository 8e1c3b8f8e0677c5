// The account commands that need no back end, and the arguments of those still to come.

#include <gtest/gtest.h>

#include <httplib.h>
#include <webp/decode.h>

#include <thread>

#include "account/avatar_presets.hpp"
#include "app/app.hpp"
#include "host/serve.hpp"
#include "shell/local_file.hpp"
#include "support/app_fixture.hpp"
#include "support/encoding.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::reply_text;

// Commands whose bodies come later still read their arguments exactly.
TEST(AccountCommands, RecordArgumentsAreReadWithTheRecordsOwnTexts) {
  TempDir dir;
  auto app = testing::create_test_app(dir.path());
  ASSERT_TRUE(app) << app.error();
  struct Case {
    const char* command;
    const char* args;
    std::string error;  // the whole text, or a start ending in "…"
  };
  // The rows cover a wrongly cased member (`Email` does not count as `email`), a string in place
  // of an object, a missing `input` key, and a fraction where an integer is expected. When several
  // fields are absent, the text names one of them: the empty password reset input is reported for
  // `email`.
  const Case cases[] = {
      {"auth_sign_in", R"({"input":{"Email":"a@b.c","password":"p"}})",
       "invalid args `input` for command `auth_sign_in`: missing field `email`"},
      {"auth_sign_up", R"({"input":{"email":"a@b.c","password":"p","username":"u"}})",
       "invalid args `input` for command `auth_sign_up`: missing field `displayName`"},
      {"auth_sign_in", R"({"input":"a@b.c"})",
       "invalid args `input` for command `auth_sign_in`: invalid type: string \"a@b.c\", expected struct "
       "CloudSignInInput"},
      {"auth_sign_in", "{}", "invalid args `input` for command `auth_sign_in`: command auth_sign_in missing required key input"},
      {"auth_update_profile", R"({"updates":{"avatarUrl":5}})",
       "invalid args `updates` for command `auth_update_profile`: data did not match any variant of untagged enum "
       "OptionalNullable"},
      {"auth_confirm_password_reset", R"({"input":{}})",
       "invalid args `input` for command `auth_confirm_password_reset`: missing field `email`"},
      {"feedback_submit", R"({"input":{"rating":3.5,"appVersion":"v","platform":"p"}})",
       "invalid args `input` for command `feedback_submit`: invalid type: floating point `3.5`, expected i32"},
      {"install_report_submit", R"({"input":{"sourceFile":"/x","appVersion":"v","platform":"p"}})",
       "invalid args `input` for command `install_report_submit`: missing field `issues`"},
  };
  // These calls go straight to the command table, with no HTTP between, so the error compared is
  // exactly what the command layer returned.
  for (const auto& c : cases) {
    auto reply = (*app)->commands().call(c.command, Json::parse(c.args));
    ASSERT_FALSE(reply) << c.command << " " << c.args << " " << reply_text(reply);
    const std::string ellipsis = "…";
    if (c.error.ends_with(ellipsis)) {
      // The marker takes more than one byte in UTF-8, so its own size() is cut off rather than one
      // character.
      const std::string start = c.error.substr(0, c.error.size() - ellipsis.size());
      EXPECT_EQ(reply.error().substr(0, start.size()), start) << reply.error();
    } else {
      EXPECT_EQ(reply.error(), c.error);
    }
  }
  // Readable arguments reach the command, whose refusals are replies.
  auto refused = (*app)->commands().call("feedback_submit", Json::parse(R"({"input":{"rating":7,"appVersion":"v","platform":"p"}})"));
  // A rating of 7 is a valid integer, so reading succeeds and the range check answers. That answer
  // is a value holding a message, not an error like those in the table.
  ASSERT_TRUE(refused) << refused.error();
  EXPECT_EQ((*refused)["message"], "Please choose a rating between 1 and 5 stars.");
}

// Runs a real application behind its HTTP host on the loopback address. A test calls start() once
// before it uses client_; TearDown() then ends the server thread.
class ServedAccountCommandsTest : public ::testing::Test {
 protected:
  void start(std::optional<fs::path> avatars) {
    AppOptions options{AppEnvConfig{}};
    options.data_dir = dir_.path() / "data";
    // With nullopt the option stays unset and the application picks its own folder; a test that
    // passes a path decides which images exist.
    options.avatar_dir = std::move(avatars);
    auto created = App::create(std::move(options));
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
    host_ = std::make_unique<host::ServeHost>(*app_, host::ServeOptions{});
    // Binding comes before the thread starts, so a failure to bind is reported here and port()
    // already has its value when the client is built below.
    auto port = host_->bind();
    ASSERT_TRUE(port) << port.error();
    thread_ = std::thread([this] { host_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", host_->port());
    client_->set_read_timeout(10, 0);
  }
  // stop() has to come first, because join() waits until run() returns. A std::thread destroyed
  // while still joinable ends the process. Both checks allow for a start() that gave up halfway.
  void TearDown() override {
    if (host_) host_->stop();
    if (thread_.joinable()) thread_.join();
  }
  httplib::Headers auth() const { return {{"X-Tessaline-Token", host_->token()}}; }
  Json built_in() {
    auto res = client_->Post("/ipc/avatars_get_built_in", auth(), "{}", "application/json");
    EXPECT_TRUE(res);
    // A null value is returned when no reply came, so the caller's array or size check fails
    // instead of reading a missing response. ASSERT macros cannot be used here, as they need a
    // function returning void.
    if (!res) return Json();
    EXPECT_EQ(res->status, 200) << res->body;
    return Json::parse(res->body);
  }

  // Members are destroyed in reverse order: the host goes before the application it was given by
  // reference, and the application before the folder holding its data.
  TempDir dir_;
  std::unique_ptr<App> app_;
  std::unique_ptr<host::ServeHost> host_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(ServedAccountCommandsTest, TheSevenAreListedInOrderAndServedAsWebp) {
  start(std::nullopt);  // the program's own resource folder
  Json list = built_in();
  ASSERT_TRUE(list.is_array());
  // The sizes must match before the loop, which uses one index for both lists.
  ASSERT_EQ(list.size(), kAvatarPresets.size());
  for (std::size_t i = 0; i < kAvatarPresets.size(); ++i) {
    const auto& entry = list[i];
    SCOPED_TRACE(kAvatarPresets[i].id);
    EXPECT_EQ(entry["id"], kAvatarPresets[i].id);
    EXPECT_EQ(entry["label"], kAvatarPresets[i].label);
    ASSERT_TRUE(entry["path"].is_string());
    const std::string path = entry["path"];
    // The folder in front of the file name depends on where the resources lie, so just the ending
    // is compared.
    EXPECT_TRUE(path.ends_with(kAvatarPresets[i].file)) << path;

    auto res = client_->Get("/local-file/icon?path=" + encoding::percent_encode(path), auth());
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/webp");
    // Our own drawings: 256 × 256, lossless.
    WebPBitstreamFeatures features{};
    // WebPGetFeatures reads the bitstream header without decoding the pixels, which is enough for
    // the size and the format.
    ASSERT_EQ(WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(res->body.data()), res->body.size(), &features),
              VP8_STATUS_OK);
    EXPECT_EQ(features.width, 256);
    EXPECT_EQ(features.height, 256);
    EXPECT_EQ(features.format, 2);  // lossless
  }
}

TEST_F(ServedAccountCommandsTest, ARepeatedArgumentOrMemberTakesTheLastValue) {
  start(std::nullopt);
  // The body is sent as raw text because a Json object holds one value per key, so building it
  // here would drop the repetitions under test.
  auto call = [&](const char* body) {
    auto res = client_->Post("/ipc/auth_sign_in", auth(), body, "application/json");
    return res ? res->body : std::string("no reply");
  };
  // This refusal comes from the command itself, so receiving it proves that the arguments were
  // read.
  const std::string read = R"({"success":false,"message":"Cloud auth is not configured."})";
  // The first `input` would fail for want of `email`, and in the next call the first `email` is a
  // number. Both succeed because the later value replaces the earlier one before types are
  // checked.
  EXPECT_EQ(call(R"({"input":{"Email":"a@b.c"},"input":{"email":"a@b.c","password":"p"}})"), read);
  EXPECT_EQ(call(R"({"input":{"email":1,"email":"a@b.c","password":"p"}})"), read);
  EXPECT_EQ(call(R"({"input":{"email":"a@b.c","password":"p","remember":true}})"), read) << "unknown members are skipped";
  // The same rule in the other direction: a good object followed by a string fails, since the
  // string is what remains.
  EXPECT_EQ(call(R"({"input":{"email":"a@b.c","password":"p"},"input":"x"})"),
            "invalid args `input` for command `auth_sign_in`: invalid type: string \"x\", expected struct "
            "CloudSignInInput");
}

TEST_F(ServedAccountCommandsTest, MissingImagesGiveNullPathsAndAreNotServed) {
  const fs::path folder = dir_.path() / "avatars";
  // Two presets get no file. The others get four bytes that are no complete image, so a path in
  // the list shows that the file is there, not that it can be decoded.
  for (const auto& preset : kAvatarPresets)
    if (preset.id != "alex" && preset.id != "ice") testing::write_file(folder / preset.file, "RIFF");
  const fs::path outside = dir_.path() / "secret.webp";
  testing::write_file(outside, "RIFF");
  start(folder);

  Json list = built_in();
  ASSERT_EQ(list.size(), 7u);
  for (const auto& entry : list) {
    // Compared both ways: the two without a file must have a null path, and the rest must have
    // one.
    const bool missing = entry["id"] == "alex" || entry["id"] == "ice";
    EXPECT_EQ(entry["path"].is_null(), missing) << entry.dump();
  }
  auto served = client_->Get("/local-file/icon?path=" + encoding::percent_encode((folder / "void_walker.webp").string()),
                             auth());
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  // This file exists beside the avatar folder, so its refusal is due to where it lies and not to a
  // missing file.
  auto refused = client_->Get("/local-file/icon?path=" + encoding::percent_encode(outside.string()), auth());
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->status, 200);
}

TEST(AvatarPresets, PresetIdsAreExactAfterTrimming) {
  // Trimming covers tabs and the no-break space U+00A0 as well as plain spaces. Case still counts,
  // and text that is empty after trimming gives nullopt.
  EXPECT_EQ(normalize_avatar_preset(" ice "), "ice");
  EXPECT_EQ(normalize_avatar_preset("\u00a0fire\t"), "fire");
  EXPECT_EQ(normalize_avatar_preset("Ice"), std::nullopt);
  EXPECT_EQ(normalize_avatar_preset(""), std::nullopt);
  EXPECT_EQ(normalize_avatar_preset("   "), std::nullopt);
  EXPECT_EQ(normalize_avatar_preset(std::nullopt), std::nullopt);
  const AvatarPreset* fire = built_in_avatar_entry("fire");
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->label, "Nether Flare");
  EXPECT_EQ(fire->file, "nether_flare.webp");
  EXPECT_EQ(built_in_avatar_entry("lava"), nullptr);
  // Without a folder every path is null, the list stays complete.
  for (const auto& avatar : collect_built_in_avatars(std::nullopt)) EXPECT_EQ(avatar.path, std::nullopt) << avatar.id;
}

}  // namespace
}  // namespace tessaline
