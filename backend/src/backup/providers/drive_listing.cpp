#include "backup/providers/drive_listing.hpp"

namespace tessaline::backup::drive {

namespace {

template <class F>
json::Record<Page<F>> page_record(std::string name) {
  using P = Page<F>;
  return json::Record<P>(std::move(name))
      .required("files", &P::files)
      .optional("nextPageToken", &P::next_page_token, json::Absent::omit)
      .defaulted("incompleteSearch", &P::incomplete_search, false)
      .short_arrays();
}

}  // namespace

const json::Record<File>& json_record(json::Tag<File>) {
  static const auto record = json::Record<File>("File")
                                 .required("id", &File::id)
                                 .required("name", &File::name)
                                 .required("mimeType", &File::mime_type);
  return record;
}

const json::Record<TreeFile>& json_record(json::Tag<TreeFile>) {
  static const auto record =
      json::Record<TreeFile>("File").required("id", &TreeFile::id).required("mimeType", &TreeFile::mime_type);
  return record;
}

const json::Record<Page<File>>& json_record(json::Tag<Page<File>>) {
  static const auto record = page_record<File>("Page");
  return record;
}

const json::Record<Page<TreeFile>>& json_record(json::Tag<Page<TreeFile>>) {
  static const auto record = page_record<TreeFile>("Page");
  return record;
}

Result<Page<File>> read_sweep_page(std::string_view body) { return json::read_text<Page<File>>(body); }
Result<Page<TreeFile>> read_tree_page(std::string_view body) { return json::read_text<Page<TreeFile>>(body); }

}  // namespace tessaline::backup::drive
