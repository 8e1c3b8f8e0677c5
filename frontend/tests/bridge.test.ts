import { describe, expect, it, vi } from 'vitest';

import { createApi, installApi } from '../src/bridge/api';
import { EventHub, EVENT_NAMES } from '../src/bridge/events';
import { installLinkHandler } from '../src/bridge/links';
import { createHttpTransport, createNativeTransport, DRAG_DROP_EVENT, type Transport } from '../src/bridge/transport';

function fakeTransport(replies: Record<string, unknown> = {}, failListen: string[] = []) {
  const calls: Array<{ command: string; args: Record<string, unknown> }> = [];
  const handlers = new Map<string, (payload: unknown) => void>();
  const transport: Transport = {
    kind: 'http',
    invoke: vi.fn(async (command: string, args: Record<string, unknown>) => {
      calls.push({ command, args: JSON.parse(JSON.stringify(args)) });
      const reply = replies[command];
      if (reply instanceof Error) throw reply.message;
      return reply === undefined ? null : structuredClone(reply);
    }),
    listen: vi.fn(async (event: string, handler: (payload: unknown) => void) => {
      if (failListen.includes(event)) throw new Error(`cannot listen to ${event}`);
      handlers.set(event, handler);
      return () => handlers.delete(event);
    }),
    localFileUrl: (kind, path) => `/local-file/${kind}?path=${encodeURIComponent(path)}`,
  };
  return { transport, calls, emit: (event: string, payload?: unknown) => handlers.get(event)?.(payload) };
}

describe('the command bridge', () => {
  it('sends the fixed argument objects', async () => {
    const { transport, calls } = fakeTransport();
    const api = createApi(transport, new EventHub(transport));
    await api.scanAddons();
    await api.scanAddons('skin');
    await api.disconnectByosProvider();
    await api.listByosBackupCandidates();
    await api.listByosBackupCandidates({ includeSizes: 1 });
    await api.listByosBackupCandidates({ includeSizes: true });
    await api.saveSkinPngDialog('skin', new Uint8Array([137, 80, 78, 71]).buffer);
    await api.previewByosRestoreVersion('world:x', 'snap-1');
    expect(calls).toEqual([
      { command: 'addons_scan', args: { kind: null } },
      { command: 'addons_scan', args: { kind: 'skin' } },
      { command: 'byos_disconnect', args: { deleteRemote: false } },
      { command: 'byos_list_backup_candidates', args: { includeSizes: false } },
      { command: 'byos_list_backup_candidates', args: { includeSizes: false } },
      { command: 'byos_list_backup_candidates', args: { includeSizes: true } },
      { command: 'dialog_save_skin_png', args: { defaultName: 'skin', imageData: [137, 80, 78, 71] } },
      { command: 'byos_preview_restore', args: { snapshotId: 'snap-1', itemKeys: ['world:x'] } },
    ]);
  });

  it('turns dates and byte lists in replies into values', async () => {
    const { transport } = fakeTransport({
      addons_scan: [{ name: 'A', lastModified: '2026-01-02T03:04:05.000Z' }],
      addons_get_cached: {
        addons: [{ lastModified: '2026-01-01T00:00:00Z' }],
        addonPairs: [{ resourcePack: { lastModified: '2026-01-01T00:00:00Z' }, behaviorPack: { lastModified: 5 } }],
      },
      worlds_get_cached: null,
      skin_get_editor_session: { autosaveData: [1, 2, 3] },
    });
    const api = createApi(transport, new EventHub(transport));
    const items = await api.scanAddons();
    expect(items[0].lastModified).toBeInstanceOf(Date);
    expect((items[0].lastModified as Date).toISOString()).toBe('2026-01-02T03:04:05.000Z');
    const grouped = await api.getCachedAddonsGrouped();
    expect(grouped.addons[0].lastModified).toBeInstanceOf(Date);
    expect(grouped.addonPairs[0].resourcePack.lastModified).toBeInstanceOf(Date);
    expect(grouped.addonPairs[0].behaviorPack.lastModified).toBe(5);
    expect(await api.getCachedWorlds()).toBeNull();
    const session = await api.getSkinEditorSession('s');
    expect(session.autosaveData).toBeInstanceOf(Uint8Array);
    expect(Array.from(session.autosaveData)).toEqual([1, 2, 3]);
  });

  it('passes a command error text through unchanged', async () => {
    const { transport } = fakeTransport({ settings_get: new Error('Command settings_get not found') });
    const api = createApi(transport, new EventHub(transport));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(api.getSettings()).rejects.toBe('Command settings_get not found');
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });

  it('leaves an existing window.api in place', () => {
    const existing = { mine: true };
    (window as unknown as { api: unknown }).api = existing;
    const { transport } = fakeTransport();
    installApi(transport, new EventHub(transport));
    expect((window as unknown as { api: unknown }).api).toBe(existing);
    delete (window as unknown as { api?: unknown }).api;
  });
});

