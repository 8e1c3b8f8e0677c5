// What the pack picker shows and picks: rows for add-on pairs and single packs, the selection
// rules, the packs it hands back, and the lookups by which pages tell installed packs from
// missing ones.
import type { AddonInfo, AddonPair } from '../stores/library';

export type PickerTab = 'all' | 'addon' | 'resource' | 'behavior';

export interface ProfilePackRef {
  uuid: string;
  name: string;
  type: string;
  version: number[];
}

export type PickerRow =
  | { kind: 'pair'; key: string; pair: AddonPair; uuids: string[] }
  | { kind: 'single'; key: string; pack: AddonInfo; uuids: string[] };

const isPickable = (pack: AddonInfo | undefined) => pack?.type === 'resource' || pack?.type === 'behavior';

// "type:uuid", both parts trimmed and lower-cased.
export function packKey(pack: { type?: string | null; uuid?: string | null }): string {
  return `${(pack.type ?? '').trim().toLowerCase()}:${(pack.uuid ?? '').trim().toLowerCase()}`;
}

function installedPacks(addons: readonly AddonInfo[], pairs: readonly AddonPair[]): AddonInfo[] {
  const packs = [...addons];
  for (const pair of pairs) packs.push(pair.resourcePack, pair.behaviorPack);
  return packs.filter((pack) => isPickable(pack) && (pack.uuid ?? '').trim() !== '');
}

export function installedPackKeys(addons: readonly AddonInfo[], pairs: readonly AddonPair[]): Set<string> {
  return new Set(installedPacks(addons, pairs).map(packKey));
}

// The packs a pack's manifest depends on that no installed pack is, by uuid (letter case aside),
// in the manifest's order: a resource pack made for a behaviour pack that is not here.
export function missingDependencies(pack: AddonInfo, addons: readonly AddonInfo[], pairs: readonly AddonPair[]): string[] {
  const dependencies = Array.isArray(pack.dependencies) ? (pack.dependencies as Array<{ uuid?: unknown } | null>) : [];
  const here = new Set(installedPacks(addons, pairs).map((installed) => installed.uuid.trim().toLowerCase()));
  const missing: string[] = [];
  for (const dependency of dependencies) {
    const uuid = typeof dependency?.uuid === 'string' ? dependency.uuid.trim() : '';
    if (uuid && !here.has(uuid.toLowerCase()) && !missing.includes(uuid)) missing.push(uuid);
  }
  return missing;
}

// Each installed key to the first pack met: the list's packs, then each pair's two packs.
export function installedPackByKey(addons: readonly AddonInfo[], pairs: readonly AddonPair[]): Map<string, AddonInfo> {
  const byKey = new Map<string, AddonInfo>();
  for (const pack of installedPacks(addons, pairs)) {
    const key = packKey(pack);
    if (!byKey.has(key)) byKey.set(key, pack);
  }
  return byKey;
}

const matches = (name: string | undefined, needle: string) => (name ?? '').toLowerCase().includes(needle);

// Rows in four groups: pairs and singles of the initial selection, then the other pairs and
// singles, each group in the order of the input lists.
export function pickerRows(
  addons: readonly AddonInfo[],
  pairs: readonly AddonPair[],
  tab: PickerTab,
  search: string,
  initial: ReadonlySet<string>,
): PickerRow[] {
  const needle = search.toLowerCase();
  const pairRows: PickerRow[] =
    tab === 'all' || tab === 'addon'
      ? pairs.flatMap((pair, index) =>
          matches(pair.name as string | undefined, needle)
            ? [{ kind: 'pair' as const, key: `pair:${index}`, pair, uuids: [pair.resourcePack.uuid, pair.behaviorPack.uuid] }]
            : [],
        )
      : [];
  const singleRows: PickerRow[] =
    tab === 'addon'
      ? []
      : addons.flatMap((pack, index) =>
          isPickable(pack) && (tab === 'all' || pack.type === tab) && matches(pack.name, needle)
            ? [{ kind: 'single' as const, key: `pack:${index}`, pack, uuids: [pack.uuid] }]
            : [],
        );
  const initially = (row: PickerRow) => row.uuids.some((uuid) => initial.has(uuid));
  return [
    ...pairRows.filter(initially),
    ...singleRows.filter(initially),
    ...pairRows.filter((row) => !initially(row)),
    ...singleRows.filter((row) => !initially(row)),
  ];
}

export type RowState = 'checked' | 'partial' | 'unchecked';

export function rowState(row: PickerRow, selection: ReadonlySet<string>): RowState {
  const picked = row.uuids.filter((uuid) => selection.has(uuid)).length;
  if (picked === row.uuids.length) return 'checked';
  return picked > 0 ? 'partial' : 'unchecked';
}

// A fully selected row is cleared; any other (a half-ticked pair too) is selected whole.
export function toggleRow(selection: ReadonlySet<string>, row: PickerRow): Set<string> {
  const next = new Set(selection);
  if (rowState(row, selection) === 'checked') row.uuids.forEach((uuid) => next.delete(uuid));
  else row.uuids.forEach((uuid) => next.add(uuid));
  return next;
}

// Adds every shown row from the anchor's to the clicked one; null when the anchor is not shown.
export function selectShownRange(selection: ReadonlySet<string>, rows: readonly PickerRow[], anchorKey: string | null, row: PickerRow): Set<string> | null {
  const from = anchorKey === null ? -1 : rows.findIndex((r) => r.key === anchorKey);
  const to = rows.findIndex((r) => r.key === row.key);
  if (from < 0 || to < 0) return null;
  const next = new Set(selection);
  for (const shown of rows.slice(Math.min(from, to), Math.max(from, to) + 1)) shown.uuids.forEach((uuid) => next.add(uuid));
  return next;
}

export function addedCount(selection: ReadonlySet<string>, initial: ReadonlySet<string>): number {
  let count = 0;
  for (const uuid of selection) if (!initial.has(uuid)) count++;
  return count;
}

// The selected installed packs, each once: the single packs in list order, then each pair's
// resource and behaviour pack. Selected uuids of packs that are not installed give nothing.
export function pickedPacks(addons: readonly AddonInfo[], pairs: readonly AddonPair[], selection: ReadonlySet<string>): ProfilePackRef[] {
  const result: ProfilePackRef[] = [];
  const taken = new Set<string>();
  const consider = (pack: AddonInfo) => {
    if (!isPickable(pack) || !selection.has(pack.uuid) || taken.has(pack.uuid)) return;
    taken.add(pack.uuid);
    result.push({ uuid: pack.uuid, name: pack.name ?? '', type: pack.type, version: Array.isArray(pack.version) ? pack.version : [1, 0, 0] });
  };
  addons.forEach(consider);
  for (const pair of pairs) {
    consider(pair.resourcePack);
    consider(pair.behaviorPack);
  }
  return result;
}
