// The cloud backup status as the shell follows it: the status itself (read at start, then from
// every "byos:status-changed"), the health it shows, whether it needs the user's attention, and
// the prompt that offers to restore existing backups on a new device.
import { createContext, useContext, useSyncExternalStore } from 'react';

import type { Api } from '../bridge';
import { errorText, isNotAvailable, localizeServiceText } from '../lib/errors';
import { isLeftOutReport } from '../lib/leftOut';
import { providerDisplayNameKey } from '../lib/provider';

export interface ByosConnection {
  provider?: string;
  connected?: boolean;
  accountEmail?: string | null;
  expiresAt?: string | null;
  [field: string]: unknown;
}

export interface ByosProgress {
  operation?: string;
  stage?: string;
  completed?: number;
  total?: number;
  percent?: number | null;
  [field: string]: unknown;
}

// A running job's progress from "byos:progress", which comes between status announcements; a job
// that has ended keeps its status as it is.
export function withProgress(status: ByosStatus | null, progress: unknown): ByosStatus | null {
  if (!status || status.running !== true || !progress || typeof progress !== 'object') return status;
  return { ...status, currentProgress: progress as ByosProgress };
}

export interface ByosStatus {
  connection_key?: string | null;
  activeProvider?: string | null;
  lastRunMessage?: string | null;
  retryNextAt?: string | null;
  remoteProtectedItemCount?: number | null;
  lastCommittedItemCount?: number;
  dailyTime?: string;
  weeklyDay?: number;
  weeklyTime?: string;
  backupStorageBytes?: number | null;
  running?: boolean;
  currentProgress?: ByosProgress | null;
  backedUpAddonKeys?: string[];
  backedUpWorldUuids?: string[];
  supabaseAuthenticated?: boolean;
  enabled?: boolean;
  selectedProvider?: string | null;
  connections?: Record<string, ByosConnection | undefined>;
  connected?: boolean;
  connectionState?: string | null;
  pausedReason?: string | null;
  restoreSuggestionPending?: boolean;
  lastError?: string | null;
  lastBackupAt?: string | null;
  latestRemoteBackupAt?: string | null;
  snapshotCount?: number;
  scheduleMode?: string;
  onboardingPromptPending?: boolean;
  onboardingPromptProvider?: string | null;
  [field: string]: unknown;
}

export type BackupHealthKind =
  | 'running'
  | 'reconnect'
  | 'notConnected'
  | 'off'
  | 'quota'
  | 'restoreAvailable'
  | 'failing'
  | 'firstBackup'
  | 'stale'
  | 'protected';

export type BackupAttentionKind = 'reconnect' | 'quota' | 'failing';

export interface BackupAttention {
  kind: BackupAttentionKind;
  provider: string;
}

const DAY_MS = 86_400_000;

// How old the last backup may get, by schedule, before the backup counts as stale.
export const STALE_LIMIT_DAYS: Readonly<Record<string, number>> = {
  daily: 3,
  weekly: 15,
  startup_only: 14,
  manual_only: 30,
};

function validTime(text: unknown): number | null {
  if (typeof text !== 'string' || text.length === 0) return null;
  const ms = Date.parse(text);
  return Number.isNaN(ms) ? null : ms;
}

// The later of the local and the remote last backup, each only when it is a valid date.
export function lastBackupTime(status: ByosStatus): number | null {
  const times = [validTime(status.lastBackupAt), validTime(status.latestRemoteBackupAt)].filter((t): t is number => t !== null);
  return times.length > 0 ? Math.max(...times) : null;
}

// The tone each health state is shown in.
export const HEALTH_TONES: Readonly<Record<BackupHealthKind, 'info' | 'error' | 'neutral' | 'warning' | 'ok'>> = {
  running: 'info',
  reconnect: 'error',
  notConnected: 'neutral',
  off: 'neutral',
  quota: 'error',
  restoreAvailable: 'info',
  failing: 'warning',
  firstBackup: 'neutral',
  stale: 'warning',
  protected: 'ok',
};

// The health of the backup, first match wins.
export function classifyBackupHealth(status: ByosStatus, now: number = Date.now()): BackupHealthKind {
  const provider = status.selectedProvider ?? '';
  const connected = status.connections?.[provider]?.connected === true;
  if (status.running === true) return 'running';
  if (status.connectionState === 'reconnect_required' || status.pausedReason === 'reauth_required') return 'reconnect';
  if (!connected) return 'notConnected';
  if (status.enabled !== true) return 'off';
  if (status.pausedReason === 'quota_exceeded') return 'quota';
  if (status.restoreSuggestionPending === true) return 'restoreAvailable';
  if (typeof status.lastError === 'string' && status.lastError.length > 0) return 'failing';
  const last = lastBackupTime(status);
  if (last === null && (status.snapshotCount ?? 0) === 0) return 'firstBackup';
  const limitDays = STALE_LIMIT_DAYS[status.scheduleMode ?? ''] ?? STALE_LIMIT_DAYS.daily;
  if (last !== null && now - last > limitDays * DAY_MS) return 'stale';
  return 'protected';
}

// Attention is asked only of a signed-in user with backups on, and only for what the user must fix.
export function backupAttention(status: ByosStatus | null | undefined, now: number = Date.now()): BackupAttention | null {
  if (!status || status.supabaseAuthenticated !== true || status.enabled !== true) return null;
  const kind = classifyBackupHealth(status, now);
  if (kind === 'reconnect' || kind === 'quota' || kind === 'failing') {
    return { kind, provider: status.selectedProvider ?? 'google_drive' };
  }
  return null;
}

