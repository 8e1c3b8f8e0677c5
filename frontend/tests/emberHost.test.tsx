// Ember's host side: the event bridge from the back end, the route signals, the season and
// setting watchers, and the snow.
import { act, render, renderHook } from '@testing-library/react';
import { MemoryRouter, useNavigate } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { startEventBridge, type BridgeApi } from '../src/ember/bridge';
import { EmberHost, SnowLedge, SnowPile } from '../src/ember/host';
import type { EmberSignal } from '../src/ember/mind';
import { isHolidaySeason, msUntilSeasonChange } from '../src/ember/season';
import { onEmberSignal } from '../src/ember/signals';
import { EMBER_COMPANION_EVENT, HOLIDAY_DECORATIONS_EVENT, watchEmberSetting, watchHolidaySeason, watchHolidaySetting } from '../src/ember/watchers';

type Handler = (...payload: unknown[]) => void;

// A window.api with every subscription the bridge uses; `fire` delivers an event.
function fakeApi(status: unknown = 'installed') {
  const handlers = new Map<string, Handler[]>();
  const on = (name: string) => (handler: Handler) => {
    handlers.set(name, [...(handlers.get(name) ?? []), handler]);
    return () => handlers.set(name, (handlers.get(name) ?? []).filter((h) => h !== handler));
  };
  let answer!: (value: unknown) => void;
  const api = {
    onMinecraftStatusChanged: on('game'),
    onAuthStateChanged: on('auth'),
    updater: { onStatus: on('updater') },
    onByosStatusChanged: on('backup'),
    onByosBackupFailed: on('backupFailed'),
    onSkinLibraryChanged: on('skins'),
    onAddonsUpdated: on('addons'),
    onWorldsUpdated: on('worlds'),
    onProfilesChanged: on('profiles'),
    onThemeChanged: on('theme'),
    onFileDragHover: on('drag'),
    getMinecraftStatus: vi.fn(() => new Promise((resolve) => (answer = resolve))),
  };
  return {
    api: api as unknown as BridgeApi,
    fire: (name: string, ...payload: unknown[]) => (handlers.get(name) ?? []).forEach((h) => h(...payload)),
    answerStatus: async () => {
      answer(status);
      await Promise.resolve();
      await Promise.resolve();
    },
    listening: () => [...handlers.values()].reduce((n, list) => n + list.length, 0),
  };
}

describe('the event bridge', () => {
  const bridged = (status?: unknown) => {
    const fake = fakeApi(status);
    const sent: EmberSignal[] = [];
    const stop = startEventBridge(fake.api, (signal) => sent.push(signal));
    return { ...fake, sent, stop };
  };

  it('sends the game starting and stopping, but not a game already running at start', async () => {
    const early = bridged('running');
    await early.answerStatus();
    early.fire('game', 'running');
    expect(early.sent).toEqual([]);
    early.fire('game', 'installed');
    expect(early.sent).toEqual([{ kind: 'minecraft', status: 'stopped' }]);

    const late = bridged('installed');
    late.fire('game', 'running');
    await late.answerStatus();
    late.fire('game', 'running');
    late.fire('game', 'not_installed');
    late.fire('game', 'installed');
    expect(late.sent).toEqual([{ kind: 'minecraft', status: 'running' }, { kind: 'minecraft', status: 'stopped' }]);
  });

  it('keeps the first account state to itself and sends later changes', () => {
    const b = bridged();
    b.fire('auth', { authenticated: true });
    b.fire('auth', { authenticated: true });
    b.fire('auth', null);
    b.fire('auth', { authenticated: true });
    expect(b.sent).toEqual([{ kind: 'auth', signedIn: false }, { kind: 'auth', signedIn: true }]);
  });

  it('sends an updater status once per change to available or downloaded', () => {
    const b = bridged();
    for (const status of ['checking', 'available', 'available', 'downloading', 'downloaded', 'downloaded']) b.fire('updater', { status });
    expect(b.sent).toEqual([{ kind: 'update', status: 'available' }, { kind: 'update', status: 'downloaded' }]);
  });

  it('sends done only for a backup that ends without an error, and failed for every failure', () => {
    const b = bridged();
    b.fire('backup', { running: false });
    b.fire('backup', { running: true });
    b.fire('backup', { running: false, lastError: 'The provider refused the upload' });
    b.fire('backupFailed', { provider: 'x' });
    b.fire('backup', { running: true });
    b.fire('backup', { running: false });
    expect(b.sent).toEqual([{ kind: 'backup', outcome: 'failed' }, { kind: 'backup', outcome: 'done' }]);
  });

  it('passes the library, colour and drag events on, and hears nothing once stopped', () => {
    const b = bridged();
    b.fire('skins', {});
    b.fire('addons');
    b.fire('worlds');
    b.fire('profiles');
    b.fire('theme', 'light');
    b.fire('drag', 'over', 120, 80);
    expect(b.sent).toEqual([
      { kind: 'skinSaved' },
      { kind: 'libraryChanged' },
      { kind: 'worldsChanged' },
      { kind: 'profilesChanged' },
      { kind: 'colorMode', mode: 'light' },
      { kind: 'fileDrag', phase: 'over', x: 120, y: 80 },
    ]);
    expect(b.listening()).toBe(11);
    b.stop();
    expect(b.listening()).toBe(0);
  });

  it('does without a source that cannot be subscribed to', () => {
    const fake = fakeApi();
    const broken = { ...fake.api, onAuthStateChanged: () => { throw new Error('no such event'); }, updater: undefined };
    const sent: EmberSignal[] = [];
    startEventBridge(broken, (signal) => sent.push(signal));
    fake.fire('addons');
    expect(sent).toEqual([{ kind: 'libraryChanged' }]);
  });
});

