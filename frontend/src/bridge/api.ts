// window.api: every command of the back end as a method, plus one subscription method per event.
/* eslint-disable @typescript-eslint/no-explicit-any */

import { getEventHub, type EventHub } from './events';
import { DRAG_DROP_EVENT, getTransport, type Transport } from './transport';

type Args = Record<string, unknown>;
type Cb<T = any> = (payload: T) => void;

function toDate(value: unknown): unknown {
  return typeof value === 'string' ? new Date(value) : value;
}

// A library item's lastModified text becomes a Date.
export function withItemDates<T>(item: T): T {
  if (item && typeof item === 'object' && 'lastModified' in (item as any)) {
    (item as any).lastModified = toDate((item as any).lastModified);
  }
  return item;
}

function withItemListDates<T>(list: T): T {
  if (Array.isArray(list)) list.forEach(withItemDates);
  return list;
}

export function withGroupedDates<T>(grouped: T): T {
  const g = grouped as any;
  if (!g || typeof g !== 'object') return grouped;
  if (Array.isArray(g.addons)) g.addons.forEach(withItemDates);
  if (Array.isArray(g.addonPairs)) {
    for (const pair of g.addonPairs) {
      if (pair?.resourcePack) withItemDates(pair.resourcePack);
      if (pair?.behaviorPack) withItemDates(pair.behaviorPack);
    }
  }
  return grouped;
}

function withSkinDates<T>(skin: T): T {
  return withItemDates(skin);
}

function withSkinLibraryDates<T>(library: T): T {
  const l = library as any;
  if (!l || typeof l !== 'object') return library;
  if (Array.isArray(l.customSkins)) l.customSkins.forEach(withSkinDates);
  if (Array.isArray(l.packs)) {
    for (const pack of l.packs) if (Array.isArray(pack?.skins)) pack.skins.forEach(withSkinDates);
  }
  return library;
}

function toByteList(data: ArrayBuffer | ArrayBufferView | number[] | null | undefined): number[] | null {
  if (data === null || data === undefined) return null;
  if (Array.isArray(data)) return data;
  const view =
    data instanceof ArrayBuffer ? new Uint8Array(data) : new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  return Array.from(view);
}

const orNull = (value: unknown) => (value === undefined ? null : value);

