#include "shell/deep_link.hpp"

#include "shell/shell_services.hpp"
#include "backup/connection/oauth.hpp"
#include "platform/window_port.hpp"
#include "support/sleeper.hpp"
#include "support/task_pool.hpp"
#include "support/url.hpp"

namespace tessaline {
namespace {

constexpr auto kRepeatWindow = std::chrono::milliseconds(1500);

bool is_scheme_url(std::string_view text) {
  auto url = Url::parse(text);
  return url && url->scheme() == kDeepLinkScheme;
}

}  // namespace

bool PendingDeepLinkState::accept(const std::string& url) {
  std::lock_guard lock(last_mutex_);
  auto now = clock_->steady_now();
  if (last_ && last_->first == url && now - last_->second < kRepeatWindow) return false;
  last_ = std::pair{url, now};
  return true;
}

bool PendingDeepLinkState::queue_if_not_ready(const std::string& url) {
  std::lock_guard lock(queue_mutex_);
  if (ready_.load()) return false;
  queue_.push_back(url);
  return true;
}

std::vector<std::string> PendingDeepLinkState::mark_ready_and_take() {
  std::lock_guard lock(queue_mutex_);
  ready_.store(true);
  {
    // Queued URLs were remembered when they arrived; replaying them must not count as a repeat.
    std::lock_guard last_lock(last_mutex_);
    last_.reset();
  }
  std::vector<std::string> taken;
  taken.swap(queue_);
  return taken;
}

bool is_storage_callback(std::string_view text) { return backup::parse_callback_url(text); }

void handle_deep_link_url(ShellServices& services, const std::string& url) {
  if (!services.deep_links) return;
  if (!services.deep_links->accept(url)) return;
  if (services.deep_links->queue_if_not_ready(url)) return;
  ShellServices* s = &services;
  if (!services.blocking || !services.blocking->post([s, url] { process_deep_link_callback(*s, url); }))
    process_deep_link_callback(services, url);
}

void process_deep_link_callback(ShellServices& services, const std::string& url) {
  if (is_storage_callback(url)) {
    if (auto port = services.storage_callbacks) port->handle_storage_callback(url);
  } else if (auto port = services.account_callbacks) {
    port->handle_account_callback(url);
  }
}

void replay_deep_link_url(ShellServices& services, const std::string& url) {
  if (!services.deep_links || !services.deep_links->accept(url)) return;
  process_deep_link_callback(services, url);
}

void mark_interface_ready(ShellServices& services) {
  std::vector<std::string> held = services.deep_links->mark_ready_and_take();
  auto on_ready = services.hooks.interface_ready;
  ShellServices* s = &services;
  std::function<void()> replay = [s, held = std::move(held), on_ready] {
    if (on_ready) on_ready();
    // One after the other, in the order they arrived.
    for (const auto& url : held) replay_deep_link_url(*s, url);
  };
  if (services.timers) replay = services.timers->track_task(std::move(replay));
  if (!services.blocking || !services.blocking->post(replay)) replay();
}

void on_second_instance(ShellServices& services, const std::vector<std::string>& args, const std::string&) {
  if (auto window = services.window) (void)window->bring_to_front();
  // The first link is handed on directly; the desktop's new-URL event for all links of the
  // scheme follows, and its copy of that first link is dropped as a repeat.
  for (const auto& arg : args) {
    if (arg.starts_with("tessaline://")) {
      handle_deep_link_url(services, arg);
      break;
    }
  }
  for (const auto& arg : args)
    if (is_scheme_url(arg)) handle_deep_link_url(services, arg);
}

void route_start_urls(ShellServices& services, const std::vector<std::string>& args) {
  for (const auto& arg : args)
    if (is_scheme_url(arg)) handle_deep_link_url(services, arg);
}

}  // namespace tessaline