describe('route signals', () => {
  it('sends nothing for the first page, then whether each page is new', async () => {
    document.documentElement.setAttribute('data-ui-theme', 'classic');
    window.api = { getSettings: () => Promise.resolve({}) } as unknown as typeof window.api;
    const sent: EmberSignal[] = [];
    const off = onEmberSignal((signal) => sent.push(signal));
    let go!: (path: string) => void;
    function Driver() {
      go = useNavigate();
      return <EmberHost />;
    }
    render(
      <MemoryRouter initialEntries={['/']}>
        <Driver />
      </MemoryRouter>,
    );
    for (const path of ['/skins', '/worlds', '/skins', '/']) act(() => go(path));
    off();
    expect(sent).toEqual([
      { kind: 'route', path: '/skins', firstVisit: true },
      { kind: 'route', path: '/worlds', firstVisit: true },
      { kind: 'route', path: '/skins', firstVisit: false },
      { kind: 'route', path: '/', firstVisit: false },
    ]);
  });
});

describe('the season', () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ['2026-11-30T23:59:59', false, 1000],
    ['2026-12-01T00:00:00', true, 37 * 86400_000],
    ['2027-01-06T20:00:00', true, 4 * 3600_000],
    ['2027-01-07T00:00:00', false, 328 * 86400_000],
    ['2027-03-15T12:00:00', false, null],
  ])('%s is in season: %s, next change in %s ms', (at, season, ms) => {
    const date = new Date(at);
    expect(isHolidaySeason(date)).toBe(season);
    if (ms !== null) expect(msUntilSeasonChange(date)).toBe(ms);
  });

  it.each([
    { from: '2026-11-30T23:59:59', before: false, after: true },
    { from: '2027-01-06T23:59:59', before: true, after: false },
  ])('turns from $before to $after about a second after midnight', ({ from, before, after }) => {
    vi.useFakeTimers({ now: new Date(from) });
    const { result } = renderHook(() => watchHolidaySeason());
    expect(result.current).toBe(before);
    act(() => vi.advanceTimersByTime(1900));
    expect(result.current).toBe(before);
    act(() => vi.advanceTimersByTime(200));
    expect(result.current).toBe(after);
  });

  it('checks again every six hours out of season', () => {
    vi.useFakeTimers({ now: new Date('2027-03-15T12:00:00') });
    const timeouts = vi.spyOn(globalThis, 'setTimeout');
    const { result } = renderHook(() => watchHolidaySeason());
    act(() => vi.advanceTimersByTime(3 * 21_600_000));
    expect(timeouts.mock.calls.map((call) => call[1])).toEqual([21_600_000, 21_600_000, 21_600_000, 21_600_000]);
    expect(result.current).toBe(false);
  });
});

