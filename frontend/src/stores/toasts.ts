// The notification list shared by the shell and every page.
import { useSyncExternalStore } from 'react';
import type { ReactNode } from 'react';

import { emitEmberSignal } from '../ember/signals';

export type ToastType = 'success' | 'error' | 'warning' | 'info';

export interface Toast {
  // The creation time in milliseconds, a hyphen and a counter: unique for the page's life.
  id: string;
  type: ToastType;
  message: ReactNode;
  timeoutMs?: number;
}

export const TOAST_TIMEOUT_MS = 4000;
export const TIMED_TOAST_LIFETIME_MS = 12_000;

let toasts: readonly Toast[] = [];
let counter = 0;
const listeners = new Set<() => void>();
const timers = new Map<string, ReturnType<typeof setTimeout>>();

function publish(next: readonly Toast[]): void {
  toasts = next;
  for (const listener of listeners) listener();
}

export function removeToast(id: string): void {
  const timer = timers.get(id);
  if (timer) clearTimeout(timer);
  timers.delete(id);
  if (toasts.some((t) => t.id === id)) publish(toasts.filter((t) => t.id !== id));
}

// Adds a notification that stays until closed (timeoutMs only sets its progress bar) unless
// removeAfterMs is given.
export function pushToast(type: ToastType, message: ReactNode, timeoutMs?: number, removeAfterMs?: number): string {
  counter += 1;
  const id = `${Date.now()}-${counter}`;
  publish([...toasts, { id, type, message, timeoutMs }]);
  if (removeAfterMs !== undefined) timers.set(id, setTimeout(() => removeToast(id), removeAfterMs));
  return id;
}

// The notification function handed to every page: shown for 4 s.
export function addToast(type: ToastType, message: ReactNode): string {
  const id = pushToast(type, message, TOAST_TIMEOUT_MS, TOAST_TIMEOUT_MS);
  emitEmberSignal({ kind: 'toast', tone: type });
  return id;
}

export function addTimedToast(type: ToastType, message: ReactNode, lifetimeMs = TIMED_TOAST_LIFETIME_MS): string {
  return pushToast(type, message, lifetimeMs, lifetimeMs);
}

export type AddToast = typeof addToast;

// Whether any notification is on screen (reminders wait until none is).
export function hasToasts(): boolean {
  return toasts.length > 0;
}

export function useToasts(): readonly Toast[] {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => toasts,
  );
}

// For tests.
export function clearToasts(): void {
  for (const timer of timers.values()) clearTimeout(timer);
  timers.clear();
  publish([]);
}
