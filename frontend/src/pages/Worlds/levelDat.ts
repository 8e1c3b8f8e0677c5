// Reading and changing a world's level.dat in its typed JSON form: a root {name, type, value}
// whose value maps entry names to {type, value}; longs are [hi, lo] pairs of signed 32-bit halves.

export interface NbtEntry {
  type: string;
  value: unknown;
}

export interface NbtRoot {
  name?: string;
  type: string;
  value: Record<string, unknown>;
}

export interface LevelDatDocument {
  parsed: NbtRoot;
  version: number;
}

export type FlagState = 'on' | 'off' | 'absent';

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

export function hasValue(root: unknown): root is NbtRoot {
  return isObject(root) && isObject(root.value);
}

// An entry that is missing, or is not an object, counts as absent.
export function entryOf(root: NbtRoot | null | undefined, key: string): NbtEntry | null {
  if (!root || !isObject(root.value)) return null;
  const entry = root.value[key];
  return isObject(entry) ? (entry as unknown as NbtEntry) : null;
}

// Switches are on only for the number 1.
export function isOn(root: NbtRoot | null | undefined, key: string): boolean {
  return entryOf(root, key)?.value === 1;
}

// Read-only displays tell "off" (another number) from "absent" (no entry, or no number).
export function flagState(root: NbtRoot | null | undefined, key: string): FlagState {
  const value = entryOf(root, key)?.value;
  if (typeof value !== 'number') return 'absent';
  return value === 1 ? 'on' : 'off';
}

function isLongPair(value: unknown): value is [number, number] {
  return Array.isArray(value) && value.length === 2 && value.every((half) => typeof half === 'number' && Number.isInteger(half));
}

// hi · 2^32 + lo (lo taken unsigned), read as a signed 64-bit value.
export function longToBigInt([hi, lo]: [number, number]): bigint {
  return BigInt.asIntN(64, (BigInt(hi) << 32n) + BigInt(lo >>> 0));
}

// A plain number, or a long entry as a number.
export function numberOf(entry: NbtEntry | null): number | null {
  if (!entry) return null;
  if (typeof entry.value === 'number') return entry.value;
  if (entry.type === 'long' && isLongPair(entry.value)) return Number(longToBigInt(entry.value));
  return null;
}

export function intOr(root: NbtRoot | null | undefined, key: string, fallback: number): number {
  const value = entryOf(root, key)?.value;
  return typeof value === 'number' ? value : fallback;
}

// The exact signed decimal of a long seed; any other value as text.
export function seedText(root: NbtRoot | null | undefined): string | null {
  const entry = entryOf(root, 'RandomSeed');
  if (!entry || entry.value === null || entry.value === undefined) return null;
  if (entry.type === 'long' && isLongPair(entry.value)) return longToBigInt(entry.value).toString();
  return typeof entry.value === 'object' ? JSON.stringify(entry.value) : String(entry.value);
}

export const TICKS_PER_DAY = 24000;

export function inGameDay(root: NbtRoot | null | undefined): number | null {
  const time = numberOf(entryOf(root, 'Time'));
  if (time === null) return null;
  return time > 0 ? Math.floor(time / TICKS_PER_DAY) : 0;
}

// Ticks as "1d 2h 3m 4s" (20 ticks a second), zero parts left out; "0" for no time at all.
export function inGameDuration(ticks: number): string {
  if (!(ticks > 0)) return '0';
  let seconds = Math.floor(ticks / 20);
  const days = Math.floor(seconds / 86400);
  seconds -= days * 86400;
  const hours = Math.floor(seconds / 3600);
  seconds -= hours * 3600;
  const minutes = Math.floor(seconds / 60);
  seconds -= minutes * 60;
  const parts: string[] = [];
  if (days) parts.push(`${days}d`);
  if (hours) parts.push(`${hours}h`);
  if (minutes) parts.push(`${minutes}m`);
  if (seconds || parts.length === 0) parts.push(`${seconds}s`);
  return parts.join(' ');
}

// lastOpenedWithVersion holds a list, either directly or as a list object: its first three numbers.
export function gameVersionText(root: NbtRoot | null | undefined): string | null {
  const entry = entryOf(root, 'lastOpenedWithVersion');
  if (!entry) return null;
  let items: unknown = entry.value;
  if (isObject(items) && Array.isArray(items.value)) items = items.value;
  if (!Array.isArray(items)) return null;
  const numbers = items.slice(0, 3).filter((item): item is number => typeof item === 'number');
  return numbers.length > 0 ? numbers.join('.') : null;
}

export function baseGameVersionText(root: NbtRoot | null | undefined): string | null {
  const value = entryOf(root, 'baseGameVersion')?.value;
  if (typeof value !== 'string') return null;
  const text = value.trim();
  return text && text !== '*' ? text : null;
}

const EXPERIMENT_BOOKKEEPING = new Set(['experiments_ever_used', 'saved_with_toggled_experiments']);

export function enabledExperiments(root: NbtRoot | null | undefined): number | null {
  const members = entryOf(root, 'experiments')?.value;
  if (!isObject(members)) return null;
  return Object.entries(members).filter(([name, member]) => !EXPERIMENT_BOOKKEEPING.has(name) && isObject(member) && member.value === 1).length;
}

// Seconds since 1970 of LastPlayed; null when it is 0 or not a number.
export function lastPlayedSeconds(root: NbtRoot | null | undefined): number | null {
  const seconds = numberOf(entryOf(root, 'LastPlayed'));
  return seconds ? seconds : null;
}

// Sets one value on several entries of a copy of the root. An entry keeps its own type when that
// is "byte" or "int"; otherwise (new, or another type such as "short") it gets the given type.
export function setEntries(root: NbtRoot, keys: readonly string[], value: number, type: 'byte' | 'int'): NbtRoot {
  const next: NbtRoot = { ...root, value: { ...root.value } };
  for (const key of keys) {
    const existing = entryOf(root, key)?.type;
    next.value[key] = { type: existing === 'byte' || existing === 'int' ? existing : type, value };
  }
  return next;
}

const INT_MIN = -2147483648;
const INT_MAX = 2147483647;

// The integer part of what a number field holds; 0 for text that is not a number. Kept within
// the int entry's 32 bits, since a larger number could not be saved at all.
export function integerOf(text: string): number {
  const value = Math.trunc(Number.parseFloat(text));
  if (!Number.isFinite(value)) return 0;
  return Math.min(INT_MAX, Math.max(INT_MIN, value));
}
