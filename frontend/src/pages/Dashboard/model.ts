// What the Dashboard derives from the library: counts, recent items and storage by type.
import { timeOf } from '../../lib/format';
import type { AddonInfo, AddonPair } from '../../stores/library';

export interface RecentItem {
  id: string;
  name: string;
  type: string;
  iconPath?: string | null;
  size: number;
  lastModified: number;
  isDev: boolean;
  source: AddonInfo;
}

export type StorageType = 'resource' | 'behavior' | 'skin' | 'world';
export const STORAGE_TYPES: readonly StorageType[] = ['resource', 'behavior', 'skin', 'world'];

export interface DashboardModel {
  recent: RecentItem[];
  counts: { addons: number; resourcePacks: number; behaviorPacks: number; worlds: number };
  // Pairs plus worlds: single packs are not counted in the summary line.
  summaryCount: number;
  totalSize: number;
  storage: Record<StorageType, number>;
  storageTotal: number;
}

export const RECENT_LIMIT = 8;
const RECENT_PACKS = 8;
const RECENT_WORLDS = 4;

export { timeOf };

const sizeOf = (item: AddonInfo) => (typeof item.size === 'number' && Number.isFinite(item.size) ? item.size : 0);

function recentItem(item: AddonInfo, isDev: boolean): RecentItem {
  return {
    id: `${item.uuid}${item.path}`,
    name: item.name,
    type: item.type,
    iconPath: item.iconPath,
    size: sizeOf(item),
    lastModified: timeOf(item.lastModified),
    isDev,
    source: item,
  };
}

const newestFirst = <T,>(list: T[], time: (item: T) => number) => [...list].sort((a, b) => time(b) - time(a));

export function buildDashboardModel(addons: AddonInfo[], addonPairs: AddonPair[], worlds: AddonInfo[]): DashboardModel {
  const allPacks = newestFirst(
    [...addons, ...addonPairs.map((p) => p.resourcePack), ...addonPairs.map((p) => p.behaviorPack)],
    (item) => timeOf(item.lastModified),
  );

  const candidates = newestFirst(
    [
      ...allPacks.slice(0, RECENT_PACKS).map((pack) => recentItem(pack, pack.isDevelopment === true)),
      ...worlds.slice(0, RECENT_WORLDS).map((world) => recentItem(world, false)),
    ],
    (item) => item.lastModified,
  );
  const taken = new Set<string>();
  const recent: RecentItem[] = [];
  for (const item of candidates) {
    if (recent.length >= RECENT_LIMIT) break;
    if (taken.has(item.id)) continue;
    taken.add(item.id);
    recent.push(item);
  }

  const storage: Record<StorageType, number> = { resource: 0, behavior: 0, skin: 0, world: 0 };
  for (const pack of allPacks) {
    if (pack.type === 'resource' || pack.type === 'behavior' || pack.type === 'skin') storage[pack.type] += sizeOf(pack);
  }
  for (const world of worlds) storage.world += sizeOf(world);

  const totalSize = allPacks.reduce((sum, pack) => sum + sizeOf(pack), 0) + worlds.reduce((sum, world) => sum + sizeOf(world), 0);

  return {
    recent,
    counts: {
      addons: addonPairs.length,
      resourcePacks: allPacks.filter((p) => p.type === 'resource').length,
      behaviorPacks: allPacks.filter((p) => p.type === 'behavior').length,
      worlds: worlds.length,
    },
    summaryCount: addonPairs.length + worlds.length,
    totalSize,
    storage,
    storageTotal: STORAGE_TYPES.reduce((sum, type) => sum + storage[type], 0),
  };
}

// A bar segment only for types that make up at least half a per cent of the total.
export function storageSegments(storage: Record<StorageType, number>, total: number): Array<{ type: StorageType; share: number }> {
  if (total <= 0) return [];
  return STORAGE_TYPES.map((type) => ({ type, share: storage[type] / total })).filter((segment) => segment.share >= 0.005);
}
