// The Peek Inside window's pure parts: tree order and filter, image smoothing, JSON formatting,
// the line tokenisers, find, and the sound player's waveform, addresses and times.
import { describe, expect, it } from 'vitest';

import { findMatches, formatJson, languageOf, splitByMatches, tokenizeLine, tokenizeText, type Token } from '../src/pages/Addons/peek/codeModel';
import { countFiles, dirPaths, filterFiles, fullPath, smoothImage, sortTree, type PeekNode } from '../src/pages/Addons/peek/peekTree';
import { atEnd, barState, formatTime, streamUrl, waveformBars } from '../src/pages/Addons/peek/soundModel';

const file = (name: string, size = 1): PeekNode => ({ name, type: 'file', size });
const dir = (name: string, children: PeekNode[]): PeekNode => ({ name, type: 'dir', children });
const names = (nodes: PeekNode[]) => nodes.map((n) => n.name);
const meaningful = (tokens: Token[]) => tokens.filter((t) => t.value.trim() !== '');

describe('the pack tree', () => {
  it('puts folders first and orders names by value, ignoring case and accents, keeping ties in reply order', () => {
    const sorted = sortTree([
      file('sound10.ogg'),
      file('sound2.ogg'),
      dir('textures', [file('b.png'), dir('blocks', []), file('A.png')]),
      file('alpha'),
      file('Alpha'),
      file('Éclair.txt'),
      file('eclair2.txt'),
      dir('Animations', []),
    ]);
    expect(names(sorted)).toEqual(['Animations', 'textures', 'alpha', 'Alpha', 'Éclair.txt', 'eclair2.txt', 'sound2.ogg', 'sound10.ogg']);
    expect(names((sorted[1] as Extract<PeekNode, { type: 'dir' }>).children)).toEqual(['blocks', 'A.png', 'b.png']);
  });

  it('counts files at every depth and lists folder paths for expand all', () => {
    const tree = [dir('a', [dir('b', [file('x')]), file('y')]), file('z')];
    expect(countFiles(tree)).toBe(3);
    expect(dirPaths(tree)).toEqual(['a', 'a/b']);
    expect(fullPath('/packs/P//', 'a/b/x')).toBe('/packs/P/a/b/x');
    expect(fullPath('C:\\packs\\P\\', 'x')).toBe('C:\\packs\\P/x');
  });

  it('filters files by name, not trimmed, with their folder part, in tree order', () => {
    const tree = sortTree([
      file('manifest.json'),
      dir('entities', [file('zombie.json'), file('zombie.png')]),
      dir('texts', [file('en_US.lang'), file('my file.json')]),
    ]);
    expect(filterFiles(tree, '.JSON').map((f) => f.path)).toEqual(['entities/zombie.json', 'texts/my file.json', 'manifest.json']);
    expect(filterFiles(tree, 'my ').map((f) => f.path)).toEqual(['texts/my file.json']);
    expect(filterFiles(tree, 'zombie ').map((f) => f.path)).toEqual([]);
  });

  it('draws pixel art with hard edges unless it is an icon or large on both sides', () => {
    const cases: Array<[string, { width: number; height: number } | null, boolean]> = [
      ['textures/blocks/dirt.png', { width: 64, height: 64 }, false],
      ['textures/blocks/dirt.png', null, false],
      ['textures/ui/panorama.png', { width: 512, height: 512 }, true],
      ['textures/ui/wide.png', { width: 1024, height: 128 }, false],
      ['pack_icon.png', { width: 16, height: 16 }, true],
      ['PACK_ICON_old.jpg', null, true],
      ['world_icon.jpeg', { width: 8, height: 8 }, true],
      ['sub\\icon.png', { width: 8, height: 8 }, true],
      ['icon.jpg', { width: 8, height: 8 }, false],
    ];
    for (const [name, size, smooth] of cases) expect(smoothImage(name, size), name).toBe(smooth);
  });
});