// The provider to offer for a restore on this device, when the status asks for it.
function promptOffer(status: ByosStatus): string | null {
  const provider = status.onboardingPromptProvider;
  if (status.supabaseAuthenticated !== true || status.onboardingPromptPending !== true) return null;
  if (typeof provider !== 'string' || provider.length === 0) return null;
  return status.connections?.[provider]?.connected === true ? null : provider;
}

export interface BackupSnapshot {
  status: ByosStatus | null;
  // false once the back end has said that backups are not part of this build.
  available: boolean;
  restorePrompt: string | null;
  // The restore prompt's connect is under way, from the click until its outcome. Held here, not in
  // the dialog: a connection check withdraws the prompt and the settings offer it again meanwhile.
  restoreConnecting: boolean;
}

export class BackupStore {
  private snapshot: BackupSnapshot = { status: null, available: true, restorePrompt: null, restoreConnecting: false };
  private readonly listeners = new Set<() => void>();
  private stopEvents: (() => void) | null = null;
  private generation = 0;

  constructor(private readonly api: Api) {}

  getSnapshot = (): BackupSnapshot => this.snapshot;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(patch: Partial<BackupSnapshot>): void {
    this.snapshot = { ...this.snapshot, ...patch };
    for (const listener of this.listeners) listener();
  }

  start(): void {
    if (this.stopEvents) return;
    const generation = ++this.generation;
    const stopStatus = this.api.onByosStatusChanged((payload: ByosStatus) => this.applyEvent(payload));
    const stopProgress = this.api.onByosProgress?.((payload: unknown) => {
      const status = withProgress(this.snapshot.status, payload);
      if (status !== this.snapshot.status) this.set({ status });
    });
    this.stopEvents = () => {
      stopStatus?.();
      stopProgress?.();
    };
    this.api.getByosStatus().then(
      (reply) => {
        if (generation !== this.generation || !reply) return;
        const status = reply as ByosStatus;
        // The first read may offer the prompt but never withdraws one an event has offered.
        const offer = promptOffer(status);
        this.set({ status: this.snapshot.status ?? status, available: true, restorePrompt: offer ?? this.snapshot.restorePrompt });
      },
      (error) => {
        if (generation !== this.generation) return;
        if (isNotAvailable(error)) {
          this.set({ available: false });
          return;
        }
        console.error('Failed to get BYOS status:', errorText(error));
        console.error('Failed to get BYOS onboarding status:', errorText(error));
      },
    );
  }

  stop(): void {
    this.generation += 1;
    this.stopEvents?.();
    this.stopEvents = null;
  }

  applyEvent(status: ByosStatus): void {
    if (!status || typeof status !== 'object') return;
    const offer = promptOffer(status);
    let restorePrompt = this.snapshot.restorePrompt;
    if (offer) restorePrompt = offer;
    else if (status.onboardingPromptPending === false) restorePrompt = null;
    this.set({ status, available: true, restorePrompt });
  }

  withdrawPrompt(): void {
    if (this.snapshot.restorePrompt !== null) this.set({ restorePrompt: null });
  }

  setRestoreConnecting(connecting: boolean): void {
    if (this.snapshot.restoreConnecting !== connecting) this.set({ restoreConnecting: connecting });
  }

  // The provider whose browser sign-in the restore prompt waits for. Kept apart from the prompt,
  // which the connect's own status changes hide before its result arrives.
  private signInWait: string | null = null;

  waitForSignIn(provider: string | null): void {
    this.signInWait = provider;
  }

  takeSignInWait(): string | null {
    const provider = this.signInWait;
    this.signInWait = null;
    return provider;
  }
}

export const BackupStoreContext = createContext<BackupStore | null>(null);

export function useBackupStore(): BackupStore {
  const store = useContext(BackupStoreContext);
  if (!store) throw new Error('useBackupStore must be used within the shell');
  return store;
}

export function useBackupSnapshot(): BackupSnapshot {
  const store = useBackupStore();
  return useSyncExternalStore(store.subscribe, store.getSnapshot);
}

// ---------------------------------------------------------------------------------------------
// The Cloud Backup section of the Settings page: the backup settings it edits, the status it
// shows, and the rule that drops replies overtaken by newer requests or by a connection change.

export const BYOS_PROVIDERS = ['google_drive', 'dropbox'] as const;
export type OfferedProvider = (typeof BYOS_PROVIDERS)[number];
export const SCHEDULE_MODES = ['manual_only', 'daily', 'weekly', 'startup_only'] as const;
export type ScheduleMode = (typeof SCHEDULE_MODES)[number];
export const RETENTION_CHOICES = [5, 10, 15] as const;
export const TIME_PATTERN = /^\d{2}:\d{2}$/;
export const SAVED_MARK_MS = 2_000;
// A status that still carries the schedule mode the user just replaced is an echo for this long.
export const SCHEDULE_ECHO_MS = 4_000;

export interface ByosSettings {
  enabled: boolean;
  provider: OfferedProvider;
  scheduleMode: ScheduleMode;
  dailyTime: string;
  weeklyDay: number;
  weeklyTime: string;
  includeWorlds: boolean;
  includeResourcePacks: boolean;
  includeBehaviorPacks: boolean;
  includeSkins: boolean;
  includeDevPacks: boolean;
  itemScope: 'all' | 'selected';
  excludedItems: string[];
  selectedItems: string[];
  includedItems: string[];
  retentionCount: number;
}

export const DEFAULT_BYOS_SETTINGS: Readonly<ByosSettings> = {
  enabled: false,
  provider: 'google_drive',
  scheduleMode: 'weekly',
  dailyTime: '02:00',
  weeklyDay: 0,
  weeklyTime: '02:00',
  includeWorlds: true,
  includeResourcePacks: true,
  includeBehaviorPacks: true,
  includeSkins: true,
  includeDevPacks: true,
  itemScope: 'all',
  excludedItems: [],
  selectedItems: [],
  includedItems: [],
  retentionCount: 10,
};

