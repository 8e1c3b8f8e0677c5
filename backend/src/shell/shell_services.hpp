#pragma once

// What the shell's modules (deep links, the local-file scheme, window events) take from the
// application's services. The services container extends it, so the shell never sees the
// subsystems above it.

#include <filesystem>
#include <memory>
#include <optional>

#include "config/event_sink.hpp"
#include "shell/shell_hooks.hpp"

namespace tessaline {

class AccountCallbackPort;
class LocalFileConversions;
class LocalFileRootsProvider;
class PendingDeepLinkState;
class Sleeper;
class SoundBankDecoder;
class StorageCallbackPort;
class TaskPool;

namespace platform {
class ShellOpener;
class WindowPort;
}  // namespace platform

struct ShellServices {
  std::shared_ptr<EventHub> events;
  // Blocking file and network work of commands and background tasks.
  TaskPool* blocking = nullptr;
  std::shared_ptr<PendingDeepLinkState> deep_links;
  // The waits of background tasks; shutdown stops them.
  std::shared_ptr<Sleeper> timers;
  // Where deep links go; absent until the account and storage-connection services exist.
  std::shared_ptr<AccountCallbackPort> account_callbacks;
  std::shared_ptr<StorageCallbackPort> storage_callbacks;
  // The host sets the window before the page loads; tests replace it and the opener with fakes.
  std::shared_ptr<platform::WindowPort> window;
  std::shared_ptr<platform::ShellOpener> shell;
  ShellHooks hooks;
  // What the local-file scheme serves from, and the sound-bank decoder it converts with.
  std::shared_ptr<LocalFileRootsProvider> local_file_roots;
  // The built-in avatar images when the set-up was given their folder (inbuilt_avatar_dir).
  std::optional<std::filesystem::path> avatar_dir;
  std::shared_ptr<SoundBankDecoder> sound_banks;
  // The memory budget its conversions share (the sound-bank decoder's too) and the pictures kept.
  std::shared_ptr<LocalFileConversions> local_file_conversions;
};

}  // namespace tessaline
