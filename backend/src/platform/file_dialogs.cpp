#include "platform/file_dialogs.hpp"

#include <fstream>
#include <sstream>

#include "support/json.hpp"
#include "support/log.hpp"

namespace tessaline::platform {
namespace fs = std::filesystem;

DialogAnswer ScriptedFileDialogs::show(const DialogRequest&) {
  std::lock_guard lock(mutex_);
  std::ifstream in(script_, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  auto parsed = json::parse_text(text.str());
  if (!parsed || !parsed->is_array() || parsed->empty()) return std::nullopt;
  Json answer = (*parsed)[0];
  parsed->erase(parsed->begin());
  fs::path temporary = script_;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << json::to_compact(*parsed);
  }
  std::error_code ec;
  fs::rename(temporary, script_, ec);
  if (ec) log_line("[dialog] cannot update the dialog script: " + ec.message());
  if (!answer.is_array()) return std::nullopt;
  std::vector<std::string> paths;
  for (const auto& item : answer)
    if (item.is_string()) paths.push_back(item.get<std::string>());
  return paths;
}

DialogAnswer QueuedFileDialogs::show(const DialogRequest& request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
  if (answers_.empty()) return std::nullopt;
  std::vector<DialogAnswer> rest(answers_.begin() + 1, answers_.end());
  std::swap(rest, answers_);
  return rest.front();
}

void QueuedFileDialogs::push(DialogAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

std::vector<DialogRequest> QueuedFileDialogs::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace tessaline::platform
