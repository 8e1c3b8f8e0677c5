#pragma once

// The skin library as the interface gets it, and the skin editor's history frames and autosave.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/json.hpp"
#include "support/time.hpp"

namespace tessaline {

// Drafts are never part of the library; only the entries of create and import carry "draft".
enum class SkinSource { pack, custom, draft };

struct SkinLibraryEntry {
  std::string id;
  std::optional<std::string> minecraft_skin_id;  // left out when the game has no id for it
  std::string name;
  std::string path;
  std::optional<std::string> thumbnail_path;  // written as null when there is none
  SkinSource source = SkinSource::custom;
  std::optional<std::string> pack_name;
  std::optional<std::string> pack_path;
  std::string model_type = "classic";  // "classic" or "slim"
  std::optional<std::string> geometry;
  std::uint64_t size = 0;
  // Written in UTC with "+00:00" and as many fraction digits (0, 3, 6 or 9) as the time needs.
  SystemTime last_modified;
  bool operator==(const SkinLibraryEntry&) const = default;
};

struct SkinPackEntry {
  std::string name;
  std::string path;
  std::string uuid;
  std::vector<SkinLibraryEntry> skins;
  bool is_development = false;
  bool operator==(const SkinPackEntry&) const = default;
};

// The reply of skin_get_library and the payload of "skin:library-changed".
struct SkinLibrary {
  std::vector<SkinPackEntry> packs;
  std::vector<SkinLibraryEntry> custom_skins;
  bool operator==(const SkinLibrary&) const = default;
};

// One RGBA canvas state, four bytes per pixel, row by row.
struct SkinEditorHistoryFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> data;
  bool operator==(const SkinEditorHistoryFrame&) const = default;
};

// The `input` argument of skin_save_editor_session.
struct SaveSkinEditorSessionInput {
  std::string skin_id;
  std::string skin_name;
  std::string skin_path;
  std::string model_type;  // as the interface names it; not checked here
  std::optional<std::vector<std::uint8_t>> autosave_data;  // PNG bytes
  std::vector<SkinEditorHistoryFrame> history;            // oldest first
  std::vector<SkinEditorHistoryFrame> redo_stack;
  bool operator==(const SaveSkinEditorSessionInput&) const = default;
};

const json::Enum<SkinSource>& json_enum(json::Tag<SkinSource>);
const json::Record<SkinLibraryEntry>& json_record(json::Tag<SkinLibraryEntry>);
const json::Record<SkinPackEntry>& json_record(json::Tag<SkinPackEntry>);
const json::Record<SkinLibrary>& json_record(json::Tag<SkinLibrary>);
const json::Record<SkinEditorHistoryFrame>& json_record(json::Tag<SkinEditorHistoryFrame>);
const json::Record<SaveSkinEditorSessionInput>& json_record(json::Tag<SaveSkinEditorSessionInput>);

}  // namespace tessaline
