#pragma once

// Temporary files that are written outside the application's own folders (beside an export's
// destination, which may be anywhere) are recorded in a folder of the application's data before
// they are created. A process killed while one exists leaves its record behind, and the next
// start removes the file it names.

#include <filesystem>
#include <string_view>
#include <utility>

#include "support/result.hpp"

namespace tessaline {

// The records' folder inside the application's data folder.
inline constexpr std::string_view kLeftoverRecordsFolder = "unfinished-files";

class LeftoverRecords {
 public:
  explicit LeftoverRecords(std::filesystem::path folder) : folder_(std::move(folder)) {}
  const std::filesystem::path& folder() const { return folder_; }

  // The record of one temporary file; it goes when this is dropped, which the owner does once
  // the file is renamed into place or removed.
  class Record {
   public:
    Record() = default;
    Record(Record&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    Record& operator=(Record&& other) noexcept;
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    ~Record() { release(); }
    void release();

   private:
    friend class LeftoverRecords;
    explicit Record(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
  };

  // Records the absolute path of a file about to be created (the record folder is made when
  // missing); the system's reason when the record cannot be written.
  Result<Record> record(const std::filesystem::path& file) const;

  // At start: every record written before `started` (by an earlier run) is taken away together
  // with the file it names. Only a regular file with a hidden name is removed, never a link or
  // a folder, whatever the record says.
  void remove_leftovers(std::filesystem::file_time_type started) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace tessaline
