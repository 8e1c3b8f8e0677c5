#pragma once

// Skin editor sessions: per skin id, the undo history, the redo stack and an autosave image of
// the unsaved picture, kept in <Tessaline>/skin_editor_sessions/<key>/ (session.json,
// autosave.png) so that an interrupted edit can be resumed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/skin_records.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::skins {

// Frames kept per list, on saving and again on reading.
inline constexpr std::size_t kSessionFrameLimit = 100;

// The reply of skin_get_editor_session.
struct SkinEditorSession {
  std::string skin_id;
  std::string skin_name;
  std::string skin_path;
  std::string model_type;
  std::string updated_at;
  std::optional<std::vector<std::uint8_t>> autosave_data;  // left out of the reply when absent
  std::vector<SkinEditorHistoryFrame> history;
  std::vector<SkinEditorHistoryFrame> redo_stack;
};

Json session_reply_json(const SkinEditorSession& session);

// The first 32 lower-case hexadecimal digits of the SHA-256 of the id.
std::string skin_session_key(std::string_view skin_id);
std::filesystem::path skin_session_dir(std::string_view skin_id);

// Frames with a positive size and exactly width x height x 4 bytes, in order.
std::vector<SkinEditorHistoryFrame> retain_valid_history_frames(std::vector<SkinEditorHistoryFrame> frames);

// session.json's text for a session: what write_json_file would write for the same value,
// produced directly (a session holds up to 200 frames of 16,384 numbers each).
std::string session_file_text(bool has_autosave, const std::vector<SkinEditorHistoryFrame>& history,
                              std::string_view model_type, const std::vector<SkinEditorHistoryFrame>& redo_stack,
                              std::string_view skin_id, std::string_view skin_name, std::string_view skin_path,
                              std::string_view updated_at);

Status write_skin_editor_session(const SaveSkinEditorSessionInput& input);
// Nothing when there is no session for this id (missing, unreadable, or another id's file).
std::optional<SkinEditorSession> read_skin_editor_session(std::string_view skin_id);
// Stores the session again without its autosave image; no session is no error.
Status clear_session_autosave(std::string_view skin_id);

}  // namespace tessaline::skins
