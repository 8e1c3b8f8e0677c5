// The one shared copy of the library (add-ons, their pairs and the worlds) that the Dashboard and
// the library pages read, so that moving between them does not rescan the game's folders.
// Cached lists come first, a fresh scan follows; loads of one kind run one at a time.
import { createContext, useContext, useSyncExternalStore } from 'react';

import type { Api } from '../bridge';
import { i18n } from '../i18n';
import { errorText, isNotAvailable } from '../lib/errors';
import { resetBackupCandidateCaches } from './backupCandidates';
import type { BackupStore, ByosStatus } from './backup';
import type { AddToast } from './toasts';

export interface AddonInfo {
  name: string;
  description?: string;
  uuid: string;
  version?: number[];
  type: string;
  path: string;
  iconPath?: string | null;
  size?: number | null;
  lastModified?: Date | string | null;
  isDevelopment?: boolean;
  isByosBackedUp?: boolean;
  [field: string]: unknown;
}

export interface AddonPair {
  resourcePack: AddonInfo;
  behaviorPack: AddonInfo;
  [field: string]: unknown;
}

export interface GroupedAddons {
  addons: AddonInfo[];
  addonPairs: AddonPair[];
}

export interface LibraryState {
  addons: AddonInfo[];
  addonPairs: AddonPair[];
  worlds: AddonInfo[];
  addonsLoaded: boolean;
  worldsLoaded: boolean;
  loading: boolean;
  worldsLoading: boolean;
  loadError: boolean;
  // Set once the back end has said that the library is not part of this build.
  unavailable: boolean;
}

export interface SizeUpdate {
  path: string;
  size: number;
}

// Paths whose pages show add-ons, worlds, or hold the folder watcher.
const ADDON_ROUTES = new Set(['/', '/addons', '/addon-profiles']);
const WORLD_ROUTES = new Set(['/', '/worlds', '/addon-profiles']);
const WATCHED_ROUTES = new Set(['/addons', '/worlds', '/addon-profiles']);
const LIBRARY_ROUTES = new Set([...ADDON_ROUTES, ...WORLD_ROUTES]);

export const DROP_AFTER_MS = 3000;

interface Marks {
  addonKeys: ReadonlySet<string>;
  worldIds: ReadonlySet<string>;
}

function markAddon(item: AddonInfo, marks: Marks): AddonInfo {
  const backedUp = item.type !== 'world' && marks.addonKeys.has(`${item.type}:${item.uuid}`);
  return { ...item, isByosBackedUp: backedUp };
}

function markPair(pair: AddonPair, marks: Marks): AddonPair {
  return {
    ...pair,
    resourcePack: { ...pair.resourcePack, isByosBackedUp: marks.addonKeys.has(`resource:${pair.resourcePack.uuid}`) },
    behaviorPack: { ...pair.behaviorPack, isByosBackedUp: marks.addonKeys.has(`behavior:${pair.behaviorPack.uuid}`) },
  };
}

function markWorld(world: AddonInfo, marks: Marks): AddonInfo {
  return { ...world, isByosBackedUp: marks.worldIds.has(world.uuid) };
}

function asGrouped(reply: unknown): GroupedAddons {
  const value = (reply ?? {}) as Partial<GroupedAddons>;
  return {
    addons: Array.isArray(value.addons) ? value.addons : [],
    addonPairs: Array.isArray(value.addonPairs) ? value.addonPairs : [],
  };
}

function patchSizes<T extends AddonInfo>(list: T[], sizes: Map<string, number>): T[] {
  let changed = false;
  const next = list.map((item) => {
    const size = sizes.get(item.path);
    if (size === undefined || size === item.size) return item;
    changed = true;
    return { ...item, size };
  });
  return changed ? next : list;
}

