/*
 * Indexes file entries by lookup key once, so that each find is one hash look-up.
 */
#include "installer/inspection/entry_lookup.hpp"

#include "support/text.hpp"

namespace tessaline::installer {

EntryLookup::EntryLookup(const std::vector<SourceEntry>& entries) {
  files_.reserve(entries.size());
  for (const SourceEntry& entry : entries)
    if (!entry.is_dir) files_.try_emplace(entry.path_key, &entry);
}

const SourceEntry* EntryLookup::find(std::string_view root, std::string_view path) const {
  const std::string key = normalize_entry_key(path);
  // The root is only lower-cased, so it must already use forward slashes without a trailing one.
  const auto it = files_.find(root.empty() ? key : text::to_lower(root) + "/" + key);
  return it == files_.end() ? nullptr : it->second;
}

}  // namespace tessaline::installer
