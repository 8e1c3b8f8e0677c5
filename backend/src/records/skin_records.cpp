/*
 * Describes how skin library entries, packs, editor history frames and the editor's autosave input
 * map to JSON: which key belongs to which field, and what is written when a value is absent. Each
 * record is built once, on the first call of its `json_record` overload, and the tag argument only
 * selects the overload. The larger records lean on the smaller ones: a library holds packs, a pack
 * holds skin entries, and an autosave input holds two lists of frames. The key names are what the
 * interface sees, so changing one changes the interface.
 */
#include "records/skin_records.hpp"

namespace tessaline {

using json::Absent;

namespace {

// Decoding checks the type before `get_ref`, which needs a string, so a number ends in a type
// mismatch while a string that is no date-time ends in a value mismatch. Neither throws out of the
// codec.
const json::Codec<SystemTime> kFileTimeCodec{
    .decode = [](const Json& value) -> Result<SystemTime> {
      if (!value.is_string()) return json::type_mismatch(value, "a string");
      auto time = parse_rfc3339(value.get_ref<const std::string&>());
      if (!time) return json::value_mismatch(value, "an RFC 3339 date-time");
      return *time;
    },
    .encode = [](const SystemTime& time) -> Json { return format_rfc3339_offset(time); },
};

}  // namespace

const json::Enum<SkinSource>& json_enum(json::Tag<SkinSource>) {
  // The texts are the values found in JSON, so they can differ from the enumerator names but must
  // stay stable for whoever reads them. A new enumerator needs its pair here.
  static const json::Enum<SkinSource> table("SkinSource", {{SkinSource::pack, "pack"}, {SkinSource::custom, "custom"}, {SkinSource::draft, "draft"}});
  return table;
}

const json::Record<SkinLibraryEntry>& json_record(json::Tag<SkinLibraryEntry>) {
  // Absent fields differ in how they are written: an entry without thumbnail and pack gives
  // "thumbnailPath": null, but no "packName" or "packPath" key at all. A reader can therefore
  // count on the thumbnail key being there.
  static const auto record = json::Record<SkinLibraryEntry>("SkinLibraryEntry")
                                 .required("id", &SkinLibraryEntry::id)
                                 .optional("minecraftSkinId", &SkinLibraryEntry::minecraft_skin_id, Absent::omit)
                                 .required("name", &SkinLibraryEntry::name)
                                 .required("path", &SkinLibraryEntry::path)
                                 .optional("thumbnailPath", &SkinLibraryEntry::thumbnail_path, Absent::null)
                                 .required("source", &SkinLibraryEntry::source)
                                 .optional("packName", &SkinLibraryEntry::pack_name, Absent::omit)
                                 .optional("packPath", &SkinLibraryEntry::pack_path, Absent::omit)
                                 .required("modelType", &SkinLibraryEntry::model_type)
                                 .optional("geometry", &SkinLibraryEntry::geometry, Absent::omit)
                                 .required("size", &SkinLibraryEntry::size)
                                 .required("lastModified", &SkinLibraryEntry::last_modified, kFileTimeCodec);
  return record;
}

const json::Record<SkinPackEntry>& json_record(json::Tag<SkinPackEntry>) {
  // `skins` is a list of `SkinLibraryEntry`, so its elements follow the record above, file time
  // codec included.
  static const auto record = json::Record<SkinPackEntry>("SkinPackEntry")
                                 .required("name", &SkinPackEntry::name)
                                 .required("path", &SkinPackEntry::path)
                                 .required("uuid", &SkinPackEntry::uuid)
                                 .required("skins", &SkinPackEntry::skins)
                                 .required("isDevelopment", &SkinPackEntry::is_development);
  return record;
}

const json::Record<SkinLibrary>& json_record(json::Tag<SkinLibrary>) {
  static const auto record = json::Record<SkinLibrary>("SkinLibrary")
                                 .required("packs", &SkinLibrary::packs)
                                 .required("customSkins", &SkinLibrary::custom_skins);
  return record;
}

// Replies keep this order; session.json sorts the keys (data, height, width) when it writes.
const json::Record<SkinEditorHistoryFrame>& json_record(json::Tag<SkinEditorHistoryFrame>) {
  static const auto record = json::Record<SkinEditorHistoryFrame>("SkinEditorHistoryFrame")
                                 .required("width", &SkinEditorHistoryFrame::width)
                                 .required("height", &SkinEditorHistoryFrame::height)
                                 .required("data", &SkinEditorHistoryFrame::data)
                                 .short_arrays();
  return record;
}

const json::Record<SaveSkinEditorSessionInput>& json_record(json::Tag<SaveSkinEditorSessionInput>) {
  // Both stacks have to be present, though they may be empty; only the autosave bytes may be
  // missing, and then the key is left out.
  static const auto record = json::Record<SaveSkinEditorSessionInput>("SaveSkinEditorSessionInput")
                                 .required("skinId", &SaveSkinEditorSessionInput::skin_id)
                                 .required("skinName", &SaveSkinEditorSessionInput::skin_name)
                                 .required("skinPath", &SaveSkinEditorSessionInput::skin_path)
                                 .required("modelType", &SaveSkinEditorSessionInput::model_type)
                                 .optional("autosaveData", &SaveSkinEditorSessionInput::autosave_data, Absent::omit)
                                 .required("history", &SaveSkinEditorSessionInput::history)
                                 .required("redoStack", &SaveSkinEditorSessionInput::redo_stack)
                                 .short_arrays();
  return record;
}

}  // namespace tessaline
