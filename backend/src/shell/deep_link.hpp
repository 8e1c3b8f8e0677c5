#pragma once

// Deep links: URLs of the application's scheme arriving from the command line, a second start
// or the desktop. An immediate repeat is dropped, URLs wait until the interface is ready, then
// each is handled in a task of its own: storage-connection callbacks go to the storage port,
// every other URL of the scheme to the account port.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/time.hpp"

namespace tessaline {

struct ShellServices;

inline constexpr std::string_view kDeepLinkScheme = "tessaline";

// Completes a pending storage connection from "tessaline://byos/callback?..." and reports
// "byos:connect-result". Filled by the storage-connection service.
class StorageCallbackPort {
 public:
  virtual ~StorageCallbackPort() = default;
  virtual void handle_storage_callback(const std::string& url) = 0;
};

// Processes an account callback (sign-in, confirmation, reset) and reports "auth:callback".
// Filled by the account service, which acts only on a flow it started itself.
class AccountCallbackPort {
 public:
  virtual ~AccountCallbackPort() = default;
  virtual void handle_account_callback(const std::string& url) = 0;
};

class PendingDeepLinkState {
 public:
  explicit PendingDeepLinkState(std::shared_ptr<Clock> clock = system_clock()) : clock_(std::move(clock)) {}

  bool is_ready() const { return ready_.load(); }
  // The repeat filter: false when the same URL was accepted less than 1.5 s ago (the earlier
  // time is kept); otherwise remembers this URL with the current moment.
  bool accept(const std::string& url);
  // Queues the URL while the interface is not ready; false (nothing queued) once it is.
  bool queue_if_not_ready(const std::string& url);
  // Marks the interface ready, forgets the last URL and takes the queue, as one step against
  // queue_if_not_ready: a URL is either taken here or finds the flag set.
  std::vector<std::string> mark_ready_and_take();

 private:
  std::shared_ptr<Clock> clock_;
  std::atomic<bool> ready_{false};
  std::mutex queue_mutex_;
  std::vector<std::string> queue_;
  std::mutex last_mutex_;
  std::optional<std::pair<std::string, SteadyTime>> last_;
};

// Whether a URL is a storage-connection callback: its host is "byos" or its path begins with
// "/byos/callback".
bool is_storage_callback(std::string_view url);

// Filter, queue, or start the URL's processing on a blocking worker. Never fails.
void handle_deep_link_url(ShellServices& services, const std::string& url);
// The processing of one URL: to the storage port or the account port; without the port the
// URL ends here.
void process_deep_link_callback(ShellServices& services, const std::string& url);
// A held URL handed on after frontend_ready: the repeat filter, then its processing on the
// calling thread.
void replay_deep_link_url(ShellServices& services, const std::string& url);
// frontend_ready: marks the interface ready, then in a task of its own runs the interface_ready
// hook and replays the held URLs one after the other in arrival order.
void mark_interface_ready(ShellServices& services);
// The URLs of the scheme among the arguments the process was started with.
void route_start_urls(ShellServices& services, const std::vector<std::string>& args);
// A later start of the program: its URLs of the scheme are routed (the repeat filter drops the
// second copy of the first one) and the window comes to the front.
void on_second_instance(ShellServices& services, const std::vector<std::string>& args, const std::string& working_dir);

}  // namespace tessaline
