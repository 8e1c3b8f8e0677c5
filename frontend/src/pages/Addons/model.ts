// What the Add-ons page derives from the shell's lists: cloud-only cards, pairs, tab counts,
// the filtered and sorted entries of the grid, and the pages they fall on.
import type { IconName } from '../../components/Icon';
import { timeOf } from '../../lib/format';
import type { AddonInfo, AddonPair } from '../../stores/library';
import { LIBRARY_PAGE_SIZE, type LibrarySortOrder } from '../../lib/libraryList';

export type AddonsTab = 'all' | 'addon' | 'resource' | 'behavior';
export type SortOrder = LibrarySortOrder;
export { pageCount, pageOf } from '../../lib/libraryList';

export const PAGE_SIZE = LIBRARY_PAGE_SIZE;
export const PANEL_CLOSE_MS = 240;
export const SKELETON_CARDS = 8;

// Dependencies on the game's own packs never make a pair.
export const BUILT_IN_PACK_UUIDS: ReadonlySet<string> = new Set([
  'b26a4d4c-afdf-4690-88f8-931f68f6b422',
  '6f4b6893-1bb6-42fd-b458-7fa3d0c89616',
  '77ec12b4-1b2b-4c98-8d34-d1cd63f849d5',
]);

export interface PackDependency {
  uuid: string;
  version: number[];
}

export interface SubpackInfo {
  folder_name: string;
  name: string;
  memory_tier: number;
}

export interface ActivePackRef {
  packId: string;
  version?: number[];
  name?: string | null;
  type?: string;
}

// A library item as the page reads it.
export interface LibraryItem extends AddonInfo {
  description?: string;
  version?: number[];
  manifestVersion?: number[];
  dependencies?: PackDependency[];
  subpacks?: SubpackInfo[];
  activePacks?: ActivePackRef[];
  isCloudOnly?: boolean;
  cloudUpdatedAt?: string;
}

export interface LibraryPair extends AddonPair {
  name: string;
  resourcePack: LibraryItem;
  behaviorPack: LibraryItem;
}

export interface Grouping {
  addons: LibraryItem[];
  addonPairs: LibraryPair[];
}

// One record of the account's synced pack metadata, as far as the page reads it.
export interface CloudPackRecord {
  name?: unknown;
  description?: unknown;
  uuid?: unknown;
  version?: unknown;
  type?: unknown;
  manifestVersion?: unknown;
  dependencies?: unknown;
  updatedAt?: unknown;
}

export type ListEntry = { kind: 'pair'; pair: LibraryPair } | { kind: 'pack'; pack: LibraryItem };

