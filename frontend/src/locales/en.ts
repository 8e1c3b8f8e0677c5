// The English table: built into the main script and the reference every other table mirrors.
// Add a page's keys to its own section; every other locale module must get the same keys.
import type { TranslationTree } from './types';

export const app = {
  name: 'Tessaline',
  description: 'Manage your Minecraft: Bedrock Edition packs, worlds and skins',
} satisfies TranslationTree;

export const navigation = {
  dashboard: 'Dashboard',
  addons: 'Addons',
  worlds: 'Worlds',
  profiles: 'Profiles',
  install: 'Install',
  settings: 'Settings',
  skins: 'Skins',
  marketplace: 'Marketplace',
} satisfies TranslationTree;

export const sidebar = {
  launch: 'Launch',
  launching: 'Launching...',
  running: 'Running',
  notInstalled: 'Not Installed',
  minecraftTitle: 'Minecraft',
  minecraftEdition: 'βε',
  library: 'Library',
  signIn: 'Sign in',
  signInSubtitle: 'Sign in to your account',
  marketplaceSubtitle: 'Explore Community Addons',
  backupNeedsAttention: 'Cloud Backup needs attention',
} satisfies TranslationTree;

export const settings = {
  cloud: {
    byos: {
      provider: {
        googleDrive: 'Google Drive',
        dropbox: 'Dropbox',
      },
      progressDetail: {
        keepAppOpen: 'Please keep the app open for a moment.',
      },
      title: 'Cloud Backup',
      description: 'Back up your worlds, packs and skins to your own cloud storage.',
      unavailableTitle: 'Cloud backup is not available',
      lastBackup: 'Last backup: {{date}}',
      health: {
        running: {
          title: 'Backing up to {{provider}}',
          desc: 'A backup is running. Please keep the app open until it finishes.',
        },
        reconnect: {
          title: 'Reconnect {{provider}} to keep backing up',
          desc: 'Access to your {{provider}} storage has expired. Reconnect it to resume backups.',
        },
        notConnected: {
          title: 'No cloud storage connected',
          desc: 'Connect {{provider}} to start backing up your content.',
        },
        off: {
          title: 'Backups are turned off',
          desc: 'Your content is not being backed up. Turn backups on to protect it.',
        },
        quota: {
          title: 'Your {{provider}} storage is full',
          desc: 'Free up space or back up fewer items so that new backups can be saved.',
        },
        restoreAvailable: {
          title: 'Backups found in {{provider}}',
          desc: 'This device has no content yet. You can restore it from your cloud backups.',
        },
        failing: {
          title: 'The last backup didn\'t finish',
          desc: 'It will be retried automatically. Check the connection and the free space of your storage.',
        },
        firstBackup: {
          title: 'Ready for the first backup',
          desc: 'Your first backup runs on schedule, or start it now.',
        },
        stale: {
          title: 'Your last backup is getting old',
          desc: 'No backup has been made for a while. Run one now to stay protected.',
        },
        protected: {
          title: 'Your content is protected',
          desc: 'Backups to {{provider}} are up to date.',
        },
      },
    },
    accountTitle: 'Account',
    accountDesc: 'Your account keeps profiles and settings in step across your devices.',
    accountUnavailableTitle: 'Accounts are not available',
    signedInAs: 'Signed in as {{name}}',
    notSignedIn: 'Not signed in',
    manageAccount: 'Manage account',
    syncMetadataTitle: 'Cloud Sync (Metadata Only)',
    syncUnavailableTitle: 'Cloud sync is not available',
    sync: 'Cloud Sync',
    syncDesc: 'Automatically sync addon profiles and pack metadata to your cloud account, and pull the latest cloud data on app startup.',
    signInToEnable: 'Sign in to enable this feature.',
    statusOnline: 'Cloud Status: Online',
    statusDisabled: 'Cloud Status: Disabled',
    uploading_one: 'Uploading {{count}} pending change',
    uploading_other: 'Uploading {{count}} pending changes',
    lastSynced: 'Last synced: {{date}}',
    syncProfiles: 'Sync Addon Profiles',
    syncProfilesDesc: 'Back up and sync your addon profiles to the cloud.',
    syncPacks: 'Sync Packs',
    syncPacksDesc: 'Back up and sync pack metadata to the cloud (addons, resource packs, and behavior packs).',
    syncFrequency: 'Sync Frequency',
    syncFrequencyDesc: 'Choose when the app should synchronize your data with the cloud. All interval options also sync at app startup.',
    syncTrigger: {
      onEachEdit: 'On Each Edit',
      onStartupOnly: 'On Startup Only',
      every15m: 'Every 15 Minutes',
      every30m: 'Every 30 Minutes',
      every1h: 'Every 1 Hour',
      every2h: 'Every 2 Hours',
    },
    gate: {
      title: 'Sign in to use Cloud',
      description: 'Sign in to your Tessaline account to sync addon profiles and pack metadata across devices and to set up cloud backups.',
      signInButton: 'Sign in',
    },
  },
  language: {
    fallbackMessage: 'Translation file not found, using English as fallback',
    failedChange: 'Failed to change language',
    title: 'Language',
    description: 'The language of the interface. Texts from packs and worlds keep their own language.',
    systemOption: 'System language',
    note: 'Messages that come from the game\'s files are shown as they are.',
  },
  title: 'Settings',
  subtitle: 'Make Tessaline work the way you like',
  notAvailableInBuild: 'This part of the application is not available in this build yet.',
  tabs: {
    appearance: 'Appearance',
    installation: 'Installation',
    skinEditor: 'Skin Editor',
    updates: 'Updates',
    cloud: 'Cloud',
    directories: 'Directories',
    language: 'Language',
    about: 'About',
  },
  appearance: {
    title: 'Appearance',
    description: 'Choose how the interface looks. Changes apply at once.',
    interfaceStyle: 'Interface Style',
    interfaceStyleDesc: 'The overall look of the application.',
    workshop: 'Workshop',
    classic: 'Classic',
    bedrock: 'Bedrock',
    accentColor: 'Accent Color',
    accentColorDesc: 'Used for highlights, buttons and selections in the current style.',
    accentOptions: {
      green: 'Green',
      brown: 'Brown',
      blue: 'Blue',
      red: 'Red',
      violet: 'Violet',
    },
    colorMode: 'Color Mode',
    colorModeDesc: 'Follow the system, or always use dark or light colors.',
    colorModeOptions: {
      system: 'System',
      dark: 'Dark',
      light: 'Light',
    },
    interfaceSize: 'Interface Size',
    interfaceSizeDesc: 'Makes text and controls smaller or larger.',
    interfaceSizeNames: {
      compact: 'Compact',
      default: 'Default',
      comfortable: 'Comfortable',
    },
    interfaceSizeReset: 'Reset',
    interfaceSizeError: 'The interface size could not be changed.',
    emberCompanion: 'Ember Companion',
    emberCompanionDesc: 'Show the little cat that keeps you company in the Bedrock style.',
    holidayDecorations: 'Holiday Decorations',
    holidayDecorationsDesc: 'Snow and a festive hat during the winter holidays.',
  },
  installation: {
    title: 'Installation',
    description: 'What happens when you install packs, add-ons and worlds.',
    moveSourceToTrash: {
      label: 'Move installed files to the Recycle Bin',
      description: 'After a successful install, the files you installed from are moved to the Recycle Bin.',
    },
    downgradeBehavior: 'Older Versions',
    downgradeBehaviorDesc: 'What to do when an install would replace a pack with an older version of it.',
    downgradeBehaviorOptions: {
      ask: 'Ask every time',
      allow: 'Always allow',
    },
    historyRetention: 'Installation Log',
    historyRetentionDesc: 'How many installs the log on the Install page keeps.',
    historyRetentionOptions: {
      '10': '10 entries',
      '25': '25 entries',
      '50': '50 entries',
      '100': '100 entries',
      '200': '200 entries',
    },
    historyRetentionCustom: '{{count}} entries',
  },
  skinEditor: {
    title: 'Skin Editor',
    description: 'Defaults for the skin editor on the Skins page.',
    canvasSection: 'Canvas',
    editingSection: 'Editing',
    recentSection: 'Recent Items',
    defaultView: 'Default View',
    defaultViewDesc: 'The view the editor opens in.',
    defaultViewOptions: {
      '2d': 'Texture',
      '3d': 'Model',
    },
    showGrid: 'Pixel Grid',
    showGridDesc: 'Show the grid on the texture when the editor opens.',
    gridColor: 'Grid Color',
    gridColorOptions: {
      white: 'White',
      black: 'Black',
    },
    gridStyle: 'Grid Strength',
    gridStyleOptions: {
      subtle: 'Subtle',
      normal: 'Normal',
      strong: 'Strong',
    },
    canvasTheme: 'Canvas Background',
    canvasThemeDesc: 'The checkerboard behind transparent pixels.',
    canvasThemeOptions: {
      light: 'Light',
      dark: 'Dark',
    },
    previewBackground: 'Preview Background',
    previewBackgroundOptions: {
      transparent: 'Transparent',
      dark: 'Dark',
      light: 'Light',
    },
    historyLimit: 'Undo History',
    historyLimitDesc: 'How many steps you can undo for each skin.',
    historySteps: '{{count}} steps',
    autosaveDelay: 'Autosave',
    autosaveDelayDesc: 'How soon your work is saved after a change.',
    autosaveDelayOptions: {
      fast: 'Fast',
      normal: 'Normal',
      relaxed: 'Relaxed',
    },
    recentSkinsLimit: 'Recent Skins',
    recentSkinsLimitDesc: 'How many recently opened skins the editor remembers.',
    recentSkinsCount: '{{count}} skins',
    clearRecent: 'Clear Recent Lists',
    clearRecentDesc: 'Forget the recently opened skins or the recently used colors.',
    clearRecentSkins: 'Clear skins',
    clearRecentColors: 'Clear colors',
    recentSkinsCleared: 'Recent skins cleared',
    recentColorsCleared: 'Recent colors cleared',
    reset: 'Reset Preferences',
    resetDesc: 'Put every skin editor preference back to its default.',
    resetButton: 'Reset to defaults',
    resetDone: 'Skin editor preferences reset',
    saveFailed: 'Could not save the skin editor setting. Please try again.',
  },
  updates: {
    title: 'Updates',
    description: 'How Tessaline keeps itself up to date.',
    autoDownload: 'Download Updates Automatically',
    autoDownloadDesc: 'New versions are downloaded in the background and installed when you choose.',
    autoDownloadOpts: {
      on: 'On',
      off: 'Off',
    },
  },
  directories: {
    title: 'Game Directories',
    description: 'The Minecraft folders whose packs and worlds Tessaline shows.',
    warning: 'Only change these folders if Minecraft keeps its data somewhere else. Content in folders that are no longer listed will not be shown.',
    primary: 'Primary',
    shared: 'Shared',
    profile: 'Profile',
    loading: 'Loading directories...',
    none: 'No game folder found.',
    open: 'Open folder',
    change: 'Change',
    chooseFolder: 'Choose folder',
    remove: 'Remove',
    removeNamed: 'Remove {{path}}',
    addFolders: 'Add folders',
    resetToDefault: 'Reset to default',
    unavailableTitle: 'Game folders are not available',
  },
  about: {
    title: 'About',
    version: 'Version {{version}}',
    description: 'Tessaline manages the packs, add-ons, worlds and skins of Minecraft: Bedrock Edition on this computer.',
    changelog: 'Changelog',
    community: 'Community',
    legal: 'Legal',
    read: 'Read',
    feedback: {
      title: 'Share Feedback',
      description: 'Tell us what works well and what could be better. It takes less than a minute.',
      openButton: 'Send Feedback',
      formTitle: 'Share your feedback',
      formDescription: 'Rate your experience and add an optional comment.',
      ratingPrompt: 'How would you rate Tessaline?',
      starLabel_one: '{{count}} star',
      starLabel_other: '{{count}} stars',
      commentLabel: 'Additional comments (optional)',
      commentPlaceholder: 'Anything you liked, disliked, or want to see next...',
      counter: '{{count}} / 1200',
      submit: 'Submit feedback',
      chooseRating: 'Please choose a star rating before submitting.',
      thanks: 'Thank you for your feedback!',
      error: 'Error: {{error}}',
    },
    discord: 'Discord Community',
    discordDesc: 'Jump into our community server to share creations, get help, and stay updated with new features.',
    joinDiscord: 'Join Discord',
    kofi: 'Support the Project',
    kofiDesc: 'Tessaline is made in spare time. A small donation helps keep it going.',
    supportButton: 'Donate',
    privacyPolicy: 'Privacy Policy',
    privacyPolicyDesc: 'What Tessaline stores and sends, and why.',
    terms: 'Terms of Service',
    termsDesc: 'The terms for using Tessaline and its online services.',
  },
} satisfies TranslationTree;

