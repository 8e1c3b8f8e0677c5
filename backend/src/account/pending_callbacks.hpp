#pragma once

// The sign-in flows this application started and still waits for. A callback link signs the
// app in only when it matches one: a browser sign-in or identity link (its random state, for 10
// minutes) or an e-mail that was requested here ("signup", "recovery"; 24 hours). Each entry is
// taken once.
//
// Kept in the account store under "tessaline_pending_callbacks" as a JSON array of
// {"flow": value, "since": Unix seconds} and {"kind": kind, "since": ...}; expired entries go at
// the next write (a registration or a successful take).

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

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
  void register_email(EmailCallbackKind kind);

  // True once for a live entry; the entry is gone afterwards. A miss writes nothing.
  bool take_browser_flow(std::string_view flow);
  bool take_email(EmailCallbackKind kind);
  // Whether a live entry of the kind waits; nothing is taken.
  bool has_email(EmailCallbackKind kind);

 private:
  void add(std::string_view member, std::string_view value);
  bool take(std::string_view member, std::string_view value, bool remove = true);

  std::shared_ptr<AuthStorage> store_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace tessaline
