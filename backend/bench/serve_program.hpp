#pragma once

// The real program as a user's page drives it: `tessaline --serve --port 0` started on folders
// of the benchmark's own, its commands called through the serve host (`POST /ipc/<name>` with
// the page token), its events read from `/events`, and what the process cost: peak resident
// memory and CPU time, read from /proc while it runs and from its rusage when it ends.
//
// The child inherits this process's CPU affinity, so a benchmark started under `taskset` runs the
// program on the same cores as the standard tool it is compared with.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "support/json.hpp"

#ifndef TESSALINE_BINARY
#define TESSALINE_BINARY "tessaline"
#endif

namespace tessaline::bench {

// How the program is started: the folders it keeps everything in (empty members default to
// folders below `home`), an endpoints file naming the hosted services' addresses (none when
// empty), further environment entries and arguments after `--serve --port 0`.
struct ProgramStart {
  std::filesystem::path home;
  std::filesystem::path appdata;  // the game's folders live below it; home/appdata by default
  std::filesystem::path tmpdir;   // home by default
  std::filesystem::path endpoints;
  std::vector<std::string> env;   // NAME=value
  std::vector<std::string> args;  // for example {"--dialog-script", file}
};

// A file path as the "path" value of a local-file address: letters, digits and "/._-" as they are,
// every other byte percent-encoded.
inline std::string local_file_path_value(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The game folder the program finds below its APPDATA folder.
inline std::filesystem::path game_folder_in(const std::filesystem::path& appdata) {
  return appdata / "Minecraft Bedrock" / "Users" / "Shared" / "games" / "com.mojang";
}

// Its data folder there.
inline std::filesystem::path data_folder_in(const std::filesystem::path& appdata) {
  return appdata / "com.tessaline.app";
}

// What the process has cost so far (or in all, once it ended).
struct ProcessUsage {
  long peak_rss_kib = 0;
  double user_ms = 0;
  double system_ms = 0;
  double cpu_ms() const { return user_ms + system_ms; }
};

// What a process has read and written so far, from /proc/<pid>/io: `chars` through every read
// and write call (sockets included), `disk` what it wrote to files (counted when the pages are
// dirtied, so a file rewritten and replaced before it reaches the disk still counts).
struct ProcessIo {
  std::uint64_t read_chars = 0;
  std::uint64_t written_chars = 0;
  std::uint64_t written_to_files = 0;
};

inline ProcessIo process_io(pid_t pid) {
  ProcessIo io;
  std::ifstream file("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  std::uint64_t value = 0;
  while (file >> name >> value) {
    if (name == "rchar:") io.read_chars = value;
    else if (name == "wchar:") io.written_chars = value;
    else if (name == "write_bytes:") io.written_to_files = value;
  }
  return io;
}

// The resident memory of a process now, in KiB.
inline long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  return 0;
}

// One event of the stream: its name and payload.
struct ProgramEvent {
  std::string name;
  Json payload;
};

// The program's event stream, open from construction: every event it sends is kept until taken.
class ProgramEvents {
 public:
  ProgramEvents(int port, const std::string& token) : client_(std::make_unique<httplib::Client>("127.0.0.1", port)) {
    client_->set_read_timeout(std::chrono::hours(1));
    reader_ = std::thread([this, token] {
      std::string pending;
      client_->Get("/events", {{"X-Tessaline-Token", token}}, [this, &pending](const char* data, std::size_t size) {
        pending.append(data, size);
        for (std::size_t end; (end = pending.find("\n\n")) != std::string::npos;) {
          const std::string frame = pending.substr(0, end);
          pending.erase(0, end + 2);
          if (frame.starts_with(": connected")) {
            std::lock_guard lock(mutex_);
            connected_ = true;
            changed_.notify_all();
          }
          if (!frame.starts_with("data: ")) continue;
          auto parsed = json::parse_text(frame.substr(6));
          if (!parsed || !parsed->is_object()) continue;
          std::lock_guard lock(mutex_);
          events_.push_back({parsed->value("event", std::string()), parsed->value("payload", Json())});
          changed_.notify_all();
        }
        return true;
      });
      std::lock_guard lock(mutex_);
      ended_ = true;
      changed_.notify_all();
    });
    // Events sent before the stream is registered would be lost: wait for its first frame.
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return connected_ || ended_; });
  }
  ~ProgramEvents() {
    client_->stop();
    if (reader_.joinable()) reader_.join();
  }
  ProgramEvents(const ProgramEvents&) = delete;
  ProgramEvents& operator=(const ProgramEvents&) = delete;

