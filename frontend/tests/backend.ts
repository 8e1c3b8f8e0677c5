// A scripted back end behind the real bridge: replies per command, recorded calls, pushed events.
import { vi } from 'vitest';

import { createApi } from '../src/bridge/api';
import { EventHub } from '../src/bridge/events';
import type { Transport } from '../src/bridge/transport';

export type Reply = unknown | ((args: Record<string, unknown>) => unknown);

export const notAvailable = (command: string) =>
  new Error(`${command} is not available: its subsystem is not part of this build yet`);

export function fakeBackend(replies: Record<string, Reply> = {}) {
  const calls: Array<{ command: string; args: Record<string, unknown> }> = [];
  const handlers = new Map<string, (payload: unknown) => void>();
  const transport: Transport = {
    kind: 'http',
    invoke: async (command, args) => {
      calls.push({ command, args });
      const reply = command in replies ? replies[command] : notAvailable(command);
      const value = typeof reply === 'function' ? (reply as (a: Record<string, unknown>) => unknown)(args) : reply;
      if (value instanceof Error) throw value.message;
      return value === undefined ? null : value;
    },
    listen: async (event, handler) => {
      handlers.set(event, handler);
      return () => handlers.delete(event);
    },
    localFileUrl: (kind, path) => `/local-file/${kind}?path=${encodeURIComponent(path)}`,
  };
  const hub = new EventHub(transport);
  const api = createApi(transport, hub);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  window.api = api;
  return {
    api,
    calls,
    commands: () => calls.map((c) => c.command),
    // Events reach subscribers through the hub, as they do in the page.
    emit: (event: string, payload?: unknown) => {
      (hub as unknown as { fanOut(name: string, payload: unknown): void }).fanOut(event, payload);
    },
    setReply: (command: string, reply: Reply) => {
      replies[command] = reply;
    },
  };
}