export const common = {
  loading: 'Loading...',
  cancel: 'Cancel',
  selectAll: 'Select All',
  deselectAll: 'Deselect All',
  close: 'Close',
  saving: 'Saving...',
  enabled: 'Enabled',
  disabled: 'Disabled',
  signIn: 'Sign in',
  refresh: 'Refresh',
  select: 'Select',
  clear: 'Clear',
  dismiss: 'Dismiss',
  delete: 'Delete',
  tryAgain: 'Try again',
  peekInside: 'Peek Inside',
  openFolder: 'Open Folder',
  prev: 'Prev',
  next: 'Next',
  showingRange: 'Showing {{first}}–{{last}} of {{total}}',
  failedDismissCloudMetadata: 'Failed to dismiss cloud metadata: {{error}}',
  exportedFailed: 'Exported {{exported}}, failed {{failed}}',
} satisfies TranslationTree;

export const button = {
  export: 'Export',
  delete: 'Delete',
  dismissBoth: 'Dismiss Both',
  removeDismiss: 'Remove / Dismiss',
  removeBoth: 'Remove Both',
  removeAll: 'Remove All',
  peekRp: 'Peek RP',
  peekBp: 'Peek BP',
  openRpFolder: 'Open RP Folder',
  openBpFolder: 'Open BP Folder',
  exportMcpack: 'Export as .mcpack',
  removeAddon: 'Remove Addon',
  removeDismissAddon: 'Remove / Dismiss Addon',
  dismissFromCloud: 'Dismiss from Cloud',
} satisfies TranslationTree;

