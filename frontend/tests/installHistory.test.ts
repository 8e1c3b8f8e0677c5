import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  INSTALL_HISTORY_KEY,
  appendResult,
  batchSummary,
  clearLog,
  entrySummaryLabel,
  getInstallHistory,
  isReportable,
  markIconSaved,
  needsIconSuggestion,
  parseInstallHistory,
  reloadInstallHistory,
  setInstallHistoryLimit,
  subscribeInstallHistory,
  toggleExpanded,
  type AddonInstallReport,
  type AddonInstalledTarget,
  type AddonsInstallResult,
} from '../src/stores/installHistory';
import { report, target } from './installFixtures';

const result = (files: AddonInstallReport[], installedPacks: string[] = []): AddonsInstallResult => ({ success: installedPacks.length > 0, message: '', installedPacks, files });

const stored = (value: unknown) => {
  localStorage.setItem(INSTALL_HISTORY_KEY, typeof value === 'string' ? value : JSON.stringify(value));
  reloadInstallHistory();
};

beforeEach(() => {
  localStorage.clear();
  reloadInstallHistory();
});
afterEach(() => vi.restoreAllMocks());

describe('loading the stored history', () => {
  it.each([['null'], ['[1,2]'], ['{broken'], ['"text"']])('%s loads as an empty history', (text) => {
    stored(text);
    expect(getInstallHistory()).toEqual({ version: 1, logEntries: [], installedPackCount: 0, expandedKeys: [], reportState: {}, iconSaved: [] });
  });

  it('keeps only well-formed entries and recounts installed packs when the count is unreadable', () => {
    const file = report({ installedItems: [target(), target({ kind: 'world' }), target()] });
    const history = parseInstallHistory(
      JSON.stringify({
        logEntries: [{ id: 'entry-3', file }, { id: '', file }, { id: 'entry-1', file: null }, ['entry-0'], { id: 'entry-2', timestamp: 5, file }],
        installedPackCount: 'many',
        expandedKeys: ['entry-3', '', 7],
        reportState: { 'entry-3': 'sent', 'entry-2': 'lost' },
        iconSaved: ['entry-3:Pack', null],
      }),
      1000,
    );
    expect(history.logEntries).toEqual([
      { id: 'entry-3', timestamp: 1000, file },
      { id: 'entry-2', timestamp: 5, file },
    ]);
    expect(history.installedPackCount).toBe(4);
    expect(history.expandedKeys).toEqual(['entry-3']);
    expect(history.reportState).toEqual({ 'entry-3': 'sent' });
    expect(history.iconSaved).toEqual(['entry-3:Pack']);
  });
});

describe('appending install results', () => {
  it('puts the last report on top, numbers after the highest stored id and keeps the newest at the limit', () => {
    stored({
      logEntries: Array.from({ length: 49 }, (_, i) => ({ id: `entry-${100 - i}`, timestamp: i, file: report({ sourceName: `old ${i}` }) })),
      installedPackCount: 7,
      expandedKeys: ['entry-52', 'entry-53'],
      iconSaved: ['entry-52:Pack', 'entry-53:Pack', 'entry-52'],
      reportState: { 'entry-52': 'sent' },
    });
    appendResult(result([report({ sourceName: 'a' }), report({ sourceName: 'b' }), report({ sourceName: 'c' })], ['x', 'y']), 9999);

    const history = getInstallHistory();
    expect(history.logEntries).toHaveLength(50);
    expect(history.logEntries.slice(0, 3).map((e) => [e.id, e.file.sourceName, e.timestamp])).toEqual([
      ['entry-103', 'c', 9999],
      ['entry-102', 'b', 9999],
      ['entry-101', 'a', 9999],
    ]);
    // The 47 newest old entries stay: entry-100 down to entry-54.
    expect(history.logEntries.at(-1)!.id).toBe('entry-54');
    expect(history.installedPackCount).toBe(9);
    expect(history.expandedKeys).toEqual([]);
    expect(history.iconSaved).toEqual([]);
    expect(history.reportState).toEqual({});

    // Persisted: a reload sees the same log.
    reloadInstallHistory();
    expect(getInstallHistory()).toEqual(history);
  });

  it('opens entries that offer an icon and tells the companion how the install went', () => {
    const signals: unknown[] = [];
    const listener = (event: Event) => signals.push((event as CustomEvent).detail);
    window.addEventListener('ember:signal', listener);
    const opened = appendResult(
      result([report({ installedItems: [target({ hasIcon: false })] }), report({ status: 'failed' }), report({ installedItems: [target()] })], ['Pack']),
    );
    appendResult(result([report(), report()]));
    appendResult(result([report({ status: 'failed' })]));
    appendResult(result([]));
    window.removeEventListener('ember:signal', listener);

    expect(opened).toEqual(['entry-0']);
    expect(getInstallHistory().expandedKeys).toEqual(['entry-0']);
    expect(signals).toEqual([
      { kind: 'install', outcome: 'partial', count: 2 },
      { kind: 'install', outcome: 'success', count: 2 },
      { kind: 'install', outcome: 'failed', count: 0 },
    ]);
  });

  it('keeps numbering upwards after a clear, and tells every subscriber even when one throws', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const seen: number[] = [];
    const stopBad = subscribeInstallHistory(() => {
      throw new Error('boom');
    });
    const stopGood = subscribeInstallHistory(() => seen.push(getInstallHistory().logEntries.length));
    appendResult(result([report()]));
    clearLog();
    appendResult(result([report()]));
    stopBad();
    stopGood();
    expect(getInstallHistory().logEntries.map((e) => e.id)).toEqual(['entry-1']);
    expect(seen).toEqual([1, 0, 1]);
    expect(error).toHaveBeenCalledWith('[install-history-store] Listener error:', expect.any(Error));
  });

  it('stays current in memory when local storage refuses the write', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    appendResult(result([report()]));
    expect(getInstallHistory().logEntries).toHaveLength(1);
    expect(error).toHaveBeenCalledWith('[install-history-store] Failed to save history to localStorage:', expect.any(Error));
  });
});