export function createApi(transport: Transport, hub: EventHub) {
  async function invoke<T = any>(command: string, args: Args = {}): Promise<T> {
    try {
      return (await transport.invoke(command, args)) as T;
    } catch (error) {
      console.warn(`command ${command} failed`, error);
      throw error;
    }
  }
  const fireAndForget = (command: string) => () => {
    invoke(command).catch(() => undefined);
  };
  const on = (name: string) => (cb: Cb) => hub.subscribe(name, cb);
  // The window delivers dragged and dropped files while at least one subscription listens.
  const listenToDrops = (): (() => void) => {
    if (transport.kind !== 'native' || !transport.host) return () => undefined;
    transport.host('event', 'listen', { event: DRAG_DROP_EVENT }).catch((error) => {
      console.error('listening to dropped files failed', error);
    });
    return () => {
      transport.host?.('event', 'unlisten', { event: DRAG_DROP_EVENT }).catch(() => undefined);
    };
  };
  const onBare = (name: string) => (cb: () => void) => hub.subscribe(name, () => cb());

  return {
    // Window and application
    minimizeWindow: fireAndForget('window_minimize'),
    maximizeWindow: fireAndForget('window_maximize'),
    closeWindow: fireAndForget('window_close'),
    isMaximized: () => invoke<boolean>('window_is_maximized'),
    getSettings: () => invoke('settings_get'),
    setSetting: (key: string, value: unknown) => invoke<boolean>('settings_set', { key, value: orNull(value) }),
    getActiveTheme: () => invoke<'dark' | 'light'>('theme_get_active'),
    openFileDialog: () => invoke<string[]>('dialog_open_file'),
    openDirectoryDialog: () => invoke<string | null>('dialog_open_directory'),
    openFoldersDialog: () => invoke<string[]>('dialog_open_folders'),
    openPath: (path: string) => invoke('shell_open_path', { path }),
    revealPath: (path: string) => invoke('shell_reveal_path', { path }),
    openExternal: (url: string) => invoke('shell_open_external', { url }),
    getMinecraftPath: () => invoke<string>('minecraft_get_path'),
    getDefaultMinecraftPath: () => invoke<string>('minecraft_get_default_path'),
    getScannedPaths: () => invoke<string[]>('minecraft_get_scanned_paths'),
    launchMinecraft: () => invoke('minecraft_launch'),
    getMinecraftStatus: () => invoke<string>('minecraft_status'),
    getPathForFile: (_file: unknown) => '',
    onMinecraftStatusChanged: on('minecraft:status-changed'),
    onThemeChanged: on('theme:changed'),

    // Library
    scanAddons: async (kind?: string | null) => withItemListDates(await invoke('addons_scan', { kind: orNull(kind) })),
    scanAddonsGrouped: async () => withGroupedDates(await invoke('addons_scan_grouped')),
    scanWorlds: async (preScannedAddons?: unknown[] | null) =>
      withItemListDates(await invoke('worlds_scan', { preScannedAddons: orNull(preScannedAddons) })),
    getCachedAddonsGrouped: async () => {
      const reply = await invoke('addons_get_cached');
      return reply === null ? null : withGroupedDates(reply);
    },
    getCachedAddonInventory: async () => {
      const reply = await invoke('addons_get_cached_inventory');
      return reply === null ? null : withItemListDates(reply);
    },
    getCachedWorlds: async () => {
      const reply = await invoke('worlds_get_cached');
      return reply === null ? null : withItemListDates(reply);
    },
    acquireLibraryWatchers: () => invoke('library_watchers_acquire'),
    releaseLibraryWatchers: () => invoke('library_watchers_release'),
    refreshAddonLibrary: () => invoke('library_refresh_addons'),
    refreshWorldLibrary: () => invoke('library_refresh_worlds'),
    getGlobalResourcePacks: () => invoke('addons_global_resource_packs'),
    removeAddon: (addonPath: string) => invoke('addons_remove', { addonPath }),
    bulkRemoveAddons: (addonPaths: string[]) => invoke('addons_bulk_remove', { addonPaths }),
    writePackIcon: (packPath: string, base64Png: string) => invoke('addons_write_pack_icon', { packPath, base64Png }),
    updateWorldPacks: (worldPath: string, packs: unknown[]) => invoke('worlds_update_packs', { worldPath, packs }),
    peekAddon: (addonPath: string) => invoke('addons_peek', { addonPath }),
    readAddonFile: (filePath: string) => invoke('addons_read_file', { filePath }),
    inspectFsb: (filePath: string) => invoke('addons_inspect_fsb', { filePath }),
    getPackDetails: (packPath: string) => invoke('addons_pack_details', { packPath }),
    renameWorld: (worldPath: string, newName: string) => invoke('worlds_rename', { worldPath, newName }),
    createWorld: (options: unknown) => invoke('worlds_create', { options }),
    readLevelDat: (worldPath: string) => invoke('worlds_read_level_dat', { worldPath }),
    writeLevelDat: (worldPath: string, newData: unknown, version: number) =>
      invoke('worlds_write_level_dat', { worldPath, newData, version }),
    installAddon: (filePaths: string[], options?: unknown) =>
      invoke('addons_install', { filePaths, options: orNull(options) }),
    filterInstallablePaths: (paths: string[]) => invoke<string[]>('addons_filter_installable_paths', { paths }),
    exportAddon: (addon: unknown) => invoke('addons_export', { addon }),
    bulkExportAddons: (addons: unknown[]) => invoke('addons_bulk_export', { addons }),
    exportWorld: (world: unknown) => invoke('worlds_export', { world }),
    bulkExportWorlds: (worlds: unknown[]) => invoke('worlds_bulk_export', { worlds }),
    onAddonsUpdated: onBare('addons-updated'),
    onWorldsUpdated: onBare('worlds-updated'),
    onSizesUpdated: on('sizes-updated'),

    // Profiles
    listProfiles: () => invoke('profiles_list'),
    createProfile: (name: string, description: string, packs: unknown[], iconSeed: number) =>
      invoke('profiles_create', { name, description, packs, iconSeed }),
    updateProfile: (id: string, updates: unknown) => invoke('profiles_update', { id, updates }),
    deleteProfile: (id: string) => invoke('profiles_delete', { id }),
    duplicateProfile: (id: string) => invoke('profiles_duplicate', { id }),
    applyProfile: (profile: unknown, worldPath: string) => invoke('profiles_apply', { profile, worldPath }),
    onProfilesChanged: onBare('profiles:changed'),

    // Skins
    getSkinLibrary: async () => withSkinLibraryDates(await invoke('skin_get_library')),
    deleteSkin: (skinId: string) => invoke('skin_delete', { skinId }),
    saveSkinEdit: async (skinId: string, imageData: ArrayBuffer | ArrayBufferView | number[], desiredName?: string | null, modelType?: string | null) =>
      withSkinDates(
        await invoke('skin_save_edit', {
          skinId,
          imageData: toByteList(imageData),
          desiredName: orNull(desiredName),
          modelType: orNull(modelType),
        }),
      ),
    createSkin: (name: string, template: string) => invoke('skin_create', { name, template }),
    importSkinFromFile: async (filePath: string, desiredName?: string | null) =>
      withSkinDates(await invoke('skin_import_file', { filePath, desiredName: orNull(desiredName) })),
    getSkinEditorSession: async (skinId: string) => {
      const reply = await invoke('skin_get_editor_session', { skinId });
      if (reply && Array.isArray(reply.autosaveData)) reply.autosaveData = new Uint8Array(reply.autosaveData);
      return reply;
    },
    saveSkinEditorSession: (session: any) =>
      invoke('skin_save_editor_session', {
        input: { ...session, autosaveData: toByteList(session?.autosaveData ?? null) },
      }),
    openSkinImageDialog: () => invoke('dialog_open_skin_image'),
    saveSkinPngDialog: (defaultName: string, imageData: ArrayBuffer | ArrayBufferView | number[]) =>
      invoke('dialog_save_skin_png', { defaultName, imageData: toByteList(imageData) }),
    onSkinLibraryChanged: on('skin:library-changed'),

    // Account
    getCloudAuthState: () => invoke('auth_get_state'),
    signUpCloudAccount: (input: unknown) => invoke('auth_sign_up', { input }),
    signInCloudAccount: (input: unknown) => invoke('auth_sign_in', { input }),
    signOutCloudAccount: () => invoke('auth_sign_out'),
    checkUsernameAvailability: (username: string) => invoke('auth_check_username_availability', { username }),
    updateCloudProfile: (updates: unknown) => invoke('auth_update_profile', { updates }),
    uploadCloudAvatar: () => invoke('auth_upload_avatar'),
    sendCloudPasswordReset: (email: string) => invoke('auth_send_password_reset', { email }),
    confirmCloudPasswordReset: (input: unknown) => invoke('auth_confirm_password_reset', { input }),
    changeCloudPassword: (newPassword: string) => invoke('auth_change_password', { newPassword }),
    requestCloudPasswordChangeCode: (input: unknown) => invoke('auth_request_password_change_code', { input }),
    confirmCloudPasswordChange: (input: unknown) => invoke('auth_confirm_cloud_password_change', { input }),
    resendCloudVerification: (email: string) => invoke('auth_resend_verification', { email }),
    verifyCloudEmailCode: (input: unknown) => invoke('auth_verify_email_code', { input }),
    checkCloudEmailVerification: () => invoke('auth_check_email_verification'),
    cloudUsesEmailLinks: () => invoke<boolean>('auth_uses_email_links'),
    handleCloudAuthCallback: (rawUrl: string) => invoke('auth_handle_callback', { rawUrl }),
    startGoogleSignIn: () => invoke('auth_start_google_sign_in'),
    connectGoogleIdentity: () => invoke('auth_connect_google_identity'),
    startXboxSignIn: () => invoke('auth_start_xbox_sign_in'),
    connectXboxIdentity: () => invoke('auth_connect_xbox_identity'),
    getLinkedIdentities: () => invoke('auth_get_linked_identities'),
    getActiveIdentity: () => invoke('identity_get_active'),
    getBuiltInAvatars: () => invoke('avatars_get_built_in'),
    onAuthStateChanged: on('auth:state-changed'),
    onAuthCallback: on('auth:callback'),

    // Feedback and reports
    getFeedbackStatus: () => invoke('feedback_get_status'),
    submitFeedback: (input: unknown) => invoke('feedback_submit', { input }),
    submitInstallReport: (input: unknown) => invoke('install_report_submit', { input }),

    // Cloud sync
    getCloudSyncStatus: () => invoke('cloud_sync_status'),
    getCloudPackMetadata: () => invoke('cloud_sync_list_pack_metadata'),
    dismissCloudPackMetadata: (packs: unknown[]) => invoke('cloud_sync_dismiss_pack_metadata', { packs }),
    onCloudSyncStatusChanged: on('cloud-sync:status-changed'),

    // Backups
    getByosStatus: () => invoke('byos_status'),
    startByosProviderConnect: (provider: string) => invoke('byos_start_connect', { provider }),
    disconnectByosProvider: (deleteRemote?: boolean) => invoke('byos_disconnect', { deleteRemote: deleteRemote ?? false }),
    resolveByosMigration: (choice: unknown) => invoke('byos_resolve_migration', { choice }),
    switchByosProvider: (provider: string, deleteRemote: boolean) =>
      invoke('byos_switch_provider', { provider, deleteRemote }),
    runByosBackupNow: () => invoke('byos_backup_now'),
    listByosSnapshots: () => invoke('byos_list_snapshots'),
    listByosItemHistories: () => invoke('byos_list_item_histories'),
    listByosItemVersions: (itemKey: string) => invoke('byos_list_item_versions', { itemKey }),
    listByosBackupCandidates: (options?: { includeSizes?: unknown }) =>
      invoke('byos_list_backup_candidates', { includeSizes: options?.includeSizes === true }),
    getByosItemBackupStates: (rootPaths: string[]) => invoke('byos_item_backup_states', { rootPaths }),
    previewByosRestore: (snapshotId?: string | null, itemKeys?: string[] | null) =>
      invoke('byos_preview_restore', { snapshotId: orNull(snapshotId), itemKeys: orNull(itemKeys) }),
    previewByosRestoreVersion: (itemKey: string, snapshotId: string) =>
      invoke('byos_preview_restore', { snapshotId, itemKeys: [itemKey] }),
    restoreByosSnapshot: (input: unknown) => invoke('byos_restore', { input }),
    exportByosItemToArchive: (itemKey: string, snapshotId?: string | null, destinationPath?: string | null, suggestedName?: string | null) =>
      invoke('byos_export_item_to_archive', {
        itemKey,
        snapshotId: orNull(snapshotId),
        destinationPath: orNull(destinationPath),
        suggestedName: orNull(suggestedName),
      }),
    getByosBackupStorageUsage: () => invoke('byos_storage_usage'),
    dismissByosRestoreSuggestion: () => invoke('byos_dismiss_restore_suggestion'),
    dismissByosOnboardingPrompt: () => invoke('byos_dismiss_onboarding_prompt'),
    dismissByosOnboardingForever: () => invoke('byos_dismiss_onboarding_forever'),
    onByosConnectResult: on('byos:connect-result'),
    onByosStatusChanged: on('byos:status-changed'),
    onByosBackupFailed: on('byos:backup-failed'),
    // Progress between status announcements, with the bytes done within a large item.
    onByosProgress: on('byos:progress'),

    // Updates
    updater: {
      status: () => invoke('updater_status'),
      check: () => invoke('updater_check'),
      download: () => invoke('updater_download'),
      install: () => invoke('updater_install'),
      onStatus: on('updater:status'),
    },

    // Marketplace
    getMarketplaceProjects: (input?: unknown) => invoke('marketplace_get_projects', { input: orNull(input) }),
    getMarketplaceProjectMedia: (projectIds: string[], knownRevisions?: Record<string, unknown> | null) =>
      invoke('marketplace_get_project_media', { projectIds, knownRevisions: orNull(knownRevisions) }),
    getMarketplaceProjectDetail: (projectId: string) => invoke('marketplace_get_project_detail', { projectId }),
    onMarketplaceProjectsChanged: on('marketplace:projects-updated'),

    // Whether the host delivers dropped files itself (the desktop window); a browser has only
    // the page's own drop events, which carry no paths.
    hasNativeFileDrop: transport.kind === 'native',
    // Dropped files: delivered by the host as page events with local paths.
    onFileDrop: (cb: (paths: string[]) => void) => {
      const listener = (event: Event) => {
        const paths = (event as CustomEvent<{ paths?: string[] }>).detail?.paths ?? [];
        if (paths.length > 0) cb(paths);
      };
      const release = listenToDrops();
      window.addEventListener('tessaline:file-drop', listener);
      return () => {
        window.removeEventListener('tessaline:file-drop', listener);
        release();
      };
    },
    onFileDragHover: (cb: (kind: string, x: number, y: number) => void) => {
      const listener = (event: Event) => {
        const detail = (event as CustomEvent<{ kind: string; x?: number; y?: number }>).detail;
        if (!detail) return;
        const ratio = window.devicePixelRatio || 1;
        const x = typeof detail.x === 'number' ? detail.x : -1;
        const y = typeof detail.y === 'number' ? detail.y : -1;
        cb(detail.kind, x / ratio, y / ratio);
      };
      const release = listenToDrops();
      window.addEventListener('tessaline:file-drag', listener);
      return () => {
        window.removeEventListener('tessaline:file-drag', listener);
        release();
      };
    },
  };
}

export type Api = ReturnType<typeof createApi>;

declare global {
  interface Window {
    api: Api;
  }
}

// Installs window.api once; an existing object is left in place.
export function installApi(transport: Transport = getTransport(), hub: EventHub = getEventHub()): Api {
  if (typeof window === 'undefined') return createApi(transport, hub);
  if (!(window as any).api) (window as any).api = createApi(transport, hub);
  return window.api;
}
