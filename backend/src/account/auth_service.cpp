#include "account/auth_service.hpp"

#include <functional>

#include "account/avatar_presets.hpp"
#include "account/profile_rows.hpp"
#include "account/session_tokens.hpp"
#include "config/event_sink.hpp"
#include "support/log.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {

constexpr std::uint32_t kUsernameAttempts = 5;

CloudAuthState signed_out(std::optional<std::string> reason = std::nullopt) {
  return CloudAuthState{.configured = true, .authenticated = false, .error = std::move(reason)};
}

// Clears the refresh flag however the task ends.
struct FlagReset {
  std::atomic<bool>& flag;
  ~FlagReset() { flag.store(false); }
};

}  // namespace

bool is_configured(const AppEnvConfig& config) {
  return (!config.api_url.empty() && !config.firebase_api_key.empty()) ||
         (!config.supabase_url.empty() && !config.supabase_publishable_key.empty());
}

bool is_network_error(std::string_view text) {
  const std::string lower = text::to_lower(text);
  static constexpr std::string_view kWords[] = {
      "timeout", "timed out", "time-out", "dns", "connection", "connect", "network", "offline", "host",
      "unreachable",
      // libcurl names itself in some of its texts
      "curl", "failed to fetch", "fetch failed", "bad gateway", "gateway timeout", "gateway time-out",
      "service unavailable", "internal server error", "server error", "upstream", "rate limit",
      "too many requests", "status: 5", "http 5", "status 5"};
  for (auto word : kWords)
    if (lower.find(word) != std::string::npos) return true;
  for (int status = 500; status <= 599; ++status)
    if (lower.find(std::to_string(status)) != std::string::npos) return true;
  return false;
}

bool is_network_auth_error(const AuthError& error) {
  if (error.transport) return true;
  // A server that fails answers with a 5xx whatever its text says.
  if (error.status && *error.status >= 500) return true;
  if (is_network_error(error.message)) return true;
  if (error.code && (is_network_error(*error.code) || error.code->starts_with('5'))) return true;
  return error.details && is_network_error(*error.details);
}

std::string reply_error_message(long status, const Json* body) {
  if (body != nullptr && body->is_object()) {
    auto message = body->find("message");
    if (message != body->end() && message->is_string()) return message->get<std::string>();
  }
  return "HTTP " + std::to_string(status);
}

AuthResult<CloudAccountProfile> ensure_profile(AuthBackend& backend, const AuthUser& user) {
  auto row = backend.get_profile(user.id);
  if (!row) return auth_fail(std::move(row.error()));
  if (*row) return profile_from_row(user, **row);

  std::string preset(kDefaultAvatarPreset);
  if (user.user_metadata.is_object()) {
    auto wanted = user.user_metadata.find("avatar_preset");
    if (wanted != user.user_metadata.end() && wanted->is_string()) {
      if (auto accepted = normalize_avatar_preset(wanted->get_ref<const std::string&>())) preset = *accepted;
    }
  }
  const std::string display_name = display_name_from_metadata(user);
  std::optional<AuthError> conflict;
  for (std::uint32_t attempt = 0; attempt < kUsernameAttempts; ++attempt) {
    Json new_row = {{"id", user.id},
                    {"username", username_with_suffix(user, attempt)},
                    {"display_name", display_name},
                    {"avatar_preset", preset},
                    {"avatar_url", nullptr},
                    {"is_private", true}};
    auto created = backend.create_profile(new_row);
    if (created) {
      conflict.reset();
      break;
    }
    if (!is_username_conflict(created.error())) return auth_fail(std::move(created.error()));
    conflict = std::move(created.error());
  }
  if (conflict) return auth_fail(std::move(*conflict));

  auto again = backend.get_profile(user.id);
  if (!again) return auth_fail(std::move(again.error()));
  if (!*again) return auth_fail(AuthError::plain("Profile creation failed"));
  return profile_from_row(user, **again);
}

CloudAuthState resolve_account(bool configured, AuthBackend* backend, AuthStorage& store) {
  if (!configured || backend == nullptr) return CloudAuthState{};
  auto failure = [&](const AuthError& error) -> CloudAuthState {
    if (is_network_auth_error(error)) {
      // Offline: stay signed in from what was stored; the session entry stays.
      if (auto cached = store.cached_auth_state(); cached && cached->authenticated) return *cached;
      if (auto claims = profile_from_session_claims(store)) {
        store.set_cached_auth_state(*claims);
        return *claims;
      }
      return signed_out(error.message);
    }
    if (is_dead_session_error(error.message)) store.set_cached_auth_state(std::nullopt);
    return signed_out(error.message);
  };

  auto user = backend->get_user();
  if (!user) return failure(user.error());
  if (!*user) return signed_out();
  auto profile = ensure_profile(*backend, **user);
  if (!profile) return failure(profile.error());
  return CloudAuthState{.configured = true, .authenticated = true, .profile = std::move(*profile)};
}

