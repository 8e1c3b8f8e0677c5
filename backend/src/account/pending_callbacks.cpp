#include "account/pending_callbacks.hpp"

#include <mutex>

#include "account/auth_store.hpp"
#include "support/json.hpp"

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

}  // namespace

PendingCallbacks::PendingCallbacks(std::shared_ptr<AuthStorage> store, std::shared_ptr<Clock> clock)
    : store_(std::move(store)), clock_(std::move(clock)) {}

void PendingCallbacks::register_browser_flow(std::string_view flow) { add("flow", flow); }

void PendingCallbacks::register_email(EmailCallbackKind kind) { add("kind", kind_text(kind)); }

bool PendingCallbacks::take_browser_flow(std::string_view flow) {
  if (flow.empty()) return false;
  return take("flow", flow);
}

bool PendingCallbacks::take_email(EmailCallbackKind kind) { return take("kind", kind_text(kind)); }

bool PendingCallbacks::has_email(EmailCallbackKind kind) { return take("kind", kind_text(kind), false); }

void PendingCallbacks::add(std::string_view member, std::string_view value) {
  std::lock_guard lock(callbacks_mutex());
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(clock_->now().time_since_epoch()).count();
  Json entries = live_entries(store_->get_item(kPendingCallbacksKey), now);
  Json entry = Json::object();
  entry[std::string(member)] = std::string(value);
  entry["since"] = now;
  entries.push_back(std::move(entry));
  store_->set_item(kPendingCallbacksKey, json::to_compact(entries));
}

bool PendingCallbacks::take(std::string_view member, std::string_view value, bool remove) {
  std::lock_guard lock(callbacks_mutex());
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(clock_->now().time_since_epoch()).count();
  auto stored = store_->get_item(kPendingCallbacksKey);
  if (!stored) return false;
  Json entries = live_entries(stored, now);
  bool found = false;
  Json kept = Json::array();
  for (auto& entry : entries) {
    auto named = entry.find(member);
    if (!found && named != entry.end() && named->is_string() && named->get_ref<const std::string&>() == value) {
      found = true;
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
