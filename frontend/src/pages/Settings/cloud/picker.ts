// Rows of the item picker: the local items that can be backed up, an add-on's two packs as one row.
import type { BackupCandidate } from '../../../stores/backupCandidates';
import { backupPathKey } from '../../../stores/backupCandidates';
import type { ByosSettings } from '../../../stores/backup';
import type { AddonPair } from '../../../stores/library';

export type PickerMode = 'skip' | 'choose';
export type PickerRowKind = 'world' | 'addon' | 'resource' | 'behavior' | 'skin';
export type PickerFilter = 'all' | 'world' | 'addon' | 'resource' | 'behavior' | 'skin';
export const PICKER_FILTERS: readonly PickerFilter[] = ['all', 'world', 'addon', 'resource', 'behavior', 'skin'];

export interface PickerRow {
  id: string;
  kind: PickerRowKind;
  name: string;
  names: string[];
  keys: string[];
  items: BackupCandidate[];
  iconPath: string | null;
  development: boolean;
}

const ORDER: Record<PickerRowKind, number> = { world: 0, addon: 1, resource: 2, behavior: 3, skin: 4 };

const KNOWN_TYPES = new Set(['world', 'resource', 'behavior', 'skin']);

export function typeTicked(item: BackupCandidate, settings: ByosSettings): boolean {
  if (item.isDevelopment === true && !settings.includeDevPacks) return false;
  switch (item.itemType) {
    case 'world':
      return settings.includeWorlds;
    case 'resource':
      return settings.includeResourcePacks;
    case 'behavior':
      return settings.includeBehaviorPacks;
    case 'skin':
      return settings.includeSkins;
    default:
      return false;
  }
}

const compareNames = (a: string, b: string) => a.localeCompare(b, undefined, { numeric: true, sensitivity: 'base' });

// Every candidate in choose mode; in skip mode those of a ticked type or switched on one by one.
export function buildPickerRows(candidates: BackupCandidate[], pairs: AddonPair[] | null, settings: ByosSettings, mode: PickerMode): PickerRow[] {
  const eligible = candidates.filter(
    (item) =>
      typeof item.scopeKey === 'string' &&
      item.scopeKey.length > 0 &&
      KNOWN_TYPES.has(item.itemType ?? '') &&
      (mode === 'choose' || settings.includedItems.includes(item.scopeKey) || typeTicked(item, settings)),
  );
  const byPath = new Map<string, BackupCandidate>();
  for (const item of eligible) if (typeof item.rootPath === 'string') byPath.set(backupPathKey(item.rootPath), item);

  const used = new Set<BackupCandidate>();
  const rows: PickerRow[] = [];
  for (const pair of pairs ?? []) {
    const resource = typeof pair.resourcePack?.path === 'string' ? byPath.get(backupPathKey(pair.resourcePack.path)) : undefined;
    const behavior = typeof pair.behaviorPack?.path === 'string' ? byPath.get(backupPathKey(pair.behaviorPack.path)) : undefined;
    if (!resource || !behavior || resource.itemType !== 'resource' || behavior.itemType !== 'behavior') continue;
    if (used.has(resource) || used.has(behavior)) continue;
    used.add(resource);
    used.add(behavior);
    rows.push({
      id: `addon:${resource.scopeKey}|${behavior.scopeKey}`,
      kind: 'addon',
      name: resource.name ?? behavior.name ?? '',
      names: [resource.name ?? '', behavior.name ?? ''],
      keys: [resource.scopeKey as string, behavior.scopeKey as string],
      items: [resource, behavior],
      iconPath: resource.iconPath ?? behavior.iconPath ?? null,
      development: resource.isDevelopment === true || behavior.isDevelopment === true,
    });
  }
  for (const item of eligible) {
    if (used.has(item)) continue;
    rows.push({
      id: item.scopeKey as string,
      kind: item.itemType as PickerRowKind,
      name: item.name ?? '',
      names: [item.name ?? ''],
      keys: [item.scopeKey as string],
      items: [item],
      iconPath: item.iconPath ?? null,
      development: item.isDevelopment === true,
    });
  }
  return rows.sort((a, b) => ORDER[a.kind] - ORDER[b.kind] || compareNames(a.name, b.name));
}

export type TickState = 'ticked' | 'clear' | 'mixed';

export function tickState(row: PickerRow, ticked: ReadonlySet<string>): TickState {
  const count = row.keys.filter((key) => ticked.has(key)).length;
  return count === 0 ? 'clear' : count === row.keys.length ? 'ticked' : 'mixed';
}

// A click ticks all of a row's keys, or clears them when all were ticked.
export function toggleRow(row: PickerRow, ticked: ReadonlySet<string>): Set<string> {
  const next = new Set(ticked);
  const all = row.keys.every((key) => next.has(key));
  for (const key of row.keys) {
    if (all) next.delete(key);
    else next.add(key);
  }
  return next;
}

// The saved list: the old one without the keys the picker showed, plus the ticked ones.
export function pickerResult(previous: readonly string[], rows: readonly PickerRow[], ticked: ReadonlySet<string>): string[] {
  const shown = new Set(rows.flatMap((row) => row.keys));
  const kept = previous.filter((key) => !shown.has(key));
  const added = rows.flatMap((row) => row.keys).filter((key) => ticked.has(key));
  return [...kept, ...added.filter((key) => !kept.includes(key))];
}

// A row's size, only when every one of its items has a measured size.
export function rowSize(row: PickerRow, sizes: ReadonlyMap<string, number>): number | null {
  let total = 0;
  for (const item of row.items) {
    const size = typeof item.rootPath === 'string' ? sizes.get(backupPathKey(item.rootPath)) : undefined;
    if (typeof size !== 'number') return null;
    total += size;
  }
  return total;
}

export function rowMatches(row: PickerRow, filter: PickerFilter, search: string): boolean {
  if (filter !== 'all' && row.kind !== filter) return false;
  const needle = search.trim().toLocaleLowerCase();
  return needle.length === 0 || row.names.some((name) => name.toLocaleLowerCase().includes(needle));
}
