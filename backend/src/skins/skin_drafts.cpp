#include "skins/skin_drafts.hpp"

#include <cerrno>
#include <vector>

#include <sys/stat.h>

#include <fmt/format.h>

#include "skins/skin_files.hpp"
#include "skins/skin_library.hpp"
#include "skins/skin_places.hpp"
#include "skins/skin_png.hpp"
#include "support/text.hpp"

namespace tessaline::skins {

namespace fs = std::filesystem;

namespace {

// The first free "<stem>.png" in the drafts folder, else one with a random suffix. Anything at
// the name, a link included, makes it taken.
std::string choose_draft_file_name(std::string_view label) {
  const std::string stem = skin_file_stem(label);
  const std::string plain = stem + ".png";
  struct stat info;
  if (::lstat(skin_draft_path(plain).c_str(), &info) != 0) return plain;
  return stem + "_" + random_hex8() + ".png";
}

}  // namespace

Status ensure_skin_drafts_dir() {
  std::error_code ec;
  fs::create_directories(skin_drafts_dir(), ec);
  if (ec) return fail(io_error_text(ec));
  return ok();
}

fs::path skin_draft_path(std::string_view file_name) { return skin_drafts_dir() / std::string(file_name); }

Result<SkinLibraryEntry> draft_skin_entry(std::string_view file_name, std::optional<std::string_view> model_type) {
  const fs::path path = skin_draft_path(file_name);
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return fail(io_error_text(errno));
  SkinLibraryEntry entry;
  entry.id = "draft:" + std::string(file_name);
  entry.name = file_name_stem(file_name);
  entry.path = path_text(path);
  entry.source = SkinSource::draft;
  entry.model_type = model_type ? std::string(*model_type) : detect_skin_model_type(path);
  entry.size = static_cast<std::uint64_t>(info.st_size);
  entry.last_modified = file_modified_time(path);
  return entry;
}

Result<SkinLibraryEntry> create_skin_draft(std::string_view name, std::string_view template_name) {
  if (auto status = ensure_skin_drafts_dir(); !status) return fail(std::move(status.error()));
  std::string label = text::trim(name);
  if (label.empty()) label = "New Skin";
  const std::string file_name = choose_draft_file_name(label);

  std::string image;
  std::string_view model_type;
  if (template_name == "alex") {
    image = alex_template_png();
    model_type = "slim";
  } else if (template_name == "steve") {
    image = steve_template_png();
    model_type = "classic";
  } else if (template_name == "blank") {
    image = encode_skin_png(std::vector<std::uint8_t>(kSkinRgbaBytes, 0));
    model_type = "classic";
  } else {
    return fail(fmt::format("Unknown skin template: {}", template_name));
  }
  if (auto status = write_file_replacing(skin_draft_path(file_name), image); !status)
    return fail(std::move(status.error()));
  return draft_skin_entry(file_name, model_type);
}

Result<SkinLibraryEntry> import_skin_file(const fs::path& file_path, std::optional<std::string_view> desired_name) {
  auto bytes = read_skin_file(file_path, kSkinFileLimit);
  if (!bytes) return fail(std::move(bytes.error()));
  auto content = check_skin_png(*bytes);
  if (!content) return fail(std::move(content.error()));
  if (auto status = ensure_skin_drafts_dir(); !status) return fail(std::move(status.error()));
  std::string label = text::trim(desired_name ? std::string(*desired_name) : file_stem_text(file_path));
  if (label.empty()) label = "Imported Skin";
  const std::string file_name = choose_draft_file_name(label);
  if (auto status = write_file_replacing(skin_draft_path(file_name), *content); !status)
    return fail(std::move(status.error()));
  return draft_skin_entry(file_name, std::nullopt);
}

Status delete_custom_skin(std::string_view skin_id) {
  if (!skin_id.starts_with("custom:"))
    return fail("Only custom skins can be deleted. Pack skins must be removed via pack management.");
  for (const auto& entry : read_custom_skins()) {
    if (entry.id != skin_id) continue;
    const fs::path path(entry.path);
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return fail("Skin file no longer exists");
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) return fail(io_error_text(ec));
    return ok();
  }
  return fail(std::string(kCustomSkinNotFound));
}

}  // namespace tessaline::skins
