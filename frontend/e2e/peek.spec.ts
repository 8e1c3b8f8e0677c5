// The Peek Inside window through the serve host: a prepared pack with texts, textures, sounds and
// sound banks, a pack too large to list whole, and one that vanished after the library listed it.
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { deflateSync } from 'node:zlib';
import type { Page } from '@playwright/test';

import { crc32, prepareGameFolder, type GameFolder, type PackSpec } from './gameFolder';
import { expect, markChangelogSeen, settleAnimations, startServe, stopServe, test, type ServedApp } from './serve';

// ---- fixtures written here ----

function pngChunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// A checkered RGBA picture of the given size.
function png(width: number, height: number): Buffer {
  const rows: Buffer[] = [];
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 4);
    for (let x = 0; x < width; x++) {
      const on = ((x >> 3) + (y >> 3)) % 2 === 0;
      row.set(on ? [90, 160, 60, 255] : [120, 80, 40, 255], 1 + x * 4);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header),
    pngChunk('IDAT', deflateSync(Buffer.concat(rows))),
    pngChunk('IEND', Buffer.alloc(0)),
  ]);
}

// 16-bit mono samples at 22,050 Hz.
function pcm16(seconds: number, sample: (i: number) => number): Buffer {
  const frames = Math.round(seconds * 22050);
  const data = Buffer.alloc(frames * 2);
  for (let i = 0; i < frames; i++) data.writeInt16LE(Math.round(sample(i) * 32767), i * 2);
  return data;
}

