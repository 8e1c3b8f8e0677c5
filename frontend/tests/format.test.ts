import { afterEach, describe, expect, it, vi } from 'vitest';

import { setTransport } from '../src/bridge/transport';
import { createHttpTransport, createNativeTransport } from '../src/bridge/transport';
import { i18n } from '../src/i18n';
import { formatDate, formatRelativeTime, formatSize, instantToMs } from '../src/lib/format';
import { localFileFileUrl, localFileIconUrl } from '../src/lib/localFile';
import { parseFormattedText, stripFormatting } from '../src/lib/minecraftText';
import { selectRange, suppressTextSelection, unionSet } from '../src/lib/rangeSelect';

afterEach(() => setTransport(null));

describe('sizes', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1024 * 1024 - 1, '1024.0 KB'],
    [1024 * 1024, '1.0 MB'],
    [5.25 * 1024 * 1024, '5.3 MB'],
    [1073741824, '1.00 GB'],
    [3.5 * 1073741824, '3.50 GB'],
    [Number.NaN, '0 B'],
  ])('%d bytes read %j', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it('uses the interface language’s unit names when given', async () => {
    await i18n.changeLanguage('en');
    i18n.addResourceBundle('fr', 'translation', { units: { kilobytes: ' Ko' } }, true, true);
    await i18n.changeLanguage('fr');
    expect(formatSize(1536, i18n.t)).toBe('1,5 Ko');
    await i18n.changeLanguage('en');
  });
});

describe('relative times and dates', () => {
  const now = Date.parse('2026-03-12T12:00:00Z');
  const ago = (ms: number) => new Date(now - ms).toISOString();
  const MIN = 60_000;
  it.each([
    [ago(30_000), 'Just now'],
    [ago(-5 * MIN), 'Just now'],
    [ago(5 * MIN), '5m ago'],
    [ago(59 * MIN + 59_000), '59m ago'],
    [ago(90 * MIN), '1h ago'],
    [ago(25 * 60 * MIN), '1d ago'],
    [ago(6 * 24 * 60 * MIN), '6d ago'],
    [ago(8 * 24 * 60 * MIN), 'Mar 4'],
  ])('%s reads %j', (instant, text) => {
    expect(formatRelativeTime(instant, i18n.t, 'en-US', now)).toBe(text);
  });

  it('writes dates with and without the time', () => {
    const instant = new Date(2026, 2, 4, 9, 5);
    expect(formatDate(instant, false, 'en-US')).toBe('Mar 4, 2026');
    expect(formatDate(instant, true, 'en-US')).toMatch(/^Mar 4, 2026,? 09:05/);
  });

  it.each([
    ['2026-03-12T12:00:00.000Z', Date.parse('2026-03-12T12:00:00.000Z')],
    ['not a date', 0],
    ['', 0],
    [null, 0],
  ])('the instant %j is %d ms', (text, ms) => {
    expect(instantToMs(text)).toBe(ms);
  });
});

describe('range selection', () => {
  const ids = ['a', 'b', 'c', 'd'];
  it.each([
    ['d', 'b', ['b', 'c', 'd']],
    ['a', 'c', ['a', 'b', 'c']],
    ['c', 'c', ['c']],
    ['x', 'b', ['b']],
    [null, 'b', ['b']],
    ['a', 'z', ['z']],
  ])('anchor %j to %j selects %j', (anchor, target, expected) => {
    expect(selectRange(ids, anchor, target)).toEqual(expected);
  });

  it('keeps shift-click from selecting text and merges selections', () => {
    const shifted = { shiftKey: true, preventDefault: vi.fn() };
    const plain = { shiftKey: false, preventDefault: vi.fn() };
    suppressTextSelection(shifted);
    suppressTextSelection(plain);
    expect(shifted.preventDefault).toHaveBeenCalled();
    expect(plain.preventDefault).not.toHaveBeenCalled();
    const before = new Set(['a']);
    expect([...unionSet(before, ['b', 'a'])]).toEqual(['a', 'b']);
    expect([...before]).toEqual(['a']);
  });
});

describe('game formatting codes', () => {
  it('splits text into style runs', () => {
    expect(parseFormattedText('§aGreen §lBold§r plain')).toEqual([
      { text: 'Green ', style: { color: '#55FF55' } },
      { text: 'Bold', style: { color: '#55FF55', bold: true } },
      { text: ' plain', style: {} },
    ]);
    expect(parseFormattedText('§mStrike§nBoth')).toEqual([
      { text: 'Strike', style: { decorations: ['line-through'] } },
      { text: 'Both', style: { decorations: ['line-through', 'underline'] } },
    ]);
  });

  it.each([
    ['§kmagic §zcode', [{ text: 'magic ', style: {} }, { text: 'code', style: {} }]],
    ['ends with §', [{ text: 'ends with §', style: {} }]],
    ['§AShout', [{ text: 'Shout', style: { color: '#55FF55' } }]],
    ['§o§6gold', [{ text: 'gold', style: { italic: true, color: '#FFAA00' } }]],
    ['', []],
  ])('%j', (text, runs) => {
    expect(parseFormattedText(text)).toEqual(runs);
  });

  it.each([
    ['§aGreen §lBold§r plain', 'Green Bold plain'],
    ['§k§zx', 'x'],
    ['trailing §', 'trailing §'],
    [null, ''],
  ])('strips %j to %j', (text, plain) => {
    expect(stripFormatting(text)).toBe(plain);
  });
});

describe('local-file addresses', () => {
  it('percent-encode the path for the desktop window and the browser', () => {
    const postMessage = vi.fn();
    setTransport(createNativeTransport({ webkit: { messageHandlers: { tessaline: { postMessage } } } } as never));
    expect(localFileIconUrl('C:\\Packs\\My Pack')).toBe('local-file://localhost/icon?path=C%3A%5CPacks%5CMy%20Pack');
    setTransport(createHttpTransport(window));
    expect(localFileFileUrl('/games/a&b.fsb', 2)).toBe('/local-file/file?path=%2Fgames%2Fa%26b.fsb&stream=2');
  });
});
