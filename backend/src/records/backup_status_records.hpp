#pragma once

// Records of the backup status and the backup commands that are read as well as written: the
// progress of a running job (sent in the status, stored in the backup state) and the input of
// the restore command.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/settings_records.hpp"
#include "support/json.hpp"

namespace tessaline {

// Progress of the running backup or restore job; every member is required when read.
struct ByosProgressStatus {
  std::string operation;  // "backup" or "restore"
  std::string stage;
  std::uint32_t percent = 0;
  std::uint32_t completed = 0;
  std::uint32_t total = 0;

  bool operator==(const ByosProgressStatus&) const = default;
};

const json::Record<ByosProgressStatus>& json_record(json::Tag<ByosProgressStatus>);

// The "input" argument of the restore command: every member optional, null meaning not given.
struct ByosRestoreInput {
  std::optional<std::string> snapshot_id;
  std::optional<std::vector<std::string>> item_keys;
  // Per conflicting target path, the chosen resolution text.
  std::optional<std::map<std::string, std::string>> conflict_resolutions;
  std::optional<bool> force_overwrite;

  bool operator==(const ByosRestoreInput&) const = default;
};

const json::Record<ByosRestoreInput>& json_record(json::Tag<ByosRestoreInput>);

}  // namespace tessaline
