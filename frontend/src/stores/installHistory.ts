// The Install page's log of installed sources, kept in local storage and trimmed to the length
// the Settings page chooses.
import { useSyncExternalStore } from 'react';
import { installSignal } from '../ember/mind';
import { emitEmberSignal } from '../ember/signals';

export const INSTALL_HISTORY_KEY = 'tessaline:install-history';
export const DEFAULT_INSTALL_HISTORY_LIMIT = 50;

export type InstallStatus = 'success' | 'partial' | 'failed';

export interface AddonInstallProblem {
  severity: string;
  code: string;
  message: string;
}

export interface AddonInstalledTarget {
  name: string;
  folderName: string;
  installPath: string;
  kind: string;
  action?: string;
  type?: string;
  uuid: string | null;
  packPath?: string;
  hasIcon?: boolean;
}

export interface AddonInstallReport {
  sourceFile: string;
  sourceName: string;
  detectedKind: string;
  status: InstallStatus | string;
  installedTargets: string[];
  installedItems: AddonInstalledTarget[];
  issues: AddonInstallProblem[];
  repairsApplied: string[];
  problem: string | null;
  details: string[];
}

export interface AddonVersionConflict {
  sourceFile: string;
  sourceName: string;
  uuid: string;
  packType: string;
  incomingVersion: number[] | null;
  installedVersion: number[] | null;
}

export interface AddonsInstallResult {
  success: boolean;
  message: string;
  installedPacks: string[];
  files: AddonInstallReport[];
  pendingDowngrades?: AddonVersionConflict[];
}

export interface InstallHistoryEntry {
  id: string;
  timestamp: number;
  // The install the entry came from: the entries of one install share it.
  batch?: string;
  file: AddonInstallReport;
}

export interface InstallHistory {
  version: 1;
  logEntries: InstallHistoryEntry[];
  installedPackCount: number;
  expandedKeys: string[];
  reportState: Record<string, 'sending' | 'sent'>;
  iconSaved: string[];
  // The newest install and the number of targets it installed, for the log's header.
  newestBatch?: { id: string; installed: number };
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
    const targets: unknown = entry.file.installedItems;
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
      ...(typeof entry.batch === 'string' && entry.batch.length > 0 ? { batch: entry.batch } : {}),
      file: entry.file as unknown as AddonInstallReport,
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
    ...(isObject(stored.newestBatch) && typeof stored.newestBatch.id === 'string' && typeof stored.newestBatch.installed === 'number'
      ? { newestBatch: { id: stored.newestBatch.id, installed: Math.max(0, Math.floor(stored.newestBatch.installed)) } }
      : {}),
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
  nextSequence = nextSequenceOf(history.logEntries);
  limitLoading = null;
}

const ENTRY_ID = /^entry-(\d+)$/;

function nextSequenceOf(entries: InstallHistoryEntry[]): number {
  let highest = -1;
  for (const entry of entries) {
    const match = ENTRY_ID.exec(entry.id);
    if (match) highest = Math.max(highest, Number(match[1]));
  }
  return highest + 1;
}

let nextSequence = nextSequenceOf(history.logEntries);

function update(next: InstallHistory): void {
  nextSequence = Math.max(nextSequence, nextSequenceOf(next.logEntries));
  save(next);
}

const texts = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

// A pack target that came without an icon and whose folder is known can be offered one.
export function needsIconSuggestion(target: AddonInstalledTarget): boolean {
  return target.kind === 'pack' && target.type !== 'skin' && target.hasIcon === false && typeof target.packPath === 'string' && target.packPath.length > 0;
}

export function iconSavedKey(entryId: string, target: AddonInstalledTarget): string {
  return `${entryId}:${target.folderName}`;
}

// Failures worth a report: not our own crashes, not Java Edition content, not a plain wrong file type.
export function isReportable(report: AddonInstallReport): boolean {
  if (report.status !== 'failed' && report.status !== 'partial') return false;
  if (isSkippedDowngrade(report)) return false;
  const issues = texts(report.issues) as AddonInstallProblem[];
  if (issues.length > 0 && issues.every((issue) => issue.code === 'unexpected-error')) return false;
  if (report.status === 'failed') {
    if (report.detectedKind === 'java_shader' || report.detectedKind === 'java_resource_pack') return false;
    const errors = issues.filter((issue) => issue.severity !== 'warning');
    if (errors.length > 0 && errors.every((issue) => issue.code === 'unsupported-file-type')) return false;
  }
  return true;
}

export function hasEntryDetails(report: AddonInstallReport): boolean {
  return texts(report.installedItems).length > 0 || texts(report.repairsApplied).length > 0 || texts(report.issues).length > 0;
}

