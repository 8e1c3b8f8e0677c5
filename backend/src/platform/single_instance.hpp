#pragma once

// One running instance per user: the first start listens on a Unix socket in the runtime
// folder and holds the instance lock beside it until it has ended; a later start hands its
// arguments and working folder over that socket and ends. An instance that is leaving (an update
// may still be installing) answers so: the later start then waits for the lock and starts itself.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "support/result.hpp"

namespace tessaline::platform {

struct SecondStart {
  std::vector<std::string> args;
  std::string working_dir;
};

class SingleInstance {
 public:
  struct Forwarded {};
  using Outcome = std::variant<std::unique_ptr<SingleInstance>, Forwarded>;

  // Becomes the running instance, or forwards `mine` to the one already running; waits while the
  // running one is leaving. Fails when the socket cannot be made (the caller then runs without
  // the guard).
  static Result<Outcome> acquire(const std::filesystem::path& runtime_dir, const std::string& identifier,
                                 const SecondStart& mine);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Receives every later start, on the listener's thread; starts that arrived before a
  // handler was set are handed to it at once, in order.
  void on_second_start(std::function<void(const SecondStart&)> handler);
  // From now on later starts are turned away ("leaving"): they wait until this instance is
  // destroyed and then start on their own. `turned_away` runs on the listener's thread for each.
  void leave(std::function<void()> turned_away = {});
  const std::filesystem::path& socket_path() const { return socket_path_; }

 private:
  SingleInstance(std::filesystem::path socket_path, int listen_fd, int wake_fd, int lock_fd);
  void loop();
  void receive(int fd);

  std::filesystem::path socket_path_;
  int listen_fd_;
  int wake_fd_;
  int lock_fd_;
  std::mutex mutex_;
  std::function<void(const SecondStart&)> handler_;
  bool leaving_ = false;
  std::function<void()> turned_away_;
  std::vector<SecondStart> waiting_;
  std::thread thread_;
};

}  // namespace tessaline::platform
