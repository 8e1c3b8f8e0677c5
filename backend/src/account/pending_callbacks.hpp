#pragma once

// The sign-in flows this application started and still waits for. A callback link signs the
// app in only when it matches one: a browser sign-in or identity link (its random state, for 10
// minutes) or an e-mail that was requested here ("signup", "recovery"; 24 hours). Each entry is
// taken once. An e-mail entry is bound to the address it was sent to, and only the newest e-mail
// request waits: a new one, the end of its flow by another road and a sign-out end the older.
//
// Kept in the account store under "tessaline_pending_callbacks" as a JSON array of
// {"flow": value, "since": Unix seconds} and {"kind": kind, "email": address, "since": ...};
// expired entries go at the next write (a registration or a successful take).

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/time.hpp"

namespace tessaline {

class AuthStorage;

enum class EmailCallbackKind { signup, recovery };

inline constexpr std::chrono::seconds kBrowserFlowLifetime{10 * 60};
inline constexpr std::chrono::seconds kEmailCallbackLifetime{24 * 60 * 60};

class PendingCallbacks {
 public:
  explicit PendingCallbacks(std::shared_ptr<AuthStorage> store, std::shared_ptr<Clock> clock = system_clock());

  void register_browser_flow(std::string_view flow);
  // Replaces any e-mail entry waiting: only the newest request's link may act.
  void register_email(EmailCallbackKind kind, std::string_view email);

  // True once for a live entry; the entry is gone afterwards. A miss writes nothing.
  bool take_browser_flow(std::string_view flow);
  bool take_email(EmailCallbackKind kind);
  // Whether a live entry of the kind waits; nothing is taken.
  bool has_email(EmailCallbackKind kind);
  // The address a live entry of the kind was sent to (lower case); empty for an entry kept
  // without one. Nothing is taken.
  std::optional<std::string> email_address(EmailCallbackKind kind);
  // Ends the entries of the kind (its flow was completed another way).
  void end_email(EmailCallbackKind kind);
  // Ends every entry: the user signed out.
  void clear();

 private:
  void add(Json entry, bool replace_emails);
  // The first live entry whose `member` is `value`, removed from the store when `remove`.
  std::optional<Json> find(std::string_view member, std::string_view value, bool remove);
  void remove_all(std::string_view member, std::optional<std::string_view> value);

  std::shared_ptr<AuthStorage> store_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace tessaline
