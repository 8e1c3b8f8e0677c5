#include "skins/skin_sessions.hpp"

#include <array>
#include <limits>

#include <openssl/evp.h>

#include "skins/skin_files.hpp"
#include "skins/skin_library.hpp"
#include "skins/skin_places.hpp"
#include "support/encoding.hpp"
#include "support/text.hpp"
#include "support/time.hpp"

namespace tessaline::skins {

namespace fs = std::filesystem;

namespace {

bool frame_valid(const SkinEditorHistoryFrame& frame) {
  if (frame.width == 0 || frame.height == 0) return false;
  const std::uint64_t pixels = std::uint64_t(frame.width) * frame.height;
  if (pixels > std::numeric_limits<std::size_t>::max() / 4) return false;
  return frame.data.size() == pixels * 4;
}

std::vector<SkinEditorHistoryFrame> keep_last(std::vector<SkinEditorHistoryFrame> frames) {
  frames = retain_valid_history_frames(std::move(frames));
  if (frames.size() > kSessionFrameLimit)
    frames.erase(frames.begin(), frames.end() - static_cast<std::ptrdiff_t>(kSessionFrameLimit));
  return frames;
}

// A list of frames from session.json; empty when it is not an array or any frame is unreadable.
std::vector<SkinEditorHistoryFrame> read_frames(const Json& session, std::string_view key) {
  auto it = session.find(key);
  if (it == session.end() || !it->is_array()) return {};
  auto frames = json::decode<std::vector<SkinEditorHistoryFrame>>(*it);
  if (!frames) return {};
  return keep_last(std::move(*frames));
}

std::string string_or(const Json& object, std::string_view key, std::string fallback) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return fallback;
  return it->get<std::string>();
}

void indent(std::string& out, int level) {
  out += '\n';
  out.append(static_cast<std::size_t>(level) * 2, ' ');
}

void write_text(std::string& out, std::string_view value) { out += json::write(Json(std::string(value))); }

// The frames as the indented writer lays them out, keys sorted: data, height, width.
void write_frames(std::string& out, const std::vector<SkinEditorHistoryFrame>& frames) {
  if (frames.empty()) {
    out += "[]";
    return;
  }
  static const std::array<std::string, 256> kNumbers = [] {
    std::array<std::string, 256> numbers;
    for (int i = 0; i < 256; ++i) numbers[i] = std::string(8, ' ') + std::to_string(i);
    return numbers;
  }();
  out += '[';
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const auto& frame = frames[f];
    if (f > 0) out += ',';
    indent(out, 2);
    out += '{';
    indent(out, 3);
    out += "\"data\": ";
    if (frame.data.empty()) {
      out += "[]";
    } else {
      out += '[';
      for (std::size_t i = 0; i < frame.data.size(); ++i) {
        out += i > 0 ? ",\n" : "\n";
        out += kNumbers[frame.data[i]];
      }
      indent(out, 3);
      out += ']';
    }
    out += ',';
    indent(out, 3);
    out += "\"height\": " + std::to_string(frame.height) + ",";
    indent(out, 3);
    out += "\"width\": " + std::to_string(frame.width);
    indent(out, 2);
    out += '}';
  }
  indent(out, 1);
  out += ']';
}

}  // namespace

Json session_reply_json(const SkinEditorSession& session) {
  Json reply = Json::object();
  reply["skinId"] = session.skin_id;
  reply["skinName"] = session.skin_name;
  reply["skinPath"] = session.skin_path;
  reply["modelType"] = session.model_type;
  reply["updatedAt"] = session.updated_at;
  if (session.autosave_data) reply["autosaveData"] = json::encode(*session.autosave_data);
  reply["history"] = json::encode(session.history);
  reply["redoStack"] = json::encode(session.redo_stack);
  return reply;
}

std::string skin_session_key(std::string_view skin_id) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(skin_id.data(), skin_id.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return encoding::to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), 16));
}

fs::path skin_session_dir(std::string_view skin_id) { return skin_sessions_dir() / skin_session_key(skin_id); }

