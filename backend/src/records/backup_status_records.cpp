#include "records/backup_status_records.hpp"

namespace tessaline {

const json::Record<ByosProgressStatus>& json_record(json::Tag<ByosProgressStatus>) {
  using P = ByosProgressStatus;
  static const auto record = json::Record<P>("ByosProgressStatus")
                                 .required("operation", &P::operation)
                                 .required("stage", &P::stage)
                                 .required("percent", &P::percent)
                                 .required("completed", &P::completed)
                                 .required("total", &P::total);
  return record;
}

const json::Record<ByosRestoreInput>& json_record(json::Tag<ByosRestoreInput>) {
  using I = ByosRestoreInput;
  static const auto record = json::Record<I>("ByosRestoreInput")
                                 .optional("snapshotId", &I::snapshot_id, json::Absent::omit)
                                 .optional("itemKeys", &I::item_keys, json::Absent::omit)
                                 .optional("conflictResolutions", &I::conflict_resolutions, json::Absent::omit)
                                 .optional("forceOverwrite", &I::force_overwrite, json::Absent::omit)
                                 .short_arrays();
  return record;
}

}  // namespace tessaline
