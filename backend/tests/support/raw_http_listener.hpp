#pragma once

// A plain HTTP listener on 127.0.0.1 that keeps each request's head (request line and header
// lines) byte for byte: what a parsing server normalises away, such as a header sent with an
// empty value or a value ending in a blank. Every request is answered "204 No Content" and its
// connection closed.

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tessaline::testing {

class RawHttpListener {
 public:
  RawHttpListener();
  ~RawHttpListener();
  RawHttpListener(const RawHttpListener&) = delete;
  RawHttpListener& operator=(const RawHttpListener&) = delete;

  // "http://127.0.0.1:<port>" followed by the path.
  std::string url(std::string_view path = "") const;
  // The heads received so far, each up to and including its blank line.
  std::vector<std::string> heads() const;
  // The header lines of a head ("Name: value" as sent, without the line end).
  static std::vector<std::string> header_lines(std::string_view head);

 private:
  void serve();

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
};

}  // namespace tessaline::testing
