#include "sync/flush.hpp"

#include <gtest/gtest.h>

#include <future>

#include "sync/sync_backend_fixture.hpp"
#include "sync/sync_device.hpp"

namespace tessaline::sync {
namespace {

using namespace testing;
using tessaline::testing::read_file;
using tessaline::testing::write_file;
using namespace std::chrono_literals;
using Op = MemorySyncBackend::Operation;
using Type = SyncQueueOperationType;

constexpr std::chrono::milliseconds kFlushStart{1'740'820'527'042};  // 2025-03-01T09:15:27.042Z
constexpr const char* kLocalTime = "2025-02-01T00:00:00.000Z";  // profile A's updatedAt
constexpr const char* kOpTime = "2025-02-10T00:00:00.000Z";     // every queued operation's stamp

struct FlushLocal {
  std::shared_ptr<MemorySyncBackend> backend = std::make_shared<MemorySyncBackend>();
  Device device{backend, SystemTime(kFlushStart)};

  // Local profile A, as a file left by an earlier run.
  void local_a(const std::string& updated_at = kLocalTime) {
    write_file(device.profiles_file(),
               json::to_compact(Json{{"profiles",
                                      {{{"id", "A"},
                                        {"name", "Local A"},
                                        {"description", "d"},
                                        {"packs", {{{"uuid", "u"}, {"name", "P"}, {"type", "resource"},
                                                    {"version", {1, 2, 3}}}}},
                                        {"createdAt", "2025-01-15T00:00:00.000Z"},
                                        {"updatedAt", updated_at},
                                        {"iconSeed", 9}}}}}));
    device.restart();
  }
  void remote(const std::string& id, const std::string& updated_at, std::optional<std::string> created_at = {}) {
    Json row = profile_row("user-1", id, "Remote " + id, updated_at);
    if (created_at)
      row["created_at"] = *created_at;
    else
      row.erase("created_at");
    backend->put_profile_row("user-1", id, std::move(row));
  }
  std::string row(const std::string& id) const {
    for (const auto& row : backend->profile_rows("user-1"))
      if (row["profile_id"] == id) return json::to_compact(row);
    return "none";
  }
  std::vector<std::string> queue() const {
    std::vector<std::string> out;
    for (const auto& op : device.queue()) out.push_back((op.type == Type::upsert ? "upsert " : "delete ") + op.profile_id);
    return out;
  }
};

std::string tombstone(const std::string& id, const std::string& created_at) {
  return R"({"created_at":")" + created_at + R"(","deleted_at":")" + kOpTime +
         R"(","description":"","packs":[],"profile_id":")" + id + R"(","profile_name":"Deleted Profile","updated_at":")" +
         kOpTime + R"(","user_id":"user-1"})";
}

const std::string kRowA =
    R"({"created_at":"2025-01-15T00:00:00.000Z","deleted_at":null,"description":"d","icon_seed":9,)"
    R"("packs":[{"uuid":"u","name":"P","type":"resource","version":[1,2,3]}],"profile_id":"A",)"
    R"("profile_name":"Local A","updated_at":"2025-02-01T00:00:00.000Z","user_id":"user-1"})";

