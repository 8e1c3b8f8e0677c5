// What the Worlds page derives from the world list: the filtered and sorted cards, the names of
// game modes and difficulties, rename checks, the options of a new world and a world's pack list.
import { timeOf } from '../../lib/format';
import type { AddonInfo, AddonPair } from '../../stores/library';
import { LIBRARY_PAGE_SIZE, type LibrarySortOrder } from '../../lib/libraryList';

export type SortOrder = LibrarySortOrder;
export { pageCount, pageOf } from '../../lib/libraryList';

export const PAGE_SIZE = LIBRARY_PAGE_SIZE;

export interface ActivePackRef {
  packId: string;
  version?: number[];
  name?: string | null;
  type?: string;
}

export interface PackRef {
  uuid: string;
  name: string;
  type: string;
  version: number[];
}

export type WorldItem = AddonInfo & {
  gameType?: number | null;
  difficulty?: number | null;
  timeTicks?: number | null;
  activePacks?: ActivePackRef[];
};

const sizeOf = (world: AddonInfo) => (typeof world.size === 'number' && Number.isFinite(world.size) ? world.size : 0);

export function filterWorlds<T extends AddonInfo>(worlds: readonly T[], search: string): T[] {
  const needle = search.toLowerCase();
  if (!needle) return [...worlds];
  return worlds.filter((world) => (world.name ?? '').toLowerCase().includes(needle));
}

export function sortWorlds<T extends AddonInfo>(worlds: readonly T[], order: SortOrder, compareNames: (a: string, b: string) => number): T[] {
  const list = [...worlds];
  const byName = (a: T, b: T) => compareNames(a.name ?? '', b.name ?? '');
  switch (order) {
    case 'date-desc':
      return list.sort((a, b) => timeOf(b.lastModified) - timeOf(a.lastModified));
    case 'date-asc':
      return list.sort((a, b) => timeOf(a.lastModified) - timeOf(b.lastModified));
    case 'size-desc':
      return list.sort((a, b) => sizeOf(b) - sizeOf(a));
    case 'size-asc':
      return list.sort((a, b) => sizeOf(a) - sizeOf(b));
    case 'alpha-asc':
      return list.sort(byName);
    case 'alpha-desc':
      return list.sort((a, b) => byName(b, a));
  }
}

// Game types the game names; 3 has no name of its own.
export const GAME_MODE_KEYS: Readonly<Record<number, string>> = {
  0: 'gameMode.survival',
  1: 'gameMode.creative',
  2: 'gameMode.adventure',
  6: 'gameMode.spectator',
};

export const GAME_MODE_BADGES: Readonly<Record<number, string>> = {
  0: 'survival',
  1: 'creative',
  2: 'adventure',
  6: 'spectator',
};

export const DIFFICULTY_KEYS: Readonly<Record<number, string>> = {
  0: 'difficulty.peaceful',
  1: 'difficulty.easy',
  2: 'difficulty.normal',
  3: 'difficulty.hard',
};

export const SPECTATOR = 6;

export function gameModeKey(gameType: unknown): string | null {
  return typeof gameType === 'number' ? (GAME_MODE_KEYS[gameType] ?? null) : null;
}

export function difficultyKey(difficulty: unknown): string | null {
  return typeof difficulty === 'number' ? (DIFFICULTY_KEYS[difficulty] ?? null) : null;
}

export function worldDay(timeTicks: unknown): number {
  return typeof timeTicks === 'number' && timeTicks > 0 ? Math.floor(timeTicks / 24000) : 0;
}

export function packCounts(world: WorldItem): { resource: number; behavior: number } {
  const packs = world.activePacks ?? [];
  return {
    resource: packs.filter((pack) => pack.type === 'resource').length,
    behavior: packs.filter((pack) => pack.type === 'behavior').length,
  };
}

