// Turns the back end's events into Ember signals while she exists.
import type { EmberSignal } from './mind';

type Unsubscribe = () => void;
type Subscribe = (handler: (...payload: any[]) => void) => Unsubscribe; // eslint-disable-line @typescript-eslint/no-explicit-any

export interface BridgeApi {
  onMinecraftStatusChanged?: Subscribe;
  onAuthStateChanged?: Subscribe;
  updater?: { onStatus?: Subscribe };
  onByosStatusChanged?: Subscribe;
  onByosBackupFailed?: Subscribe;
  onSkinLibraryChanged?: Subscribe;
  onAddonsUpdated?: Subscribe;
  onWorldsUpdated?: Subscribe;
  onProfilesChanged?: Subscribe;
  onThemeChanged?: Subscribe;
  onFileDragHover?: Subscribe;
  getMinecraftStatus?: () => Promise<unknown>;
}

const DRAG_PHASES = new Set(['enter', 'over', 'leave', 'drop']);

function statusText(payload: unknown): string | null {
  if (typeof payload === 'string') return payload;
  if (payload && typeof payload === 'object' && typeof (payload as { status?: unknown }).status === 'string') return (payload as { status: string }).status;
  return null;
}

export function startEventBridge(api: BridgeApi | null | undefined, emit: (signal: EmberSignal) => void): Unsubscribe {
  const removers: Unsubscribe[] = [];
  let stopped = false;
  const subscribe = (get: () => Subscribe | undefined, handler: (...payload: any[]) => void) => { // eslint-disable-line @typescript-eslint/no-explicit-any
    try {
      const remove = get()?.(handler);
      if (typeof remove === 'function') removers.push(remove);
    } catch {
      // A source that cannot be heard is just missing.
    }
  };
  const send = (signal: EmberSignal) => {
    if (!stopped) emit(signal);
  };

  let gameStatus: string | null = null;
  let gameStatusHeard = false;
  subscribe(() => api?.onMinecraftStatusChanged, (payload: unknown) => {
    const status = statusText(payload);
    if (status === null) return;
    gameStatusHeard = true;
    const previous = gameStatus;
    gameStatus = status;
    if (status === 'running' && previous !== 'running') send({ kind: 'minecraft', status: 'running' });
    else if (status !== 'running' && previous === 'running') send({ kind: 'minecraft', status: 'stopped' });
  });

  let signedIn: boolean | null = null;
  subscribe(() => api?.onAuthStateChanged, (state: { authenticated?: unknown } | null | undefined) => {
    const now = Boolean(state && typeof state === 'object' && state.authenticated === true);
    const previous = signedIn;
    signedIn = now;
    if (previous !== null && previous !== now) send({ kind: 'auth', signedIn: now });
  });

  let updaterStatus: string | null = null;
  subscribe(() => api?.updater?.onStatus, (payload: unknown) => {
    const status = statusText(payload);
    const previous = updaterStatus;
    updaterStatus = status;
    if (status !== previous && (status === 'available' || status === 'downloaded')) send({ kind: 'update', status });
  });

  let backupRunning = false;
  subscribe(() => api?.onByosStatusChanged, (status: { running?: unknown; lastError?: unknown } | null | undefined) => {
    const running = Boolean(status && status.running === true);
    const failed = Boolean(status && status.lastError);
    if (backupRunning && !running && !failed) send({ kind: 'backup', outcome: 'done' });
    backupRunning = running;
  });
  subscribe(() => api?.onByosBackupFailed, () => send({ kind: 'backup', outcome: 'failed' }));
  subscribe(() => api?.onSkinLibraryChanged, () => send({ kind: 'skinSaved' }));
  subscribe(() => api?.onAddonsUpdated, () => send({ kind: 'libraryChanged' }));
  subscribe(() => api?.onWorldsUpdated, () => send({ kind: 'worldsChanged' }));
  subscribe(() => api?.onProfilesChanged, () => send({ kind: 'profilesChanged' }));
  subscribe(() => api?.onThemeChanged, (mode: unknown) => {
    if (mode === 'dark' || mode === 'light') send({ kind: 'colorMode', mode });
  });
  subscribe(() => api?.onFileDragHover, (phase: unknown, x: unknown, y: unknown) => {
    if (typeof phase !== 'string' || !DRAG_PHASES.has(phase)) return;
    send({ kind: 'fileDrag', phase: phase as 'enter' | 'over' | 'leave' | 'drop', x: Number(x), y: Number(y) });
  });

  try {
    Promise.resolve(api?.getMinecraftStatus?.()).then(
      (status) => {
        if (!stopped && !gameStatusHeard && typeof status === 'string') gameStatus = status;
      },
      () => undefined,
    );
  } catch {
    // Without an answer the first status event decides.
  }

  return () => {
    stopped = true;
    for (const remove of removers.splice(0)) {
      try {
        remove();
      } catch {
        // Already gone.
      }
    }
  };
}