export class LibraryStore {
  private state: LibraryState = {
    addons: [],
    addonPairs: [],
    worlds: [],
    addonsLoaded: false,
    worldsLoaded: false,
    loading: false,
    worldsLoading: false,
    loadError: false,
    unavailable: false,
  };
  private readonly listeners = new Set<() => void>();
  private marks: Marks = { addonKeys: new Set(), worldIds: new Set() };
  private addonQueue: Promise<unknown> = Promise.resolve();
  private worldQueue: Promise<unknown> = Promise.resolve();
  private addonLoads = 0;
  private worldLoads = 0;
  private path: string | null = null;
  private routeGeneration = 0;
  private dropTimer: ReturnType<typeof setTimeout> | null = null;
  private holdsWatcher = false;
  private stops: Array<() => void> = [];
  // Sizes measured while a list request is on its way: the reply may carry the 0 it read before.
  private readonly sizesInFlight = new Set<Map<string, number>>();

  constructor(
    private readonly api: Api,
    private readonly addToast: AddToast,
  ) {}

  getState = (): LibraryState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(patch: Partial<LibraryState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
  }

  // Follows the back end's library events and the backup marks.
  start(backup?: BackupStore): void {
    if (this.stops.length > 0) return;
    this.stops.push(
      this.api.onAddonsUpdated(() => {
        resetBackupCandidateCaches();
        void this.loadAddons(true);
      }),
      this.api.onWorldsUpdated(() => {
        resetBackupCandidateCaches();
        void this.loadWorlds(true);
      }),
      this.api.onSizesUpdated((updates: SizeUpdate[]) => this.applySizes(updates)),
    );
    if (backup) {
      const follow = () => this.setMarksFrom(backup.getSnapshot().status);
      follow();
      this.stops.push(backup.subscribe(follow));
    }
  }

  stop(): void {
    for (const stop of this.stops.splice(0)) stop();
    if (this.dropTimer) clearTimeout(this.dropTimer);
    this.dropTimer = null;
    this.routeGeneration += 1;
    if (this.holdsWatcher) this.releaseWatcher();
    this.path = null;
  }

  setMarksFrom(status: ByosStatus | null): void {
    const addonKeys = new Set(Array.isArray(status?.backedUpAddonKeys) ? status!.backedUpAddonKeys : []);
    const worldIds = new Set(Array.isArray(status?.backedUpWorldUuids) ? status!.backedUpWorldUuids : []);
    const same = (a: ReadonlySet<string>, b: ReadonlySet<string>) => a.size === b.size && [...a].every((k) => b.has(k));
    if (same(addonKeys, this.marks.addonKeys) && same(worldIds, this.marks.worldIds)) return;
    this.marks = { addonKeys, worldIds };
    this.set({
      addons: this.state.addons.map((a) => markAddon(a, this.marks)),
      addonPairs: this.state.addonPairs.map((p) => markPair(p, this.marks)),
      worlds: this.state.worlds.map((w) => markWorld(w, this.marks)),
    });
  }

  // Add-ons, then every pair's resource pack, then every pair's behaviour pack.
  allAddons(): AddonInfo[] {
    const { addons, addonPairs } = this.state;
    return [...addons, ...addonPairs.map((p) => p.resourcePack), ...addonPairs.map((p) => p.behaviorPack)];
  }

  // A list request, with the sizes that arrived while it ran.
  private async withSizes<T>(request: () => Promise<T>): Promise<[T, Map<string, number>]> {
    const sizes = new Map<string, number>();
    this.sizesInFlight.add(sizes);
    try {
      return [await request(), sizes];
    } finally {
      this.sizesInFlight.delete(sizes);
    }
  }

  private storeGrouped([reply, sizes]: [unknown, Map<string, number>]): GroupedAddons {
    const grouped = asGrouped(reply);
    const marked = {
      addons: patchSizes(grouped.addons, sizes).map((a) => markAddon(a, this.marks)),
      addonPairs: grouped.addonPairs.map((p) => {
        const [resourcePack] = patchSizes([p.resourcePack], sizes);
        const [behaviorPack] = patchSizes([p.behaviorPack], sizes);
        return markPair({ ...p, resourcePack, behaviorPack }, this.marks);
      }),
    };
    this.set({ ...marked, loadError: false, unavailable: false });
    return marked;
  }

