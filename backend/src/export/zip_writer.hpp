#pragma once

// Writes the export archives: every entry Deflate, dated 1980-01-01 00:00:00, Unix mode 0644,
// no folder entries, and ZIP64 records only where an archive passes the classic limits. The
// archive is written as entries are added, to a temporary file beside the destination that
// replaces the destination only once it is complete; a failed archive leaves whatever was there
// before untouched and no temporary file behind. Entries are compressed on several workers at
// once, each entry whole by one of them, and go into the archive in the order they were added,
// within a bounded amount of compressed output held in memory; the archive is the same byte for
// byte whatever the number of workers.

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
  // is created, so that a start after a killed export removes it. `workers` compress entries at
  // once (0: one per processor the process may run on; 1: each entry as it is added, on the
  // caller's thread).
  static Result<std::unique_ptr<ZipWriter>> create(const std::filesystem::path& destination,
                                                   const LeftoverRecords* records = nullptr,
                                                   std::size_t workers = 0);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Compresses the file's content into the archive under the entry name ("/" between
  // segments), reading it in blocks. Errors: "Failed to write zip header for {}: {}", "Failed to
  // write contents of {} to zip: {}" for a file too large for an archive without ZIP64, and
  // "Failed to open file {}: {}" or "Failed to read file {}: {}" for a file that could not be
  // read. A failed write of the archive itself is told by finish(). With several workers the file
  // is read later, and its failure is told by a later call, settle() or finish(); a failure
  // always names the first entry that failed in the archive's order.
  Status add_file(std::string_view entry_name, const std::filesystem::path& file, std::uintmax_t size);

  // Waits until every added file is compressed; the first entry's failure, if any. No file may be
  // added afterwards.
  Status settle();

  // Ends the archive and moves it over the destination. Errors: an entry's failure as a complete
  // message, or the writer's own reason, which the caller words.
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