  bool connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
  }

  // Takes the events up to and including the first named `name` whose payload `accept` takes, waiting
  // up to `limit` for it: that event's payload, or none.
  std::optional<Json> wait_for(const std::string& name, const std::function<bool(const Json&)>& accept,
                               std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      while (!events_.empty()) {
        ProgramEvent event = std::move(events_.front());
        events_.pop_front();
        if (event.name == name && (!accept || accept(event.payload))) return std::move(event.payload);
      }
      if (ended_) return std::nullopt;
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && events_.empty()) return std::nullopt;
    }
  }

 private:
  std::unique_ptr<httplib::Client> client_;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ProgramEvent> events_;
  bool connected_ = false;
  bool ended_ = false;
};

class ServeProgram {
 public:
  // Starts the program and waits up to 30 s for the line that gives its address.
  explicit ServeProgram(ProgramStart start) : start_(std::move(start)) {
    namespace fs = std::filesystem;
    if (start_.appdata.empty()) start_.appdata = start_.home / "appdata";
    if (start_.tmpdir.empty()) start_.tmpdir = start_.home;
    fs::create_directories(start_.appdata);
    fs::create_directories(start_.tmpdir);
    std::vector<std::string> env = {"HOME=" + start_.home.string(),
                                    "XDG_DATA_HOME=" + (start_.home / "data").string(),
                                    "XDG_CONFIG_HOME=" + (start_.home / "config").string(),
                                    "XDG_RUNTIME_DIR=" + start_.home.string(),
                                    "TMPDIR=" + start_.tmpdir.string(),
                                    "APPDATA=" + start_.appdata.string(),
                                    "LOCALAPPDATA=" + (start_.home / "localappdata").string(),
                                    "PATH=/usr/bin:/bin"};
    if (!start_.endpoints.empty()) env.push_back("TESSALINE_ENDPOINTS=" + start_.endpoints.string());
    // A program built with the sanitizers reads how to report from these.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    env.insert(env.end(), start_.env.begin(), start_.env.end());
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    const std::string errors = (start_.home / "serve.err").string();
    const std::string cwd = start_.home.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // The child starts as one started from a shell would: no signal held back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::vector<std::string> words = {TESSALINE_BINARY, "--serve", "--port", "0"};
    words.insert(words.end(), start_.args.begin(), start_.args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string& program = words.front();
    const auto begin = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    if (spawned != 0) {
      pid_ = -1;
      ::close(out[0]);
      return;
    }
    output_ = out[0];
    // The start line names the address and the page token; a child that ends first has failed.
    static const std::regex line(R"(tessaline: serving http://127\.0\.0\.1:(\d+)/\?token=([^\s&]+))");
    std::string text;
    std::smatch match;
    char chunk[512];
    while (!std::regex_search(text, match, line)) {
      pollfd ready{output_, POLLIN, 0};
      const int waited = ::poll(&ready, 1, 30'000);
      if (waited <= 0) return;
      const ssize_t n = ::read(output_, chunk, sizeof chunk);
      if (n <= 0) return;
      text.append(chunk, static_cast<std::size_t>(n));
    }
    start_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    port_ = std::stoi(match[1]);
    token_ = match[2];
    // Whatever the program prints later is read and dropped, so that it never blocks on a full pipe.
    drain_ = std::thread([fd = output_] {
      char sink[4096];
      while (::read(fd, sink, sizeof sink) > 0) {
      }
    });
  }

  ~ServeProgram() { stop(); }
  ServeProgram(const ServeProgram&) = delete;
  ServeProgram& operator=(const ServeProgram&) = delete;

  bool started() const { return port_ > 0; }
  pid_t pid() const { return pid_; }
  // Its address's port and the page token, for requests of other kinds than commands.
  int port() const { return port_; }
  const std::string& token() const { return token_; }
  // From the start to the line that gives the address, in milliseconds.
  double start_ms() const { return start_ms_; }
  const ProgramStart& start() const { return start_; }
  // What the program wrote to its error output so far.
  std::string errors() const {
    std::ifstream in(start_.home / "serve.err");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // A command with its JSON arguments, as the page calls it: the JSON reply, or the error text of
  // a refused call (in `error` when given).
  std::optional<Json> call(const std::string& name, const Json& args = Json::object(), std::string* error = nullptr,
                           std::chrono::seconds limit = std::chrono::seconds(600)) const {
    auto body = call_text(name, args, error, limit);
    if (!body) return std::nullopt;
    auto parsed = json::parse_text(body->empty() ? std::string("null") : *body);
    if (!parsed) {
      if (error) *error = "reply is not JSON: " + parsed.error();
      return std::nullopt;
    }
    return std::move(*parsed);
  }

  // The same with the reply's text as it came, for a benchmark that times the program's answer
  // and reads the reply afterwards.
  std::optional<std::string> call_text(const std::string& name, const Json& args = Json::object(),
                                       std::string* error = nullptr,
                                       std::chrono::seconds limit = std::chrono::seconds(600)) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(limit);
    client.set_write_timeout(limit);
    auto response =
        client.Post("/ipc/" + name, {{"X-Tessaline-Token", token_}}, json::to_compact(args), "application/json");
    if (!response) {
      if (error) *error = "no reply: " + httplib::to_string(response.error());
      return std::nullopt;
    }
    if (response->status != 200) {
      if (error) *error = std::to_string(response->status) + " " + response->body;
      return std::nullopt;
    }
    return std::move(response->body);
  }

  // Opens the event stream; events sent from then on are kept until taken.
  std::unique_ptr<ProgramEvents> listen() const { return std::make_unique<ProgramEvents>(port_, token_); }

  // What the running process has cost so far: its peak resident memory (since the start or the
  // last reset) and the CPU time of all its threads, ended ones included.
  ProcessUsage usage() const {
    if (ended_) return final_;
    ProcessUsage usage;
    const std::string proc = "/proc/" + std::to_string(pid_);
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("VmHWM:")) usage.peak_rss_kib = std::atol(line.c_str() + 6);
    std::ifstream stat_file(proc + "/stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    // Fields after the command name, which may hold spaces: utime and stime are the 12th and 13th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    const double tick_ms = 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    for (int i = 1; i <= 13 && fields >> field; ++i) {
      if (i == 12) usage.user_ms = std::stod(field) * tick_ms;
      if (i == 13) usage.system_ms = std::stod(field) * tick_ms;
    }
    return usage;
  }

  // The CPU time of all its threads so far, ended ones included, in milliseconds (finer than the
  // ticks of usage()); what it spent in all once it ended.
  double cpu_ms() const { return ended_ ? final_.cpu_ms() : process_cpu_ms(pid_); }

  // Runs `work` (calls to the program) and gives how long it took and the CPU time the program
  // spent meanwhile, so a command that keeps one core busy shows as such.
  template <typename Work>
  CommandCost measure(Work&& work) const {
    CommandCost cost;
    const double cpu_before = cpu_ms();
    const auto begin = std::chrono::steady_clock::now();
    const bool ok = work();
    cost.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    cost.cpu_ms = cpu_ms() - cpu_before;
    cost.peak_rss_kib = usage().peak_rss_kib;
    cost.exit_status = ok ? 0 : 1;
    return cost;
  }

  // Starts the peak resident memory afresh from what the process holds now; false when the
  // system does not allow it.
  bool reset_peak_rss() const {
    std::ofstream clear("/proc/" + std::to_string(pid_) + "/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
  }

  // Ends the program as a signal from the user would (SIGTERM; SIGKILL after 15 s) and gives what
  // it cost in all.
  ProcessUsage stop() {
    if (pid_ <= 0 || ended_) return final_;
    ::kill(pid_, SIGTERM);
    int status = 0;
    struct rusage usage {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    pid_t waited = 0;
    while ((waited = ::wait4(pid_, &status, WNOHANG, &usage)) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (waited == 0) {
      ::kill(pid_, SIGKILL);
      ::wait4(pid_, &status, 0, &usage);
    }
    ended_ = true;
    final_.peak_rss_kib = usage.ru_maxrss;
    final_.user_ms = static_cast<double>(usage.ru_utime.tv_sec) * 1000.0 + usage.ru_utime.tv_usec / 1000.0;
    final_.system_ms = static_cast<double>(usage.ru_stime.tv_sec) * 1000.0 + usage.ru_stime.tv_usec / 1000.0;
    if (drain_.joinable()) drain_.join();
    if (output_ >= 0) ::close(output_);
    output_ = -1;
    return final_;
  }

 private:
  ProgramStart start_;
  pid_t pid_ = -1;
  int output_ = -1;
  int port_ = 0;
  std::string token_;
  double start_ms_ = -1;
  std::thread drain_;
  bool ended_ = false;
  ProcessUsage final_;
};

}  // namespace tessaline::bench
