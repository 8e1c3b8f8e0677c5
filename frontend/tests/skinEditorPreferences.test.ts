// The skin editor preferences store and the Skins page's two recent lists.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  RecentColorWriter,
  addSkinEditorRecentColor,
  normalizeSkinEditorRecentColors,
  recordRecentSkin,
  shownRecentSkins,
} from '../src/pages/Skins/recent';
import type { RecentSkinEntry, SkinLibrary, SkinLibraryEntry } from '../src/pages/Skins/types';
import { readSkinEditorPreferences, skinEditorPreferences } from '../src/stores/skinEditorPreferences';
import { fakeBackend } from './backend';

afterEach(() => skinEditorPreferences.resetForTests());

describe('the preferences store', () => {
  it('reads values outside the allowed lists as the defaults', () => {
    expect(readSkinEditorPreferences({ skinEditorHistoryLimit: 30, skinEditorAutosaveDelay: 'sometimes', skinEditorShowGrid: 'yes' })).toMatchObject({
      historyLimit: 50,
      autosaveDelay: 'normal',
      showGrid: false,
    });
    expect(readSkinEditorPreferences({ skinEditorHistoryLimit: 100, skinEditorAutosaveDelay: 'fast' })).toMatchObject({ historyLimit: 100, autosaveDelay: 'fast' });
  });

  it('keeps a value set before the load finished', async () => {
    let answer!: (settings: unknown) => void;
    fakeBackend({ settings_get: () => new Promise((resolve) => (answer = resolve)), settings_set: true });
    const loading = skinEditorPreferences.load();
    await skinEditorPreferences.set('showGrid', true);
    answer({ skinEditorShowGrid: false, skinEditorGridColor: 'black' });
    await loading;
    expect(skinEditorPreferences.get()).toMatchObject({ showGrid: true, gridColor: 'black' });
  });

  it('puts the previous value back when the write is refused', async () => {
    const backend = fakeBackend({ settings_get: {}, settings_set: false });
    await skinEditorPreferences.load();
    const seen: string[] = [];
    skinEditorPreferences.subscribe(() => seen.push(skinEditorPreferences.get().gridStyle));
    await expect(skinEditorPreferences.set('gridStyle', 'strong')).rejects.toThrow('Failed to save skinEditorGridStyle');
    expect(seen).toEqual(['strong', 'normal']);
    expect(backend.calls.at(-1)).toEqual({ command: 'settings_set', args: { key: 'skinEditorGridStyle', value: 'strong' } });
    // A failing call counts the same, and keeps what the back end said.
    backend.setReply('settings_set', new Error('disk full'));
    const failure = skinEditorPreferences.set('canvasTheme', 'dark');
    await expect(failure).rejects.toThrow('Failed to save skinEditorCanvasTheme');
    await expect(failure).rejects.toMatchObject({ reason: 'disk full' });
    expect(skinEditorPreferences.get().canvasTheme).toBe('light');
  });
});

describe('recent colours', () => {
  it('are lower-cased, newest first, without duplicates, five at most', () => {
    expect(addSkinEditorRecentColor([], '#ABCDEF')).toEqual(['#abcdef']);
    const five = ['#000001', '#000002', '#000003', '#000004', '#000005'];
    expect(addSkinEditorRecentColor(five, '#000006')).toEqual(['#000006', '#000001', '#000002', '#000003', '#000004']);
    expect(addSkinEditorRecentColor(five, '#000003')).toEqual(['#000003', '#000001', '#000002', '#000004', '#000005']);
    expect(addSkinEditorRecentColor(five, 'red')).toEqual(five);
    expect(normalizeSkinEditorRecentColors(['#FFF', 7, '#A1B2C3', '#a1b2c3', null])).toEqual(['#a1b2c3']);
    expect(normalizeSkinEditorRecentColors('#ffffff')).toEqual([]);
  });

  describe('writes', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it('ten colours within 200 ms make one write of the final list', async () => {
      const writes: string[][] = [];
      const writer = new RecentColorWriter(async (list) => writes.push(list));
      let list: string[] = [];
      for (let i = 0; i < 10; i++) {
        list = addSkinEditorRecentColor(list, `#00000${i}`);
        writer.queue(list);
        await vi.advanceTimersByTimeAsync(15);
      }
      await vi.advanceTimersByTimeAsync(200);
      expect(writes).toEqual([['#000009', '#000008', '#000007', '#000006', '#000005']]);
    });

    it('a change during a running write goes out 200 ms after it ends', async () => {
      const writes: string[][] = [];
      let finish!: () => void;
      const writer = new RecentColorWriter((list) => {
        writes.push(list);
        return new Promise<void>((resolve) => (finish = resolve));
      });
      writer.queue(['#000001']);
      await vi.advanceTimersByTimeAsync(200);
      writer.queue(['#000002', '#000001']);
      await vi.advanceTimersByTimeAsync(1000);
      expect(writes).toHaveLength(1);
      finish();
      await vi.advanceTimersByTimeAsync(199);
      expect(writes).toHaveLength(1);
      await vi.advanceTimersByTimeAsync(1);
      expect(writes).toEqual([['#000001'], ['#000002', '#000001']]);
    });
  });
});

describe('recent skins', () => {
  const entry = (id: string, source: SkinLibraryEntry['source'] = 'pack'): SkinLibraryEntry => ({
    id,
    name: `Skin ${id}`,
    path: `/p/${id}.png`,
    source,
    modelType: 'slim',
    size: 1,
    lastModified: new Date(0),
  });
  const recent = (id: string): RecentSkinEntry => ({ id, name: id, path: `/old/${id}`, modelType: 'classic', openedAt: '2020-01-01T00:00:00.000Z' });

  it('a draft is never recorded; a skin moves to the front with a new time', () => {
    expect(recordRecentSkin([recent('a')], entry('draft:x', 'draft'), 5)).toBeNull();
    const now = new Date('2026-01-02T03:04:05.678Z');
    expect(recordRecentSkin([recent('a'), recent('b')], entry('b'), 5, now)).toEqual([
      { id: 'b', name: 'Skin b', path: '/p/b.png', modelType: 'slim', openedAt: '2026-01-02T03:04:05.678Z' },
      recent('a'),
    ]);
  });

  it('shows only skins still in the library, at most the limit', () => {
    const library: SkinLibrary = { customSkins: [entry('c1', 'custom')], packs: [{ name: 'P', path: '/p', uuid: 'u', isDevelopment: false, skins: ['a', 'b', 'd', 'e'].map((id) => entry(id)) }] };
    const stored = ['gone', 'a', 'b', 'c1', 'd', 'e'].map(recent);
    const shown = shownRecentSkins(stored, library, 3);
    expect(shown.map((s) => s.entry.id)).toEqual(['a', 'b', 'c1']);
    expect(shown[2].entry.source).toBe('custom');
  });
});