// The stored key of each field.
export const BYOS_SETTING_KEYS: Readonly<Record<keyof ByosSettings, string>> = {
  enabled: 'byosEnabled',
  provider: 'byosProvider',
  scheduleMode: 'byosScheduleMode',
  dailyTime: 'byosDailyTime',
  weeklyDay: 'byosWeeklyDay',
  weeklyTime: 'byosWeeklyTime',
  includeWorlds: 'byosIncludeWorlds',
  includeResourcePacks: 'byosIncludeResourcePacks',
  includeBehaviorPacks: 'byosIncludeBehaviorPacks',
  includeSkins: 'byosIncludeSkins',
  includeDevPacks: 'byosIncludeDevPacks',
  itemScope: 'byosItemScope',
  excludedItems: 'byosExcludedItems',
  selectedItems: 'byosSelectedItems',
  includedItems: 'byosIncludedItems',
  retentionCount: 'byosSnapshotRetentionCount',
};

export const CATEGORY_FIELDS = ['includeWorlds', 'includeResourcePacks', 'includeBehaviorPacks', 'includeSkins'] as const;
export type CategoryField = (typeof CATEGORY_FIELDS)[number] | 'includeDevPacks';

const flooredIn = (value: unknown, min: number, max: number, fallback: number) =>
  typeof value === 'number' && Number.isFinite(value) ? Math.min(max, Math.max(min, Math.floor(value))) : fallback;
const boolOr = (value: unknown, fallback: boolean) => (typeof value === 'boolean' ? value : fallback);
const textOr = (value: unknown, fallback: string) => (typeof value === 'string' ? value : fallback);
const keyList = (value: unknown) => (Array.isArray(value) ? value.filter((key): key is string => typeof key === 'string' && key.length > 0) : []);

export function normalizeProvider(value: unknown): OfferedProvider {
  return value === 'dropbox' ? 'dropbox' : 'google_drive';
}

export function normalizeScheduleMode(value: unknown): ScheduleMode {
  return (SCHEDULE_MODES as readonly unknown[]).includes(value) ? (value as ScheduleMode) : 'daily';
}

export function normalizeWeeklyDay(value: unknown): number {
  return flooredIn(value, 0, 6, 0);
}

// The backup settings as the section shows them; a stored value of the wrong kind takes its default.
export function normalizeByosSettings(raw: Record<string, unknown> | null | undefined): ByosSettings {
  const s = raw ?? {};
  return {
    enabled: s.byosEnabled === true,
    provider: normalizeProvider(s.byosProvider),
    scheduleMode: normalizeScheduleMode(s.byosScheduleMode),
    dailyTime: textOr(s.byosDailyTime, '02:00'),
    weeklyDay: normalizeWeeklyDay(s.byosWeeklyDay),
    weeklyTime: textOr(s.byosWeeklyTime, '02:00'),
    includeWorlds: boolOr(s.byosIncludeWorlds, true),
    includeResourcePacks: boolOr(s.byosIncludeResourcePacks, true),
    includeBehaviorPacks: boolOr(s.byosIncludeBehaviorPacks, true),
    includeSkins: boolOr(s.byosIncludeSkins, true),
    includeDevPacks: boolOr(s.byosIncludeDevPacks, true),
    itemScope: s.byosItemScope === 'selected' ? 'selected' : 'all',
    excludedItems: keyList(s.byosExcludedItems),
    selectedItems: keyList(s.byosSelectedItems),
    includedItems: keyList(s.byosIncludedItems),
    retentionCount: flooredIn(s.byosSnapshotRetentionCount, 1, 15, 10),
  };
}

// The counts offered for the backup points: a stored count that is none of the usual ones first.
export function retentionOptions(current: number): number[] {
  return (RETENTION_CHOICES as readonly number[]).includes(current) ? [...RETENTION_CHOICES] : [current, ...RETENTION_CHOICES];
}

export function isSelectedConnected(status: ByosStatus | null | undefined): boolean {
  if (!status) return false;
  return status.connections?.[status.selectedProvider ?? '']?.connected === true;
}

// Connecting and switching are offered only while the connection state is settled.
export function connectionUsable(status: ByosStatus | null | undefined): boolean {
  const state = status?.connectionState;
  return state === null || state === undefined || state === 'ready' || state === 'reconnect_required';
}

function anyProviderConnected(status: ByosStatus): boolean {
  if (typeof status.activeProvider === 'string' && status.activeProvider.length > 0) return true;
  if (status.connected === true || status.connectionState === 'reconnect_required') return true;
  return Object.values(status.connections ?? {}).some((connection) => connection?.connected === true);
}

// The provider backups go to now: the active one, else the selected one.
export function currentProvider(status: ByosStatus | null | undefined): string {
  const active = status?.activeProvider;
  return typeof active === 'string' && active.length > 0 ? active : (status?.selectedProvider ?? 'google_drive');
}

export function hasBackupScope(settings: ByosSettings): boolean {
  if (settings.itemScope === 'selected') return settings.selectedItems.length > 0;
  return CATEGORY_FIELDS.some((field) => settings[field]) || settings.includedItems.length > 0;
}

export function missingScopeKey(settings: ByosSettings): string {
  return settings.itemScope === 'selected' ? 'toast.backupNoItemsChosen' : 'toast.backupScopeMinRequired';
}

// Hour and minute of a schedule time: leading hour, colon, two minute digits; 02:00 otherwise.
export function parseClock(text: unknown): { hour: number; minute: number } {
  const match = typeof text === 'string' ? /^(\d{1,2}):(\d{2})/.exec(text) : null;
  if (!match) return { hour: 2, minute: 0 };
  return { hour: Math.min(23, Number(match[1])), minute: Math.min(59, Number(match[2])) };
}