export const toast = {
  dismiss: 'Dismiss notification',
  failedScanAddons: 'Failed to scan addons: {{error}}',
  failedScanWorlds: 'Failed to scan worlds: {{error}}',
  failedStartProviderSignIn: 'Failed to start provider sign-in.',
  continueSignInBrowser: 'Continue sign-in with {{provider}} in your browser.',
  couldNotStartRestoreOnboarding: 'Could not start restore onboarding: {{error}}',
  byosBackupFailedTitle: 'Cloud backup failed',
  byosBackupFailedReauth: 'Your {{provider}} connection expired, so the scheduled backup didn\'t run. Reconnect to keep your content protected.',
  byosBackupFailedQuota: 'Your {{provider}} storage is full, so the scheduled backup couldn\'t be saved. Free up space or adjust what\'s backed up.',
  byosBackupFailedGeneric: 'A scheduled backup failed: {{message}} We\'ll retry automatically. Open Settings → Cloud for details.',
  byosBackupFailedAction: 'Open backup settings',
  cloudSyncEnabled: 'Cloud Sync feature is now enabled.',
  controlSyncSettings: 'Control sync settings',
  cloudSyncReminderDesc: 'Sync your addon profiles and pack metadata across devices automatically.',
  failedLoadSettings: 'Failed to load settings: {{error}}',
  failedLoadPaths: 'Failed to load game folders: {{error}}',
  failedOpenDialog: 'The folder picker could not be opened: {{error}}',
  settingSaveFailed: 'The setting could not be saved, so the previous value is back.',
  settingSaveFailedWithError: 'The setting could not be saved: {{error}}',
  themeSwitched: 'Switched to {{variant}}',
  accentSwitched: 'Accent color set to {{accent}}',
  languageChanged: 'Language changed to {{language}}',
  directoryUpdated: 'Game folder updated',
  directoriesAdded: 'Game folders added: {{count}}',
  directoryAlreadyListed: 'That folder is already in the list.',
  directoryRemoved: 'Game folder removed',
  pathsReset: 'Game folders reset to the default',
  cloudSyncToggled: 'Cloud sync {{status}}',
  cloudSyncDisabledAllOff: 'Cloud sync disabled: all sync categories turned off',
  profileSyncToggled: 'Addon profile sync {{status}}',
  packSyncToggled: 'Pack sync {{status}}',
  syncFrequencySet: 'Cloud sync frequency set to {{val}}',
  genericError: 'Something went wrong. Please try again.',
  removedAddon: 'Removed "{{name}}"',
  failedRemoveAddon: 'Failed to remove addon: {{error}}',
  dismissedFromCloud: 'Dismissed "{{name}}" from cloud',
  dismissedCloudAddon: 'Dismissed cloud addon "{{name}}"',
  dismissedCloudMetadata_one: 'Dismissed {{count}} cloud metadata entry for "{{name}}"',
  dismissedCloudMetadata_other: 'Dismissed {{count}} cloud metadata entries for "{{name}}"',
  removedLocalPack_one: 'Removed local pack for "{{name}}"',
  removedLocalPack_other: 'Removed local packs for "{{name}}"',
  failedRemoveLocalPack_one: 'Failed to remove {{count}} local pack for "{{name}}"',
  failedRemoveLocalPack_other: 'Failed to remove {{count}} local packs for "{{name}}"',
  partiallyRemoved: 'Partially removed "{{name}}"',
  exportedAddon: 'Exported "{{name}}"',
  failedExport: 'Failed to export: {{error}}',
  cloudOnlyCannotExport: 'Cloud-only entries cannot be exported because they are not installed locally.',
  exportedPacks_one: 'Exported {{count}} pack',
  exportedPacks_other: 'Exported {{count}} packs',
  skippedCloudOnlyExport_one: 'Skipped {{count}} cloud-only entry during export.',
  skippedCloudOnlyExport_other: 'Skipped {{count}} cloud-only entries during export.',
  bulkExportFailed: 'Bulk export failed: {{error}}',
  removedAddons_one: 'Removed {{count}} addon',
  removedAddons_other: 'Removed {{count}} addons',
  failedRemoveAddons_one: 'Failed to remove {{count}} addon',
  failedRemoveAddons_other: 'Failed to remove {{count}} addons',
  copiedToClipboard: 'Copied to clipboard',
  failedCopyToClipboard: 'Failed to copy to clipboard',
} satisfies TranslationTree;