std::shared_ptr<AuthService> AuthService::create(Parts parts) {
  std::shared_ptr<AuthService> service(new AuthService(std::move(parts)));
  if (service->backend_) {
    std::weak_ptr<AuthService> weak = service;
    service->backend_->on_session_ended([weak](const AuthError& reason) {
      if (auto self = weak.lock()) self->session_ended(reason);
    });
  }
  return service;
}

AuthService::AuthService(Parts parts)
    : config_(std::move(parts.config)),
      backend_(std::move(parts.backend)),
      store_(std::move(parts.store)),
      events_(std::move(parts.events)),
      clock_(parts.clock ? std::move(parts.clock) : system_clock()),
      spawn_(std::move(parts.spawn)),
      pending_(store_, clock_) {}

std::string AuthService::link_redirect_address() const {
  if (!config_.browser_redirect_url.empty()) return config_.browser_redirect_url;
  if (!config_.auth_redirect_url.empty()) return config_.auth_redirect_url;
  return "tessaline://auth/callback";
}

bool AuthService::uses_email_links() const { return backend_ && backend_->uses_email_links(); }

std::optional<VerificationMethod> AuthService::link_verification_method() const {
  if (uses_email_links()) return VerificationMethod::link;
  return std::nullopt;
}

void AuthService::put_in_cell(const CloudAuthState& state, SteadyTime at) {
  std::lock_guard lock(cell_mutex_);
  cell_state_ = state;
  cell_at_ = at;
}

bool AuthService::write_if_unchanged(std::uint64_t generation, const std::function<void()>& write) {
  std::lock_guard lock(cell_mutex_);
  if (generation != state_generation_) return false;
  write();
  return true;
}

CloudAuthState AuthService::standing_state(const CloudAuthState& fallback) const {
  std::lock_guard lock(cell_mutex_);
  return cell_state_ ? *cell_state_ : fallback;
}

CloudAuthState AuthService::get_auth_state() {
  const SteadyTime start = clock_->steady_now();
  // Every write below is dropped when a sign-in, sign-out or ended session came since this
  // reading: what that change put in place stands.
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(cell_mutex_);
    // An instant after the start (another caller put it there meanwhile) counts as fresh.
    if (cell_state_ && cell_at_ && (*cell_at_ > start || start - *cell_at_ < kAuthStateFreshness))
      return *cell_state_;
    generation = state_generation_;
  }
  auto put = [&](const CloudAuthState& state, std::optional<CloudAuthState> cached, SteadyTime at) {
    if (!write_if_unchanged(generation, [&] {
          store_->set_cached_auth_state(cached);
          cell_state_ = state;
          cell_at_ = at;
        }))
      return standing_state(state);
    return state;
  };
  auto cache_only = [&](const CloudAuthState& state) {
    if (!write_if_unchanged(generation, [&] { store_->set_cached_auth_state(state); })) return standing_state(state);
    return state;
  };

  // A session stored under another configuration is no account of this one.
  if (!configured()) return put(CloudAuthState{}, CloudAuthState{}, clock_->steady_now());

  auto cached = store_->cached_auth_state();
  const bool has_session = store_->get_item(kSessionKey).has_value();
  if (!cached) {
    if (has_session) {
      if (auto claims = profile_from_session_claims(*store_)) {
        CloudAuthState answer = cache_only(*claims);
        spawn_account_refresh();
        return answer;
      }
    }
  } else if (cached->configured == configured()) {
    if (!has_session && cached->authenticated) {
      // The session went away: signed out at once, nothing to ask.
      return put(CloudAuthState{.configured = configured()}, std::nullopt, start);
    }
    CloudAuthState answer = std::move(*cached);
    // A signed-out state that carries its reason stays: the refresh would only bring it back.
    if (has_session && !answer.authenticated && !answer.error) {
      if (auto claims = profile_from_session_claims(*store_)) answer = cache_only(*claims);
    }
    spawn_account_refresh();
    return answer;
  }

  CloudAuthState resolved = resolve_account(configured(), backend_.get(), *store_);
  return put(resolved, resolved, clock_->steady_now());
}