describe('the limit and the per-entry marks', () => {
  it('ignores limits that are not numbers above 0, floors the others and drops marks of removed entries', () => {
    for (let i = 0; i < 15; i++) appendResult(result([report()]));
    toggleExpanded('entry-14');
    toggleExpanded('entry-0');
    toggleExpanded('entry-0');
    markIconSaved('entry-13:Pack');
    markIconSaved('entry-13:Pack');
    markIconSaved('entry-1:Pack');
    markIconSaved('entry-2');
    for (const bad of [0, -3, Number.NaN, Number.POSITIVE_INFINITY]) setInstallHistoryLimit(bad);
    expect(getInstallHistory().logEntries).toHaveLength(15);

    setInstallHistoryLimit(12.7);
    const history = getInstallHistory();
    expect(history.logEntries.map((e) => e.id)).toEqual(Array.from({ length: 12 }, (_, i) => `entry-${14 - i}`));
    expect(history.expandedKeys).toEqual(['entry-14']);
    expect(history.iconSaved).toEqual(['entry-13:Pack']);
  });
});

describe('entry tests', () => {
  it('offers an icon only for packs known to have none', () => {
    const cases: Array<[Partial<AddonInstalledTarget>, boolean]> = [
      [{ hasIcon: false }, true],
      [{ hasIcon: true }, false],
      [{ hasIcon: undefined }, false],
      [{ hasIcon: false, type: 'skin' }, false],
      [{ hasIcon: false, kind: 'world' }, false],
      [{ hasIcon: false, packPath: '' }, false],
      [{ hasIcon: false, packPath: undefined }, false],
    ];
    for (const [overrides, expected] of cases) expect(needsIconSuggestion(target(overrides)), JSON.stringify(overrides)).toBe(expected);
  });

  it('offers a report for real failures only', () => {
    const issue = (code: string, severity = 'error') => ({ severity, code, message: code });
    const cases: Array<[Partial<AddonInstallReport>, boolean]> = [
      [{ status: 'success' }, false],
      [{ status: 'failed' }, true],
      [{ status: 'partial', issues: [issue('missing-pack-dependency', 'warning')] }, true],
      [{ status: 'failed', issues: [issue('unexpected-error'), issue('unexpected-error')] }, false],
      [{ status: 'failed', detectedKind: 'java_shader' }, false],
      [{ status: 'partial', detectedKind: 'java_resource_pack' }, true],
      [{ status: 'failed', issues: [issue('unsupported-file-type'), issue('note', 'warning')] }, false],
      [{ status: 'failed', issues: [issue('unsupported-file-type'), issue('invalid-manifest')] }, true],
      // A kept newer version is the user's choice; a downgrade beside a real error is still a failure.
      [{ status: 'failed', issues: [issue('downgrade-confirmation-required')] }, false],
      [{ status: 'failed', issues: [issue('downgrade-install-cancelled'), issue('missing-pack-dependency', 'warning')] }, false],
      [{ status: 'failed', issues: [issue('downgrade-confirmation-required'), issue('invalid-manifest')] }, true],
    ];
    for (const [overrides, expected] of cases) expect(isReportable(report(overrides)), JSON.stringify(overrides)).toBe(expected);
  });

  it('sums up an entry by kind and status, or by its problem when there is nothing to show', () => {
    expect(entrySummaryLabel(report(), 'Pack', 'Installed', 'x')).toBe('Pack \u00b7 Installed');
    expect(entrySummaryLabel(report({ detectedKind: 'unknown' }), 'Unknown', 'Installed', 'x')).toBe('Installed');
    expect(entrySummaryLabel(report({ status: 'failed', problem: 'Broken archive' }), 'Pack', 'Failed', 'Broken archive')).toBe('Broken archive');
    expect(entrySummaryLabel(report({ status: 'failed', repairsApplied: ['fixed'] }), 'Pack', 'Failed', 'p')).toBe('Pack \u00b7 Failed');
  });
});

describe('the header of the log', () => {
  it('counts the newest install only, also for entries stored before installs were told apart', () => {
    const broken = report({ sourceName: 'Broken.mcpack', status: 'failed', issues: [{ severity: 'error', code: 'archive-read-failed', message: 'x' }] });
    const kept = report({ sourceName: 'Old.mcpack', status: 'failed', issues: [{ severity: 'error', code: 'downgrade-confirmation-required', message: 'x' }] });
    appendResult(result([report({ installedItems: [target(), target({ name: 'B' })] }), broken], ['A', 'B']), 1000);
    expect(batchSummary(getInstallHistory())).toEqual({ installed: 2, attention: 1 });
    appendResult(result([report({ installedItems: [target()] }), kept], ['C']), 2000);
    expect(batchSummary(getInstallHistory())).toEqual({ installed: 1, attention: 0 });

    // Older stored entries: the newest time stands for the install, the targets for its count.
    stored({
      version: 1,
      logEntries: [
        { id: 'entry-3', timestamp: 50, file: report({ installedItems: [target()] }) },
        { id: 'entry-2', timestamp: 50, file: broken },
        { id: 'entry-1', timestamp: 10, file: report({ installedItems: [target(), target()] }) },
      ],
    });
    expect(batchSummary(getInstallHistory())).toEqual({ installed: 1, attention: 1 });
    expect(batchSummary(parseInstallHistory(null))).toEqual({ installed: 0, attention: 0 });
  });
});