export const updater = {
  viewChangelog: 'View Changelog',
} satisfies TranslationTree;

export const greeting = {
  morning: 'Good morning',
  afternoon: 'Good afternoon',
  evening: 'Good evening',
} satisfies TranslationTree;

export const time = {
  justNow: 'Just now',
  minutesAgo: '{{count}}m ago',
  hoursAgo: '{{count}}h ago',
  daysAgo: '{{count}}d ago',
} satisfies TranslationTree;

export const type = {
  resource: 'Resource',
  behavior: 'Behavior',
  skin: 'Skin',
  world: 'World',
  resourcePack: 'Resource Pack',
  behaviorPack: 'Behavior Pack',
} satisfies TranslationTree;

export const stat = {
  addons: 'Addons',
  resourcePacks: 'Resource Packs',
  behaviorPacks: 'Behavior Packs',
  worlds: 'Worlds',
  totalSize: 'Total Size',
} satisfies TranslationTree;

export const quickActions = {
  installAddon: 'Install Addon',
  importMcaddon: 'Import .mcaddon files',
  settings: 'Settings',
  configurePaths: 'Configure paths & theme',
} satisfies TranslationTree;

export const dashboard = {
  recentlyModified: 'Recently Modified',
  viewAll: 'View all',
  quickActions: 'Quick Actions',
  storage: 'Storage',
  itemSummary: 'You have {{count}} items totaling {{size}}',
  byosAttention: 'Your content may not be backed up until this is fixed.',
} satisfies TranslationTree;