void AuthService::session_ended(const AuthError& reason) {
  // The back end ended the session itself: the page hears of it at once, not when the cell
  // runs out. The back end may be inside a refresh: nothing here calls it.
  const CloudAuthState out = signed_out(reason.message);
  {
    std::lock_guard lock(cell_mutex_);
    ++state_generation_;
    store_->set_cached_auth_state(out);
    cell_state_ = out;
    cell_at_ = clock_->steady_now();
  }
  logf("[auth] the session ended: {}", reason.message);
  if (events_) events_->emit(kAuthStateChangedEvent, json::encode(out));
}

void AuthService::spawn_account_refresh() {
  bool expected = false;
  if (!refreshing_.compare_exchange_strong(expected, true)) return;
  auto self = shared_from_this();
  bool started = false;
  if (spawn_) started = spawn_([self] { self->auth_state_task(); });
  if (!started) refreshing_.store(false);
}

void AuthService::auth_state_task() {
  FlagReset reset{refreshing_};
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(cell_mutex_);
    generation = state_generation_;
  }
  CloudAuthState fresh = resolve_account(configured(), backend_.get(), *store_);
  {
    std::lock_guard lock(cell_mutex_);
    // Signed out or in meanwhile: this answer describes a session that is gone.
    if (generation != state_generation_) return;
    const std::optional<CloudAuthState>& previous = cell_state_;
    bool keep = false;
    if (previous && previous->authenticated && !fresh.authenticated && fresh.error) {
      // A passing failure while the session is still stored: stay signed in.
      keep = store_->get_item(kSessionKey).has_value();
    }
    if (!keep && previous && *previous == fresh) keep = true;
    if (keep) {
      cell_at_ = clock_->steady_now();
      return;
    }
    store_->set_cached_auth_state(fresh);
    cell_state_ = fresh;
    cell_at_ = clock_->steady_now();
  }
  if (events_) events_->emit(kAuthStateChangedEvent, json::encode(fresh));
}

CloudAuthState AuthService::reload_account_state() {
  forget_account_state();
  CloudAuthState resolved = resolve_account(configured(), backend_.get(), *store_);
  store_->set_cached_auth_state(resolved);
  put_in_cell(resolved, clock_->steady_now());
  return resolved;
}

void AuthService::emit_auth_state_changed() {
  CloudAuthState state = get_auth_state();
  if (events_) events_->emit(kAuthStateChangedEvent, json::encode(state));
}

void AuthService::store_account_state(const CloudAuthState& state) {
  std::lock_guard lock(cell_mutex_);
  ++state_generation_;
  store_->set_cached_auth_state(state);
  cell_state_ = state;
  cell_at_ = clock_->steady_now();
}

void AuthService::forget_account_state() {
  std::lock_guard lock(cell_mutex_);
  ++state_generation_;
  cell_state_.reset();
  cell_at_.reset();
  store_->set_cached_auth_state(std::nullopt);
}

AuthResult<std::optional<AuthUser>> AuthService::current_user() {
  if (!backend_) return auth_fail(AuthError::plain(std::string(kNotConfiguredText)));
  return backend_->get_user();
}

std::optional<std::string> AuthService::valid_access_token() {
  if (!configured() || !backend_) return std::nullopt;
  auto token = stored_access_token(*store_);
  if (token && !backend_->access_token_due(*token, clock_->now())) return token;
  auto user = backend_->get_user();
  if (user) return *user ? stored_access_token(*store_) : std::nullopt;
  // The service asked to wait, or cannot be reached: a token it has not yet expired still
  // serves until it runs out, rather than every call reading as signed out meanwhile.
  if (is_network_auth_error(user.error())) {
    auto held = stored_access_token(*store_);
    if (held && !backend_->access_token_expired(*held, clock_->now())) return held;
  }
  return std::nullopt;
}

std::optional<std::string> AuthService::renewed_access_token(std::string_view refused) {
  if (!configured() || !backend_) return std::nullopt;
  // A request made for one account never goes again under another's token: a sign-in may have
  // come while it was on its way.
  auto same_account = [&](const std::optional<std::string>& token) -> std::optional<std::string> {
    if (!token) return std::nullopt;
    auto subject = [](std::string_view text) -> std::optional<std::string> {
      auto claims = access_token_claims(text);
      if (!claims) return std::nullopt;
      return json::text_member(*claims, "sub");
    };
    if (subject(*token) != subject(refused)) return std::nullopt;
    return token;
  };
  // Another request that was refused at the same time may have renewed it already.
  if (auto token = stored_access_token(*store_); token && *token != refused && !backend_->access_token_due(*token, clock_->now()))
    return same_account(token);
  auto renewed = backend_->renew_session();
  if (!renewed) {
    logf("[auth] the refused token could not be renewed: {}", renewed.error().message);
    return std::nullopt;
  }
  if (!*renewed) return std::nullopt;
  return same_account(stored_access_token(*store_));
}

}  // namespace tessaline
