// The title bar's update control: follows the updater's status events and drives the check,
// download and install commands. The control never asks for the status; it shows "idle" until
// the first event.
import { useCallback, useEffect, useRef, useState } from 'react';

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

export interface UpdateControl {
  status: UpdaterStatus;
  justUpdated: boolean;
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
  const [status, setStatus] = useState<UpdaterStatus>({ status: 'idle' });
  const [justUpdated, setJustUpdated] = useState(false);
  const [dismissed, setDismissed] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // Read and set within one click, so that a second click before the next render does nothing;
  // the state shows it, so that a control that would ignore a click does not look clickable.
  const busy = useRef(false);
  const [commandRunning, setCommandRunning] = useState(false);
  const current = useRef({ status, justUpdated });
  current.current = { status, justUpdated };

  const stopTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };

  const show = useCallback((next: UpdaterStatus) => {
    current.current = { ...current.current, status: next };
    setStatus(next);
    if (next.status !== 'error') setDismissed(false);
  }, []);

  useEffect(() => {
    const unsubscribe = window.api.updater.onStatus((payload: unknown) => {
      const next = (payload && typeof payload === 'object' ? payload : { status: 'idle' }) as UpdaterStatus;
      if (next.status === 'update-pending') {
        setJustUpdated(true);
        setDismissed(false);
        stopTimer();
        timer.current = setTimeout(() => {
          timer.current = null;
          setJustUpdated(false);
          setStatus((kept) => ({ ...kept, status: 'idle' }));
        }, JUST_UPDATED_MS);
        return;
      }
      show(next);
    });
    return () => {
      unsubscribe();
      stopTimer();
    };
  }, [show]);

  const act = useCallback(() => {
    const { status: now, justUpdated: updated } = current.current;
    if (busy.current || working(now)) return;
    if (updated) {
      window.api.openExternal(LINKS.changelog).catch(() => undefined);
      stopTimer();
      current.current = { ...current.current, justUpdated: false };
      setJustUpdated(false);
      return;
    }
    busy.current = true;
    setCommandRunning(true);
    let command: () => Promise<unknown>;
    if (now.status === 'downloaded') {
      command = window.api.updater.install;
    } else if (now.status === 'available' || canFetchAgain(now)) {
      show({ status: 'downloading', version: now.version, progress: 0 });
      command = window.api.updater.download;
    } else {
      show({ status: 'checking' });
      command = window.api.updater.check;
    }
    // A failure shows nothing of its own: the back end reports it through the status event.
    command()
      .catch(() => undefined)
      .finally(() => {
        busy.current = false;
        setCommandRunning(false);
      });
  }, [show]);

  const clickable = !commandRunning && !justUpdated && !working(status);
  return {
    status,
    justUpdated,
    statusClickable: clickable,
    buttonEnabled: !commandRunning && (justUpdated || clickable),
    bannerShown: status.status === 'error' && !justUpdated && !dismissed,
    act,
    dismissBanner: () => setDismissed(true),
    openWebsite: () => {
      window.api.openExternal(LINKS.website).catch(() => undefined);
    },
  };
}
