#include "platform/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os_error.hpp"
#include "support/json.hpp"
#include "support/log.hpp"
#include "support/unique_fd.hpp"

namespace tessaline::platform {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxMessage = 1 << 20;

Result<sockaddr_un> address_of(const fs::path& path) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path) return fail("the runtime folder's path is too long for a socket");
  std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
  return address;
}

void set_timeout(int fd, int seconds) {
  timeval tv {seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string read_all(int fd, std::size_t limit) {
  std::string out;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    if (out.size() > limit) break;
  }
  return out;
}

constexpr std::string_view kTakenReply = "ok\n";
constexpr std::string_view kLeavingReply = "leaving\n";

enum class Handover { taken, leaving, nobody };

// Hands the start to the running instance: taken, turned away by one that is leaving, or nobody
// listens there.
Handover forward(const sockaddr_un& address, const SecondStart& mine) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return Handover::nobody;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return Handover::nobody;
  set_timeout(fd.get(), 5);
  Json message = Json::object();
  message["args"] = mine.args;
  message["cwd"] = mine.working_dir;
  send_all(fd.get(), json::to_compact(message));
  ::shutdown(fd.get(), SHUT_WR);
  // Waits for the acknowledgement so the running instance has the arguments before this ends.
  return read_all(fd.get(), 16) == kLeavingReply ? Handover::leaving : Handover::taken;
}

bool lock_exclusively(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

Result<SingleInstance::Outcome> SingleInstance::acquire(const fs::path& runtime_dir, const std::string& identifier,
                                                        const SecondStart& mine) {
  fs::path socket_path = runtime_dir / (identifier + ".sock");
  fs::path lock_path = runtime_dir / (identifier + ".lock");
  fs::path instance_lock_path = runtime_dir / (identifier + ".instance.lock");
  auto address = address_of(socket_path);
  if (!address) return fail(address.error());

  // Two starts at the same moment decide one after the other.
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.get() < 0) return fail(os_error_text(errno));
  if (!lock_exclusively(lock.get())) return fail(os_error_text(errno));

  if (forward(*address, mine) == Handover::taken) return Outcome(Forwarded{});

  // The instance lock is held by a running instance until it has ended, its install at exit
  // included: a start that was turned away waits here, and what it sweeps at start-up is then
  // no longer in use. The process ending frees it whatever way it ends.
  UniqueFd instance_lock(::open(instance_lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (instance_lock.get() < 0) return fail(os_error_text(errno));
  if (!lock_exclusively(instance_lock.get())) return fail(os_error_text(errno));

  // Nothing listens: a socket left by an ended instance is stale.
  ::unlink(socket_path.c_str());
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.get() < 0) return fail(os_error_text(errno));
  mode_t old_mask = ::umask(0077);
  int bound = ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  int saved = errno;
  ::umask(old_mask);
  if (bound != 0) return fail(os_error_text(saved));
  if (::listen(listener.get(), 8) != 0) return fail(os_error_text(errno));
  int wake = ::eventfd(0, EFD_CLOEXEC);
  if (wake < 0) return fail(os_error_text(errno));
  return Outcome(std::unique_ptr<SingleInstance>(
      new SingleInstance(socket_path, listener.release(), wake, instance_lock.release())));
}

SingleInstance::SingleInstance(fs::path socket_path, int listen_fd, int wake_fd, int lock_fd)
    : socket_path_(std::move(socket_path)), listen_fd_(listen_fd), wake_fd_(wake_fd), lock_fd_(lock_fd) {
  thread_ = std::thread([this] { loop(); });
}

SingleInstance::~SingleInstance() {
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wake_fd_, &one, sizeof one);
  thread_.join();
  ::close(listen_fd_);
  ::close(wake_fd_);
  ::unlink(socket_path_.c_str());
  // Last: a start waiting for it finds nothing of this instance left.
  ::close(lock_fd_);
}

void SingleInstance::leave(std::function<void()> turned_away) {
  std::lock_guard lock(mutex_);
  leaving_ = true;
  turned_away_ = std::move(turned_away);
}

void SingleInstance::on_second_start(std::function<void(const SecondStart&)> handler) {
  std::vector<SecondStart> waiting;
  {
    std::lock_guard lock(mutex_);
    handler_ = handler;
    waiting.swap(waiting_);
  }
  for (const auto& start : waiting) handler(start);
}

void SingleInstance::loop() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    receive(fd);
    ::close(fd);
  }
}

void SingleInstance::receive(int fd) {
  // Only this user's own processes may hand over a start.
  ucred peer {};
  socklen_t length = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) return;
  set_timeout(fd, 2);
  std::string text = read_all(fd, kMaxMessage);
  std::function<void()> turned_away;
  bool leaving = false;
  {
    std::lock_guard lock(mutex_);
    leaving = leaving_;
    turned_away = turned_away_;
  }
  send_all(fd, leaving ? kLeavingReply : kTakenReply);
  if (leaving) {
    if (turned_away) turned_away();
    return;
  }
  if (text.size() > kMaxMessage) return;
  auto parsed = json::parse_text(text);
  if (!parsed || !parsed->is_object()) return;
  SecondStart start;
  if (auto args = parsed->find("args"); args != parsed->end() && args->is_array()) {
    for (const auto& arg : *args)
      if (arg.is_string()) start.args.push_back(arg.get<std::string>());
  }
  if (auto cwd = parsed->find("cwd"); cwd != parsed->end() && cwd->is_string()) start.working_dir = cwd->get<std::string>();

  std::function<void(const SecondStart&)> handler;
  {
    std::lock_guard lock(mutex_);
    if (!handler_) {
      waiting_.push_back(std::move(start));
      return;
    }
    handler = handler_;
  }
  handler(start);
}

}  // namespace tessaline::platform