describe('JSON formatting', () => {
  it('formats strict JSON and JSON with comments and trailing commas; gives up on the rest', () => {
    const manifest = '{\n  // the header\n  "format_version": 2, /* two */\n  "header": {"name": "P", "version": [1, 0, 0],},\n}\n';
    const cases: Array<[string, string | null]> = [
      ['{"a":[1,2],"b":{"c":null}}', '{\n  "a": [\n    1,\n    2\n  ],\n  "b": {\n    "c": null\n  }\n}'],
      [manifest, JSON.stringify({ format_version: 2, header: { name: 'P', version: [1, 0, 0] } }, null, 2)],
      ['/* a\n block */ [1,\n 2,]', '[\n  1,\n  2\n]'],
      // Not strict JSON, and the line-comment rule cuts the string.
      ['{"url": "https://example.com", }', null],
      ['   \n', null],
      ['not json', null],
    ];
    for (const [input, want] of cases) expect(formatJson(input), input).toBe(want);
  });

  it('picks the language from the extension', () => {
    const cases: Array<[string, string]> = [
      ['foo.material', 'json'],
      ['a.JSONC', 'json'],
      ['main.mjs', 'javascript'],
      ['main.ts', 'typescript'],
      ['tick.mcfunction', 'mcfunction'],
      ['en_US.lang', 'lang'],
      ['x.properties', 'lang'],
      ['page.htm', 'html'],
      ['s.scss', 'css'],
      ['README', 'plaintext'],
      ['notes.txt', 'plaintext'],
    ];
    for (const [name, language] of cases) expect(languageOf(name), name).toBe(language);
  });
});

describe('line tokenisers', () => {
  it('tokenises function, lang, JSON and script lines', () => {
    const cases: Array<[string, Parameters<typeof tokenizeLine>[1], Array<[string, string]>]> = [
      [
        'execute as @a[tag=x] run say hi',
        'mcfunction',
        [['command', 'execute'], ['text', 'as'], ['selector', '@a[tag=x]'], ['text', 'run'], ['command', 'say'], ['text', 'hi']],
      ],
      ['  # say hi', 'mcfunction', [['comment', '  # say hi']]],
      ['tp @s ~ ~1.5 -3 "x" # go', 'mcfunction', [['command', 'tp'], ['selector', '@s'], ['coord', '~'], ['coord', '~1.5'], ['number', '-3'], ['string', '"x"'], ['comment', '# go']]],
      ['item.sword.name=Sword ## old', 'lang', [['property', 'item.sword.name'], ['punctuation', '='], ['string', 'Sword '], ['comment', '## old']]],
      ['## header', 'lang', [['comment', '## header']]],
      ['no equals here', 'lang', [['text', 'no equals here']]],
      [
        '"key" : [1.5e-3, true, null, nope], // done',
        'json',
        [['property', '"key"'], ['punctuation', ':'], ['punctuation', '['], ['number', '1.5e-3'], ['punctuation', ','], ['boolean', 'true'], ['punctuation', ','], ['null', 'null'], ['punctuation', ','], ['text', 'nope'], ['punctuation', ']'], ['punctuation', ','], ['comment', '// done']],
      ],
      [
        'const p = world.getPlayers(0x1F) ?? undefined; /* a */ x',
        'javascript',
        [['keyword', 'const'], ['text', 'p'], ['operator', '='], ['builtin', 'world'], ['text', '.'], ['function', 'getPlayers'], ['punctuation', '('], ['number', '0x1F'], ['punctuation', ')'], ['operator', '??'], ['null', 'undefined'], ['punctuation', ';'], ['comment', '/* a */'], ['text', 'x']],
      ],
      ['a+=1//c', 'typescript', [['text', 'a'], ['operator', '+='], ['number', '1'], ['comment', '//c']]],
      ['<b>x</b>', 'html', [['text', '<b>x</b>']]],
    ];
    for (const [line, language, want] of cases) {
      const tokens = tokenizeLine(line, language).tokens;
      expect(tokens.map((t) => t.value).join(''), line).toBe(line);
      expect(meaningful(tokens).map((t) => [t.type, t.value]), line).toEqual(want);
    }
  });

  it('carries an open block comment across lines in scripts and JSON only', () => {
    const text = ['let a = 1;', 'let b = 2;', 'x(); /* start', 'inside', 'still inside', '', 'end */ y();', 'let c = 3;'].join('\n');
    const commentOnly = (line: Token[]) => meaningful(line).every((t) => t.type === 'comment');
    const script = tokenizeText(text, 'javascript');
    expect(script.map(commentOnly)).toEqual([false, false, false, true, true, true, false, false]);
    expect(meaningful(script[2]).at(-1)).toEqual({ type: 'comment', value: '/* start' });
    expect(meaningful(script[6])[0]).toEqual({ type: 'comment', value: 'end */' });
    expect(meaningful(script[6])[1]).toEqual({ type: 'function', value: 'y' });
    const fn = tokenizeText(text, 'mcfunction');
    expect(fn.slice(3, 5).map((line) => line.some((t) => t.type === 'comment'))).toEqual([false, false]);
  });
});

