// The cloud-sync commands through the command table of a whole application (signed out: the
// signed-in cases run against the account's rows in the sync tests).

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "support/app_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

using testing::create_simulated_app;
using testing::reply_text;

class SyncCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = create_simulated_app(temp_.path());
    ASSERT_TRUE(created) << created.error();
    app_ = std::move(*created);
  }
  Result<Json> call(std::string_view name, Json args = Json::object()) { return app_.app->commands().call(name, args); }

  // Declared before app_, so the application is destroyed before its folder is.
  TempDir temp_;
  testing::SimulatedApp app_;
};

TEST_F(SyncCommands, TheStatusHasItsKeysInOrder) {
  // The whole text is compared, which pins the key order and shows that a time not yet known is
  // null, not left out. Being signed out does not turn enabled to false.
  EXPECT_EQ(reply_text(call("cloud_sync_status")),
            R"({"queueLength":0,"lastPullAt":null,"lastPushAt":null,"enabled":true})");
}

TEST_F(SyncCommands, SignedOutListsNothingAndSkipsEveryDismissal) {
  EXPECT_EQ(reply_text(call("cloud_sync_list_pack_metadata")), "[]");
  // An empty list, a list of strings and a list of objects all get the same reply. The skip is an
  // ordinary reply with success false, not a command error.
  for (const Json& packs : {Json::array(), Json::array({"a"}), Json::array({Json{{"uuid", "a"}, {"type", "resource"}}})})
    EXPECT_EQ(reply_text(call("cloud_sync_dismiss_pack_metadata", {{"packs", packs}})),
              R"({"message":"Cloud dismiss skipped (not signed in or sync disabled).","removed":0,"success":false})")
        << packs;
}

TEST_F(SyncCommands, PacksMustBeAList) {
  // A missing key and a value of the wrong type are both argument errors even when signed out; for
  // the wrong type only the start of the message is fixed.
  EXPECT_EQ(reply_text(call("cloud_sync_dismiss_pack_metadata")),
            "error: invalid args `packs` for command `cloud_sync_dismiss_pack_metadata`: command "
            "cloud_sync_dismiss_pack_metadata missing required key packs");
  const std::string wrong = reply_text(call("cloud_sync_dismiss_pack_metadata", {{"packs", "x"}}));
  EXPECT_TRUE(wrong.starts_with("error: invalid args `packs` for command `cloud_sync_dismiss_pack_metadata`: "))
      << wrong;
}

}  // namespace
}  // namespace tessaline
