// The Install page's log of installed sources, kept in local storage and trimmed to the length
// the Settings page chooses.

export const INSTALL_HISTORY_KEY = 'tessaline:install-history';
export const DEFAULT_INSTALL_HISTORY_LIMIT = 50;

export interface InstallHistoryEntry {
  id: string;
  timestamp: number;
  file: Record<string, unknown>;
}

export interface InstallHistory {
  version: 1;
  logEntries: InstallHistoryEntry[];
  installedPackCount: number;
  expandedKeys: string[];
  reportState: Record<string, 'sending' | 'sent'>;
  iconSaved: string[];
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const nonEmptyTexts = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string' && item.length > 0) : [];

export function emptyInstallHistory(): InstallHistory {
  return { version: 1, logEntries: [], installedPackCount: 0, expandedKeys: [], reportState: {}, iconSaved: [] };
}

function countInstalledPacks(entries: InstallHistoryEntry[]): number {
  let count = 0;
  for (const entry of entries) {
    const targets = (entry.file as { installed?: unknown }).installed;
    if (Array.isArray(targets)) count += targets.filter((target) => isObject(target) && target.kind === 'pack').length;
  }
  return count;
}

// A malformed stored value gives an empty or partly kept history, never an error.
export function parseInstallHistory(text: string | null, now: number = Date.now()): InstallHistory {
  let stored: unknown;
  try {
    stored = text === null ? null : JSON.parse(text);
  } catch {
    return emptyInstallHistory();
  }
  if (!isObject(stored)) return emptyInstallHistory();
  const logEntries: InstallHistoryEntry[] = (Array.isArray(stored.logEntries) ? stored.logEntries : [])
    .filter((entry): entry is Record<string, unknown> => isObject(entry) && typeof entry.id === 'string' && entry.id.length > 0 && isObject(entry.file))
    .map((entry) => ({
      id: entry.id as string,
      timestamp: typeof entry.timestamp === 'number' && Number.isFinite(entry.timestamp) ? entry.timestamp : now,
      file: entry.file as Record<string, unknown>,
    }));
  const count = stored.installedPackCount;
  const reportState: Record<string, 'sending' | 'sent'> = {};
  if (isObject(stored.reportState)) {
    for (const [id, state] of Object.entries(stored.reportState)) if (state === 'sending' || state === 'sent') reportState[id] = state;
  }
  return {
    version: 1,
    logEntries,
    installedPackCount: typeof count === 'number' && Number.isFinite(count) ? Math.max(0, Math.floor(count)) : countInstalledPacks(logEntries),
    expandedKeys: nonEmptyTexts(stored.expandedKeys),
    reportState,
    iconSaved: nonEmptyTexts(stored.iconSaved),
  };
}

// Keeps the newest floor(limit) entries and forgets what belonged to the removed ones.
export function trimInstallHistory(history: InstallHistory, limit: number): InstallHistory {
  const keep = Math.max(1, Math.floor(limit));
  if (history.logEntries.length <= keep) return history;
  const logEntries = history.logEntries.slice(0, keep);
  const kept = new Set(logEntries.map((entry) => entry.id));
  const entryOf = (key: string) => (key.includes(':') ? key.slice(0, key.indexOf(':')) : key);
  return {
    ...history,
    logEntries,
    expandedKeys: history.expandedKeys.filter((id) => kept.has(id)),
    reportState: Object.fromEntries(Object.entries(history.reportState).filter(([id]) => kept.has(id))),
    iconSaved: history.iconSaved.filter((key) => kept.has(entryOf(key))),
  };
}

function readStorage(): string | null {
  try {
    return localStorage.getItem(INSTALL_HISTORY_KEY);
  } catch {
    return null;
  }
}

let history: InstallHistory = parseInstallHistory(readStorage());
let limit = DEFAULT_INSTALL_HISTORY_LIMIT;
const listeners = new Set<() => void>();

function save(next: InstallHistory): void {
  history = next;
  try {
    localStorage.setItem(INSTALL_HISTORY_KEY, JSON.stringify(history));
  } catch (error) {
    console.error('[install-history-store] Failed to save history to localStorage:', error);
  }
  for (const listener of listeners) {
    try {
      listener();
    } catch (error) {
      console.error('[install-history-store] Listener error:', error);
    }
  }
}

export function getInstallHistory(): InstallHistory {
  return history;
}

export function getInstallHistoryLimit(): number {
  return limit;
}

export function subscribeInstallHistory(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// Ignores values that are not finite or not above 0; saves only when trimming removed entries.
export function setInstallHistoryLimit(value: number): void {
  if (!Number.isFinite(value) || value <= 0) return;
  limit = Math.floor(value);
  const trimmed = trimInstallHistory(history, limit);
  if (trimmed !== history) save(trimmed);
}

// For tests: reload from local storage with the default limit.
export function reloadInstallHistory(): void {
  history = parseInstallHistory(readStorage());
  limit = DEFAULT_INSTALL_HISTORY_LIMIT;
}
