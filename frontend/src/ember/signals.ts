// The one way into Ember from the rest of the interface: a window event carrying a signal record.
import type { EmberSignal } from './mind';

export const EMBER_SIGNAL_EVENT = 'ember:signal';

export function emitEmberSignal(signal: EmberSignal): void {
  if (typeof window === 'undefined') return;
  window.dispatchEvent(new CustomEvent(EMBER_SIGNAL_EVENT, { detail: signal }));
}

export function onEmberSignal(handler: (signal: EmberSignal) => void): () => void {
  const listener = (event: Event) => handler((event as CustomEvent<EmberSignal>).detail);
  window.addEventListener(EMBER_SIGNAL_EVENT, listener);
  return () => window.removeEventListener(EMBER_SIGNAL_EVENT, listener);
}