export const empty = {
  noItemsYet: 'No items yet',
  noItemsYetDesc: 'Install some addons or create worlds to see them here.',
  addonScanFailed: 'Couldn\'t load your addons',
  addonScanFailedDesc: 'Something went wrong while scanning. Check your Minecraft path in Settings, then try again.',
  noMatchingAddons: 'No matching addons',
  tryDifferentSearch: 'Try a different search term.',
  noAddonsFound: 'No addons found',
  noAddonsFoundDesc: 'Install some addons from the Install page, or check your Minecraft path in Settings.',
} satisfies TranslationTree;

export const tooltip = {
  minimize: 'Minimize',
  maximize: 'Maximize',
  close: 'Close',
  clickToViewDetails: 'Click to view details',
  selectMultipleAddons: 'Select multiple addons',
  exitSelectionMode: 'Exit selection mode',
  dismissFromCloud: 'Dismiss from cloud',
  protectedInBackup: 'Protected in backup',
  exportSelected: 'Export selected',
  deleteSelected: 'Delete selected',
  memoryTier: 'Memory tier',
  clickToCopy: 'Click to copy',
} satisfies TranslationTree;

export const tabs = {
  all: 'All',
  addons: 'Addons',
  resourcePacks: 'Resource Packs',
  behaviorPacks: 'Behavior Packs',
} satisfies TranslationTree;

