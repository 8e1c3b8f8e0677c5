#pragma once

// Native file and folder dialogs. A dialog blocks its caller (a command's worker) until the
// user closes it; several may be open at once.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessaline::platform {

enum class DialogKind { OpenFiles, OpenFile, OpenFolder, OpenFolders, SaveFile };

struct FileFilter {
  std::string name;                     // "Minecraft Addons"
  std::vector<std::string> extensions;  // without dots: "mcpack", "zip"
};

struct DialogRequest {
  DialogKind kind = DialogKind::OpenFiles;
  std::vector<FileFilter> filters;
  std::string title;          // empty: the system's caption
  std::string proposed_name;  // save dialogs only
};

// The chosen paths in the dialog's order; nothing when the user cancelled.
using DialogAnswer = std::optional<std::vector<std::string>>;

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual DialogAnswer show(const DialogRequest& request) = 0;
};

// Every dialog is cancelled (a host without a window and without a script).
class CancellingFileDialogs final : public FileDialogs {
 public:
  DialogAnswer show(const DialogRequest&) override { return std::nullopt; }
};

// Answers from a file: a JSON array whose first element answers the next dialog and is then
// removed from the file. An element is null (cancelled) or an array of path texts. A missing,
// empty or unreadable file cancels. Tests append answers before they open a dialog.
class ScriptedFileDialogs final : public FileDialogs {
 public:
  explicit ScriptedFileDialogs(std::filesystem::path script) : script_(std::move(script)) {}
  DialogAnswer show(const DialogRequest& request) override;

 private:
  std::filesystem::path script_;
  std::mutex mutex_;
};

// Answers from a queue held in memory and records each request; for tests.
class QueuedFileDialogs final : public FileDialogs {
 public:
  DialogAnswer show(const DialogRequest& request) override;
  void push(DialogAnswer answer);
  std::vector<DialogRequest> requests() const;

 private:
  mutable std::mutex mutex_;
  std::vector<DialogAnswer> answers_;
  std::vector<DialogRequest> requests_;
};

}  // namespace tessaline::platform