std::vector<SkinEditorHistoryFrame> retain_valid_history_frames(std::vector<SkinEditorHistoryFrame> frames) {
  std::erase_if(frames, [](const SkinEditorHistoryFrame& frame) { return !frame_valid(frame); });
  return frames;
}

std::string session_file_text(bool has_autosave, const std::vector<SkinEditorHistoryFrame>& history,
                              std::string_view model_type, const std::vector<SkinEditorHistoryFrame>& redo_stack,
                              std::string_view skin_id, std::string_view skin_name, std::string_view skin_path,
                              std::string_view updated_at) {
  std::size_t bytes = 512 + skin_id.size() + skin_name.size() + skin_path.size();
  for (const auto* list : {&history, &redo_stack})
    for (const auto& frame : *list) bytes += 96 + frame.data.size() * 13;
  std::string out;
  out.reserve(bytes);
  out += '{';
  // One member a line, keys in sorted order, a comma before every one but the first.
  bool first = true;
  const auto member = [&](std::string_view name) {
    if (!first) out += ',';
    first = false;
    indent(out, 1);
    out += '"';
    out += name;
    out += "\": ";
  };
  member("hasAutosave");
  out += has_autosave ? "true" : "false";
  member("history");
  write_frames(out, history);
  member("modelType");
  write_text(out, model_type);
  member("redoStack");
  write_frames(out, redo_stack);
  member("skinId");
  write_text(out, skin_id);
  member("skinName");
  write_text(out, skin_name);
  member("skinPath");
  write_text(out, skin_path);
  member("updatedAt");
  write_text(out, updated_at);
  out += "\n}\n";
  return out;
}

Status write_skin_editor_session(const SaveSkinEditorSessionInput& input) {
  const fs::path folder = skin_session_dir(input.skin_id);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(io_error_text(ec));

  const fs::path autosave = folder / "autosave.png";
  bool has_autosave = false;
  if (input.autosave_data && !input.autosave_data->empty()) {
    const auto& data = *input.autosave_data;
    auto status =
        write_file_replacing(autosave, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!status) return status;
    has_autosave = true;
  } else {
    fs::remove(autosave, ec);
  }

  std::string name = text::trim(input.skin_name);
  if (name.empty()) name = "Skin";
  name = skin_file_stem(name);

  const std::string text =
      session_file_text(has_autosave, keep_last(input.history), input.model_type, keep_last(input.redo_stack),
                        input.skin_id, name, input.skin_path, format_rfc3339_offset(std::chrono::system_clock::now()));
  return write_file_replacing(folder / "session.json", text);
}

std::optional<SkinEditorSession> read_skin_editor_session(std::string_view skin_id) {
  const fs::path folder = skin_session_dir(skin_id);
  auto session = read_json_strict(folder / "session.json");
  if (!session || !session->is_object() || session->empty()) return std::nullopt;
  auto id = session->find("skinId");
  if (id == session->end() || !id->is_string() || id->get_ref<const std::string&>() != skin_id) return std::nullopt;

  SkinEditorSession out;
  out.skin_id = std::string(skin_id);
  out.history = read_frames(*session, "history");
  out.redo_stack = read_frames(*session, "redoStack");
  auto has = session->find("hasAutosave");
  const bool has_autosave = has != session->end() && has->is_boolean() && has->get<bool>();
  if (has_autosave) {
    if (auto bytes = read_whole_file(folder / "autosave.png"))
      out.autosave_data = std::vector<std::uint8_t>(bytes->begin(), bytes->end());
  }
  out.skin_name = string_or(*session, "skinName", "");
  out.skin_path = string_or(*session, "skinPath", "");
  out.updated_at = string_or(*session, "updatedAt", "");
  out.model_type = string_or(*session, "modelType", "classic");
  return out;
}

Status clear_session_autosave(std::string_view skin_id) {
  auto session = read_skin_editor_session(skin_id);
  if (!session) return ok();
  SaveSkinEditorSessionInput input;
  input.skin_id = session->skin_id;
  input.skin_name = session->skin_name;
  input.skin_path = session->skin_path;
  input.model_type = session->model_type;
  input.history = std::move(session->history);
  input.redo_stack = std::move(session->redo_stack);
  return write_skin_editor_session(input);
}

}  // namespace tessaline::skins