export const page = {
  notBuiltTitle: '{{page}} is not built yet',
  notBuiltDesc: 'This part of Tessaline is still under construction. It will appear here in a later version.',
  account: 'Account',
  loadFailed: 'This page could not be loaded',
  addonsTitle: 'Addons',
  addonsSubtitle: 'Browse and manage your installed addons',
} satisfies TranslationTree;

export const search = {
  addonsAll: 'Search',
  addonsTab: 'Search Addons',
  resourcePacks: 'Search Resource Packs',
  behaviorPacks: 'Search Behavior Packs',
} satisfies TranslationTree;

export const badge = {
  dev: 'DEV',
  addon: 'addon',
  rpBp: 'RP + BP',
  rpAndBp: 'Resource Pack + Behavior Pack',
  typePack: '{{type}} pack',
  cloudOnly: 'cloud only',
  notInstalled: 'Not installed on this PC',
  partiallyInstalled: 'partially installed',
  partOfAddon: 'Part of addon',
  resourcePackShort: 'RP',
  behaviorPackShort: 'BP',
} satisfies TranslationTree;

export const placeholder = {
  noDescription: 'No description',
  noDescriptionAvailable: 'No description available.',
} satisfies TranslationTree;

export const meta = {
  versionPrefix: 'v',
  size: 'Size',
  version: 'Version',
  type: 'Type',
  modified: 'Modified',
  pack: 'Pack',
  uuid: 'UUID',
  manifestFormat: 'Manifest Format',
  modules: 'Modules',
  authors: 'Authors',
  license: 'License',
  homepage: 'Homepage',
  generatedWith: 'Generated With',
  packScope: 'Pack Scope',
} satisfies TranslationTree;

export const detail = {
  linkedWith: 'Linked with {{name}} ({{type}})',
  cloudOnlyInfo: 'This pack exists in your cloud metadata but is not installed on this computer.',
  minecraftVersion: 'Minecraft',
  minecraftVersionValue: '{{version}} or newer',
  modifiedAgo: 'Modified {{time}}',
  subpacks: 'Subpacks ({{count}})',
  usedInWorlds: 'Used in {{count}} Worlds',
  usedInWorlds_one: 'Used in {{count}} World',
  usedInWorlds_other: 'Used in {{count}} Worlds',
  notActiveInWorlds: 'Not currently active in any worlds.',
  activeInGlobalResources: 'This pack is active in Global Resources',
} satisfies TranslationTree;

export const world = {
  technicalDetails: 'Technical Details',
} satisfies TranslationTree;