export interface AddonCounts {
  all: number;
  addon: number;
  resource: number;
  behavior: number;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');
export const sizeOf = (item: LibraryItem) => (typeof item.size === 'number' && Number.isFinite(item.size) ? item.size : 0);
export const isPackType = (type: unknown): type is 'resource' | 'behavior' => type === 'resource' || type === 'behavior';

// A version as the cards show it; a missing one reads 1.0.0.
export const versionText = (version: number[] | undefined | null) => (Array.isArray(version) && version.length > 0 ? version : [1, 0, 0]).join('.');

// The picture of a pack without an icon, by type.
const TYPE_GLYPHS: Record<string, IconName> = { resource: 'palette', behavior: 'gear', skin: 'user' };
export const typeGlyph = (type: string): IconName => TYPE_GLYPHS[type] ?? 'globe';

export function getPackKey(item: { type: string; uuid: string }): string {
  return `${item.type}:${item.uuid}`;
}

export function isCloudOnlyAddonPair(pair: AddonPair): boolean {
  return pair.resourcePack.isCloudOnly === true && pair.behaviorPack.isCloudOnly === true;
}

export function isCloudOnlyEntry(entry: ListEntry): boolean {
  return entry.kind === 'pair' ? isCloudOnlyAddonPair(entry.pair) : entry.pack.isCloudOnly === true;
}

export function entryKey(entry: ListEntry): string {
  return entry.kind === 'pair' ? `pair:${entry.pair.resourcePack.uuid}` : `addon:${entry.pack.path}`;
}

const nonEmptyNumbers = (value: unknown): number[] | null =>
  Array.isArray(value) && value.length > 0 ? (value as number[]) : null;

// The card the page shows for a synced pack that is not installed here.
export function cloudOnlyItem(record: CloudPackRecord): LibraryItem {
  const type = text(record.type);
  const uuid = text(record.uuid);
  const updatedAt = text(record.updatedAt);
  const dependencies = Array.isArray(record.dependencies)
    ? (record.dependencies as Array<{ uuid?: unknown; version?: unknown } | null>)
        .filter((dep) => dep && typeof dep.uuid === 'string' && dep.uuid.trim() !== '')
        .map((dep) => ({ uuid: dep!.uuid as string, version: Array.isArray(dep!.version) ? (dep!.version as number[]) : [1, 0, 0] }))
    : [];
  return {
    name: text(record.name),
    description: text(record.description),
    uuid,
    version: nonEmptyNumbers(record.version) ?? [1, 0, 0],
    type,
    path: `cloud://${type}/${uuid}`,
    iconPath: null,
    manifestVersion: nonEmptyNumbers(record.manifestVersion) ?? [1],
    dependencies,
    size: 0,
    lastModified: new Date(updatedAt),
    isDevelopment: false,
    isCloudOnly: true,
    cloudUpdatedAt: updatedAt,
  };
}

// Packs without a UUID are told apart by the item itself, so one that is paired does not hide
// the others.
const identity = (item: LibraryItem): unknown => (item.uuid ? item.uuid : item);

function pairName(behavior: LibraryItem, resource: LibraryItem): string {
  return behavior.name ? behavior.name : resource.name;
}

// Pairs resource and behaviour packs through their dependencies: behaviour packs lead, then
// resource packs; each pack pairs at most once, with the first of its dependencies still free.
// A UUID index keeps the first pack with that UUID.
export function pairPacks(items: LibraryItem[]): Grouping {
  const resources = items.filter((item) => item.type === 'resource');
  const behaviors = items.filter((item) => item.type === 'behavior');
  const others = items.filter((item) => !isPackType(item.type));
  const index = (list: LibraryItem[]) => {
    const map = new Map<string, LibraryItem>();
    for (const item of list) if (item.uuid && !map.has(item.uuid)) map.set(item.uuid, item);
    return map;
  };
  const resourceIndex = index(resources);
  const behaviorIndex = index(behaviors);
  const pairedResources = new Set<unknown>();
  const pairedBehaviors = new Set<unknown>();
  const pairs: LibraryPair[] = [];

  const pairFrom = (lead: LibraryItem[], leadPaired: Set<unknown>, otherIndex: Map<string, LibraryItem>, otherPaired: Set<unknown>, leadIsBehavior: boolean) => {
    for (const pack of lead) {
      if (leadPaired.has(identity(pack))) continue;
      for (const dependency of pack.dependencies ?? []) {
        if (!dependency || BUILT_IN_PACK_UUIDS.has(dependency.uuid)) continue;
        const partner = otherIndex.get(dependency.uuid);
        if (!partner || otherPaired.has(identity(partner))) continue;
        const [resource, behavior] = leadIsBehavior ? [partner, pack] : [pack, partner];
        pairs.push({ name: pairName(behavior, resource), resourcePack: resource, behaviorPack: behavior });
        leadPaired.add(identity(pack));
        otherPaired.add(identity(partner));
        break;
      }
    }
  };
  pairFrom(behaviors, pairedBehaviors, resourceIndex, pairedResources, true);
  pairFrom(resources, pairedResources, behaviorIndex, pairedBehaviors, false);

  const addons = [
    ...resources.filter((item) => !pairedResources.has(identity(item))),
    ...behaviors.filter((item) => !pairedBehaviors.has(identity(item))),
    ...others,
  ];
  return { addons, addonPairs: pairs };
}

const pairTime = (pair: LibraryPair) => Math.max(timeOf(pair.resourcePack.lastModified), timeOf(pair.behaviorPack.lastModified));

// The installed lists with a card for every synced pack that is not installed here, paired again
// so that a synced pack can join an installed one. Newest first.
export function mergeAddonsWithCloudMetadata(addons: LibraryItem[], addonPairs: LibraryPair[], cloud: CloudPackRecord[]): Grouping {
  const local = [...addons, ...addonPairs.map((p) => p.resourcePack), ...addonPairs.map((p) => p.behaviorPack)];
  const localKeys = new Set(local.filter((item) => isPackType(item.type)).map(getPackKey));
  const cloudItems = (Array.isArray(cloud) ? cloud : [])
    .filter((record): record is CloudPackRecord => record !== null && typeof record === 'object')
    .filter((record) => !localKeys.has(getPackKey({ type: text(record.type), uuid: text(record.uuid) })))
    .map(cloudOnlyItem);
  const grouped = pairPacks([...local, ...cloudItems]);
  // Array.prototype.sort is stable.
  return {
    addons: [...grouped.addons].sort((a, b) => timeOf(b.lastModified) - timeOf(a.lastModified)),
    addonPairs: [...grouped.addonPairs].sort((a, b) => pairTime(b) - pairTime(a)),
  };
}

export function withoutDevelopmentPacks(grouping: Grouping): Grouping {
  return {
    addons: grouping.addons.filter((item) => item.isDevelopment !== true),
    addonPairs: grouping.addonPairs.filter((pair) => pair.resourcePack.isDevelopment !== true && pair.behaviorPack.isDevelopment !== true),
  };
}

// Tab counts count installed entries only.
export function getInstalledAddonCounts(items: LibraryItem[], pairs: LibraryPair[]): AddonCounts {
  const installedItems = items.filter((item) => item.isCloudOnly !== true);
  const installedPairs = pairs.filter((pair) => !isCloudOnlyAddonPair(pair));
  const ofType = (type: string) => installedItems.filter((item) => item.type === type).length;
  return {
    all: installedItems.filter((item) => item.type !== 'world').length + installedPairs.length,
    addon: installedPairs.length,
    resource: ofType('resource') + installedPairs.filter((pair) => pair.resourcePack.isCloudOnly !== true).length,
    behavior: ofType('behavior') + installedPairs.filter((pair) => pair.behaviorPack.isCloudOnly !== true).length,
  };
}

export function entryName(entry: ListEntry): string {
  return entry.kind === 'pair' ? entry.pair.name : entry.pack.name;
}

function entryRawTime(entry: ListEntry): number {
  const value = entry.kind === 'pair' ? entry.pair.resourcePack.lastModified : entry.pack.lastModified;
  if (value instanceof Date) return value.getTime();
  return typeof value === 'string' ? Date.parse(value) : Number.NaN;
}

function entrySize(entry: ListEntry): number {
  return entry.kind === 'pair' ? sizeOf(entry.pair.resourcePack) + sizeOf(entry.pair.behaviorPack) : sizeOf(entry.pack);
}

export type TextCompare = (a: string, b: string) => number;
const localeCompare: TextCompare = (a, b) => a.localeCompare(b);

// Cloud-only entries come last whatever the order.
export function compareAddonListEntries(a: ListEntry, b: ListEntry, sort: SortOrder, compareText: TextCompare = localeCompare): number {
  const cloudA = isCloudOnlyEntry(a);
  const cloudB = isCloudOnlyEntry(b);
  if (cloudA !== cloudB) return cloudA ? 1 : -1;
  switch (sort) {
    case 'date-desc':
    case 'date-asc': {
      const ta = entryRawTime(a);
      const tb = entryRawTime(b);
      if (Number.isNaN(ta) || Number.isNaN(tb)) return 0;
      return sort === 'date-desc' ? tb - ta : ta - tb;
    }
    case 'size-desc':
      return entrySize(b) - entrySize(a);
    case 'size-asc':
      return entrySize(a) - entrySize(b);
    case 'alpha-asc':
      return compareText(entryName(a), entryName(b));
    case 'alpha-desc':
      return compareText(entryName(b), entryName(a));
    default:
      return 0;
  }
}

const contains = (value: unknown, needle: string) => typeof value === 'string' && value.toLowerCase().includes(needle);

function matchesSearch(entry: ListEntry, needle: string): boolean {
  if (entry.kind === 'pack') return contains(entry.pack.name, needle) || contains(entry.pack.description, needle);
  const { pair } = entry;
  return [pair.name, pair.resourcePack.name, pair.behaviorPack.name, pair.resourcePack.description, pair.behaviorPack.description].some((value) =>
    contains(value, needle),
  );
}

// Every entry of the grid for a tab and search, in the chosen order (all pages).
export function buildEntries(items: LibraryItem[], pairs: LibraryPair[], tab: AddonsTab, search: string, sort: SortOrder, compareText?: TextCompare): ListEntry[] {
  let singles: LibraryItem[];
  switch (tab) {
    case 'all':
      singles = items.filter((item) => item.type !== 'world');
      break;
    case 'resource':
      singles = [...items.filter((item) => item.type === 'resource'), ...pairs.map((pair) => pair.resourcePack)];
      break;
    case 'behavior':
      singles = [...items.filter((item) => item.type === 'behavior'), ...pairs.map((pair) => pair.behaviorPack)];
      break;
    default:
      singles = [];
  }
  const pairEntries: ListEntry[] = tab === 'all' || tab === 'addon' ? pairs.map((pair) => ({ kind: 'pair', pair })) : [];
  let entries: ListEntry[] = [...pairEntries, ...singles.map((pack): ListEntry => ({ kind: 'pack', pack }))];
  const needle = search.toLowerCase();
  if (needle) entries = entries.filter((entry) => matchesSearch(entry, needle));
  return entries.sort((a, b) => compareAddonListEntries(a, b, sort, compareText));
}

// Every item's size and both packs of every pair; cloud-only items count as 0.
export function totalLibrarySize(items: LibraryItem[], pairs: LibraryPair[]): number {
  return items.reduce((sum, item) => sum + sizeOf(item), 0) + pairs.reduce((sum, pair) => sum + sizeOf(pair.resourcePack) + sizeOf(pair.behaviorPack), 0);
}