describe('the event hub', () => {
  it('subscribes to all sixteen events before sending frontend_ready', async () => {
    const { transport, calls } = fakeTransport();
    const hub = new EventHub(transport);
    await hub.start();
    expect((transport.listen as ReturnType<typeof vi.fn>).mock.calls.map((c) => c[0])).toEqual([...EVENT_NAMES]);
    expect(calls.map((c) => c.command)).toEqual(['frontend_ready']);
  });

  it('still sends frontend_ready when one subscription fails', async () => {
    const { transport, calls } = fakeTransport({}, ['auth:callback']);
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await new EventHub(transport).start();
    expect(calls.map((c) => c.command)).toEqual(['frontend_ready']);
    expect(error).toHaveBeenCalled();
    error.mockRestore();
  });

  it('fans events out and stops after unsubscribe', async () => {
    const { transport, emit } = fakeTransport();
    const hub = new EventHub(transport);
    await hub.start();
    const api = createApi(transport, hub);
    const first = vi.fn();
    const second = vi.fn();
    const bare = vi.fn();
    const stopFirst = api.onThemeChanged(first);
    api.onThemeChanged(second);
    api.onAddonsUpdated(bare);
    emit('theme:changed', 'dark');
    stopFirst();
    emit('theme:changed', 'light');
    emit('addons-updated', { ignored: true });
    expect(first.mock.calls).toEqual([['dark']]);
    expect(second.mock.calls).toEqual([['dark'], ['light']]);
    expect(bare.mock.calls).toEqual([[]]);
  });

  it('reports drag positions in page pixels and ignores drops without paths', () => {
    const { transport } = fakeTransport();
    const api = createApi(transport, new EventHub(transport));
    const drops = vi.fn();
    const hovers = vi.fn();
    Object.defineProperty(window, 'devicePixelRatio', { value: 1.5, configurable: true });
    api.onFileDrop(drops);
    api.onFileDragHover(hovers);
    window.dispatchEvent(new CustomEvent('tessaline:file-drop', { detail: { paths: [] } }));
    window.dispatchEvent(new CustomEvent('tessaline:file-drop', { detail: { paths: ['/a.mcpack'] } }));
    window.dispatchEvent(new CustomEvent('tessaline:file-drag', { detail: { kind: 'over', x: 300, y: 150 } }));
    expect(drops.mock.calls).toEqual([[['/a.mcpack']]]);
    expect(hovers.mock.calls).toEqual([['over', 200, 100]]);
  });
});

describe('the host operations of the page', () => {
  function nativeWindow() {
    const hostCalls: Array<{ area: string; operation: string; args: Record<string, unknown> }> = [];
    const win = {
      webkit: {
        messageHandlers: {
          tessaline: { postMessage: vi.fn(async () => null) },
          tessalineHost: {
            postMessage: vi.fn(async (message: { area: string; operation: string; args: Record<string, unknown> }) => {
              hostCalls.push(message);
              if (message.operation === 'listen' && message.args.event === 'refused') throw new Error('event.listen not allowed');
              return null;
            }),
          },
        },
      },
    } as unknown as Window;
    return { win, hostCalls };
  }

  it('asks the window to deliver an event while the page listens to it', async () => {
    const { win, hostCalls } = nativeWindow();
    const transport = createNativeTransport(win as never);
    const stopA = await transport.listen('addons-updated', () => undefined);
    const stopB = await transport.listen('addons-updated', () => undefined);
    stopA();
    expect(hostCalls).toEqual([{ area: 'event', operation: 'listen', args: { event: 'addons-updated' } }]);
    stopB();
    expect(hostCalls[1]).toEqual({ area: 'event', operation: 'unlisten', args: { event: 'addons-updated' } });
    // A refused listen fails the subscription with the host's text.
    await expect(transport.listen('refused', () => undefined)).rejects.toBe('event.listen not allowed');
  });

  it('listens to dropped files only in the window and only while subscribed', () => {
    const { win, hostCalls } = nativeWindow();
    const native = createNativeTransport(win as never);
    const api = createApi(native, new EventHub(native));
    const release = api.onFileDrop(() => undefined);
    expect(hostCalls).toEqual([{ area: 'event', operation: 'listen', args: { event: DRAG_DROP_EVENT } }]);
    release();
    expect(hostCalls[1]).toEqual({ area: 'event', operation: 'unlisten', args: { event: DRAG_DROP_EVENT } });

    const { transport } = fakeTransport();
    const host = vi.fn(async () => null);
    createApi({ ...transport, host }, new EventHub(transport)).onFileDrop(() => undefined)();
    expect(host).not.toHaveBeenCalled();
  });

  it('hands new-window links the shell may open to the host and never navigates', () => {
    const { transport } = fakeTransport();
    const host = vi.fn(async () => null);
    const stop = installLinkHandler({ ...transport, host });
    const click = (href: string, target = '_blank') => {
      const anchor = document.createElement('a');
      anchor.href = href;
      anchor.target = target;
      anchor.innerHTML = '<span>link</span>';
      document.body.appendChild(anchor);
      const event = new MouseEvent('click', { bubbles: true, cancelable: true });
      anchor.firstElementChild!.dispatchEvent(event);
      anchor.remove();
      return event.defaultPrevented;
    };
    expect(click('https://x.y')).toBe(true);
    expect(click('mailto:someone@example.org')).toBe(true);
    expect(click('javascript:x')).toBe(true);
    expect(click('file:///etc/passwd')).toBe(true);
    expect(click('https://')).toBe(true);
    expect(click('#same-window', '')).toBe(false);
    expect(host.mock.calls).toEqual([
      ['shell', 'open', { path: 'https://x.y/' }],
      ['shell', 'open', { path: 'mailto:someone@example.org' }],
    ]);
    stop();
  });
});