export type NextBackup = { kind: 'retry' | 'scheduled'; at: Date } | { kind: 'startup' } | { kind: 'manual' };

interface ScheduleFields {
  scheduleMode: string;
  dailyTime: string;
  weeklyDay: number;
  weeklyTime: string;
}

// When the next backup is due: a pending retry earlier than the schedule wins.
export function nextBackup(schedule: ScheduleFields, retryNextAt: string | null | undefined, now: number): NextBackup {
  let scheduled: Date | null = null;
  if (schedule.scheduleMode === 'daily' || schedule.scheduleMode === 'weekly') {
    const weekly = schedule.scheduleMode === 'weekly';
    const { hour, minute } = parseClock(weekly ? schedule.weeklyTime : schedule.dailyTime);
    const at = new Date(now);
    at.setHours(hour, minute, 0, 0);
    if (weekly) at.setDate(at.getDate() + ((normalizeWeeklyDay(schedule.weeklyDay) - at.getDay() + 7) % 7));
    if (at.getTime() <= now) at.setDate(at.getDate() + (weekly ? 7 : 1));
    scheduled = at;
  }
  const retry = validTime(retryNextAt);
  if (retry !== null && retry > now && (scheduled === null || retry < scheduled.getTime())) return { kind: 'retry', at: new Date(retry) };
  if (scheduled) return { kind: 'scheduled', at: scheduled };
  return schedule.scheduleMode === 'startup_only' ? { kind: 'startup' } : { kind: 'manual' };
}

type Translate = (key: string, options?: Record<string, unknown>) => string;

const two = (n: number) => String(n).padStart(2, '0');

// "today at 14:05", "tomorrow at 02:00" or "Sunday, Mar 22 at 02:00", in local time.
export function whenText(at: Date, now: number, t: Translate, locale?: string): string {
  const time = `${two(at.getHours())}:${two(at.getMinutes())}`;
  const today = new Date(now);
  const dayStart = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  const days = Math.round((dayStart(at) - dayStart(today)) / DAY_MS);
  if (days === 0) return t('settings.cloud.byos.health.whenToday', { time });
  if (days === 1) return t('settings.cloud.byos.health.whenTomorrow', { time });
  const day = at.toLocaleDateString(locale, { weekday: 'long', month: 'short', day: 'numeric' });
  return t('settings.cloud.byos.health.whenOn', { day, time });
}

export interface ProgressView {
  headline: string;
  detail: string | null;
  percent: number;
}

// Headline, detail and bar of a running backup or restore.
export function progressView(progress: ByosProgress | null | undefined, t: Translate): ProgressView {
  const p = 'settings.cloud.byos.progress.';
  const d = 'settings.cloud.byos.progressDetail.';
  if (!progress) return { headline: t(`${p}workingOnBackup`), detail: t(`${d}keepAppOpen`), percent: 5 };
  const restore = progress.operation === 'restore';
  const total = typeof progress.total === 'number' && progress.total > 0 ? progress.total : 0;
  const completed = Math.min(total, Math.max(0, typeof progress.completed === 'number' ? progress.completed : 0));
  const countText = total > 0 ? t(`${d}countOf`, { completed, total }) : '';
  const counted = (withCount: string, without: string) => (total > 0 ? t(`${d}${withCount}`, { countText }) : t(`${d}${without}`));
  const percent = typeof progress.percent === 'number' && Number.isFinite(progress.percent) ? Math.min(100, Math.max(0, progress.percent)) : 5;
  switch (progress.stage) {
    case 'syncing':
      return { headline: t(`${p}checkingFiles`), detail: counted('scanning', 'lookingForChanges'), percent };
    case 'uploading':
      return { headline: t(`${p}uploading`), detail: counted('uploadingFiles', 'sendingChanges'), percent };
    case 'saving':
      return { headline: t(`${p}saving`), detail: t(`${d}writingSnapshot`), percent };
    case 'preparing_restore':
      return { headline: t(`${p}preparingRestore`), detail: t(`${d}checkingBackup`), percent };
    case 'restoring':
      return { headline: t(`${p}restoring`), detail: counted('restoringFiles', 'puttingFilesBack'), percent };
    case 'finishing':
      return {
        headline: t(restore ? `${p}finishingRestore` : `${p}finishingBackup`),
        detail: t(restore ? `${d}cleaningUpRestore` : `${d}wrappingUp`),
        percent,
      };
    default:
      return { headline: t(restore ? `${p}restoreInProgress` : `${p}backupInProgress`), detail: null, percent };
  }
}

export type ByosRequestKind = 'status' | 'storage' | 'snapshots' | 'versions' | 'preview' | 'action' | 'restore' | 'export' | 'dismiss';

// A reply counts only while the section is mounted, no newer request of its kind has started and,
// except for the connection actions themselves, the connection has not been reset meanwhile.
export class ByosRequestGuard {
  private readonly counters = new Map<ByosRequestKind, number>();
  private generation = 0;
  private mounted = true;
  // Raised on every unmount, so that a section mounted again drops what its earlier life asked for.
  private life = 0;

  begin(kind: ByosRequestKind, options: { connectionAction?: boolean } = {}): () => boolean {
    const ticket = (this.counters.get(kind) ?? 0) + 1;
    this.counters.set(kind, ticket);
    const generation = this.generation;
    const life = this.life;
    return () =>
      this.mounted && life === this.life && this.counters.get(kind) === ticket && (options.connectionAction === true || generation === this.generation);
  }

  get connectionGeneration(): number {
    return this.generation;
  }

