// The update control of the title bar and of Settings → Updates: the updater's status, asked for
// once when the page starts and then followed through its events, and the check, download and
// install commands.
import { useEffect, useState, useSyncExternalStore } from 'react';

import { LINKS } from '../lib/links';

export type UpdaterStatusName =
  | 'idle'
  | 'checking'
  | 'available'
  | 'not-available'
  | 'downloading'
  | 'downloaded'
  | 'error'
  | 'update-pending';

export interface UpdaterStatus {
  status: UpdaterStatusName | string;
  version?: string;
  releaseNotes?: string;
  progress?: number | null;
  error?: string;
}

// How long "Update complete!" stays after the first start of an installed update.
export const JUST_UPDATED_MS = 120_000;

const STATE_CLASSES: Record<string, string> = {
  checking: 'checking',
  available: 'update-available',
  downloading: 'downloading',
  downloaded: 'update-ready',
  error: 'update-error',
  'update-pending': 'update-pending',
};

type Translate = (key: string, options?: Record<string, unknown>) => string;

const percentOf = (progress: number | null | undefined) =>
  typeof progress === 'number' && Number.isFinite(progress) ? Math.round(progress) : 0;

export function updateStatusText(status: UpdaterStatus, justUpdated: boolean, t: Translate): string {
  if (justUpdated) return t('updater.updateComplete');
  switch (status.status) {
    case 'checking':
      return t('updater.checking');
    case 'available':
      return t('updater.available', { version: status.version ?? '' });
    case 'downloading':
      return t('updater.downloading', { percent: percentOf(status.progress) });
    case 'downloaded':
      return t('updater.readyToInstall', { version: status.version ?? '' });
    case 'error':
      return t('updater.failed');
    default:
      return t('updater.upToDate');
  }
}

export function updateButtonLabel(status: UpdaterStatus, justUpdated: boolean, t: Translate): string {
  if (justUpdated) return t('updater.viewChangelog');
  switch (status.status) {
    case 'downloaded':
      return t('updater.restartToInstall');
    case 'available':
      return t('updater.downloadUpdate');
    // The status text beside it carries the real percentage.
    case 'downloading':
      return t('updater.downloading', { percent: 0 });
    default:
      return canFetchAgain(status) ? t('updater.downloadAgain') : t('updater.checkForUpdates');
  }
}

// A failed install names its release: the user may fetch that release again from the failure.
const canFetchAgain = (status: UpdaterStatus) => status.status === 'error' && typeof status.version === 'string' && status.version !== '';

export function updateStateClass(status: UpdaterStatus, justUpdated: boolean): string {
  if (justUpdated) return 'update-pending';
  return STATE_CLASSES[status.status] ?? '';
}

const working = (status: UpdaterStatus) => status.status === 'checking' || status.status === 'downloading';

interface UpdaterState {
  status: UpdaterStatus;
  justUpdated: boolean;
  // One of the three commands started here is running.
  commandRunning: boolean;
  // The user asked to install: the dialog with the notes asks before the program restarts.
  confirming: boolean;
  // Release notes by version, from the statuses that carried them ("downloaded" does not).
  notes: Readonly<Record<string, string>>;
}

const IDLE: UpdaterState = { status: { status: 'idle' }, justUpdated: false, commandRunning: false, confirming: false, notes: {} };

// The updater's state for the whole page: the title bar and Settings → Updates show the same one.
// When its first reader mounts it asks the back end for the status once, then follows the events;
// what the events or the user changed before that answer came is newer and wins.
class UpdaterStore {
  private state: UpdaterState = IDLE;
  private readers = new Set<() => void>();
  private stop: (() => void) | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private changed = false;

  readonly snapshot = () => this.state;

  readonly subscribe = (reader: () => void) => {
    this.readers.add(reader);
    if (this.readers.size === 1) this.start();
    return () => {
      this.readers.delete(reader);
      if (this.readers.size === 0) this.end();
    };
  };

  private start() {
    this.changed = false;
    const unsubscribe = window.api.updater.onStatus((payload: unknown) => this.receive(payload));
    let ended = false;
    this.stop = () => {
      ended = true;
      unsubscribe();
    };
    window.api.updater
      .status()
      .then((payload) => {
        if (!ended && !this.changed) this.receive(payload);
      })
      // Until the back end answers the control shows "Up to date", as before any event.
      .catch(() => undefined);
  }