export const modal = {
  exitConfirmTitle: 'Backup or Restore in Progress',
  exitConfirmBody: 'A cloud backup or restore operation is currently running. Exiting now may interrupt file operations and cause incomplete or corrupt data. Are you sure you want to exit?',
  exitCancel: 'Keep Running',
  exitForce: 'Exit Anyway',
  restoreCloudBackupsTitle: 'Restore your cloud backups on this device',
  restoreCloudBackupsBody1: 'We found existing backup settings for <strong>{{provider}}</strong>.',
  restoreCloudBackupsBody2: 'Connect {{provider}} to continue, then we\'ll open Recovery Center...',
  remindMeLater: 'Remind me later',
  noNever: 'No, never',
  openingSignIn: 'Opening {{provider}} sign-in...',
  restoreFrom: 'Restore from {{provider}}',
  areYouSure: 'Are you sure?',
  changeDirectoryWarning: 'Changing a game folder changes which packs and worlds Tessaline shows and manages. Continue?',
  removeDirectoryWarning: 'Stop scanning {{path}}? Nothing in the folder is deleted.',
  removeAddonTitle: 'Remove Addon',
  dismissCloudAddonTitle: 'Dismiss Cloud Addon',
  removeAddonBody: 'Are you sure you want to remove "{{name}}"? This will move the pack files to the Recycle Bin.',
  dismissCloudAddonBody: 'Are you sure you want to dismiss "{{name}}"? This removes the metadata card from your cloud but does not affect any local files.',
  dismissBothCloudBody: 'Are you sure you want to dismiss "{{name}}" from cloud and remove local packs? This removes the metadata card from your cloud and moves the pack files to the Recycle Bin.',
  removeDismissMixedBody: 'Are you sure you want to remove/dismiss the selected items? This will move local files to the Recycle Bin and remove cloud metadata entries.',
  removeBothLocalBody: 'Are you sure you want to remove both local packs for "{{name}}"? This will move the pack files to the Recycle Bin.',
  removeAddonsTitle_one: 'Remove {{count}} Addon',
  removeAddonsTitle_other: 'Remove {{count}} Addons',
  bulkRemoveBody_one: 'Are you sure you want to remove {{count}} addon? This will move all selected addon files to the Recycle Bin.',
  bulkRemoveBody_other: 'Are you sure you want to remove {{count}} addons? This will move all selected addon files to the Recycle Bin.',
} satisfies TranslationTree;

export const bulk = {
  selected: '{{count}} selected',
  noneSelected: 'None selected',
} satisfies TranslationTree;

export const sort = {
  date: 'Date',
  size: 'Size',
  name: 'Name',
  newestFirst: 'Newest first',
  oldestFirst: 'Oldest first',
  largestFirst: 'Largest first',
  smallestFirst: 'Smallest first',
  aToZ: 'A → Z',
  zToA: 'Z → A',
  prefix: 'Sort: ',
  newest: 'Newest',
  oldest: 'Oldest',
  largest: 'Largest',
  smallest: 'Smallest',
} satisfies TranslationTree;

export const units = {
  bytes: ' B',
  kilobytes: ' KB',
  megabytes: ' MB',
  gigabytes: ' GB',
} satisfies TranslationTree;

export const error = {
  cloudOnlyDismiss: 'Only resource/behavior cloud metadata can be dismissed.',
} satisfies TranslationTree;

export const toggle = {
  devPacks: 'Dev Packs',
} satisfies TranslationTree;

export const provider = {
  oneDrive: 'OneDrive',
} satisfies TranslationTree;

export const titlebar = {
  byosBackingUp: 'Backing up {{percent}}%',
  byosRestoring: 'Restoring {{percent}}%',
  byosWorking: 'Backing up…',
} satisfies TranslationTree;

const en = {
  app,
  navigation,
  sidebar,
  settings,
  common,
  button,
  toast,
  updater,
  greeting,
  time,
  type,
  stat,
  quickActions,
  dashboard,
  empty,
  tooltip,
  tabs,
  page,
  search,
  badge,
  placeholder,
  meta,
  detail,
  world,
  modal,
  bulk,
  sort,
  units,
  error,
  toggle,
  provider,
  titlebar,
} satisfies TranslationTree;

export default en;