describe('the setting watchers', () => {
  let replies: { resolve: (value: unknown) => void; reject: (error: unknown) => void }[];
  let reply: (typeof replies)[number];

  beforeEach(() => {
    replies = [];
    window.api = {
      getSettings: () =>
        new Promise((resolve, reject) => {
          reply = { resolve, reject };
          replies.push(reply);
        }),
    } as unknown as typeof window.api;
  });

  const settle = () => act(async () => {
    await Promise.resolve();
    await Promise.resolve();
  });

  it.each([
    { stored: { emberCompanion: false, holidayDecorations: false }, ember: false, holiday: false },
    { stored: { emberCompanion: 0, holidayDecorations: null }, ember: true, holiday: true },
    { stored: {}, ember: true, holiday: true },
    { stored: null, ember: true, holiday: true },
  ])('turns off only for exactly false: $stored', async ({ stored, ember, holiday }) => {
    const { result } = renderHook(() => [watchEmberSetting(), watchHolidaySetting()]);
    expect(result.current).toEqual([true, true]);
    for (const each of replies) each.resolve(stored);
    await settle();
    expect(result.current).toEqual([ember, holiday]);
  });

  it('applies an announced change at once and ignores a reply that comes after it', async () => {
    const { result } = renderHook(() => watchEmberSetting());
    act(() => void window.dispatchEvent(new CustomEvent(EMBER_COMPANION_EVENT, { detail: false })));
    expect(result.current).toBe(false);
    reply.resolve({ emberCompanion: true });
    await settle();
    expect(result.current).toBe(false);
    act(() => void window.dispatchEvent(new CustomEvent(EMBER_COMPANION_EVENT, { detail: 'yes' })));
    expect(result.current).toBe(true);
  });

  it('keeps the setting on when the read fails, and ignores a reply after unmount', async () => {
    const failed = renderHook(() => watchHolidaySetting());
    reply.reject(new Error('settings unavailable'));
    await settle();
    expect(failed.result.current).toBe(true);

    const gone = renderHook(() => watchHolidaySetting());
    const errors = vi.spyOn(console, 'error');
    gone.unmount();
    reply.resolve({ holidayDecorations: false });
    await settle();
    expect(errors).not.toHaveBeenCalled();
    act(() => void window.dispatchEvent(new CustomEvent(HOLIDAY_DECORATIONS_EVENT, { detail: false })));
    expect(gone.result.current).toBe(true);
  });
});

describe('the snow', () => {
  afterEach(() => vi.useRealTimers());

  it('shows the ledge and the pile in season unless the setting is off', async () => {
    vi.useFakeTimers({ now: new Date('2026-12-20T10:00:00'), toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    window.api = { getSettings: () => Promise.resolve({ holidayDecorations: true }) } as unknown as typeof window.api;
    const { container } = render(
      <>
        <SnowLedge />
        <SnowPile />
      </>,
    );
    const ledge = container.querySelector('.holiday-snow-ledge');
    expect(ledge?.getAttribute('aria-hidden')).toBe('true');
    const svg = container.querySelector('.holiday-snow-pile svg');
    expect(svg?.getAttribute('viewBox')).toBe('0 0 200 23');
    expect(svg?.getAttribute('preserveAspectRatio')).toBe('none');
    expect(container.querySelector('#holiday-snow-pile-fill stop')?.getAttribute('stop-color')).toBe('var(--holiday-snow-top)');
    expect(container.querySelector('.holiday-snow-pile path')?.getAttribute('fill')).toBe('url(#holiday-snow-pile-fill)');
    act(() => void window.dispatchEvent(new CustomEvent(HOLIDAY_DECORATIONS_EVENT, { detail: false })));
    expect(container.querySelector('.holiday-snow-ledge, .holiday-snow-pile')).toBeNull();
  });
});
