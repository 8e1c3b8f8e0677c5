// The event hub: one back-end subscription per event name, fanned out to the page's callbacks.

import { getTransport, type Transport } from './transport';

export const EVENT_NAMES = [
  'addons-updated',
  'worlds-updated',
  'sizes-updated',
  'profiles:changed',
  'minecraft:status-changed',
  'theme:changed',
  'auth:state-changed',
  'auth:callback',
  'cloud-sync:status-changed',
  'byos:connect-result',
  'byos:status-changed',
  'byos:backup-failed',
  'byos:progress',
  'skin:library-changed',
  'updater:status',
  'marketplace:projects-updated',
] as const;

export type EventName = (typeof EVENT_NAMES)[number];
export type Callback = (payload: unknown) => void;

export class EventHub {
  private readonly sets = new Map<string, Set<Callback>>();

  constructor(private readonly transport: Transport) {}

  // Subscribes to all sixteen events, then tells the back end the page is listening.
  // frontend_ready goes out once every subscription attempt has settled, even if one failed,
  // so that held-back deep links and notices are not lost.
  async start(): Promise<void> {
    for (const name of EVENT_NAMES) this.sets.set(name, new Set());
    const results = await Promise.allSettled(EVENT_NAMES.map((name) => this.attach(name)));
    const failed = results.filter((r) => r.status === 'rejected') as PromiseRejectedResult[];
    if (failed.length > 0) {
      console.error('registering the event listeners failed', failed.map((f) => f.reason));
    }
    try {
      await this.transport.invoke('frontend_ready', {});
    } catch (error) {
      console.error('notifying the back end that the interface is ready failed', error);
    }
  }

  private attach(name: string): Promise<unknown> {
    return this.transport.listen(name, (payload) => this.fanOut(name, payload));
  }

  private fanOut(name: string, payload: unknown): void {
    const set = this.sets.get(name);
    if (!set) return;
    for (const callback of [...set]) {
      try {
        callback(payload);
      } catch (error) {
        console.error(`a ${name} callback failed`, error);
      }
    }
  }

  subscribe(name: string, callback: Callback): () => void {
    let set = this.sets.get(name);
    if (!set) {
      set = new Set();
      this.sets.set(name, set);
      this.attach(name).catch(() => undefined);
    }
    set.add(callback);
    return () => {
      this.sets.get(name)?.delete(callback);
    };
  }
}

let hub: EventHub | null = null;

export function getEventHub(): EventHub {
  if (!hub) hub = new EventHub(getTransport());
  return hub;
}

export function resetEventHub(next: EventHub | null = null): void {
  hub = next;
}