// The codes of the issues that only say an older version was held back.
export const DOWNGRADE_CODES: ReadonlySet<string> = new Set(['downgrade-confirmation-required', 'downgrade-install-cancelled']);

// A source that failed only because the user kept the newer version installed: the user's choice,
// not a failure.
export function isSkippedDowngrade(report: AddonInstallReport): boolean {
  if (report.status !== 'failed') return false;
  const errors = (texts(report.issues) as AddonInstallProblem[]).filter((issue) => issue.severity !== 'warning');
  return errors.length > 0 && errors.every((issue) => DOWNGRADE_CODES.has(issue.code));
}

export function needsAttention(report: AddonInstallReport): boolean {
  if (isSkippedDowngrade(report)) return false;
  return report.status !== 'success' || texts(report.issues).length > 0;
}

const batchOf = (entry: InstallHistoryEntry) => entry.batch ?? `at-${entry.timestamp}`;

// The newest install's entries (entries logged before installs were told apart count by their time).
export function latestBatch(entries: readonly InstallHistoryEntry[]): InstallHistoryEntry[] {
  if (entries.length === 0) return [];
  const newest = batchOf(entries[0]);
  return entries.filter((entry) => batchOf(entry) === newest);
}

// What the log's header says of the newest install: the targets it put in place and the sources
// that need a look.
export function batchSummary(history: InstallHistory): { installed: number; attention: number } {
  const batch = latestBatch(history.logEntries);
  const newest = history.newestBatch;
  return {
    installed:
      newest && batch.length > 0 && batch[0].batch === newest.id
        ? newest.installed
        : batch.reduce((sum, entry) => sum + texts(entry.file.installedItems).length, 0),
    attention: batch.filter((entry) => needsAttention(entry.file)).length,
  };
}

export function entrySummaryLabel(report: AddonInstallReport, kindLabel: string, statusLabel: string, problemMessage: string): string {
  if (report.status === 'success' || hasEntryDetails(report)) {
    return report.detectedKind === 'unknown' ? statusLabel : `${kindLabel} \u00b7 ${statusLabel}`;
  }
  return problemMessage;
}

// Logs every report of one install, newest on top; returns the ids of the entries opened because
// they offer an icon.
export function appendResult(result: AddonsInstallResult, now: number = Date.now()): string[] {
  const files = texts(result.files) as AddonInstallReport[];
  const batch = `batch-${nextSequence}`;
  const added = files.map((file) => ({ id: `entry-${nextSequence++}`, timestamp: now, batch, file }));
  const opened = added
    .filter((entry) => (texts(entry.file.installedItems) as AddonInstalledTarget[]).some(needsIconSuggestion))
    .map((entry) => entry.id);
  const next: InstallHistory = {
    ...history,
    logEntries: [...added.reverse(), ...history.logEntries],
    installedPackCount: history.installedPackCount + texts(result.installedPacks).length,
    newestBatch: { id: batch, installed: texts(result.installedPacks).length },
    expandedKeys: [...history.expandedKeys, ...opened.filter((id) => !history.expandedKeys.includes(id))],
  };
  update(trimInstallHistory(next, limit));
  const signal = installSignal(files);
  if (signal) emitEmberSignal(signal);
  return opened;
}

export function toggleExpanded(id: string): void {
  const expandedKeys = history.expandedKeys.includes(id) ? history.expandedKeys.filter((key) => key !== id) : [...history.expandedKeys, id];
  update({ ...history, expandedKeys });
}

export function setReportStatus(id: string, state: 'sending' | 'sent' | null): void {
  const reportState = { ...history.reportState };
  if (state === 'sending' || state === 'sent') reportState[id] = state;
  else delete reportState[id];
  update({ ...history, reportState });
}

export function markIconSaved(key: string): void {
  if (history.iconSaved.includes(key)) return;
  update({ ...history, iconSaved: [...history.iconSaved, key] });
}

export function clearLog(): void {
  update(emptyInstallHistory());
}

let limitLoading: Promise<void> | null = null;

// The stored length of the log replaces the default once per page life.
export function loadInstallHistoryLimit(): Promise<void> {
  limitLoading ??= Promise.resolve()
    .then(() => window.api.getSettings())
    .then(
      (settings: Record<string, unknown> | null) => {
        const stored = settings?.installHistoryLimit;
        if (typeof stored === 'number' && Number.isFinite(stored)) setInstallHistoryLimit(stored);
      },
      () => undefined,
    );
  return limitLoading;
}

export function useInstallHistory(): InstallHistory {
  return useSyncExternalStore(subscribeInstallHistory, getInstallHistory);
}
