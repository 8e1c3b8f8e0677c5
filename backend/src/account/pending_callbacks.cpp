#include "account/pending_callbacks.hpp"

#include <mutex>

#include "account/auth_store.hpp"
#include "support/json.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {

// A take is a read and a write of the store: one at a time, so an entry is taken only once.
std::mutex& callbacks_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::string_view kind_text(EmailCallbackKind kind) {
  return kind == EmailCallbackKind::signup ? "signup" : "recovery";
}

std::chrono::seconds lifetime_of(const Json& entry) {
  return entry.contains("flow") ? kBrowserFlowLifetime : kEmailCallbackLifetime;
}

// Alive while younger than its lifetime; a clock set back by less than that keeps it alive.
bool alive(const Json& entry, std::int64_t now) {
  auto since = entry.find("since");
  if (since == entry.end() || !since->is_number_integer()) return false;
  const std::int64_t age = now - since->get<std::int64_t>();
  const std::int64_t lifetime = lifetime_of(entry).count();
  return age < lifetime && age > -lifetime;
}

// The live, well-formed entries; anything else in the store is dropped.
Json live_entries(const std::optional<std::string>& stored, std::int64_t now) {
  Json out = Json::array();
  if (!stored) return out;
  auto parsed = json::parse_text(*stored);
  if (!parsed || !parsed->is_array()) return out;
  for (auto& entry : *parsed) {
    if (!entry.is_object()) continue;
    bool named = (entry.contains("flow") && entry["flow"].is_string()) ||
                 (entry.contains("kind") && entry["kind"].is_string());
    if (named && alive(entry, now)) out.push_back(std::move(entry));
  }
  return out;
}

std::int64_t now_seconds(Clock& clock) {
  return std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
}

}  // namespace

PendingCallbacks::PendingCallbacks(std::shared_ptr<AuthStorage> store, std::shared_ptr<Clock> clock)
    : store_(std::move(store)), clock_(std::move(clock)) {}

void PendingCallbacks::register_browser_flow(std::string_view flow) {
  add(Json{{"flow", std::string(flow)}}, false);
}

void PendingCallbacks::register_email(EmailCallbackKind kind, std::string_view email) {
  add(Json{{"kind", std::string(kind_text(kind))}, {"email", text::to_lower(text::trim(email))}}, true);
}

bool PendingCallbacks::take_browser_flow(std::string_view flow) {
  if (flow.empty()) return false;
  return find("flow", flow, true).has_value();
}

bool PendingCallbacks::take_email(EmailCallbackKind kind) { return find("kind", kind_text(kind), true).has_value(); }

bool PendingCallbacks::has_email(EmailCallbackKind kind) { return find("kind", kind_text(kind), false).has_value(); }

std::optional<std::string> PendingCallbacks::email_address(EmailCallbackKind kind) {
  auto entry = find("kind", kind_text(kind), false);
  if (!entry) return std::nullopt;
  auto email = entry->find("email");
  return email != entry->end() && email->is_string() ? email->get<std::string>() : std::string();
}

void PendingCallbacks::end_email(EmailCallbackKind kind) { remove_all("kind", kind_text(kind)); }

void PendingCallbacks::clear() {
  std::lock_guard lock(callbacks_mutex());
  if (store_->get_item(kPendingCallbacksKey)) store_->remove_item(kPendingCallbacksKey);
}

void PendingCallbacks::add(Json entry, bool replace_emails) {
  std::lock_guard lock(callbacks_mutex());
  const std::int64_t now = now_seconds(*clock_);
  Json entries = live_entries(store_->get_item(kPendingCallbacksKey), now);
  Json kept = Json::array();
  for (auto& old : entries)
    if (!(replace_emails && old.contains("kind"))) kept.push_back(std::move(old));
  entry["since"] = now;
  kept.push_back(std::move(entry));
  store_->set_item(kPendingCallbacksKey, json::to_compact(kept));
}

void PendingCallbacks::remove_all(std::string_view member, std::optional<std::string_view> value) {
  std::lock_guard lock(callbacks_mutex());
  auto stored = store_->get_item(kPendingCallbacksKey);
  if (!stored) return;
  Json kept = Json::array();
  for (auto& entry : live_entries(stored, now_seconds(*clock_))) {
    auto named = entry.find(member);
    const bool matches = named != entry.end() && named->is_string() &&
                         (!value || named->get_ref<const std::string&>() == *value);
    if (!matches) kept.push_back(std::move(entry));
  }
  if (kept.empty()) {
    store_->remove_item(kPendingCallbacksKey);
  } else if (std::string text = json::to_compact(kept); text != *stored) {
    store_->set_item(kPendingCallbacksKey, std::move(text));
  }
}

std::optional<Json> PendingCallbacks::find(std::string_view member, std::string_view value, bool remove) {
  std::lock_guard lock(callbacks_mutex());
  const std::int64_t now = now_seconds(*clock_);
  auto stored = store_->get_item(kPendingCallbacksKey);
  if (!stored) return std::nullopt;
  Json entries = live_entries(stored, now);
  std::optional<Json> found;
  Json kept = Json::array();
  for (auto& entry : entries) {
    auto named = entry.find(member);
    if (!found && named != entry.end() && named->is_string() && named->get_ref<const std::string&>() == value) {
      found = entry;
      continue;
    }
    kept.push_back(std::move(entry));
  }
  // A refused link leaves the store as it was.
  if (!found || !remove) return found;
  if (kept.empty()) {
    store_->remove_item(kPendingCallbacksKey);
  } else if (std::string text = json::to_compact(kept); text != *stored) {
    store_->set_item(kPendingCallbacksKey, std::move(text));
  }
  return found;
}

}  // namespace tessaline
