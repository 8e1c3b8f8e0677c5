#pragma once

// The reply records of two Drive files listings that name the fields they want back: the legacy
// sweep's (files with id, name and mimeType) and the bulk deletion's (files with id and
// mimeType). Read strictly: the named members are required, a repeated member fails, unknown
// members are skipped; each record is also read from an array of its values in order.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::backup::drive {

inline constexpr std::string_view kFolderMimeType = "application/vnd.google-apps.folder";

// A file of the legacy sweep's listing.
struct File {
  std::string id;
  std::string name;
  std::string mime_type;

  bool is_folder() const { return mime_type == kFolderMimeType; }
  bool operator==(const File&) const = default;
};

// A file of the bulk deletion's listing.
struct TreeFile {
  std::string id;
  std::string mime_type;

  bool is_folder() const { return mime_type == kFolderMimeType; }
  bool operator==(const TreeFile&) const = default;
};

template <class F>
struct Page {
  std::vector<F> files;
  std::optional<std::string> next_page_token;  // null reads as none
  bool incomplete_search = false;

  bool operator==(const Page&) const = default;
};

const json::Record<File>& json_record(json::Tag<File>);
const json::Record<TreeFile>& json_record(json::Tag<TreeFile>);
const json::Record<Page<File>>& json_record(json::Tag<Page<File>>);
const json::Record<Page<TreeFile>>& json_record(json::Tag<Page<TreeFile>>);

// A reply body: one JSON value with white space around it; the reader's error text otherwise.
Result<Page<File>> read_sweep_page(std::string_view body);
Result<Page<TreeFile>> read_tree_page(std::string_view body);

}  // namespace tessaline::backup::drive