  resetConnection(): void {
    this.generation += 1;
  }

  mount(): void {
    this.mounted = true;
  }

  unmount(): void {
    this.mounted = false;
    this.life += 1;
  }
}

export type ByosDialog =
  | { kind: 'switch'; provider: OfferedProvider; deleteRemote: boolean }
  | { kind: 'disconnect'; deleteRemote: boolean }
  | { kind: 'replaceAccount' }
  | { kind: 'picker'; mode: 'skip' | 'choose' };

export interface ByosSectionState {
  // false once the back end has said that backups are not part of this build.
  available: boolean;
  settingsLoaded: boolean;
  statusEnded: boolean;
  signedIn: boolean;
  status: ByosStatus | null;
  settings: ByosSettings;
  drafts: { dailyTime?: string; weeklyTime?: string };
  storageBytes: number | null;
  storageLoading: boolean;
  actionBusy: boolean;
  connectingProvider: OfferedProvider | null;
  savedField: string | null;
  minecraftRunning: boolean;
  dialog: ByosDialog | null;
  // The delete choice last made in the disconnect dialog, reused by "Retry disconnect".
  lastDeleteRemote: boolean;
  // Data of the Recovery Center; a connection reset drops it.
  recovery: unknown;
}

// What the Recovery Center wants to hear of the section: a finished backup and a status worth a reload.
export interface RecoveryHooks {
  afterBackup: (snapshotId: string | null) => void;
  afterStatusChange: () => void;
}

export interface ByosSectionOptions {
  toast: (type: ToastType, text: string) => void;
  t: Translate;
  now?: () => number;
}

type ToastType = 'success' | 'error' | 'warning' | 'info';

interface CommandReply {
  success?: boolean;
  message?: string;
  [field: string]: unknown;
}

const replyOf = (value: unknown): CommandReply => (value && typeof value === 'object' ? (value as CommandReply) : {});

export class ByosSectionStore {
  private state: ByosSectionState = {
    available: true,
    settingsLoaded: false,
    statusEnded: false,
    signedIn: false,
    status: null,
    settings: { ...DEFAULT_BYOS_SETTINGS },
    drafts: {},
    storageBytes: null,
    storageLoading: false,
    actionBusy: false,
    connectingProvider: null,
    savedField: null,
    minecraftRunning: false,
    dialog: null,
    lastDeleteRemote: false,
    recovery: null,
  };
  private readonly listeners = new Set<() => void>();
  readonly guard = new ByosRequestGuard();
  private stops: Array<() => void> = [];
  private savedTimer: ReturnType<typeof setTimeout> | null = null;
  private scheduleEcho: { mode: ScheduleMode; at: number } | null = null;
  // Set while a connection action holds the busy state, so that a connection reset can end it.
  private busyConnection = false;
  private readonly now: () => number;
  private recoveryHooks: RecoveryHooks | null = null;

  constructor(
    private readonly api: Api,
    private readonly options: ByosSectionOptions,
  ) {
    this.now = options.now ?? Date.now;
  }

  getSnapshot = (): ByosSectionState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  // The section has its settings and the answer (or failure) of its first status request.
  get initialised(): boolean {
    return this.state.settingsLoaded && this.state.statusEnded;
  }

  private set(patch: Partial<ByosSectionState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
  }

  private get t(): Translate {
    return this.options.t;
  }

  private toast(type: ToastType, text: string): void {
    this.options.toast(type, text);
  }

  // The section's notifications, for the dialogs it hosts.
  notify(type: ToastType, text: string): void {
    this.toast(type, text);
  }

  private providerName(provider: string | null | undefined): string {
    return this.t(providerDisplayNameKey(provider));
  }

  start(): void {
    if (this.stops.length > 0) return;
    this.guard.mount();
    this.stops.push(
      this.api.onByosStatusChanged((payload: ByosStatus) => {
        if (payload && typeof payload === 'object') this.applyStatus(payload);
      }),
      this.api.onByosProgress?.((payload: unknown) => {
        const status = withProgress(this.state.status, payload);
        if (status && status !== this.state.status) this.set({ status });
      }) ?? (() => undefined),
      this.api.onByosConnectResult((payload: CommandReply) => {
        const reply = replyOf(payload);
        if (typeof reply.message === 'string' && reply.message.length > 0) this.toast(reply.success === true ? 'success' : 'error', reply.message);
        this.set({ connectingProvider: null });
        void this.loadStatus();
      }),
      this.api.onMinecraftStatusChanged((status: unknown) => this.set({ minecraftRunning: status === 'running' })),
    );
    this.api.getMinecraftStatus().then(
      (status: unknown) => this.set({ minecraftRunning: status === 'running' }),
      () => undefined,
    );
    this.api.getSettings().then(
      (raw: Record<string, unknown> | null) => this.set({ settings: this.withStatusFields(normalizeByosSettings(raw)), settingsLoaded: true }),
      // The page reports a failed settings read; the section goes on with the defaults.
      () => this.set({ settingsLoaded: true }),
    );
    void this.loadStatus();
  }

  stop(): void {
    this.guard.unmount();
    for (const stop of this.stops) stop();
    this.stops = [];
    if (this.savedTimer) clearTimeout(this.savedTimer);
  }

  setSignedIn(signedIn: boolean): void {
    if (signedIn !== this.state.signedIn) this.set({ signedIn });
  }

  setRecovery(data: unknown): void {
    this.set({ recovery: data });
  }

  setRecoveryHooks(hooks: RecoveryHooks | null): void {
    this.recoveryHooks = hooks;
  }

  openDialog(dialog: ByosDialog | null): void {
    this.set({ dialog });
  }

