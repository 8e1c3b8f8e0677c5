import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { BackupStore } from '../src/stores/backup';
import { DROP_AFTER_MS, LibraryStore, type AddonInfo } from '../src/stores/library';
import { fakeBackend, notAvailable, type Reply } from './backend';

const item = (uuid: string, type: string, extra: Partial<AddonInfo> = {}): AddonInfo => ({
  name: uuid,
  uuid,
  type,
  path: `/games/${type}/${uuid}`,
  size: 10,
  lastModified: '2026-01-01T00:00:00.000Z',
  ...extra,
});

const cached = { addons: [item('old', 'resource')], addonPairs: [] };
const scanned = {
  addons: [item('rp1', 'resource'), item('sk1', 'skin')],
  addonPairs: [{ resourcePack: item('rp2', 'resource'), behaviorPack: item('bp2', 'behavior') }],
};
const worlds = [item('w1', 'world'), item('w2', 'world')];

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

function setup(replies: Record<string, Reply> = {}) {
  const backend = fakeBackend({
    addons_get_cached: null,
    addons_scan_grouped: scanned,
    worlds_get_cached: null,
    worlds_scan: worlds,
    library_refresh_addons: null,
    library_watchers_acquire: null,
    library_watchers_release: null,
    ...replies,
  });
  const toasts: Array<[string, unknown]> = [];
  const store = new LibraryStore(backend.api, (type, message) => {
    toasts.push([type, message]);
    return String(toasts.length);
  });
  store.start();
  return { ...backend, store, toasts };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('loading by route', () => {
  it('shows the cached grouping at once and replaces it when the background scan answers', async () => {
    const scan = deferred<unknown>();
    const { store } = setup({ addons_get_cached: cached, addons_scan_grouped: () => scan.promise });
    await store.routeChanged('/addons');
    expect(store.getState().addons.map((a) => a.uuid)).toEqual(['old']);
    expect(store.getState().addonsLoaded).toBe(true);
    scan.resolve(scanned);
    await settle();
    expect(store.getState().addons.map((a) => a.uuid)).toEqual(['rp1', 'sk1']);
    expect(store.getState().addonPairs).toHaveLength(1);
  });

  it('the Dashboard sends the add-ons it loaded to the world scan; the Worlds page sends none', async () => {
    const first = setup();
    await first.store.routeChanged('/');
    const scanArgs = first.calls.find((c) => c.command === 'worlds_scan')!.args;
    expect((scanArgs.preScannedAddons as AddonInfo[]).map((a) => a.uuid)).toEqual(['rp1', 'sk1', 'rp2', 'bp2']);
    expect(first.store.getState().worlds.map((w) => w.uuid)).toEqual(['w1', 'w2']);

    const direct = setup();
    await direct.store.routeChanged('/worlds');
    expect(direct.commands()).not.toContain('addons_scan_grouped');
    expect(direct.calls.find((c) => c.command === 'worlds_scan')!.args).toEqual({ preScannedAddons: null });
  });

  it('drops the lists 3 s after leaving the library, but not when the user comes back sooner', async () => {
    vi.useFakeTimers();
    const { store, commands } = setup();
    await store.routeChanged('/');
    await store.routeChanged('/settings');
    await vi.advanceTimersByTimeAsync(DROP_AFTER_MS - 1);
    await store.routeChanged('/');
    await vi.advanceTimersByTimeAsync(DROP_AFTER_MS);
    expect(store.getState().addons).toHaveLength(2);
    expect(commands().filter((c) => c === 'addons_scan_grouped')).toHaveLength(1);

    await store.routeChanged('/install');
    await vi.advanceTimersByTimeAsync(DROP_AFTER_MS);
    expect(store.getState()).toMatchObject({ addons: [], addonPairs: [], worlds: [], addonsLoaded: false, worldsLoaded: false });
    await store.routeChanged('/');
    expect(commands().filter((c) => c === 'addons_scan_grouped')).toHaveLength(2);
  });

  it('holds the folder watcher exactly while a library page other than the Dashboard is shown', async () => {
    const { store, commands } = setup();
    for (const path of ['/', '/addons', '/worlds', '/settings', '/addon-profiles']) await store.routeChanged(path);
    store.stop();
    expect(commands().filter((c) => c.startsWith('library_watchers'))).toEqual([
      'library_watchers_acquire', // /addons
      'library_watchers_release',
      'library_watchers_acquire', // /worlds
      'library_watchers_release', // /settings
      'library_watchers_acquire', // /addon-profiles
      'library_watchers_release', // the shell went away
    ]);
  });
});

describe('back-end events', () => {
  it('an addons-updated event during a load starts a forced load right after it', async () => {
    const scan = deferred<unknown>();
    const backend = setup({ addons_scan_grouped: () => scan.promise });
    const route = backend.store.routeChanged('/addons');
    await settle();
    backend.emit('addons-updated');
    await settle();
    expect(backend.commands().filter((c) => c !== 'library_watchers_acquire')).toEqual(['addons_get_cached', 'addons_scan_grouped']);
    backend.setReply('addons_scan_grouped', scanned);
    scan.resolve(cached);
    await route;
    await settle();
    await settle();
    expect(backend.commands().slice(-2)).toEqual(['library_refresh_addons', 'addons_scan_grouped']);
    expect(backend.store.getState().addons.map((a) => a.uuid)).toEqual(['rp1', 'sk1']);
    expect(backend.store.getState().loading).toBe(false);
  });

  it('patches sizes where a path matches and keeps every list object when nothing changed', async () => {
    const { store, emit } = setup();
    await store.routeChanged('/');
    const before = store.getState();
    emit('sizes-updated', [{ path: '/nowhere', size: 1 }, { path: '/games/resource/rp1', size: 10 }]);
    expect(store.getState().addons).toBe(before.addons);
    expect(store.getState().addonPairs).toBe(before.addonPairs);
    expect(store.getState().worlds).toBe(before.worlds);

    emit('sizes-updated', [{ path: '/games/behavior/bp2', size: 99 }, { path: '/games/world/w2', size: 7 }]);
    const after = store.getState();
    expect(after.addons).toBe(before.addons);
    expect(after.addonPairs[0].behaviorPack.size).toBe(99);
    expect(after.addonPairs[0].resourcePack).toBe(before.addonPairs[0].resourcePack);
    expect(after.worlds.map((w) => w.size)).toEqual([10, 7]);
  });

  it('keeps a size measured while the scan that reported 0 was still answering', async () => {
    const scan = deferred<unknown>();
    const worldScan = deferred<unknown>();
    const unsized = (uuid: string, type: string) => item(uuid, type, { size: 0 });
    const { store, emit, commands } = setup({ addons_scan_grouped: () => scan.promise, worlds_scan: () => worldScan.promise });
    const route = store.routeChanged('/');
    await settle();
    emit('sizes-updated', [{ path: '/games/resource/rp1', size: 41 }, { path: '/games/behavior/bp2', size: 42 }]);
    scan.resolve({ addons: [unsized('rp1', 'resource'), unsized('sk1', 'skin')], addonPairs: [{ resourcePack: unsized('rp2', 'resource'), behaviorPack: unsized('bp2', 'behavior') }] });
    await vi.waitFor(() => expect(commands()).toContain('worlds_scan'));
    emit('sizes-updated', [{ path: '/games/world/w1', size: 43 }]);
    worldScan.resolve([unsized('w1', 'world'), unsized('w2', 'world')]);
    await route;
    await settle();
    const state = store.getState();
    expect(state.addons.map((a) => a.size)).toEqual([41, 0]);
    expect([state.addonPairs[0].resourcePack.size, state.addonPairs[0].behaviorPack.size]).toEqual([0, 42]);
    expect(state.worlds.map((w) => w.size)).toEqual([43, 0]);

    // A scan that starts after a measurement answers for itself.
    emit('sizes-updated', [{ path: '/games/resource/rp1', size: 50 }]);
    await store.loadAddons(true);
    expect(store.getState().addons[0].size).toBe(0);
  });
});

describe('failures', () => {
  it('a failed scan shows one error and keeps the lists; a missing library part shows none', async () => {
    const failing = setup({ addons_scan_grouped: new Error('disk unreadable') });
    await failing.store.routeChanged('/addons');
    expect(failing.toasts).toEqual([['error', 'Failed to scan addons: disk unreadable']]);
    expect(failing.store.getState()).toMatchObject({ loadError: true, addonsLoaded: false, loading: false });

    const missing = setup({ addons_get_cached: notAvailable('addons_get_cached'), worlds_get_cached: notAvailable('worlds_get_cached') });
    await missing.store.routeChanged('/');
    expect(missing.toasts).toEqual([]);
    expect(missing.store.getState()).toMatchObject({ unavailable: true, loadError: false, loading: false, worldsLoading: false });
  });
});

describe('backup marks', () => {
  it('marks backed-up packs by type and UUID, and worlds by UUID, whenever the status changes', async () => {
    const backend = setup({ byos_status: { backedUpAddonKeys: ['resource:rp1', 'behavior:bp2', 'resource:w1'], backedUpWorldUuids: ['w2'] } });
    const backup = new BackupStore(backend.api);
    backend.store.stop();
    backend.store.start(backup);
    await backend.store.routeChanged('/');
    backup.start();
    await settle();
    const marked = (list: AddonInfo[]) => list.filter((a) => a.isByosBackedUp).map((a) => a.uuid);
    let state = backend.store.getState();
    expect(marked(state.addons)).toEqual(['rp1']);
    expect([state.addonPairs[0].resourcePack.isByosBackedUp, state.addonPairs[0].behaviorPack.isByosBackedUp]).toEqual([false, true]);
    expect(marked(state.worlds)).toEqual(['w2']);

    backend.emit('byos:status-changed', { backedUpAddonKeys: [], backedUpWorldUuids: ['w1'] });
    state = backend.store.getState();
    expect(marked(state.addons)).toEqual([]);
    expect(marked(state.worlds)).toEqual(['w1']);
  });
});
