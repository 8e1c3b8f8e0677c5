#pragma once

// Writes the export archives: every entry Deflate, dated 1980-01-01 00:00:00, Unix mode 0644,
// no folder entries, and ZIP64 records only where an archive passes the classic limits. The
// archive is written as entries are added, through one compressor and fixed buffers, to a
// temporary file beside the destination that replaces the destination only once it is complete;
// a failed archive leaves whatever was there before untouched and no temporary file behind.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "support/leftover_records.hpp"
#include "support/result.hpp"

namespace tessaline::exports {

class ZipWriter {
 public:
  // Fails with the system's reason when the destination cannot be written (its folder is
  // missing, or it is a folder). With `records`, the temporary file is recorded there before it
  // is created, so that a start after a killed export removes it.
  static Result<std::unique_ptr<ZipWriter>> create(const std::filesystem::path& destination,
                                                   const LeftoverRecords* records = nullptr);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Compresses the file's content into the archive under the entry name ("/" between
  // segments), reading it in blocks. Errors: "Failed to write zip header for {}: {}", "Failed to
  // write contents of {} to zip: {}" for a file too large for an archive without ZIP64, and
  // "Failed to open file {}: {}" or "Failed to read file {}: {}" for a file that could not be
  // read. A failed write of the archive itself is told by finish().
  Status add_file(std::string_view entry_name, const std::filesystem::path& file, std::uintmax_t size);

  // Ends the archive and moves it over the destination. Errors: the writer's own reason, which
  // the caller words.
  struct FinishError {
    std::string message;
    bool own_text = false;  // true: a complete message; false: the writer's reason alone
  };
  std::expected<void, FinishError> finish();

  struct State;

 private:
  explicit ZipWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tessaline::exports