describe('find in file', () => {
  it('finds every occurrence without overlaps, ignoring case; blank queries find nothing', () => {
    expect(findMatches(['ababab'], 'ab')).toHaveLength(3);
    expect(findMatches(['aaaa'], 'aa')).toHaveLength(2);
    expect(findMatches(['a b', 'c d'], ' ')).toEqual([]);
    expect(findMatches(['Foo', 'bar', 'FOOfoo'], ' foo ')).toEqual([
      { line: 0, start: 0, end: 3 },
      { line: 2, start: 0, end: 3 },
      { line: 2, start: 3, end: 6 },
    ]);
  });

  it('splits tokens at match boundaries and numbers the matched parts', () => {
    const tokens: Token[] = [
      { type: 'property', value: '"name"' },
      { type: 'punctuation', value: ':' },
      { type: 'string', value: '"same name"' },
    ];
    const line = '"name":"same name"';
    const matches = findMatches([line], 'ame').map((m, index) => ({ ...m, index: index + 4 }));
    const pieces = splitByMatches(tokens, matches);
    expect(pieces.map((p) => p.value).join('')).toBe(line);
    expect(pieces.filter((p) => p.match >= 0).map((p) => [p.type, p.value, p.match])).toEqual([
      ['property', 'ame', 4],
      ['string', 'ame', 5],
      ['string', 'ame', 6],
    ]);
    // A match across two tokens is cut in two pieces with the same number.
    const across = splitByMatches(tokens, findMatches([line], '":"').map((m) => ({ ...m, index: 0 })));
    expect(across.filter((p) => p.match === 0).map((p) => [p.type, p.value])).toEqual([
      ['property', '"'],
      ['punctuation', ':'],
      ['string', '"'],
    ]);
  });
});

describe('the sound player', () => {
  it('draws 54 bars, 12 % for silence and for sounds shorter than 54 samples', () => {
    expect(waveformBars(new Float32Array(4800))).toEqual(new Array(54).fill(12));
    expect(waveformBars(Float32Array.from({ length: 40 }, () => 0.9))).toEqual(new Array(54).fill(12));
    expect(waveformBars([])).toEqual(new Array(54).fill(12));
    // A loud first bucket fills its bar; a bucket at half its level gets half the range above 12.
    const samples = new Float32Array(540);
    samples.fill(1, 0, 10);
    samples.fill(0.5, 10, 20);
    const bars = waveformBars(samples);
    expect(bars[0]).toBe(100);
    expect(bars[1]).toBe(56);
    expect(bars.slice(2)).toEqual(new Array(52).fill(12));
  });

  it('adds the stream value only for later tracks', () => {
    expect(streamUrl('/local-file/file?path=a.fsb', 0)).toBe('/local-file/file?path=a.fsb');
    expect(streamUrl('/local-file/file?path=a.fsb', 2)).toBe('/local-file/file?path=a.fsb&stream=2');
    expect(streamUrl('local-file://localhost/a.fsb', 1)).toBe('local-file://localhost/a.fsb?stream=1');
  });

  it('writes times as minutes and seconds', () => {
    const cases: Array<[number, string]> = [[0, '0:00'], [65.9, '1:05'], [600, '10:00'], [-1, '0:00'], [Number.NaN, '0:00'], [Infinity, '0:00']];
    for (const [seconds, text] of cases) expect(formatTime(seconds), String(seconds)).toBe(text);
  });

  it('marks played and hovered bars by their centres, and restarts at the end', () => {
    expect(barState(0, 1, null)).toBe('played');
    expect(barState(1, 1.8, null)).toBe('idle');
    expect(barState(1, 0, 3)).toBe('hovered');
    expect(barState(53, 0, 99)).toBe('idle');
    expect(barState(0, 0, null)).toBe('idle');
    expect(atEnd(9.96, 10, false)).toBe(true);
    expect(atEnd(9.9, 10, false)).toBe(false);
    expect(atEnd(3, 10, true)).toBe(true);
    expect(atEnd(0, 0, false)).toBe(false);
  });
});