function wav(data: Buffer): Buffer {
  const header = Buffer.alloc(44);
  header.write('RIFF', 0, 'ascii');
  header.writeUInt32LE(36 + data.length, 4);
  header.write('WAVEfmt ', 8, 'ascii');
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(22050, 24);
  header.writeUInt32LE(44100, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36, 'ascii');
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

const tone = (seconds: number) => pcm16(seconds, (i) => 0.4 * Math.sin((2 * Math.PI * 440 * i) / 22050));

// An FSB5 bank (version 1): mono 22,050 Hz streams (rate index 5), data at 32-byte offsets.
function fsb5(codec: number, streams: Array<{ data: Buffer; name?: string }>): Buffer {
  const headers: Buffer[] = [];
  const datas: Buffer[] = [];
  let offset = 0;
  streams.forEach((stream, i) => {
    const word = (BigInt(5) << 1n) | (BigInt(offset / 32) << 7n) | (BigInt(stream.data.length / 2) << 34n);
    const header = Buffer.alloc(8);
    header.writeBigUInt64LE(word);
    headers.push(header);
    let data = stream.data;
    if (i + 1 < streams.length && data.length % 32 !== 0) data = Buffer.concat([data, Buffer.alloc(32 - (data.length % 32))]);
    datas.push(data);
    offset += data.length;
  });
  const named = streams.some((s) => s.name);
  let names = Buffer.alloc(0);
  if (named) {
    const offsets = Buffer.alloc(streams.length * 4);
    const strings: Buffer[] = [];
    let at = streams.length * 4;
    streams.forEach((s, i) => {
      offsets.writeUInt32LE(at, i * 4);
      const text = Buffer.from(`${s.name ?? ''}\0`, 'utf8');
      strings.push(text);
      at += text.length;
    });
    names = Buffer.concat([offsets, ...strings]);
  }
  const sampleHeaders = Buffer.concat(headers);
  const data = Buffer.concat(datas);
  const header = Buffer.alloc(60);
  header.write('FSB5', 0, 'ascii');
  header.writeUInt32LE(1, 4);
  header.writeUInt32LE(streams.length, 8);
  header.writeUInt32LE(sampleHeaders.length, 12);
  header.writeUInt32LE(names.length, 16);
  header.writeUInt32LE(data.length, 20);
  header.writeUInt32LE(codec, 24);
  return Buffer.concat([header, sampleHeaders, names, data]);
}

const MANIFEST_WITH_COMMENTS = `{
  // written by hand
  "format_version": 2,
  "header": {
    "name": "Example", /* shown in game */
    "version": [1, 0, 0],
  },
}
`;

const SCRIPT = ['import { world } from "@minecraft/server";', '', '/* Tick handler:', '   runs every tick', '   and greets', '   the players', '*/', 'world.afterEvents.tick();'].join('\n');

function writeFiles(root: string, files: Record<string, string | Buffer>): void {
  for (const [name, content] of Object.entries(files)) {
    const target = path.join(root, name);
    mkdirSync(path.dirname(target), { recursive: true });
    writeFileSync(target, content);
  }
}

const PACKS: PackSpec[] = [
  { name: 'Peek Textures', type: 'resource', iconColor: [80, 150, 220], daysAgo: 1 },
  { name: 'Huge Pack', type: 'resource', daysAgo: 2 },
  { name: 'Vanishing Pack', type: 'resource', daysAgo: 3 },
];

function fillPeekPack(root: string): void {
  const binary = Buffer.alloc(64, 7);
  binary[36] = 0;
  writeFiles(root, {
    'examples/manifest.json': MANIFEST_WITH_COMMENTS,
    'texts/links.json': '{"url": "https://example.com/a", "next": 1,}',
    'texts/en_US.lang': 'item.sword.name=Sword ## old\n## comment\n',
    'materials/entity.material': '{"materials": {"version": "1.0.0"}}',
    'scripts/main.js': SCRIPT,
    'functions/tick.mcfunction': 'execute as @a[tag=x] run say hi\n',
    'big.txt': Buffer.alloc(524_289, 'a'),
    'data.bin': binary,
    'textures/blocks/dirt.png': png(64, 64),
    'textures/ui/panorama.png': png(512, 512),
    'sounds/sound10.ogg': Buffer.from('OggS'),
    'sounds/sound2.ogg': Buffer.from('OggS'),
    'sounds/tone.wav': wav(tone(20)),
    'sounds/silence.wav': wav(pcm16(0.5, () => 0)),
    'sounds/bank3.fsb': fsb5(2, [
      { data: tone(0.4), name: 'step_grass' },
      { data: tone(0.3), name: 'step_stone' },
      { data: tone(0.2) },
    ]),
    'sounds/bank1.fsb': fsb5(2, [{ data: tone(0.3), name: 'only' }]),
    'sounds/mpeg.fsb': fsb5(11, [{ data: Buffer.alloc(64, 1) }]),
  });
}

// ---- the application ----

let app: ServedApp & { game: GameFolder };

test.beforeEach(async () => {
  let game: GameFolder | undefined;
  const served = await startServe([], {}, {
    prepare: ({ appData }) => {
      game = prepareGameFolder(appData, { packs: PACKS, worlds: [] });
      fillPeekPack(game.packs[0].path);
      const huge = game.packs[1].path;
      for (let folder = 0; folder < 10; folder++) {
        const dir = path.join(huge, `part${folder}`);
        mkdirSync(dir, { recursive: true });
        for (let i = 0; i < 1000; i++) writeFileSync(path.join(dir, `f${i}.json`), '');
      }
    },
  });
  await markChangelogSeen(served);
  app = { ...served, game: game! };
});

test.afterEach(async () => {
  await stopServe(app);
});

async function openPeek(page: Page, packName: string): Promise<void> {
  await page.goto(app.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
  await page.locator('.sidebar').getByRole('link', { name: 'Addons', exact: true }).click();
  await expect(page.locator('.skeleton-addon-card')).toHaveCount(0);
  await page.locator('.addon-card', { hasText: packName }).first().click();
  await page.locator('.detail-panel').getByRole('button', { name: 'Peek Inside' }).click();
  await expect(peekDialog(page).locator('.peek-modal__title')).toHaveText('Peek Inside');
}

const peekDialog = (page: Page) => page.getByRole('dialog', { name: 'Peek Inside' });
const row = (page: Page, name: string) =>
  peekDialog(page).locator('.peek-tree-node', { has: page.locator('.peek-tree-name, .peek-tree-filename', { hasText: new RegExp(`^${name.replace('.', '\\.')}$`) }) });
const filter = (page: Page) => peekDialog(page).getByPlaceholder('Filter files...');

// Chooses a file through the flat list of the filter, then shows the tree again.
async function select(page: Page, relative: string): Promise<void> {
  await filter(page).fill(relative.split('/').pop()!);
  const name = page.locator('.peek-tree-filepath', { hasText: new RegExp(`^${relative.replace(/[.]/g, '\\.')}$`) });
  await peekDialog(page).locator('.peek-tree-node--flat', { has: name }).click();
  await filter(page).fill('');
}

test('the tree lists folders first in natural order, filters, expands and closes with Escape', async ({ page }, testInfo) => {
  await openPeek(page, 'Peek Textures');
  const dialog = peekDialog(page);
  // manifest.json, pack_icon.png and the 17 files written here.
  await expect(dialog.getByTestId('peek-file-count')).toHaveText('19 files');
  await expect(dialog.locator('.peek-modal__truncated')).toHaveCount(0);
  await expect(filter(page)).toBeFocused();

  await row(page, 'sounds').click();
  const soundNames = await dialog.locator('.peek-tree-node--file .peek-tree-filename').allInnerTexts();
  expect(soundNames.indexOf('sound2.ogg')).toBeGreaterThanOrEqual(0);
  expect(soundNames.indexOf('sound2.ogg')).toBeLessThan(soundNames.indexOf('sound10.ogg'));

  await filter(page).fill('.JSON');
  const flat = dialog.locator('.peek-tree-node--flat');
  await expect(flat).toHaveCount(3);
  await expect(flat.locator('.peek-tree-filepath')).toHaveText(['examples/manifest.json', 'texts/links.json', 'manifest.json']);
  await expect(dialog.getByRole('button', { name: 'Expand all' })).toBeDisabled();
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath('peek-filter.png') });

  await filter(page).fill('   ');
  await expect(flat).toHaveCount(0);
  await expect(dialog.getByRole('tree')).toBeVisible();
  await filter(page).fill('no such file');
  await expect(dialog).toContainText('No files match "no such file"');
  await dialog.getByRole('button', { name: 'Clear' }).click();

  await dialog.getByRole('button', { name: 'Expand all' }).click();
  await expect(dialog.getByRole('button', { name: 'Collapse all' })).toBeVisible();
  await expect(row(page, 'dirt.png')).toBeVisible();
  await row(page, 'textures').click();
  await expect(dialog.getByRole('button', { name: 'Expand all' })).toBeVisible();
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath('peek-tree.png') });

  await row(page, 'big.txt').click();
  await expect(dialog.locator('.code-viewer')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(dialog.locator('.code-viewer')).toHaveCount(0);
  await expect(dialog).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await expect(page.locator('.detail-panel')).toBeVisible();
});

