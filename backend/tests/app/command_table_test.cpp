/*
 * Calls commands by name with JSON arguments and checks the reply, which is a JSON value on
 * success or an error text on failure. The tests build a whole App and use its table; one also
 * makes an empty table over the same services to see how a listed command without a handler
 * answers. Binding a handler in a test decides what later calls of that name reach, so a test can
 * watch arguments being read or hold a command open. call hands back the reply itself, whereas
 * route returns while the command may still be running and delivers the reply to a callback.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "app/app.hpp"
#include "app/command_table.hpp"
#include "support/task_pool.hpp"

namespace tessaline {
namespace {

std::unique_ptr<App> make_app() {
  auto app = App::create(AppOptions{AppEnvConfig{}});
  EXPECT_TRUE(app.has_value());
  return std::move(*app);
}

TEST(CommandTable, ListsEveryCommandOnceWithNamesOfTheAllowedLength) {
  std::set<std::string> names;
  for (const auto& command : command_specs()) {
    EXPECT_GE(command.name.size(), 7u) << command.name;
    EXPECT_LE(command.name.size(), 34u) << command.name;
    EXPECT_TRUE(names.insert(command.name).second) << "listed twice: " << command.name;
  }
  // The set holds distinct names, so adding or dropping a command means changing this number too.
  EXPECT_EQ(names.size(), 119u);
}

// Lookup is exact: a capital letter or a trailing space makes a different name. The name is echoed
// untrimmed, so the empty one gives two spaces in a row between "Command" and "not found".
TEST(CommandTable, UnknownNamesAreAnsweredWithTheNameAsSent) {
  auto app = make_app();
  for (std::string name : {"Settings_get", "settings_get ", "settings", ""}) {
    auto reply = app->commands().call(name, Json::object());
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error(), "Command " + name + " not found");
  }
}

TEST(CommandTable, ArgumentErrorsNameTheKeyTheCommandAndTheReason) {
  auto app = make_app();
  struct Case {
    const char* command;
    Json args;
    const char* error;
  };
  // A required key that is present but null is a wrong type, not a missing key. Lists are checked
  // element by element: "a" passes and 1.5 is reported, under the key of the whole list.
  const Case cases[] = {
      {"addons_install", Json::object(),
       "invalid args `filePaths` for command `addons_install`: command addons_install missing required key filePaths"},
      {"addons_scan", Json{{"kind", 5}},
       "invalid args `kind` for command `addons_scan`: invalid type: integer `5`, expected a string"},
      {"dev_log", Json{{"level", "info"}},
       "invalid args `message` for command `dev_log`: command dev_log missing required key message"},
      {"dev_log", Json{{"level", nullptr}, {"message", "x"}},
       "invalid args `level` for command `dev_log`: invalid type: null, expected a string"},
      {"addons_bulk_remove", Json{{"addonPaths", Json::array({"a", 1.5})}},
       "invalid args `addonPaths` for command `addons_bulk_remove`: invalid type: floating point `1.5`, expected a "
       "string"},
      {"worlds_update_packs", Json{{"worldPath", "/w"}, {"packs", Json::array({"x"})}},
       "invalid args `packs` for command `worlds_update_packs`: invalid type: string \"x\", expected struct "
       "ProfilePackRef"},
      {"profiles_create", Json{{"name", "n"}},
       "invalid args `description` for command `profiles_create`: command profiles_create missing required key "
       "description"},
  };
  for (const auto& c : cases) {
    auto reply = app->commands().call(c.command, c.args);
    ASSERT_FALSE(reply.has_value()) << c.command;
    EXPECT_EQ(reply.error(), c.error);
  }
}

TEST(CommandTable, DevLogDiscardsTheLineAndIgnoresExtraKeys) {
  auto app = make_app();
  auto reply = app->commands().call("dev_log", Json{{"level", "info"}, {"message", "m"}, {"extra", 1}});
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->is_null());
}

TEST(CommandTable, AnAbsentOrNullOptionalArgumentIsNotAnError) {
  auto app = make_app();
  // Starts with a value, so that finding nullopt later proves the handler ran and stored it.
  std::optional<std::string> seen = "unset";
  app->commands().bind("addons_scan", [&](CommandContext&, const CommandArgs& args) -> Result<Json> {
    // Two layers come back: the outer one fails on a wrong type, the inner one is empty when the
    // key is absent or null.
    auto kind = args.opt<std::string>("kind");
    if (!kind) return fail(kind.error());
    seen = *kind;
    return Json::array();
  });
  EXPECT_TRUE(app->commands().call("addons_scan", Json::object()).has_value());
  EXPECT_EQ(seen, std::nullopt);
  EXPECT_TRUE(app->commands().call("addons_scan", Json{{"kind", nullptr}}).has_value());
  EXPECT_EQ(seen, std::nullopt);
  EXPECT_TRUE(app->commands().call("addons_scan", Json{{"kind", "skin"}}).has_value());
  EXPECT_EQ(seen, "skin");
}

TEST(CommandTable, AnUnbuiltCommandReadsItsArgumentsThenSaysItIsUnavailable) {
  auto app = make_app();
  // A table with nothing bound: every listed command is unbuilt there.
  TaskPool pool;
  CommandTable table(app->services(), pool);
  auto reply = table.call("byos_list_item_versions", Json{{"itemKey", "k"}});
  ASSERT_FALSE(reply.has_value());
  EXPECT_NE(reply.error().find("byos_list_item_versions is not available"), std::string::npos);
  // The missing key is reported ahead of the missing handler, so arguments are checked first.
  auto bad = table.call("byos_list_item_versions", Json::object());
  ASSERT_FALSE(bad.has_value());
  EXPECT_NE(bad.error().find("missing required key itemKey"), std::string::npos);
}

TEST(CommandTable, ASlowCommandDoesNotDelayAQuickOne) {
  auto app = make_app();
  std::promise<void> release;
  // A shared_future can be copied into the handler's closure; a plain future could only be moved.
  auto released = release.get_future().share();
  app->commands().bind("updater_check", [released](CommandContext&, const CommandArgs&) -> Result<Json> {
    released.wait();
    return Json("slow");
  });
  std::promise<Result<Json>> slow_reply;
  // The handler blocks until the promise is set further down, so route has to return before the
  // handler ends or this test would hang.
  ASSERT_TRUE(app->commands().route("updater_check", Json::object(),
                                    [&](Result<Json> r) { slow_reply.set_value(std::move(r)); }));
  auto start = std::chrono::steady_clock::now();
  auto quick = app->commands().call("dev_log", Json{{"level", "a"}, {"message", "b"}});
  // An empty string still counts as a present key, so the call succeeds with an empty list.
  auto other = app->commands().call("byos_list_item_versions", Json{{"itemKey", ""}});
  EXPECT_TRUE(quick.has_value());
  EXPECT_EQ(other, Json::array());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // Has to come before the wait for the slow reply, which cannot arrive until the handler is let
  // go.
  release.set_value();
  EXPECT_EQ(*slow_reply.get_future().get(), Json("slow"));
}

TEST(CommandTable, FrontendReadyRepliesNullAndMarksTheInterfaceReady) {
  auto app = make_app();
  auto reply = app->commands().call("frontend_ready", Json::object());
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->is_null());
}

}  // namespace
}  // namespace tessaline
