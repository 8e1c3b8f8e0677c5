#pragma once

// Each command family binds its bodies in the command table.

namespace tessaline {
class CommandTable;

void register_app_commands(CommandTable& table);
void register_preview_commands(CommandTable& table);
void register_settings_commands(CommandTable& table);
void register_game_commands(CommandTable& table);
void register_worlds_commands(CommandTable& table);
void register_library_commands(CommandTable& table);
void register_removal_commands(CommandTable& table);
void register_install_commands(CommandTable& table);
void register_pack_icon_commands(CommandTable& table);
void register_export_commands(CommandTable& table);
void register_skin_commands(CommandTable& table);
void register_account_commands(CommandTable& table);
void register_profile_commands(CommandTable& table);
void register_backup_commands(CommandTable& table);
void register_backup_listing_commands(CommandTable& table);
void register_backup_restore_commands(CommandTable& table);
void register_updater_commands(CommandTable& table);
void register_marketplace_commands(CommandTable& table);
void register_feedback_commands(CommandTable& table);

}  // namespace tessaline