test('text files open in the code viewer with formatting, badges, colours and notices', async ({ page }, testInfo) => {
  await openPeek(page, 'Peek Textures');
  const dialog = peekDialog(page);
  const viewer = dialog.locator('.peek-preview');
  const body = viewer.getByTestId('code-body');
  const badge = viewer.locator('.peek-preview__lang-badge');

  await select(page, 'examples/manifest.json');
  await expect(badge).toHaveText('JSON');
  await expect(body).toContainText('"format_version": 2,');
  await expect(body).not.toContainText('//');
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath('peek-json-formatted.png') });
  await viewer.getByRole('button', { name: 'Show raw source' }).click();
  expect((await body.locator('.code-viewer__line-content').allInnerTexts()).join('\n').replace(/\u00a0/g, ' ')).toBe(MANIFEST_WITH_COMMENTS.replace(/\n$/, '\n '));
  await expect(viewer.getByRole('button', { name: 'Format code' })).toBeVisible();

  await select(page, 'texts/links.json');
  await expect(badge).toHaveText('JSON');
  await expect(viewer.getByRole('button', { name: /Format code|Show raw source/ })).toHaveCount(0);

  await select(page, 'materials/entity.material');
  await expect(badge).toHaveText('JSON');

  await select(page, 'scripts/main.js');
  await expect(badge).toHaveText('JS');
  const lines = body.locator('.code-viewer__line-content');
  for (const index of [2, 3, 4, 5, 6]) {
    await expect(lines.nth(index).locator('span')).toHaveCount(1);
    await expect(lines.nth(index).locator('span')).toHaveClass('token-comment');
  }
  await expect(lines.nth(7).locator('.token-builtin')).toHaveText('world');

  await viewer.getByRole('button', { name: 'Find in code (Ctrl+F)' }).click();
  await viewer.getByPlaceholder('Find in file…').fill('TICK');
  await expect(viewer.locator('.code-viewer__match-count')).toHaveText('1 of 3');
  await viewer.getByPlaceholder('Find in file…').press('Enter');
  await expect(viewer.locator('.code-viewer__match-count')).toHaveText('2 of 3');
  await expect(body.locator('.code-match--active')).toHaveText('tick');
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath('peek-script-find.png') });
  // Escape in the find box closes the find bar, not the preview.
  await viewer.getByPlaceholder('Find in file…').press('Escape');
  await expect(viewer.locator('.code-viewer__search-bar')).toHaveCount(0);
  await expect(viewer).toBeVisible();

  await select(page, 'functions/tick.mcfunction');
  await expect(badge).toHaveText('MCFN');
  await expect(body.locator('.token-selector')).toHaveText('@a[tag=x]');
  await expect(body.locator('.token-command')).toHaveText(['execute', 'say']);

  await select(page, 'big.txt');
  await expect(viewer).toContainText('Preview truncated: file is larger than 512 KB.');

  await select(page, 'data.bin');
  await expect(dialog.locator('.peek-preview')).toContainText('No preview available for this file.');
});

