/*
 * Runs PendingCallbacks against an in-memory store and a clock that moves only when a test
 * advances it. Browser flows are registered under a state value and mails under a kind with an
 * address; both wait as entries of one JSON array under kPendingCallbacksKey, and a successful
 * take removes its entry. The tests register, move the clock towards or past an entry's lifetime,
 * then take, look or end. Some read or overwrite the stored text directly, to pin the record's
 * format and what happens to text that does not fit it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "account/auth_store.hpp"
#include "account/pending_callbacks.hpp"
#include "fakes/memory_auth_storage.hpp"

namespace tessaline {
namespace {

using namespace std::chrono;

// Members are built in the order they are declared, so pending has to stay below the store and
// clock it is given. Tests keep both pointers to move time and to see the stored text.
struct Fixture {
  std::shared_ptr<testing::MemoryAuthStorage> store = std::make_shared<testing::MemoryAuthStorage>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  PendingCallbacks pending{store, clock};
};

TEST(PendingCallbacks, ABrowserFlowIsTakenOnceWithinTenMinutes) {
  struct Case {
    seconds after;
    bool taken;
  };
  const Case cases[] = {{seconds(0), true}, {minutes(9) + seconds(59), true}, {minutes(10) + seconds(1), false}};
  for (const auto& c : cases) {
    // A new fixture for each case, so neither an entry nor an advanced clock carries over to the
    // next.
    Fixture f;
    f.pending.register_browser_flow("state-1");
    f.clock->advance(c.after);
    EXPECT_EQ(f.pending.take_browser_flow("state-1"), c.taken) << c.after.count();
    EXPECT_FALSE(f.pending.take_browser_flow("state-1")) << "a second take, " << c.after.count();
  }
}

TEST(PendingCallbacks, OnlyTheRegisteredValueOrKindMatches) {
  Fixture f;
  f.pending.register_browser_flow("state-1");
  f.pending.register_email(EmailCallbackKind::signup, "a@example.test");
  // The takes that must fail come first: the successful ones further down then also show that a
  // miss removes nothing.
  EXPECT_FALSE(f.pending.take_browser_flow("state-2"));
  EXPECT_FALSE(f.pending.take_browser_flow(""));
  EXPECT_FALSE(f.pending.take_browser_flow("signup"));  // a kind is no flow
  EXPECT_FALSE(f.pending.take_email(EmailCallbackKind::recovery));
  EXPECT_TRUE(f.pending.take_email(EmailCallbackKind::signup));
  EXPECT_TRUE(f.pending.take_browser_flow("state-1"));
  // Taking the last entry removes the key itself; no empty array stays behind.
  EXPECT_EQ(f.store->get_item(kPendingCallbacksKey), std::nullopt);
}

TEST(PendingCallbacks, AnEmailRequestLastsADayAndIsTakenOnce) {
  Fixture f;
  f.pending.register_email(EmailCallbackKind::recovery, "a@example.test");
  f.clock->advance(hours(23) + minutes(59));
  EXPECT_TRUE(f.pending.take_email(EmailCallbackKind::recovery));
  EXPECT_FALSE(f.pending.take_email(EmailCallbackKind::recovery));

  // The clock is already 23:59 hours past the start, so this also shows that the day counts from
  // each registration.
  f.pending.register_email(EmailCallbackKind::recovery, "a@example.test");
  f.clock->advance(hours(24) + seconds(1));
  EXPECT_FALSE(f.pending.take_email(EmailCallbackKind::recovery));
}

TEST(PendingCallbacks, TheRecordIsTheDocumentedArrayAndDropsExpiredEntriesWhenWritten) {
  Fixture f;
  const auto start = duration_cast<seconds>(f.clock->now().time_since_epoch()).count();
  f.pending.register_browser_flow("old");
  // Eleven minutes is past a flow's ten, so "old" has to vanish when the mail is written. The
  // mail's "since" is then start + 11 * 60 = start + 660, and its address is stored trimmed and in
  // lower case.
  f.clock->advance(minutes(11));
  f.pending.register_email(EmailCallbackKind::signup, " Ann@Example.TEST ");
  auto stored = json::parse_text(*f.store->get_item(kPendingCallbacksKey));
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, Json::parse(R"([{"kind":"signup","email":"ann@example.test","since":)" +
                                 std::to_string(start + 660) + "}]"));

  // A record that does not read counts as empty and is replaced.
  f.store->set_item(kPendingCallbacksKey, R"({"flow":"x"})");
  EXPECT_FALSE(f.pending.take_browser_flow("x"));
  // Three entries that do not fit: one without "since", one whose flow is a number, one that is no
  // object. None may match or make the take fail hard.
  f.store->set_item(kPendingCallbacksKey, R"([{"flow":"x"},{"flow":7,"since":0},"y"])");
  EXPECT_FALSE(f.pending.take_browser_flow("x"));
}

TEST(PendingCallbacks, OnlyTheNewestMailWaitsAndItEndsWithItsFlowOrASignOut) {
  Fixture f;
  f.pending.register_browser_flow("state-1");
  f.pending.register_email(EmailCallbackKind::signup, "a@example.test");
  EXPECT_EQ(f.pending.email_address(EmailCallbackKind::signup), "a@example.test");
  // A new mail of either kind replaces the one before.
  f.pending.register_email(EmailCallbackKind::recovery, "b@example.test");
  EXPECT_EQ(f.pending.email_address(EmailCallbackKind::signup), std::nullopt);
  EXPECT_EQ(f.pending.email_address(EmailCallbackKind::recovery), "b@example.test");
  EXPECT_TRUE(f.pending.has_email(EmailCallbackKind::recovery)) << "looking takes nothing";

  // Ending a kind that is not waiting must leave the waiting mail of the other kind alone.
  f.pending.end_email(EmailCallbackKind::signup);
  EXPECT_TRUE(f.pending.has_email(EmailCallbackKind::recovery)) << "another kind stays";
  f.pending.end_email(EmailCallbackKind::recovery);
  EXPECT_FALSE(f.pending.take_email(EmailCallbackKind::recovery));
  EXPECT_TRUE(f.pending.has_email(EmailCallbackKind::signup) == false);

  // An entry written before addresses were kept matches no address.
  f.store->set_item(kPendingCallbacksKey, R"([{"kind":"signup","since":)" +
                                              std::to_string(duration_cast<seconds>(f.clock->now().time_since_epoch()).count()) +
                                              "}]");
  // An empty text, not nullopt: the mail still waits, only its address is unknown.
  EXPECT_EQ(f.pending.email_address(EmailCallbackKind::signup), "");

  f.pending.register_email(EmailCallbackKind::signup, "a@example.test");
  f.pending.clear();
  EXPECT_EQ(f.store->get_item(kPendingCallbacksKey), std::nullopt);
  EXPECT_FALSE(f.pending.take_browser_flow("state-1"));
}

// Finding and removing an entry has to be one step under concurrency. If two threads could both
// find it before either removed it, the count would exceed 1.
TEST(PendingCallbacks, ConcurrentTakesOfOneFlowSucceedOnce) {
  Fixture f;
  f.pending.register_browser_flow("state-1");
  std::atomic<int> taken{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] { taken += f.pending.take_browser_flow("state-1") ? 1 : 0; });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(taken.load(), 1);
}

}  // namespace
}  // namespace tessaline