export const MAX_WORLD_NAME = 50;
// The nine characters the game's file names cannot hold, and control characters.
const INVALID_NAME_CHARS = /[<>:"/\\|?*\u0000-\u001f]/;

export type RenameCheck = { kind: 'unchanged' } | { kind: 'invalid'; messageKey: string } | { kind: 'rename'; name: string };

export function checkWorldName(text: string, currentName: string): RenameCheck {
  const name = text.trim();
  if (!name || name === currentName) return { kind: 'unchanged' };
  // Counted in UTF-16 units, as the web view counts string length.
  if (name.length > MAX_WORLD_NAME) return { kind: 'invalid', messageKey: 'validation.worldNameLength' };
  if (INVALID_NAME_CHARS.test(name)) return { kind: 'invalid', messageKey: 'validation.worldNameChars' };
  return { kind: 'rename', name };
}

export interface CreateFields {
  name: string;
  generatorType: number;
  seed: string;
  gameMode: number;
  difficulty: number;
  cheatsEnabled: boolean;
  showCoordinates: boolean;
  startWithMap: boolean;
  bonusChest: boolean;
}

export const INITIAL_CREATE_FIELDS: CreateFields = {
  name: '',
  generatorType: 1,
  seed: '',
  gameMode: 0,
  difficulty: 2,
  cheatsEnabled: false,
  showCoordinates: false,
  startWithMap: false,
  bonusChest: false,
};

// The seed goes out as typed; the back end reads numbers and hashes other text itself.
export function createWorldOptions(fields: CreateFields, defaultName: string): Record<string, unknown> {
  return {
    name: fields.name.trim() || defaultName,
    generatorType: fields.generatorType,
    seed: fields.seed,
    gameMode: fields.gameMode,
    difficulty: fields.difficulty,
    cheatsEnabled: fields.cheatsEnabled,
    showCoordinates: fields.showCoordinates,
    startWithMap: fields.startWithMap,
    bonusChest: fields.bonusChest,
  };
}

export function achievementsDisabled(fields: Pick<CreateFields, 'cheatsEnabled' | 'gameMode'>): boolean {
  return fields.cheatsEnabled || fields.gameMode === 1 || fields.gameMode === SPECTATOR;
}

// The installed packs by uuid: single packs first, then the pairs' resource and behaviour packs.
export function installedPacksByUuid(addons: readonly AddonInfo[], pairs: readonly AddonPair[]): Map<string, { pack: AddonInfo; pair?: AddonPair }> {
  const found = new Map<string, { pack: AddonInfo; pair?: AddonPair }>();
  const add = (pack: AddonInfo, pair?: AddonPair) => {
    if ((pack.type === 'resource' || pack.type === 'behavior') && pack.uuid && !found.has(pack.uuid)) found.set(pack.uuid, { pack, pair });
  };
  for (const pack of addons) add(pack);
  for (const pair of pairs) add(pair.resourcePack, pair);
  for (const pair of pairs) add(pair.behaviorPack, pair);
  return found;
}

// The packs to write for a world: the picked packs, then every active entry whose pack is not
// installed here, unchanged, since the picker could not show it and the user did not remove it.
export function packsToSave(picked: readonly PackRef[], active: readonly ActivePackRef[], installedUuids: ReadonlySet<string>): PackRef[] {
  const kept = active
    .filter((entry) => !installedUuids.has(entry.packId))
    .map((entry) => ({
      uuid: entry.packId,
      name: entry.name ?? '',
      type: entry.type ?? '',
      version: Array.isArray(entry.version) ? entry.version : [1, 0, 0],
    }));
  return [...picked, ...kept];
}

export interface ActivePackGroup {
  key: 'resource' | 'behavior' | 'other';
  labelKey: string;
  packs: ActivePackRef[];
}

export function groupActivePacks(active: readonly ActivePackRef[]): ActivePackGroup[] {
  const groups: ActivePackGroup[] = [
    { key: 'resource', labelKey: 'packType.resource', packs: [] },
    { key: 'behavior', labelKey: 'packType.behavior', packs: [] },
    { key: 'other', labelKey: 'packType.other', packs: [] },
  ];
  for (const entry of active) {
    const group = entry.type === 'resource' ? groups[0] : entry.type === 'behavior' ? groups[1] : groups[2];
    group.packs.push(entry);
  }
  return groups.filter((group) => group.packs.length > 0);
}

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (ch) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[ch]!);
}
