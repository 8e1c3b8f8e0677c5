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
    },
  },
  language: {
    fallbackMessage: 'Translation file not found, using English as fallback',
    failedChange: 'Failed to change language',
  },
} satisfies TranslationTree;

export const common = {
  loading: 'Loading...',
  cancel: 'Cancel',
  selectAll: 'Select All',
  deselectAll: 'Deselect All',
} satisfies TranslationTree;

export const button = {
  export: 'Export',
  delete: 'Delete',
} satisfies TranslationTree;

export const toast = {
  dismiss: 'Dismiss notification',
} satisfies TranslationTree;

export const time = {
  justNow: 'Just now',
  minutesAgo: '{{count}}m ago',
  hoursAgo: '{{count}}h ago',
  daysAgo: '{{count}}d ago',
} satisfies TranslationTree;

export const tooltip = {
  minimize: 'Minimize',
  maximize: 'Maximize',
  close: 'Close',
} satisfies TranslationTree;

export const page = {
  notBuiltTitle: '{{page}} is not built yet',
  notBuiltDesc: 'This part of Tessaline is still under construction. It will appear here in a later version.',
  account: 'Account',
  loadFailed: 'This page could not be loaded',
} satisfies TranslationTree;

export const meta = {
  versionPrefix: 'v',
} satisfies TranslationTree;

export const modal = {
  exitConfirmTitle: 'Backup or Restore in Progress',
  exitConfirmBody:
    'A cloud backup or restore operation is currently running. Exiting now may interrupt file operations and cause incomplete or corrupt data. Are you sure you want to exit?',
  exitCancel: 'Keep Running',
  exitForce: 'Exit Anyway',
} satisfies TranslationTree;

export const bulk = {
  selected: '{{count}} selected',
  noneSelected: 'None selected',
} satisfies TranslationTree;

export const units = {
  bytes: ' B',
  kilobytes: ' KB',
  megabytes: ' MB',
  gigabytes: ' GB',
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
  time,
  tooltip,
  page,
  meta,
  modal,
  bulk,
  units,
  provider,
  titlebar,
} satisfies TranslationTree;

export default en;
