// The Settings page's working copy of the general settings and its tabs.
import { errorText } from '../../lib/errors';
import type { AddToast } from '../../stores/toasts';
import { normalizeAccent, normalizeThemeVariant, type Accent, type ThemeVariant } from '../../themes/theme';

export const TAB_IDS = ['appearance', 'installation', 'skinEditor', 'updates', 'cloud', 'directories', 'language', 'about'] as const;
export type TabId = (typeof TAB_IDS)[number];
// The order of the tab bar.
export const TAB_ORDER: readonly TabId[] = ['cloud', 'directories', 'installation', 'appearance', 'skinEditor', 'language', 'updates', 'about'];
export const DEFAULT_TAB: TabId = 'appearance';
export const LAST_TAB_KEY = 'settings:last-tab';

export function isTabId(value: unknown): value is TabId {
  return typeof value === 'string' && (TAB_IDS as readonly string[]).includes(value);
}

export function rememberedTab(): TabId {
  try {
    const stored = localStorage.getItem(LAST_TAB_KEY);
    return isTabId(stored) ? stored : DEFAULT_TAB;
  } catch {
    return DEFAULT_TAB;
  }
}

export function rememberTab(tab: TabId): void {
  try {
    localStorage.setItem(LAST_TAB_KEY, tab);
  } catch {
    // The tab is only a convenience; a full or blocked storage changes nothing else.
  }
}

export type ColorMode = 'system' | 'dark' | 'light';
export type SyncTrigger = string;

export interface GeneralSettings {
  theme: string;
  uiThemeVariant: ThemeVariant;
  uiThemeAccent: Accent;
  uiThemeAccentClassic: Accent;
  uiThemeAccentWorkshop: Accent;
  uiScale: number;
  deleteSourceAfterInstall: boolean;
  downgradeBehavior: 'ask' | 'allow';
  installHistoryLimit: number;
  autoDownloadUpdates: boolean;
  emberCompanion: boolean;
  holidayDecorations: boolean;
  cloudSyncEnabled: boolean;
  cloudSyncProfiles: boolean;
  cloudSyncPacks: boolean;
  cloudSyncTrigger: SyncTrigger;
}

export const INITIAL_GENERAL: Readonly<GeneralSettings> = {
  theme: 'dark',
  uiThemeVariant: 'bedrock',
  uiThemeAccent: 'green',
  uiThemeAccentClassic: 'violet',
  uiThemeAccentWorkshop: 'brown',
  uiScale: 100,
  deleteSourceAfterInstall: false,
  downgradeBehavior: 'ask',
  installHistoryLimit: 50,
  autoDownloadUpdates: true,
  emberCompanion: true,
  holidayDecorations: true,
  cloudSyncEnabled: true,
  cloudSyncProfiles: true,
  cloudSyncPacks: true,
  cloudSyncTrigger: 'modification',
};

export const UI_SCALES = [90, 100, 110] as const;
export const HISTORY_LIMITS = [10, 25, 50, 100, 200] as const;
export const SYNC_TRIGGERS = ['modification', 'startup_only', '15m', '30m', '1h', '2h'] as const;

const nonEmptyText = (value: unknown, fallback: string) => (typeof value === 'string' && value.length > 0 ? value : fallback);
const booleanOr = (value: unknown, fallback: boolean) => (typeof value === 'boolean' ? value : fallback);

// What the page shows for a stored record: unknown values take their defaults, nothing is written back.
export function normalizeGeneral(settings: Record<string, unknown> | null | undefined): GeneralSettings {
  const s = settings ?? {};
  const limit = s.installHistoryLimit;
  return {
    theme: nonEmptyText(s.theme, 'dark'),
    uiThemeVariant: normalizeThemeVariant(s.uiThemeVariant),
    uiThemeAccent: normalizeAccent(s.uiThemeAccent, 'green'),
    uiThemeAccentClassic: normalizeAccent(s.uiThemeAccentClassic, 'violet'),
    uiThemeAccentWorkshop: normalizeAccent(s.uiThemeAccentWorkshop, 'brown'),
    uiScale: (UI_SCALES as readonly unknown[]).includes(s.uiScale) ? (s.uiScale as number) : 100,
    deleteSourceAfterInstall: Boolean(s.deleteSourceAfterInstall),
    downgradeBehavior: s.downgradeBehavior === 'allow' ? 'allow' : 'ask',
    installHistoryLimit: typeof limit === 'number' && Number.isFinite(limit) ? Math.floor(limit) : 50,
    autoDownloadUpdates: Boolean(s.autoDownloadUpdates),
    emberCompanion: s.emberCompanion !== false,
    holidayDecorations: s.holidayDecorations !== false,
    cloudSyncEnabled: booleanOr(s.cloudSyncEnabled, true),
    cloudSyncProfiles: booleanOr(s.cloudSyncProfiles, true),
    cloudSyncPacks: booleanOr(s.cloudSyncPacks, true),
    cloudSyncTrigger: nonEmptyText(s.cloudSyncTrigger, 'modification'),
  };
}

export interface ScannedDirectory {
  path: string;
  label: 'primary' | 'shared' | 'profile';
}

export function labelDirectories(paths: string[]): ScannedDirectory[] {
  return paths.map((path, index) => ({
    path,
    label: index === 0 ? 'primary' : path.includes('Shared') ? 'shared' : 'profile',
  }));
}

export interface WriteOptions {
  // Shown when the back end has stored the value.
  successToast?: string;
  // Undoes what was done on screen besides the working copy (theme events and the like).
  onRevert?: () => void;
  // Writes even when the working copy already holds the value (the back end acts on the write).
  always?: boolean;
}

export type WriteGeneral = <K extends keyof GeneralSettings>(key: K, value: GeneralSettings[K], options?: WriteOptions) => Promise<boolean>;

export interface SettingsTabProps {
  general: GeneralSettings;
  loading: boolean;
  writeGeneral: WriteGeneral;
  setGeneral: (patch: Partial<GeneralSettings>) => void;
  addToast: AddToast;
}

export interface FeedbackStatus {
  canSubmit: boolean;
  cooldownUntil?: string | null;
  remainingDays?: number;
}

// Writes one key and reports whether the back end stored it; a refusal or a failure is shown.
export async function storeSetting(key: string, value: unknown, addToast: AddToast, t: (key: string, options?: Record<string, unknown>) => string): Promise<boolean> {
  try {
    if ((await window.api.setSetting(key, value)) === true) return true;
    addToast('error', t('toast.settingSaveFailed'));
  } catch (error) {
    addToast('error', t('toast.settingSaveFailedWithError', { error: errorText(error) }));
  }
  return false;
}