  setDraft(field: 'dailyTime' | 'weeklyTime', value: string): void {
    this.set({ drafts: { ...this.state.drafts, [field]: value } });
  }

  async loadStatus(): Promise<void> {
    const current = this.guard.begin('status');
    try {
      const status = (await this.api.getByosStatus()) as ByosStatus | null;
      if (current() && status && typeof status === 'object') this.applyStatus(status);
    } catch (error) {
      if (!current()) return;
      if (isNotAvailable(error)) this.set({ available: false });
      else this.toast('error', this.t('toast.failedFetchBackupStatus', { error: errorText(error) }));
    } finally {
      if (!this.state.statusEnded) this.set({ statusEnded: true });
    }
  }

  // The status fields that replace the settings, except a time being edited and a schedule-mode echo.
  private withStatusFields(settings: ByosSettings, status: ByosStatus | null = this.state.status): ByosSettings {
    if (!status) return settings;
    const next = { ...settings };
    if (typeof status.enabled === 'boolean') next.enabled = status.enabled;
    if (typeof status.selectedProvider === 'string') next.provider = normalizeProvider(status.selectedProvider);
    if (typeof status.scheduleMode === 'string') {
      const echo = this.scheduleEcho;
      const mode = normalizeScheduleMode(status.scheduleMode);
      if (echo && mode === echo.mode) this.scheduleEcho = null;
      if (!echo || mode === echo.mode || this.now() - echo.at >= SCHEDULE_ECHO_MS) {
        next.scheduleMode = mode;
        if (echo && mode !== echo.mode) this.scheduleEcho = null;
      }
    }
    if (typeof status.weeklyDay === 'number') next.weeklyDay = normalizeWeeklyDay(status.weeklyDay);
    if (typeof status.dailyTime === 'string' && this.state.drafts.dailyTime === undefined) next.dailyTime = status.dailyTime;
    if (typeof status.weeklyTime === 'string' && this.state.drafts.weeklyTime === undefined) next.weeklyTime = status.weeklyTime;
    return next;
  }

  applyStatus(status: ByosStatus): void {
    const previous = this.state.status;
    const first = previous === null;
    const connected = isSelectedConnected(status);
    const providerChanged = !first && previous.selectedProvider !== status.selectedProvider;
    const connectionChanged = !first && (previous.connection_key ?? null) !== (status.connection_key ?? null);
    const connectedChanged = !first && isSelectedConnected(previous) !== connected;
    const runEnded = !first && previous.running === true && status.running !== true;
    const historyChanged = !first && (previous.snapshotCount !== status.snapshotCount || previous.lastBackupAt !== status.lastBackupAt);

    const patch: Partial<ByosSectionState> = {};
    if (providerChanged || connectionChanged || status.enabled !== true || !connected) {
      Object.assign(patch, this.connectionResetPatch(providerChanged || connectionChanged || !connected));
      if (providerChanged || connectionChanged || !connected) this.scheduleEcho = null;
    }
    this.state = { ...this.state, ...patch, status };
    const settings = this.withStatusFields(this.state.settings, status);
    let storageBytes = this.state.storageBytes;
    if (connected && typeof status.backupStorageBytes === 'number') storageBytes = Math.max(0, status.backupStorageBytes);
    const connectingProvider = connected && this.state.connectingProvider === status.selectedProvider ? null : this.state.connectingProvider;
    this.set({ settings, storageBytes, connectingProvider });

    if (status.enabled === true && connected && (first || providerChanged || connectionChanged || connectedChanged || runEnded || historyChanged)) {
      void this.refreshStorage();
      this.recoveryHooks?.afterStatusChange();
    }
  }

  private connectionResetPatch(forgetStorage: boolean): Partial<ByosSectionState> {
    this.guard.resetConnection();
    const patch: Partial<ByosSectionState> = { recovery: null };
    if (this.busyConnection) {
      this.busyConnection = false;
      patch.actionBusy = false;
    }
    if (forgetStorage) {
      patch.storageBytes = null;
      patch.storageLoading = false;
    }
    return patch;
  }

  private resetConnection(forgetStorage: boolean): void {
    this.set(this.connectionResetPatch(forgetStorage));
  }

  async refreshStorage(): Promise<void> {
    const current = this.guard.begin('storage');
    this.set({ storageLoading: true });
    try {
      const reply = replyOf(await this.api.getByosBackupStorageUsage());
      if (current() && reply.success === true && typeof reply.bytesUsed === 'number') this.set({ storageBytes: Math.max(0, reply.bytesUsed) });
    } catch {
      // The storage line says "unavailable" when no figure is known.
    } finally {
      if (current()) this.set({ storageLoading: false });
    }
  }

  private markSaved(field: string): void {
    if (this.savedTimer) clearTimeout(this.savedTimer);
    this.set({ savedField: field });
    this.savedTimer = setTimeout(() => {
      this.savedTimer = null;
      if (this.state.savedField === field) this.set({ savedField: null });
    }, SAVED_MARK_MS);
  }

  // Writes one setting; a refused or failed write puts the previous value back and says so.
  async writeSetting<K extends keyof ByosSettings>(
    field: K,
    value: ByosSettings[K],
    options: { refresh?: boolean; refusedText?: string } = {},
  ): Promise<boolean> {
    if (field === 'provider' && !(BYOS_PROVIDERS as readonly unknown[]).includes(value)) return false;
    const previous = this.state.settings[field];
    this.set({ settings: { ...this.state.settings, [field]: value }, actionBusy: true });
    let stored = false;
    let error: unknown = null;
    try {
      stored = (await this.api.setSetting(BYOS_SETTING_KEYS[field], value)) === true;
    } catch (caught) {
      error = caught;
    }
    const patch: Partial<ByosSectionState> = { actionBusy: false };
    if (!stored && this.state.settings[field] === value) patch.settings = { ...this.state.settings, [field]: previous };
    this.set(patch);
    if (stored) this.markSaved(field);
    else if (error !== null) this.toast('error', this.t('toast.errorWithText', { error: errorText(error) }));
    else this.toast('error', options.refusedText ?? this.t('toast.settingSaveFailed'));
    if (options.refresh) void this.loadStatus();
    return stored;
  }