describe('the HTTP transport', () => {
  function httpWindow(search: string, replies: Array<() => Response>) {
    const requests: Array<{ url: string; headers: Record<string, string> }> = [];
    window.sessionStorage.clear();
    window.history.replaceState(null, '', `/${search}#/skins`);
    const win = Object.create(window) as Window;
    Object.defineProperty(win, 'fetch', {
      value: vi.fn(async (url: string, init: RequestInit = {}) => {
        requests.push({ url, headers: { ...(init.headers as Record<string, string>) } });
        const next = replies.shift();
        if (!next) throw new TypeError('no reply');
        return next();
      }),
    });
    return { win, requests };
  }

  it('takes the token out of the start address and sends it only as a header', async () => {
    const { win, requests } = httpWindow('?token=abc&x=1', [() => new Response('{"ok":true}', { status: 200 })]);
    const transport = createHttpTransport(win);
    expect(window.location.search).toBe('?x=1');
    expect(window.location.hash).toBe('#/skins');
    expect(window.sessionStorage.getItem('tessaline:token')).toBe('abc');
    await expect(transport.invoke('settings_get', {})).resolves.toEqual({ ok: true });
    expect(requests[0]).toEqual({
      url: '/ipc/settings_get',
      headers: { 'Content-Type': 'application/json', 'X-Tessaline-Token': 'abc' },
    });
    // A reload finds the token kept for the tab.
    window.history.replaceState(null, '', '/#/skins');
    const again = httpWindow('', [() => new Response('null', { status: 200 })]);
    window.sessionStorage.setItem('tessaline:token', 'abc');
    await createHttpTransport(again.win).invoke('dev_log', {});
    expect(again.requests[0].headers['X-Tessaline-Token']).toBe('abc');
  });

  it('reads events from the stream it opens with the token', async () => {
    const encoder = new TextEncoder();
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(encoder.encode(': connected\n\ndata: {"event":"theme:changed",'));
        controller.enqueue(encoder.encode('"payload":"light"}\n\ndata: not json\n\n'));
      },
    });
    const { win, requests } = httpWindow('?token=t', [() => new Response(body, { status: 200 })]);
    const transport = createHttpTransport(win);
    const seen: unknown[] = [];
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await transport.listen('theme:changed', (payload) => seen.push(payload));
    await vi.waitFor(() => expect(seen).toEqual(['light']));
    expect(requests[0].url).toBe('/events');
    expect(requests[0].headers['X-Tessaline-Token']).toBe('t');
    await vi.waitFor(() => expect(errors).toHaveBeenCalled());
    errors.mockRestore();
  });

  it('reports an event stream the host refuses', async () => {
    const { win } = httpWindow('', [() => new Response('Forbidden', { status: 403 })]);
    await expect(createHttpTransport(win).listen('theme:changed', () => undefined)).rejects.toBe(
      'the event stream could not be opened',
    );
  });
});