test('textures show their size, pixel art with hard edges and icons smooth', async ({ page }, testInfo) => {
  await openPeek(page, 'Peek Textures');
  const dialog = peekDialog(page);
  const image = dialog.locator('.peek-preview__image');
  const rendering = () => image.evaluate((img) => getComputedStyle(img).imageRendering);

  await select(page, 'textures/blocks/dirt.png');
  await expect(dialog.getByTestId('image-size')).toHaveText('64 × 64 px');
  expect(await rendering()).toBe('pixelated');
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath('peek-texture.png') });

  await select(page, 'textures/ui/panorama.png');
  await expect(dialog.getByTestId('image-size')).toHaveText('512 × 512 px');
  expect(await rendering()).toBe('auto');

  await select(page, 'pack_icon.png');
  await expect(dialog.getByTestId('image-size')).toHaveText('16 × 16 px');
  expect(await rendering()).toBe('auto');
});

test('sounds and sound banks play in the player with tracks, waveform, restart and mute', async ({ page }, testInfo) => {
  await openPeek(page, 'Peek Textures');
  const dialog = peekDialog(page);
  const player = dialog.locator('.audio-player-compact');
  const bars = player.locator('.audio-player-compact__bar');
  const audioSrc = () => player.locator('audio').evaluate((audio) => (audio as HTMLAudioElement).src);

  await select(page, 'sounds/bank3.fsb');
  await expect(player.getByTestId('track-label')).toHaveText('Track 1 of 3: step_grass');
  await expect(player.getByRole('combobox', { name: 'Select audio track' }).locator('option')).toHaveText(['1. step_grass', '2. step_stone', 'Track 3']);
  expect(await audioSrc()).not.toContain('stream=');
  await expect(player.getByRole('button', { name: 'Play (Space)' })).toBeEnabled();
  const third = page.waitForRequest((request) => request.url().includes('&stream=2'));
  await player.getByRole('combobox', { name: 'Select audio track' }).selectOption('2');
  await third;
  await expect(player.getByTestId('track-label')).toHaveText('Track 3 of 3');
  expect(await audioSrc()).toContain('&stream=2');
  await expect(player.getByRole('button', { name: 'Next track' })).toBeDisabled();
  await expect(player.locator('.audio-player-compact__waveform--loading')).toHaveCount(0);
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath('peek-bank.png') });

  await select(page, 'sounds/bank1.fsb');
  await expect(player.getByRole('button', { name: 'Play (Space)' })).toBeEnabled();
  await expect(player.getByRole('combobox')).toHaveCount(0);
  await expect(player.getByTestId('track-label')).toHaveCount(0);
  expect(await audioSrc()).not.toContain('stream=');

  await select(page, 'sounds/silence.wav');
  await expect(player.getByRole('button', { name: 'Play (Space)' })).toBeEnabled();
  await expect(bars).toHaveCount(54);
  await expect.poll(() => bars.evaluateAll((all) => all.map((bar) => (bar as HTMLElement).style.height))).toEqual(new Array(54).fill('12%'));

  await select(page, 'sounds/tone.wav');
  await expect(player.getByRole('button', { name: 'Play (Space)' })).toBeEnabled();
  await expect(player.getByTestId('sound-time')).toHaveText('0:00 / 0:20');
  await expect.poll(() => bars.evaluateAll((all) => all.filter((bar) => (bar as HTMLElement).style.height === '100%').length)).toBeGreaterThan(0);
  // A click on the waveform seeks. From a position a hair before the end (where a click on the
  // last pixel lands), Play starts over. The tone is long enough that a slow machine still sees it
  // playing from the start, and can pause it.
  const position = () => player.locator('audio').evaluate((audio) => (audio as HTMLAudioElement).currentTime);
  const wave = player.getByTestId('waveform');
  const box = (await wave.boundingBox())!;
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await expect.poll(position).toBeGreaterThan(8);
  expect(await position()).toBeLessThan(12);
  await player.locator('audio').evaluate((audio) => {
    (audio as HTMLAudioElement).currentTime = 19.98;
  });
  await expect(player.getByTestId('sound-time')).toHaveText('0:19 / 0:20');
  await player.getByRole('button', { name: 'Play (Space)' }).click();
  await expect.poll(position).toBeLessThan(10);
  await expect(player.getByTestId('sound-time')).toHaveText(/^0:0\d \/ 0:20$/);
  await player.getByRole('button', { name: 'Pause (Space)' }).click();
  await expect(player.getByRole('button', { name: 'Play (Space)' })).toBeVisible();
  expect(await player.locator('audio').evaluate((audio) => (audio as HTMLAudioElement).paused)).toBe(true);

  await player.getByRole('slider', { name: 'Volume' }).fill('0');
  await expect(player.getByRole('button', { name: 'Toggle mute' })).toHaveAttribute('title', 'Unmute');
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath('peek-player.png') });

  await select(page, 'sounds/mpeg.fsb');
  await expect(player).toContainText('Could not decode audio');
  await expect(player.getByRole('button', { name: 'Play (Space)' })).toBeDisabled();
});