  private storeWorlds([reply, sizes]: [unknown, Map<string, number>]): AddonInfo[] {
    const worlds = patchSizes(Array.isArray(reply) ? (reply as AddonInfo[]) : [], sizes).map((w) => markWorld(w, this.marks));
    this.set({ worlds, unavailable: false });
    return worlds;
  }

  private countAddonLoad(delta: number): void {
    this.addonLoads += delta;
    this.set({ loading: this.addonLoads > 0 });
  }

  private countWorldLoad(delta: number): void {
    this.worldLoads += delta;
    this.set({ worldsLoading: this.worldLoads > 0 });
  }

  // Loads wait for the previous load of their kind, whether it succeeded or failed.
  loadAddons(forced: boolean): Promise<GroupedAddons | null> {
    const run = this.addonQueue.then(() => this.runAddonLoad(forced));
    this.addonQueue = run;
    return run;
  }

  private async runAddonLoad(forced: boolean): Promise<GroupedAddons | null> {
    this.countAddonLoad(1);
    try {
      if (forced) {
        await this.api.refreshAddonLibrary();
      } else {
        const cached = await this.withSizes(() => this.api.getCachedAddonsGrouped());
        if (cached[0]) {
          const stored = this.storeGrouped(cached);
          this.withSizes(() => this.api.scanAddonsGrouped()).then(
            (fresh) => void this.storeGrouped(fresh),
            (error) => console.error('Background addon scan failed:', error),
          );
          return stored;
        }
      }
      return this.storeGrouped(await this.withSizes(() => this.api.scanAddonsGrouped()));
    } catch (error) {
      if (isNotAvailable(error)) {
        this.set({ unavailable: true, loadError: false });
      } else {
        this.set({ loadError: true });
        this.addToast('error', i18n.t('toast.failedScanAddons', { error: errorText(error) }));
      }
      return null;
    } finally {
      this.countAddonLoad(-1);
    }
  }

  // preScanned: undefined takes the add-ons loaded now, null sends none.
  loadWorlds(forced: boolean, preScanned?: AddonInfo[] | null): Promise<AddonInfo[] | null> {
    const run = this.worldQueue.then(() => this.runWorldLoad(forced, preScanned));
    this.worldQueue = run;
    return run;
  }

  private async runWorldLoad(forced: boolean, preScanned?: AddonInfo[] | null): Promise<AddonInfo[] | null> {
    this.countWorldLoad(1);
    const list = preScanned === undefined ? this.allAddons() : preScanned;
    const addons = list && list.length > 0 ? list : null;
    try {
      if (!forced) {
        const cached = await this.withSizes(() => this.api.getCachedWorlds());
        if (cached[0]) {
          const stored = this.storeWorlds(cached);
          this.withSizes(() => this.api.scanWorlds(addons)).then(
            (fresh) => void this.storeWorlds(fresh),
            (error) => console.error('Background world scan failed:', error),
          );
          return stored;
        }
      }
      return this.storeWorlds(await this.withSizes(() => this.api.scanWorlds(addons)));
    } catch (error) {
      if (isNotAvailable(error)) this.set({ unavailable: true });
      else this.addToast('error', i18n.t('toast.failedScanWorlds', { error: errorText(error) }));
      return null;
    } finally {
      this.countWorldLoad(-1);
    }
  }

  async ensureAddonsLoaded(): Promise<void> {
    const { addonsLoaded, addons, addonPairs } = this.state;
    if (addonsLoaded && (addons.length > 0 || addonPairs.length > 0)) return;
    if (await this.loadAddons(false)) this.set({ addonsLoaded: true });
  }

  async ensureWorldsLoaded(): Promise<void> {
    const { worldsLoaded, worlds } = this.state;
    if (worldsLoaded && worlds.length > 0) return;
    if (await this.loadWorlds(false)) this.set({ worldsLoaded: true });
  }