  async setEnabled(enabled: boolean): Promise<void> {
    if (enabled === this.state.settings.enabled) return;
    if (!enabled) {
      const patch: Partial<ByosSectionState> = { recovery: null };
      if (this.state.dialog?.kind === 'disconnect') patch.dialog = null;
      this.set(patch);
      if (!isSelectedConnected(this.state.status)) this.resetConnection(true);
    }
    await this.writeSetting('enabled', enabled, { refresh: true });
  }

  async setScheduleMode(mode: ScheduleMode): Promise<void> {
    if (mode === this.state.settings.scheduleMode) return;
    this.scheduleEcho = { mode, at: this.now() };
    await this.writeSetting('scheduleMode', mode, { refresh: true });
  }

  // A typed time is written when the field loses focus, only as HH:MM and only when it changed.
  async commitTime(field: 'dailyTime' | 'weeklyTime'): Promise<void> {
    const draft = this.state.drafts[field];
    const drafts = { ...this.state.drafts };
    delete drafts[field];
    this.set({ drafts });
    if (draft === undefined || !TIME_PATTERN.test(draft) || draft === this.state.settings[field]) return;
    await this.writeSetting(field, draft);
  }

  async setWeeklyDay(value: string | number): Promise<void> {
    const day = normalizeWeeklyDay(typeof value === 'number' ? value : Number.parseInt(value, 10));
    if (day !== this.state.settings.weeklyDay) await this.writeSetting('weeklyDay', day);
  }

  async setCategory(field: CategoryField, value: boolean): Promise<void> {
    const settings = this.state.settings;
    if (settings[field] === value) return;
    if (!value && field !== 'includeDevPacks' && CATEGORY_FIELDS.every((other) => other === field || !settings[other])) {
      this.toast('error', this.t('toast.backupScopeMinRequired'));
      return;
    }
    await this.writeSetting(field, value);
  }

  async setRetention(count: number): Promise<void> {
    if (count !== this.state.settings.retentionCount) await this.writeSetting('retentionCount', count);
  }

  async setItemScope(scope: 'all' | 'selected'): Promise<boolean> {
    if (scope === this.state.settings.itemScope) return true;
    return this.writeSetting('itemScope', scope, { refusedText: this.t('settings.cloud.byos.itemScope.saveFailed') });
  }

  // The picker's new list, then the scope when the picker's mode is not the current one.
  async savePicker(mode: 'skip' | 'choose', keys: string[]): Promise<void> {
    const field = mode === 'skip' ? 'excludedItems' : 'selectedItems';
    if (!(await this.writeSetting(field, keys, { refusedText: this.t('settings.cloud.byos.itemScope.saveFailed') }))) return;
    const scope = mode === 'skip' ? 'all' : 'selected';
    if (scope !== this.state.settings.itemScope && !(await this.setItemScope(scope))) return;
    if (this.state.dialog?.kind === 'picker') this.set({ dialog: null });
  }

  // -- Connection actions --------------------------------------------------------------------

  private async connectionAction<T>(run: (current: () => boolean) => Promise<T>): Promise<T> {
    const current = this.guard.begin('action', { connectionAction: true });
    this.busyConnection = true;
    this.set({ actionBusy: true });
    try {
      return await run(current);
    } finally {
      if (current() || this.busyConnection) {
        this.busyConnection = false;
        this.set({ actionBusy: false });
      }
    }
  }

  async connectFromCard(provider: OfferedProvider): Promise<void> {
    const { status, actionBusy, signedIn } = this.state;
    if (!signedIn) {
      this.toast('error', this.t('error.signInForBackupProvider'));
      return;
    }
    if (actionBusy || !status || !connectionUsable(status)) return;
    if (status.running === true) {
      this.toast('warning', this.t('toast.byosSwitchBlockedWhileRunning'));
      return;
    }
    if (provider !== currentProvider(status) && anyProviderConnected(status)) {
      this.set({ dialog: { kind: 'switch', provider, deleteRemote: false } });
      return;
    }
    if (provider !== this.state.settings.provider && !(await this.writeSetting('provider', provider))) return;
    await this.startConnectFlow(provider);
  }

  async reconnect(): Promise<void> {
    if (!this.state.signedIn) {
      this.toast('error', this.t('error.signInForBackupProvider'));
      return;
    }
    await this.startConnectFlow(this.state.settings.provider);
  }

  private async startConnectFlow(provider: OfferedProvider): Promise<void> {
    await this.connectionAction(async (current) => {
      this.set({ connectingProvider: provider });
      try {
        const reply = replyOf(await this.api.startByosProviderConnect(provider));
        if (!current()) return;
        if (reply.success !== true) {
          this.set({ connectingProvider: null });
          this.toast('error', reply.message ?? '');
        } else if (typeof reply.authUrl === 'string' && reply.authUrl.length > 0) {
          await this.api.openExternal(reply.authUrl);
          this.toast('info', this.t('toast.continueSignInBrowser', { provider: this.providerName(provider) }));
        } else {
          this.set({ connectingProvider: null });
          this.toast('warning', reply.message ?? '');
        }
      } catch {
        if (!current()) return;
        this.set({ connectingProvider: null });
        this.toast('error', this.t('toast.failedStartProviderSignIn'));
      }
    });
  }

