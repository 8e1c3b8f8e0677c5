#include "support/log.hpp"

#include <cstdio>
#include <mutex>

namespace tessaline {
namespace {
std::mutex g_log_mutex;

void write_line(std::FILE* stream, std::string_view line) {
  std::lock_guard lock(g_log_mutex);
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}
}  // namespace

void log_line(std::string_view line) { write_line(stderr, line); }
void log_out(std::string_view line) { write_line(stdout, line); }

}  // namespace tessaline