  private end() {
    this.stop?.();
    this.stop = null;
    this.stopTimer();
    this.state = IDLE;
  }

  private set(next: Partial<UpdaterState>) {
    this.state = { ...this.state, ...next };
    for (const reader of this.readers) reader();
  }

  private stopTimer() {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private receive(payload: unknown) {
    const next = (payload && typeof payload === 'object' ? payload : { status: 'idle' }) as UpdaterStatus;
    if (next.status === 'update-pending') {
      this.changed = true;
      this.stopTimer();
      this.timer = setTimeout(() => {
        this.timer = null;
        this.set({ justUpdated: false, status: { ...this.state.status, status: 'idle' } });
      }, JUST_UPDATED_MS);
      this.set({ justUpdated: true });
      return;
    }
    this.show(next);
  }

  private show(status: UpdaterStatus) {
    this.changed = true;
    const notes =
      typeof status.version === 'string' && typeof status.releaseNotes === 'string' && status.releaseNotes.trim() !== ''
        ? { ...this.state.notes, [status.version]: status.releaseNotes }
        : this.state.notes;
    // The question is about a downloaded release; any other status ends it.
    this.set({ status, notes, confirming: this.state.confirming && status.status === 'downloaded' });
  }

  readonly act = () => {
    const { status: now, justUpdated, commandRunning } = this.state;
    if (commandRunning || working(now)) return;
    if (justUpdated) {
      window.api.openExternal(LINKS.changelog).catch(() => undefined);
      this.stopTimer();
      this.set({ justUpdated: false });
      return;
    }
    if (now.status === 'downloaded') {
      // Installing restarts the program: never without asking.
      this.set({ confirming: true });
      return;
    }
    let command: () => Promise<unknown>;
    if (now.status === 'available' || canFetchAgain(now)) {
      this.show({ status: 'downloading', version: now.version, progress: 0 });
      command = window.api.updater.download;
    } else {
      this.show({ status: 'checking' });
      command = window.api.updater.check;
    }
    this.run(command);
  };

  // Install now: the program restarts into the new version; a failure comes as a status.
  readonly installNow = () => {
    const { status: now, commandRunning, confirming } = this.state;
    if (!confirming || commandRunning || now.status !== 'downloaded') return;
    this.run(window.api.updater.install);
  };

  // Later: the update stays downloaded and is installed when the program ends.
  readonly installLater = () => {
    if (!this.state.commandRunning) this.set({ confirming: false });
  };

  private run(command: () => Promise<unknown>) {
    this.set({ commandRunning: true });
    // A failure shows nothing of its own: the back end reports it through the status event.
    command()
      .catch(() => undefined)
      .finally(() => this.set({ commandRunning: false }));
  }
}

const store = new UpdaterStore();

export interface UpdateControl {
  status: UpdaterStatus;
  justUpdated: boolean;
  // The install question is open, with the notes of the downloaded release when they are known.
  confirming: boolean;
  releaseNotes: string | null;
  installing: boolean;
  installNow: () => void;
  installLater: () => void;
  // The status text may be clicked.
  statusClickable: boolean;
  buttonEnabled: boolean;
  // The failure alert under the status.
  bannerShown: boolean;
  act: () => void;
  dismissBanner: () => void;
  openWebsite: () => void;
}

export function useUpdateControl(): UpdateControl {
  const { status, justUpdated, commandRunning, confirming, notes } = useSyncExternalStore(store.subscribe, store.snapshot);
  const [dismissed, setDismissed] = useState(false);
  // Any status but a failure, and the note of a fresh update, bring a dismissed banner back for
  // the next failure.
  useEffect(() => {
    if (status.status !== 'error' || justUpdated) setDismissed(false);
  }, [status, justUpdated]);

  const clickable = !commandRunning && !justUpdated && !working(status);
  return {
    status,
    justUpdated,
    confirming,
    releaseNotes: (typeof status.version === 'string' ? notes[status.version] : undefined) ?? null,
    installing: confirming && commandRunning,
    installNow: store.installNow,
    installLater: store.installLater,
    statusClickable: clickable,
    buttonEnabled: !commandRunning && (justUpdated || clickable),
    bannerShown: status.status === 'error' && !justUpdated && !dismissed,
    act: store.act,
    dismissBanner: () => setDismissed(true),
    openWebsite: () => {
      window.api.openExternal(LINKS.website).catch(() => undefined);
    },
  };
}
