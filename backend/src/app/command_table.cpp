/*
 * Turns a command name and a JSON argument object into one reply. A static list of specs names
 * each command with its arguments and area; the table's constructor makes one entry per spec with
 * no handler, and bind fills handlers in later. An invocation goes through route, which looks the
 * name up and, except for dev_log, hands the work to the task pool, where run calls the handler
 * or, if none is bound, checks the arguments against the spec and answers with a failure. call
 * wraps route for callers that want to wait for the result. Entries point into the static list and
 * queued tasks point into the table, so the table must outlive the tasks it has posted.
 */
#include "app/command_table.hpp"

#include <cstdlib>
#include <future>

#include <fmt/format.h>

#include "records/argument_records.hpp"
#include "support/log.hpp"
#include "support/task_pool.hpp"

namespace tessaline {
namespace {

using enum ArgType;

// These helpers fill ArgSpec by position: key, type, optional, record name. What is left out takes
// the struct's defaults, so text("path") is a required argument with an empty record name, and the
// opt_ forms differ only in passing true as the third value.
ArgSpec text(std::string key) { return {std::move(key), Text}; }
ArgSpec opt_text(std::string key) { return {std::move(key), Text, true}; }
ArgSpec boolean(std::string key) { return {std::move(key), Bool}; }
ArgSpec number(std::string key) { return {std::move(key), Number}; }
ArgSpec any(std::string key) { return {std::move(key), Any}; }
ArgSpec opt_any(std::string key) { return {std::move(key), Any, true}; }
ArgSpec texts(std::string key) { return {std::move(key), TextList}; }
ArgSpec opt_texts(std::string key) { return {std::move(key), TextList, true}; }
ArgSpec bytes(std::string key) { return {std::move(key), ByteList}; }
// The record name has to sit in fourth place, so false is spelled out before it. check_shape uses
// the name to pick the reader and to word the error as "struct <name>".
ArgSpec record(std::string key, std::string name) { return {std::move(key), Record, false, std::move(name)}; }
ArgSpec opt_record(std::string key, std::string name) { return {std::move(key), Record, true, std::move(name)}; }
ArgSpec records(std::string key, std::string name) { return {std::move(key), RecordList, false, std::move(name)}; }
ArgSpec opt_records(std::string key, std::string name) { return {std::move(key), RecordList, true, std::move(name)}; }
ArgSpec opt_map(std::string key) { return {std::move(key), Map, true}; }
// Only the outer array is checked for this type; the elements may be anything, unlike texts and
// bytes, which decode each element.
ArgSpec list(std::string key) { return {std::move(key), List}; }

// The area texts are read by users of an unbound command, in the middle of a sentence. For
// byos_status the reply is "byos_status is not available: cloud backups is not part of this build
// yet", so a new text should be a phrase that fits there.
const char* const kShellArea = "the application shell";
const char* const kWindowArea = "the desktop window";
const char* const kSettings = "the settings store";
const char* const kDialogs = "native dialogs";
const char* const kShellOpen = "opening with the system";
const char* const kGame = "game folders";
const char* const kLibrary = "the content library";
const char* const kPreview = "pack preview";
const char* const kWorlds = "worlds";
const char* const kInstaller = "the add-on installer";
const char* const kProfiles = "add-on profiles";
const char* const kSkins = "skins";
const char* const kAccounts = "accounts";
const char* const kBackup = "cloud backups";
const char* const kSync = "cloud sync";
const char* const kMarketplace = "the marketplace";
const char* const kUpdates = "updates, feedback and reports";

// Each name must appear once: the table's constructor uses emplace, which keeps the first entry
// for a name and drops a later one silently. The order of a command's arguments matters too,
// because run checks them in that order and reports the first that fails.
std::vector<CommandSpec> build_specs() {
  // Where no helper has the needed shape or the author of an entry writes it in full, the ArgSpec
  // appears as a plain brace list, as with "iconSeed", an optional number.
  return {
      // Application shell
      {"window_minimize", kWindowArea, {}},
      {"window_maximize", kWindowArea, {}},
      {"window_close", kWindowArea, {}},
      {"window_is_maximized", kWindowArea, {}},
      {"frontend_ready", kShellArea, {}},
      {"dev_log", kShellArea, {text("level"), text("message")}},
      {"theme_get_active", kWindowArea, {}},
      {"settings_get", kSettings, {}},
      {"settings_set", kSettings, {text("key"), any("value")}},
      {"dialog_open_file", kDialogs, {}},
      {"dialog_open_directory", kDialogs, {}},
      {"dialog_open_folders", kDialogs, {}},
      {"shell_open_path", kShellOpen, {text("path")}},
      {"shell_reveal_path", kShellOpen, {text("path")}},
      {"shell_open_external", kShellOpen, {text("url")}},
      {"minecraft_get_path", kGame, {}},
      {"minecraft_get_default_path", kGame, {}},
      {"minecraft_get_scanned_paths", kGame, {}},
      {"minecraft_launch", kGame, {}},
      {"minecraft_status", kGame, {}},
      // Content library
      {"addons_scan", kLibrary, {opt_text("kind")}},
      {"addons_scan_grouped", kLibrary, {}},
      {"worlds_scan", kLibrary, {opt_records("preScannedAddons", "AddonInfo")}},
      {"addons_get_cached", kLibrary, {}},
      {"addons_get_cached_inventory", kLibrary, {}},
      {"worlds_get_cached", kLibrary, {}},
      {"library_refresh_addons", kLibrary, {}},
      {"library_refresh_worlds", kLibrary, {}},
      {"library_watchers_acquire", kLibrary, {}},
      {"library_watchers_release", kLibrary, {}},
      {"addons_remove", kLibrary, {text("addonPath")}},
      {"addons_bulk_remove", kLibrary, {texts("addonPaths")}},
      {"addons_global_resource_packs", kLibrary, {}},
      {"addons_write_pack_icon", kLibrary, {text("packPath"), text("base64Png")}},
      {"worlds_update_packs", kLibrary, {text("worldPath"), {"packs", RecordList, false, "WorldPackEntry"}}},
      // Pack reading and preview
      {"addons_peek", kPreview, {text("addonPath")}},
      {"addons_read_file", kPreview, {text("filePath")}},
      {"addons_inspect_fsb", kPreview, {text("filePath")}},
      {"addons_pack_details", kPreview, {text("packPath")}},
      // Worlds and level data
      {"worlds_create", kWorlds, {record("options", "CreateWorldOptions")}},
      {"worlds_rename", kWorlds, {text("worldPath"), text("newName")}},
      {"worlds_read_level_dat", kWorlds, {text("worldPath")}},
      {"worlds_write_level_dat", kWorlds, {text("worldPath"), any("newData"), number("version")}},
      // Add-on installer and exports
      {"addons_install", kInstaller, {texts("filePaths"), opt_record("options", "AddonsInstallOptions")}},
      {"addons_filter_installable_paths", kInstaller, {texts("paths")}},
      {"addons_export", kInstaller, {record("addon", "AddonInfo")}},
      {"addons_bulk_export", kInstaller, {records("addons", "AddonInfo")}},
      {"worlds_export", kInstaller, {record("world", "AddonInfo")}},
      {"worlds_bulk_export", kInstaller, {records("worlds", "AddonInfo")}},
      // Add-on profiles
      {"profiles_list", kProfiles, {}},
      {"profiles_create", kProfiles,
       {text("name"), text("description"), records("packs", "ProfilePackRef"), {"iconSeed", Number, true}}},
      {"profiles_update", kProfiles, {text("id"), any("updates")}},
      {"profiles_delete", kProfiles, {text("id")}},
      {"profiles_duplicate", kProfiles, {text("id")}},
      {"profiles_apply", kProfiles, {record("profile", "AddonProfile"), text("worldPath")}},
      // Skins
      {"skin_get_library", kSkins, {}},
      {"skin_delete", kSkins, {text("skinId")}},
      {"skin_save_edit", kSkins, {text("skinId"), bytes("imageData"), opt_text("desiredName"), opt_text("modelType")}},
      {"skin_create", kSkins, {text("name"), text("template")}},
      {"skin_import_file", kSkins, {text("filePath"), opt_text("desiredName")}},
      {"skin_get_editor_session", kSkins, {text("skinId")}},
      {"skin_save_editor_session", kSkins, {record("input", "SaveSkinEditorSessionInput")}},
      {"dialog_open_skin_image", kSkins, {}},
      {"dialog_save_skin_png", kSkins, {text("defaultName"), bytes("imageData")}},
      // Accounts
      {"auth_get_state", kAccounts, {}},
      {"auth_sign_up", kAccounts, {record("input", "CloudSignUpInput")}},
      {"auth_sign_in", kAccounts, {record("input", "CloudSignInInput")}},
      {"auth_sign_out", kAccounts, {}},
      {"auth_check_username_availability", kAccounts, {text("username")}},
      {"auth_update_profile", kAccounts, {record("updates", "CloudProfileUpdates")}},
      {"auth_upload_avatar", kAccounts, {}},
      {"auth_send_password_reset", kAccounts, {text("email")}},
      {"auth_confirm_password_reset", kAccounts, {record("input", "CloudPasswordResetConfirmInput")}},
      {"auth_request_password_change_code", kAccounts, {record("input", "CloudPasswordChangeRequestInput")}},
      {"auth_confirm_cloud_password_change", kAccounts, {record("input", "CloudPasswordChangeConfirmInput")}},
      {"auth_change_password", kAccounts, {text("newPassword")}},
      {"auth_verify_email_code", kAccounts, {record("input", "CloudEmailVerificationInput")}},
      {"auth_resend_verification", kAccounts, {text("email")}},
      {"auth_check_email_verification", kAccounts, {}},
      {"auth_uses_email_links", kAccounts, {}},
      {"auth_handle_callback", kAccounts, {text("rawUrl")}},
      {"auth_start_google_sign_in", kAccounts, {}},
      {"auth_connect_google_identity", kAccounts, {}},
      {"auth_start_xbox_sign_in", kAccounts, {}},
      {"auth_connect_xbox_identity", kAccounts, {}},
      {"auth_get_linked_identities", kAccounts, {}},
      {"identity_get_active", kAccounts, {}},
      {"avatars_get_built_in", kAccounts, {}},
      // Backups
      {"byos_status", kBackup, {}},
      {"byos_start_connect", kBackup, {text("provider")}},
      {"byos_disconnect", kBackup, {boolean("deleteRemote")}},
      {"byos_resolve_migration", kBackup, {any("choice")}},
      {"byos_switch_provider", kBackup, {text("provider"), boolean("deleteRemote")}},
      {"byos_backup_now", kBackup, {}},
      {"byos_list_snapshots", kBackup, {}},
      {"byos_list_item_histories", kBackup, {}},
      {"byos_list_item_versions", kBackup, {text("itemKey")}},
      {"byos_preview_restore", kBackup, {opt_text("snapshotId"), opt_texts("itemKeys")}},
      {"byos_restore", kBackup, {record("input", "ByosRestoreInput")}},
      {"byos_export_item_to_archive", kBackup,
       {text("itemKey"), opt_text("snapshotId"), opt_text("destinationPath"), opt_text("suggestedName")}},
      {"byos_storage_usage", kBackup, {}},
      {"byos_list_backup_candidates", kBackup, {boolean("includeSizes")}},
      {"byos_item_backup_states", kBackup, {texts("rootPaths")}},
      {"byos_dismiss_restore_suggestion", kBackup, {}},
      {"byos_dismiss_onboarding_prompt", kBackup, {}},
      {"byos_dismiss_onboarding_forever", kBackup, {}},
      // Cloud sync
      {"cloud_sync_status", kSync, {}},
      {"cloud_sync_list_pack_metadata", kSync, {}},
      {"cloud_sync_dismiss_pack_metadata", kSync, {list("packs")}},
      // Marketplace
      {"marketplace_get_projects", kMarketplace, {opt_any("input")}},
      {"marketplace_get_project_media", kMarketplace, {texts("projectIds"), opt_map("knownRevisions")}},
      {"marketplace_get_project_detail", kMarketplace, {text("projectId")}},
      // Updates, feedback and reports
      {"updater_check", kUpdates, {}},
      {"updater_download", kUpdates, {}},
      {"updater_install", kUpdates, {}},
      {"updater_status", kUpdates, {}},
      {"feedback_get_status", kUpdates, {}},
      {"feedback_submit", kUpdates, {record("input", "FeedbackSubmitInput")}},
      {"install_report_submit", kUpdates, {record("input", "InstallReportInput")}},
  };
}

// Shape check used for commands whose body is not bound: the arguments are still read
// exactly as the bound command would read them.
std::optional<std::string> check_shape(const ArgSpec& arg, const Json& value) {
  // Shared by Record and RecordList. The result of read_argument_record has two layers: the outer
  // one is empty when there is no reading for that record name, the inner one holds either the
  // record or the error text.
  auto expect_record = [&](const Json& v) -> std::optional<std::string> {
    if (auto read = read_argument_record(arg.record, v)) {
      if (*read) return std::nullopt;
      return read->error();
    }
    // Without a reader for the name, only the outer form can be checked: an object or an array
    // passes with its fields unread, and a string, number, boolean or null is refused.
    if (v.is_object() || v.is_array()) return std::nullopt;
    return json::invalid_type(v, "struct " + arg.record);
  };
  // Each ArgType has its own case and returns from it. There is no default, so a type added to the
  // enum without a case here would reach the last return and be accepted unchecked.
  switch (arg.type) {
    case ArgType::Text:
      if (!value.is_string()) return json::invalid_type(value, "a string");
      return std::nullopt;
    case ArgType::Bool:
      if (!value.is_boolean()) return json::invalid_type(value, "a boolean");
      return std::nullopt;
    case ArgType::Number:
      if (!value.is_number()) return json::invalid_type(value, "f64");
      return std::nullopt;
    case ArgType::Any:
      return std::nullopt;
    case ArgType::TextList: {
      // The decoded list is thrown away; decoding is done only for its error text, which comes
      // from the same json::decode that CommandArgs::get uses.
      auto decoded = json::decode<std::vector<std::string>>(value);
      if (!decoded) return decoded.error();
      return std::nullopt;
    }
    case ArgType::ByteList: {
      auto decoded = json::decode<std::vector<std::uint8_t>>(value);
      if (!decoded) return decoded.error();
      return std::nullopt;
    }
    case ArgType::Record:
      return expect_record(value);
    case ArgType::RecordList:
      // An empty array passes. Otherwise the first element that fails ends the check, and its
      // error is returned without the element's position.
      if (!value.is_array()) return json::invalid_type(value, "a sequence");
      for (const auto& element : value)
        if (auto error = expect_record(element)) return error;
      return std::nullopt;
    case ArgType::Map:
      if (!value.is_object()) return json::invalid_type(value, "a map");
      return std::nullopt;
    case ArgType::List:
      if (!value.is_array()) return json::invalid_type(value, "a sequence");
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Built on the first call and kept until the program ends; initialisation of a local static is
// thread-safe. CommandTable entries hold pointers to the elements, which stay valid because the
// vector is const and never grows.
const std::vector<CommandSpec>& command_specs() {
  static const std::vector<CommandSpec> specs = build_specs();
  return specs;
}

// Gives nullptr for an absent key, and for every key when the arguments are not an object. A key
// that is present with null gives a pointer to that null value, a difference run relies on. The
// pointer leads into the caller's JSON, so it must not be kept after that JSON is gone.
const Json* CommandArgs::find(std::string_view key) const {
  if (!object_.is_object()) return nullptr;
  // A key sent twice: the last one counts.
  const Json* found = nullptr;
  // The scan does not stop at the first match, since a later one has to replace it.
  for (auto it = object_.begin(); it != object_.end(); ++it)
    if (it.key() == key) found = &it.value();
  return found;
}

// The command and key appear twice in the result, once from wrap and once from the reason. For
// shell_open_external without its url: "invalid args `url` for command `shell_open_external`:
// command shell_open_external missing required key url".
std::string CommandArgs::missing(std::string_view key) const {
  return wrap(key, fmt::format("command {} missing required key {}", command_, key));
}

std::string CommandArgs::wrap(std::string_view key, std::string_view reason) const {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason);
}

// Every listed command gets an entry at once, so route can tell a known but unbound command from
// an unknown name.
CommandTable::CommandTable(Services& services, TaskPool& pool) : services_(services), pool_(pool) {
  for (const auto& command : command_specs()) entries_.emplace(command.name, Entry{&command, nullptr});
}

// Binding the same name again replaces the earlier handler. No lock guards the entries while pool
// tasks read them, so binding belongs before the first invocation is routed.
void CommandTable::bind(std::string_view name, CommandHandler handler) {
  auto it = entries_.find(name);
  if (it == entries_.end()) {
    log_line(fmt::format("[commands] error: no command named {} to bind", name));
    std::abort();
  }
  it->second.handler = std::move(handler);
}

// False both for a listed command without a handler and for a name that is not in the list.
bool CommandTable::is_bound(std::string_view name) const {
  auto it = entries_.find(name);
  return it != entries_.end() && it->second.handler != nullptr;
}

std::string CommandTable::not_found_text(std::string_view name) { return fmt::format("Command {} not found", name); }

// Without a handler the result is always a failure, but a wrong argument is reported ahead of the
// "not available" text. Keys that the spec does not list are ignored.
Result<Json> CommandTable::run(const Entry& entry, const Json& args) {
  CommandArgs reader(entry.command->name, args);
  if (!entry.handler) {
    // Read the arguments the way the real body would, then say plainly that it is missing.
    for (const auto& arg : entry.command->args) {
      const Json* value = reader.find(arg.key);
      // Absent and null are the same for an optional argument but not for a required one. Take
      // settings_set: without "value" the reply is the missing-key text; with "value": null it
      // passes, as its type is Any; with "key": null the null goes to check_shape, which answers
      // that a string was expected.
      if (value == nullptr || value->is_null()) {
        if (arg.optional) continue;
        if (value == nullptr || arg.type != ArgType::Any) {
          if (value == nullptr) return fail(reader.missing(arg.key));
          if (auto error = check_shape(arg, *value)) return fail(reader.wrap(arg.key, *error));
        }
        continue;
      }
      if (auto error = check_shape(arg, *value)) return fail(reader.wrap(arg.key, *error));
    }
    return fail(fmt::format("{} is not available: {} is not part of this build yet", entry.command->name,
                            entry.command->area));
  }
  // The context's command name is a view into the static spec list, so it stays valid after this
  // call.
  CommandContext context{services_, entry.command->name};
  // An exception derived from std::exception becomes a failed result here, so route still has
  // something to pass to the reply.
  try {
    return entry.handler(context, reader);
  } catch (const std::exception& e) {
    return fail(fmt::format("command {} failed: {}", entry.command->name, e.what()));
  }
}

// For an unknown name the reply is left uncalled and false is returned. Otherwise the reply may
// run before this returns (dev_log, or a pool that refuses the task) or later on the pool, so
// callers must not depend on either order.
bool CommandTable::route(std::string_view name, Json args, CommandReply reply) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return false;
  const Entry& entry = it->second;
  if (entry.command->name == "dev_log") {
    // Answered at once on the delivering thread.
    reply(run(entry, args));
    return true;
  }
  // Both the queued task and the refusal path below need the reply, and the task's captures are
  // already moved into the pool call by the time a refusal is known. Shared ownership keeps it
  // reachable from both.
  auto shared_reply = std::make_shared<CommandReply>(std::move(reply));
  // Capturing the entry by reference works because std::map nodes do not move and the table never
  // erases one. The arguments are moved into the task, which keeps them alive while the handler
  // reads them through CommandArgs.
  bool posted = pool_.post([this, &entry, args = std::move(args), shared_reply]() mutable {
    (*shared_reply)(run(entry, args));
  });
  // A false from post is taken to mean the task will not run, so the caller's thread gives the one
  // reply instead.
  if (!posted) (*shared_reply)(fail("The application is shutting down"));
  return true;
}

// Blocks the calling thread until the reply arrives; a pool task that uses it therefore waits on
// the same pool it is occupying. The promise is shared because CommandReply is a std::function,
// which needs a copyable callable, and std::promise can only be moved.
Result<Json> CommandTable::call(std::string_view name, Json args) {
  auto promise = std::make_shared<std::promise<Result<Json>>>();
  auto future = promise->get_future();
  // An unknown name has to return here: its reply is never called, and with the promise still held
  // by this function the wait below would not end.
  if (!route(name, std::move(args), [promise](Result<Json> result) { promise->set_value(std::move(result)); }))
    return fail(not_found_text(name));
  return future.get();
}

}  // namespace tessaline
