// The cloud backup status as the shell follows it: the status itself (read at start, then from
// every "byos:status-changed"), the health it shows, whether it needs the user's attention, and
// the prompt that offers to restore existing backups on a new device.
import { createContext, useContext, useSyncExternalStore } from 'react';

import type { Api } from '../bridge';
import { errorText, isNotAvailable } from '../lib/errors';

export interface ByosConnection {
  connected?: boolean;
  [field: string]: unknown;
}

export interface ByosStatus {
  running?: boolean;
  currentProgress?: { operation?: string; percent?: number } | null;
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
  return status.connections?.[provider]?.connected === false ? provider : null;
}

export interface BackupSnapshot {
  status: ByosStatus | null;
  // false once the back end has said that backups are not part of this build.
  available: boolean;
  restorePrompt: string | null;
}

export class BackupStore {
  private snapshot: BackupSnapshot = { status: null, available: true, restorePrompt: null };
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
    this.stopEvents = this.api.onByosStatusChanged((payload: ByosStatus) => this.applyEvent(payload));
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