  async selectProvider(provider: OfferedProvider): Promise<void> {
    const { status, settings, signedIn, actionBusy } = this.state;
    if (provider === settings.provider || !status || !signedIn || !settings.enabled || !connectionUsable(status) || actionBusy) return;
    if (status.running === true) {
      this.toast('warning', this.t('toast.byosSwitchBlockedWhileRunning'));
      return;
    }
    if (!anyProviderConnected(status)) {
      await this.writeSetting('provider', provider, { refresh: true });
      return;
    }
    this.set({ dialog: { kind: 'switch', provider, deleteRemote: false } });
  }

  async confirmSwitch(): Promise<void> {
    const dialog = this.state.dialog;
    if (dialog?.kind !== 'switch') return;
    this.set({ dialog: null });
    await this.connectionAction(async (current) => {
      try {
        const reply = replyOf(await this.api.switchByosProvider(dialog.provider, dialog.deleteRemote));
        if (!current()) return;
        this.toast(reply.success === true ? 'success' : 'error', reply.message ?? '');
        if (reply.success === true) this.resetConnection(true);
      } catch (error) {
        if (current()) this.toast('error', this.t('toast.errorWithText', { error: errorText(error) }));
      }
    });
    void this.loadStatus();
  }

  async disconnect(deleteRemote: boolean): Promise<void> {
    this.set({ dialog: null, lastDeleteRemote: deleteRemote });
    await this.connectionAction(async (current) => {
      try {
        const reply = replyOf(await this.api.disconnectByosProvider(deleteRemote));
        if (!current()) return;
        this.toast(reply.success === true ? 'success' : 'error', reply.message ?? '');
        if (reply.success === true) this.resetConnection(true);
      } catch (error) {
        if (current()) this.toast('error', this.t('toast.failedDisconnectProvider', { error: errorText(error) }));
      }
    });
    void this.loadStatus();
  }

  retryDisconnect(): Promise<void> {
    return this.disconnect(this.state.lastDeleteRemote);
  }

  async resolveMigration(choice: 'use_account' | 'associate' | 'replace_account'): Promise<void> {
    if (this.state.dialog?.kind === 'replaceAccount') this.set({ dialog: null });
    await this.connectionAction(async (current) => {
      try {
        const reply = replyOf(await this.api.resolveByosMigration(choice));
        if (!current()) return;
        if (reply.success === true) this.toast('success', this.t('settings.cloud.byos.account.saved'));
        else this.toast('error', reply.message ?? '');
      } catch {
        if (current()) this.toast('error', this.t('settings.cloud.byos.account.unavailable'));
      }
    });
    void this.loadStatus();
  }

  async dismissRestoreSuggestion(): Promise<void> {
    const current = this.guard.begin('dismiss');
    try {
      await this.api.dismissByosRestoreSuggestion();
    } catch (error) {
      if (current()) this.toast('error', this.t('toast.errorWithText', { error: errorText(error) }));
    }
    if (current()) void this.loadStatus();
  }

  // Backup Now is offered only when all of this holds.
  canBackUpNow(): boolean {
    const { status, settings, signedIn, actionBusy, minecraftRunning } = this.state;
    return (
      signedIn &&
      settings.enabled &&
      isSelectedConnected(status) &&
      connectionUsable(status) &&
      !actionBusy &&
      status?.running !== true &&
      !minecraftRunning &&
      hasBackupScope(settings)
    );
  }

  // What a run that did not back up anything says: what the health card says of a full storage or
  // a lost access, else the reason the run gave.
  private failureText(message: string): string {
    const status = this.state.status;
    const kind = status ? classifyBackupHealth(status, this.now()) : null;
    if (kind === 'quota' || kind === 'reconnect') {
      const provider = this.providerName(status?.selectedProvider);
      const base = `settings.cloud.byos.health.${kind}`;
      return `${this.t(`${base}.title`, { provider })}\n${this.t(`${base}.desc`, { provider })}`;
    }
    return this.t('toast.byosBackupNotRun', { message: localizeServiceText(message, this.t) });
  }

  async backupNow(): Promise<void> {
    const { settings, minecraftRunning } = this.state;
    if (!hasBackupScope(settings)) {
      this.toast('error', this.t(missingScopeKey(settings)));
      return;
    }
    if (minecraftRunning) {
      this.toast('warning', this.t('settings.cloud.byos.health.minecraftBlocksBackup'));
      return;
    }
    const current = this.guard.begin('action');
    this.set({ actionBusy: true });
    let finished = false;
    let snapshotId: string | null = null;
    let statusRead = false;
    try {
      const reply = replyOf(await this.api.runByosBackupNow());
      if (!current()) return;
      finished = true;
      snapshotId = typeof reply.snapshotId === 'string' ? reply.snapshotId : null;
      const failed = typeof reply.failed === 'number' ? reply.failed : 0;
      if (reply.success !== true) {
        // The card's own sentence: the status after the run says what the failure was.
        await this.loadStatus();
        statusRead = true;
        if (current()) this.toast('error', this.failureText(reply.message ?? ''));
      } else if (isLeftOutReport(reply.message)) this.toast('warning', reply.message);
      else if (failed > 0) this.toast('warning', this.t('toast.byosBackupPartial'));
      else if (reply.uploaded === 0) this.toast('success', this.t('toast.byosBackupUpToDate'));
      else this.toast('success', this.t('toast.byosBackupDone'));
    } catch (error) {
      if (current()) this.toast('error', this.t('toast.byosBackupNotRun', { message: errorText(error) }));
    } finally {
      this.set({ actionBusy: false });
    }
    if (!statusRead) void this.loadStatus();
    if (finished) this.recoveryHooks?.afterBackup(snapshotId);
  }
}