TEST(Flush, EachOperationAgainstTheAccountsState) {
  auto untouched = [](const std::string& id, const std::string& updated_at, const char* created_at) {
    Json row = profile_row("user-1", id, "Remote " + id, updated_at);
    row["created_at"] = created_at;
    return json::to_compact(row);
  };
  struct Case {
    const char* name;
    std::function<void(FlushLocal&)> setup;
    std::vector<std::pair<Type, std::string>> queue;
    std::vector<std::pair<std::string, std::string>> rows;  // id, row afterwards
    std::vector<std::string> queue_after;
    int metas;
    int writes;
    std::string log;
  };
  const std::vector<Case> cases = {
      {"upsert, no row", [](FlushLocal& f) { f.local_a(); }, {{Type::upsert, "A"}}, {{"A", kRowA}}, {}, 1, 1, ""},
      {"upsert, row as old", [](FlushLocal& f) { f.local_a(); f.remote("A", kLocalTime, "2025-01-01T00:00:00.000Z"); },
       {{Type::upsert, "A"}}, {{"A", kRowA}}, {}, 1, 1, ""},
      {"upsert, row older", [](FlushLocal& f) { f.local_a(); f.remote("A", "2025-01-31T23:59:59.999Z", "x"); },
       {{Type::upsert, "A"}}, {{"A", kRowA}}, {}, 1, 1, ""},
      {"upsert, row newer by 1 ms",
       [](FlushLocal& f) { f.local_a(); f.remote("A", "2025-02-01T00:00:00.001Z", "2025-01-01T00:00:00.000Z"); },
       {{Type::upsert, "A"}}, {{"A", untouched("A", "2025-02-01T00:00:00.001Z", "2025-01-01T00:00:00.000Z")}}, {}, 1, 0,
       ""},
      {"upsert, unreadable local time",
       [](FlushLocal& f) { f.local_a("yesterday"); f.remote("A", "2000-01-01T00:00:00.000Z", "c"); },
       {{Type::upsert, "A"}}, {{"A", untouched("A", "2000-01-01T00:00:00.000Z", "c")}}, {}, 1, 0, ""},
      {"upsert, profile gone here", [](FlushLocal&) {}, {{Type::upsert, "A"}}, {{"A", tombstone("A", kOpTime)}}, {}, 1, 1,
       ""},
      {"delete, no row", [](FlushLocal&) {}, {{Type::del, "B"}}, {{"B", tombstone("B", kOpTime)}}, {}, 1, 1, ""},
      {"delete, row with created_at", [](FlushLocal& f) { f.remote("B", kLocalTime, "2024-12-24T00:00:00.000Z"); },
       {{Type::del, "B"}}, {{"B", tombstone("B", "2024-12-24T00:00:00.000Z")}}, {}, 1, 1, ""},
      {"delete, row without created_at", [](FlushLocal& f) { f.remote("B", kLocalTime); }, {{Type::del, "B"}},
       {{"B", tombstone("B", kOpTime)}}, {}, 1, 1, ""},
      {"delete, row newer", [](FlushLocal& f) { f.remote("B", "2025-02-10T00:00:00.001Z", "c"); }, {{Type::del, "B"}},
       {{"B", untouched("B", "2025-02-10T00:00:00.001Z", "c")}}, {}, 1, 0, ""},
      {"meta fails for the first",
       [](FlushLocal& f) { f.local_a(); f.backend->fail_next(Op::get_profile_meta, "Meta refused."); },
       {{Type::upsert, "A"}, {Type::del, "B"}}, {{"A", "none"}, {"B", tombstone("B", kOpTime)}}, {"upsert A"}, 2, 1,
       "[CloudSync] Failed to process sync operation: Meta refused.\n"},
      {"writes fail for both", [](FlushLocal& f) { f.local_a(); f.backend->fail_next(Op::upsert_profile, "No.", 2); },
       {{Type::del, "B"}, {Type::upsert, "A"}}, {{"A", "none"}, {"B", "none"}}, {"delete B", "upsert A"}, 2, 2,
       "[CloudSync] Failed to process sync operation: No.\n[CloudSync] Failed to process sync operation: No.\n"},
  };
  for (const auto& c : cases) {
    FlushLocal f;
    c.setup(f);
    for (const auto& [type, id] : c.queue) f.device.service->enqueue_sync_operation(type, id, kOpTime);
    f.device.events->clear();
    ::testing::internal::CaptureStderr();
    f.device.flush();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.log) << c.name;
    for (const auto& [id, row] : c.rows) EXPECT_EQ(f.row(id), row) << c.name << " " << id;
    EXPECT_EQ(f.queue(), c.queue_after) << c.name;
    EXPECT_EQ(f.backend->calls(Op::get_profile_meta), c.metas) << c.name;
    EXPECT_EQ(f.backend->calls(Op::upsert_profile), c.writes) << c.name;
    // Set after every flush that worked through a queue, failures included.
    EXPECT_EQ(f.device.service->state().last_push_at(), "2025-03-01T09:15:27.042Z") << c.name;
    EXPECT_EQ(f.device.event_names(), std::vector<std::string>{"cloud-sync:status-changed"}) << c.name;
    EXPECT_EQ(f.backend->calls(Op::list_pack_metadata_brief), 1) << c.name;
  }
}