  applySizes(updates: SizeUpdate[]): void {
    if (!Array.isArray(updates) || updates.length === 0) return;
    const sizes = new Map<string, number>();
    for (const update of updates) if (update && typeof update.path === 'string') sizes.set(update.path, update.size);
    for (const pending of this.sizesInFlight) for (const [path, size] of sizes) pending.set(path, size);
    const addons = patchSizes(this.state.addons, sizes);
    const worlds = patchSizes(this.state.worlds, sizes);
    let pairsChanged = false;
    const pairs = this.state.addonPairs.map((pair) => {
      const [rp] = patchSizes([pair.resourcePack], sizes);
      const [bp] = patchSizes([pair.behaviorPack], sizes);
      if (rp === pair.resourcePack && bp === pair.behaviorPack) return pair;
      pairsChanged = true;
      return { ...pair, resourcePack: rp, behaviorPack: bp };
    });
    const addonPairs = pairsChanged ? pairs : this.state.addonPairs;
    if (addons === this.state.addons && worlds === this.state.worlds && addonPairs === this.state.addonPairs) return;
    this.set({ addons, addonPairs, worlds });
  }

  private acquireWatcher(): void {
    this.holdsWatcher = true;
    this.api.acquireLibraryWatchers().catch(() => undefined);
  }

  private releaseWatcher(): void {
    this.holdsWatcher = false;
    this.api.releaseLibraryWatchers().catch(() => undefined);
  }

  // Called with every change of path.
  async routeChanged(path: string): Promise<void> {
    const previous = this.path;
    if (previous === path) return;
    this.path = path;
    const generation = ++this.routeGeneration;

    if (this.holdsWatcher && previous !== null && WATCHED_ROUTES.has(previous)) this.releaseWatcher();
    if (WATCHED_ROUTES.has(path)) this.acquireWatcher();

    if (this.dropTimer) clearTimeout(this.dropTimer);
    this.dropTimer = null;

    if (!LIBRARY_ROUTES.has(path)) {
      this.dropTimer = setTimeout(() => {
        this.dropTimer = null;
        if (generation !== this.routeGeneration) return;
        this.set({ addons: [], addonPairs: [], worlds: [], addonsLoaded: false, worldsLoaded: false });
      }, DROP_AFTER_MS);
      return;
    }

    // Worlds that will load after the add-ons count as loading from now on, so a page does not
    // flash its content between the two loads.
    const worldsDue = WORLD_ROUTES.has(path) && !this.state.worldsLoaded;
    if (worldsDue) this.countWorldLoad(1);
    try {
      if (ADDON_ROUTES.has(path) && !this.state.addonsLoaded) {
        if (await this.loadAddons(false)) this.set({ addonsLoaded: true });
      }
      if (generation !== this.routeGeneration || !worldsDue) return;
      const result = await this.loadWorlds(false, path === '/worlds' ? null : undefined);
      if (result) this.set({ worldsLoaded: true });
    } finally {
      if (worldsDue) this.countWorldLoad(-1);
    }
  }
}

export const LibraryStoreContext = createContext<LibraryStore | null>(null);

export function useLibraryStore(): LibraryStore {
  const store = useContext(LibraryStoreContext);
  if (!store) throw new Error('useLibraryStore must be used within the shell');
  return store;
}

// What the library pages read: the lists and flags, and the operations on them.
export function useLibrary() {
  const store = useLibraryStore();
  const state = useSyncExternalStore(store.subscribe, store.getState);
  return {
    ...state,
    refreshAddons: () => store.loadAddons(true),
    refreshWorlds: (forced: boolean, preScanned?: AddonInfo[] | null) => store.loadWorlds(forced, preScanned),
    ensureAddonsLoaded: () => store.ensureAddonsLoaded(),
    ensureWorldsLoaded: () => store.ensureWorldsLoaded(),
    allAddons: () => store.allAddons(),
  };
}
