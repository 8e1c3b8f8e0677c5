#include "account/session_carry_over.hpp"

#include <charconv>
#include <cstdio>

#include <fmt/format.h>

#include "account/auth_backend_firebase.hpp"
#include "account/auth_backend_supabase.hpp"
#include "account/auth_service.hpp"
#include "account/session_tokens.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {

// Both old keys go together, the session first.
void remove_old_keys(AuthStorage& store) {
  store.remove_item(kSessionKey);
  store.remove_item(kCarryOverSinceKey);
}

CarryOverOutcome run_steps(const CarryOverTask& task) {
  AuthStorage& old_store = *task.old_store;
  FirebaseAuthBackend& backend = *task.new_backend;
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(task.clock->now().time_since_epoch()).count();

  if (!old_store.get_item(kSessionKey)) return CarryOverOutcome::nothing;
  if (backend.has_session()) {
    remove_old_keys(old_store);
    return CarryOverOutcome::nothing;
  }
  // A sign-in or sign-out from here on is the user's own choice, which the old session may not undo.
  const std::uint64_t generation = backend.session_generation();

  std::optional<std::int64_t> since;
  if (auto text = old_store.get_item(kCarryOverSinceKey)) since = parse_signed_decimal(*text);
  if (since) {
    // A first attempt in the future counts as recent; the subtraction cannot overflow then.
    if (*since < now && static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(*since) >
                            static_cast<std::uint64_t>(kCarryOverWindow.count())) {
      remove_old_keys(old_store);
      return CarryOverOutcome::dropped;
    }
  } else {
    old_store.set_item(kCarryOverSinceKey, std::to_string(now));
  }

  // The old back end read its session from the same text when it was built.
  std::optional<StoredSessionTokens> held;
  if (auto text = old_store.get_item(kSessionKey)) held = read_stored_session(*text);
  if (!held || !held->refresh_token) {
    remove_old_keys(old_store);
    return CarryOverOutcome::dropped;
  }
  if (auto refreshed = task.old_backend->refresh_session(); !refreshed) {
    if (old_store.get_item(kSessionKey)) return CarryOverOutcome::later;
    remove_old_keys(old_store);
    return CarryOverOutcome::dropped;
  }

  std::optional<std::string> access_token;
  if (auto text = old_store.get_item(kSessionKey))
    if (auto value = json::parse_text(*text); value && value->is_object())
      if (auto it = value->find("access_token"); it != value->end() && it->is_string())
        access_token = it->get<std::string>();
  if (!access_token || access_token->empty()) {
    remove_old_keys(old_store);
    return CarryOverOutcome::dropped;
  }

  http::Request trade;
  trade.method = "POST";
  trade.url = backend.api_base() + "/auth/migrate-session";
  trade.json(Json{{"accessToken", *access_token}});
  auto traded = backend.client().send(trade);
  if (!traded) return CarryOverOutcome::later;
  auto trade_reply = read_json_reply(*traded);
  if (!trade_reply) {
    if (trade_reply.error().code == "gone") {
      remove_old_keys(old_store);
      return CarryOverOutcome::dropped;
    }
    return CarryOverOutcome::later;
  }
  std::optional<std::string> custom_token;
  if (trade_reply->is_object())
    if (auto it = trade_reply->find("customToken"); it != trade_reply->end() && it->is_string())
      custom_token = it->get<std::string>();
  if (!custom_token) return CarryOverOutcome::later;  // unexpected_reply_error

  http::Request sign_in;
  sign_in.method = "POST";
  sign_in.url = fmt::format("{}/accounts:signInWithCustomToken?key={}", backend.endpoints().identity_toolkit,
                            backend.api_key());
  sign_in.json(Json{{"token", *custom_token}, {"returnSecureToken", true}});
  auto signed_in = backend.client().send(sign_in);
  if (!signed_in) return CarryOverOutcome::later;
  auto sign_in_reply = read_json_reply(*signed_in);
  if (!sign_in_reply) return CarryOverOutcome::later;
  // A session the user made (or ended) meanwhile wins.
  auto user_acted = [&] { return backend.has_session() || backend.session_generation() != generation; };
  if (user_acted()) {
    remove_old_keys(old_store);
    return CarryOverOutcome::nothing;
  }
  backend.store().remove_item(kPendingSignupKey);
  if (!backend.firebase_store_tokens(*sign_in_reply, generation)) {
    if (!user_acted()) return CarryOverOutcome::later;
    remove_old_keys(old_store);
    return CarryOverOutcome::nothing;
  }
  remove_old_keys(old_store);
  return CarryOverOutcome::moved;
}

}  // namespace

std::string_view carry_over_outcome_name(CarryOverOutcome outcome) {
  switch (outcome) {
    case CarryOverOutcome::nothing: return "Nothing";
    case CarryOverOutcome::moved: return "Moved";
    case CarryOverOutcome::later: return "Later";
    case CarryOverOutcome::dropped: return "Dropped";
  }
  return "Nothing";
}

std::optional<std::int64_t> parse_signed_decimal(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // Parsed with its sign so that the lowest value fits.
  std::string signed_text = (negative ? "-" : "") + std::string(digits);
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
  if (error != std::errc() || end != signed_text.data() + signed_text.size()) return std::nullopt;
  return value;
}

CarryOverOutcome session_carry_over_task(const CarryOverTask& task) {
  const CarryOverOutcome outcome = run_steps(task);
  const std::string line = fmt::format("[auth] session carry-over: {}\n", carry_over_outcome_name(outcome));
  if (task.report) {
    task.report(line);
  } else {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
  if (outcome == CarryOverOutcome::moved && task.account) {
    task.account->forget_account_state();
    task.account->emit_auth_state_changed();
  }
  return outcome;
}

bool start_session_carry_over(CarryOverStart start) {
  const auto file = start.data_dir / kHostedAuthStoreFile;
  std::error_code error;
  if (text::trim(start.config.supabase_url).empty() || !std::filesystem::exists(file, error)) return false;
  auto old_store = load_auth_store(file, start.store_options);
  if (!old_store->get_item(kSessionKey)) return false;
  auto old_backend = std::make_shared<HostedAuthBackend>(start.config, old_store);
  CarryOverTask task{
      .old_store = std::move(old_store),
      .old_backend = std::move(old_backend),
      .new_backend = std::move(start.backend),
      .account = std::move(start.account),
      .clock = start.clock ? std::move(start.clock) : system_clock(),
      .report = std::move(start.report),
  };
  auto body = [task = std::move(task)] { (void)session_carry_over_task(task); };
  return start.spawn ? start.spawn(std::move(body)) : false;
}

}  // namespace tessaline