TEST(Flush, NothingToDoLeavesTheStateAlone) {
  struct Case {
    const char* name;
    std::function<void(FlushLocal&)> setup;
    int pack_runs;
  } cases[] = {
      {"empty queue", [](FlushLocal&) {}, 1},
      {"profile sync off", [](FlushLocal& f) { f.device.settings->profiles = false; f.device.create("P"); }, 1},
      {"sync off", [](FlushLocal& f) { f.device.settings->enabled = false; f.device.create("P"); }, 0},
      {"signed out", [](FlushLocal& f) { f.device.auth->sign_out(); f.device.create("P"); }, 0},
  };
  for (const auto& c : cases) {
    FlushLocal f;
    c.setup(f);
    const auto queue = f.device.queue();
    const auto state_file = f.device.dir.path() / kSyncStateFileName;
    const bool had_file = std::filesystem::exists(state_file);
    f.device.events->clear();
    f.device.flush();
    EXPECT_EQ(f.device.queue(), queue) << c.name;
    EXPECT_EQ(f.device.service->state().last_push_at(), std::nullopt) << c.name;
    EXPECT_EQ(std::filesystem::exists(state_file), had_file) << c.name;
    EXPECT_TRUE(f.device.event_names().empty()) << c.name;
    EXPECT_EQ(f.backend->calls(Op::list_pack_metadata_brief), c.pack_runs) << c.name;
    EXPECT_EQ(f.backend->total_calls(), c.pack_runs) << c.name;
  }
}

// The flush works on a copy: a change queued while it sends stays queued and goes out next time.
TEST(Flush, AnEditMadeDuringTheFlushStaysQueued) {
  FlushLocal f;
  const std::string id = f.device.create("First");
  f.backend->hold(Op::upsert_profile);
  auto flushing = std::async(std::launch::async, [&] { f.device.flush(); });
  ASSERT_TRUE(f.backend->wait_for_calls(Op::upsert_profile, 1, 10s));
  f.device.edit(id, "Second");  // the frozen clock: only the queue's clock tells the two apart
  f.backend->release(Op::upsert_profile);
  flushing.get();
  ASSERT_EQ(f.queue(), std::vector<std::string>{"upsert " + id});
  EXPECT_NE(f.row(id).find("\"First\""), std::string::npos);
  f.device.flush();
  EXPECT_TRUE(f.queue().empty());
  EXPECT_NE(f.row(id).find("\"Second\""), std::string::npos);
}

// A flush asked for while one runs returns at once, and the running one goes once more: each
// operation is sent once, and an edit queued meanwhile (whose flush that was) does not wait.
TEST(Flush, AFlushAskedForDuringAnotherIsDoneByIt) {
  FlushLocal f;
  const std::string p = f.device.create("P");
  f.device.create("Q");
  f.backend->hold(Op::get_profile_meta);
  auto first = std::async(std::launch::async, [&] { f.device.flush(); });
  ASSERT_TRUE(f.backend->wait_for_calls(Op::get_profile_meta, 1, 10s));
  f.device.edit(p, "P2");
  f.device.flush();  // returns at once
  EXPECT_EQ(f.backend->calls(Op::get_profile_meta), 1);
  f.backend->release(Op::get_profile_meta);
  first.get();
  EXPECT_EQ(f.backend->calls(Op::upsert_profile), 3);  // P, Q, then P's edit
  EXPECT_TRUE(f.queue().empty());
  EXPECT_NE(f.row(p).find("\"P2\""), std::string::npos);
  EXPECT_EQ(f.backend->calls(Op::list_pack_metadata_brief), 2);
  // The flag is free again.
  f.device.flush();
  EXPECT_EQ(f.backend->calls(Op::list_pack_metadata_brief), 3);
}

TEST(Flush, APackSyncFailureIsLoggedAndLeavesTheQueueWork) {
  FlushLocal f;
  f.device.create("P");
  f.device.packs->packs = {local_pack("u", "behavior", "2025-01-01T00:00:00.000Z")};
  f.backend->fail_next(Op::upsert_pack_metadata, "Packs refused.");
  ::testing::internal::CaptureStderr();
  f.device.flush();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[CloudSync] Failed to sync pack metadata during flush: Packs refused.\n");
  EXPECT_TRUE(f.queue().empty());
  EXPECT_TRUE(f.device.service->state().last_push_at());
}

}  // namespace
}  // namespace tessaline::sync