test('a pack beyond the entry limit says so, and a pack that vanished cannot be read', async ({ page }, testInfo) => {
  await openPeek(page, 'Huge Pack');
  const dialog = peekDialog(page);
  // Listing 10,000 entries costs the checked build about a second of CPU, which two busy cores
  // stretch past the usual wait: this one waits as long as a program start may take.
  await expect(dialog.locator('.peek-modal__truncated')).toHaveText('· showing first 10,000 entries', { timeout: 45_000 });
  // 10,000 entries: the ten folders and 9,990 files.
  await expect(dialog.getByTestId('peek-file-count')).toHaveText('9990 files');
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath('peek-truncated.png') });
  await page.mouse.click(5, 5); // the dimmed backdrop
  await expect(dialog).toHaveCount(0);

  await page.locator('.detail-panel-backdrop').click({ position: { x: 40, y: 400 } });
  await page.locator('.addon-card', { hasText: 'Vanishing Pack' }).first().click();
  rmSync(app.game.packs[2].path, { recursive: true, force: true });
  await page.locator('.detail-panel').getByRole('button', { name: 'Peek Inside' }).click();
  await expect(peekDialog(page)).toContainText('Could not read addon contents.');
});

test('Escape closes Peek Inside while its filter has focus, then the add-on panel', async ({ page }) => {
  await openPeek(page, 'Peek Textures');
  const dialog = peekDialog(page);
  await filter(page).fill('manifest');
  await expect(filter(page)).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await expect(page.locator('.detail-panel')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.locator('.detail-panel')).toHaveCount(0);
  // The keyboard goes back to the card that opened the panel.
  await expect(page.locator('.addon-card', { hasText: 'Peek Textures' }).first()).toBeFocused();
});
