// Back-end state the shell follows: the game status, the signed-in identity, the backup status.
import { useCallback, useEffect, useRef, useState } from 'react';

import { emitEmberSignal } from '../ember/signals';

export type LaunchState = 'idle' | 'launching' | 'running' | 'not_installed';

export const LAUNCH_TIMEOUT_MS = 10_000;
export const STATUS_POLL_MS = 60_000;

// While launching, only "running" ends the wait early; the timeout handles the rest.
export function nextLaunchState(current: LaunchState | null, status: unknown): LaunchState {
  if (current === 'launching' && status !== 'running') return 'launching';
  if (status === 'running') return 'running';
  if (status === 'not_installed') return 'not_installed';
  return 'idle';
}

export function useGameStatus(): { state: LaunchState | null; launch: () => void } {
  // null until the first answer: the card stays inert meanwhile.
  const [state, setState] = useState<LaunchState | null>(null);
  const stateRef = useRef(state);
  stateRef.current = state;

  const report = useCallback((status: unknown) => setState((current) => nextLaunchState(current, status)), []);

  useEffect(() => {
    let alive = true;
    const ask = () => {
      window.api.getMinecraftStatus().then(
        (status) => alive && report(status),
        // An unknown status is shown as not installed; a later failure keeps what is shown.
        () => alive && setState((current) => current ?? 'not_installed'),
      );
    };
    ask();
    const onVisible = () => {
      if (document.visibilityState === 'visible') ask();
    };
    const poll = setInterval(() => {
      if (document.visibilityState === 'visible') ask();
    }, STATUS_POLL_MS);
    document.addEventListener('visibilitychange', onVisible);
    const unsubscribe = window.api.onMinecraftStatusChanged(report);
    return () => {
      alive = false;
      clearInterval(poll);
      document.removeEventListener('visibilitychange', onVisible);
      unsubscribe();
    };
  }, [report]);

  useEffect(() => {
    if (state !== 'launching') return;
    const timer = setTimeout(() => setState((current) => (current === 'launching' ? 'idle' : current)), LAUNCH_TIMEOUT_MS);
    return () => clearTimeout(timer);
  }, [state]);

  const launch = useCallback(() => {
    if (stateRef.current !== 'idle') return;
    setState('launching');
    emitEmberSignal({ kind: 'minecraft', status: 'launching' });
    window.api.launchMinecraft().catch(() => undefined);
  }, []);

  return { state, launch };
}

export interface ActiveIdentity {
  mode?: string;
  username?: string | null;
  subtitle?: string | null;
  avatarPath?: string | null;
  avatarPreset?: string | null;
  avatarUrl?: string | null;
}

// undefined until the first answer; null when signed out or the question failed.
export function useActiveIdentity(pathname: string): ActiveIdentity | null | undefined {
  const [identity, setIdentity] = useState<ActiveIdentity | null | undefined>(undefined);
  const identityRef = useRef(identity);
  identityRef.current = identity;
  const previousPath = useRef(pathname);

  const refresh = useCallback(() => {
    window.api.getActiveIdentity().then(
      (reply) => setIdentity((reply as ActiveIdentity | null) ?? null),
      () => setIdentity(null),
    );
  }, []);

  useEffect(() => {
    refresh();
    return window.api.onAuthStateChanged(() => refresh());
  }, [refresh]);

  useEffect(() => {
    const previous = previousPath.current;
    previousPath.current = pathname;
    if (previous === pathname) return;
    if (previous === '/profile' || !identityRef.current) refresh();
  }, [pathname, refresh]);

  return identity;
}

export type { ByosStatus } from '../stores/backup';
