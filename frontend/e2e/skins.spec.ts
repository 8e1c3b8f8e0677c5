// The Skins page through the serve host: the Viewer tab over game and development skin packs, the
// editor's start screen, document flows and saving, the workspace, sessions and painting on the
// 3D model (WebGL through SwiftShader in headless Chromium).
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { inflateSync } from 'node:zlib';
import type { Page } from '@playwright/test';

import { prepareGameFolder } from './gameFolder';
import { expect, invoke, markChangelogSeen, settleAnimations, startServe, stopServe, test, type ServedApp } from './serve';
import { controlsOutOfReach, watchNextToast } from './toasts';
import { limitFrameRate } from './frames';
import { Pixels, SKIN_COLORS, writeSkinPack, type PreparedSkinPack } from './skinPacks';

interface SkinsApp extends ServedApp {
  knights: PreparedSkinPack;
  wizards: PreparedSkinPack;
  dragons: PreparedSkinPack;
  downloads: string;
  script: string;
}

// The 3D views draw with software WebGL, where a frame costs far more than on a graphics card:
// at 15 frames a second the drawing alone kept both cores of a two-core machine busy and every
// step of these tests waited behind it. No test here checks motion, so 5 frames a second suffice.
test.beforeEach(async ({ page }) => {
  await limitFrameRate(page, 5);
});

// A game folder with three skin packs (one in development), and a scripted image dialog.
async function startSkins(dialogAnswers: unknown[] = [], settings: Record<string, unknown> = {}, morePacks: Array<{ name: string; skins: Array<{ name: string }> }> = []): Promise<SkinsApp> {
  const home = mkdtempSync(path.join(tmpdir(), 'tessaline-e2e-'));
  const downloads = path.join(home, 'downloads');
  mkdirSync(downloads, { recursive: true });
  const script = path.join(home, 'dialogs.json');
  writeFileSync(script, JSON.stringify(dialogAnswers));
  let packs: Pick<SkinsApp, 'knights' | 'wizards' | 'dragons'> | undefined;
  const app = await startServe(['--dialog-script', script], {}, {
    home,
    prepare: ({ appData }) => {
      const game = prepareGameFolder(appData, { packs: [], worlds: [] });
      packs = {
        knights: writeSkinPack(game.root, { name: 'Knights', skins: [{ name: 'Sir Red' }, { name: 'Sir Blue', slim: true }, { name: 'Sir Green' }] }),
        dragons: writeSkinPack(game.root, { name: 'Dragons Pack', skins: [{ name: 'Ember' }, { name: 'Frost' }] }),
        wizards: writeSkinPack(game.root, { name: 'Wizards', development: true, skins: [{ name: 'Merlin' }] }),
      };
      for (const pack of morePacks) writeSkinPack(game.root, pack);
    },
  });
  await markChangelogSeen(app);
  for (const [key, value] of Object.entries(settings)) await invoke(app, 'settings_set', { key, value });
  return { ...app, ...packs!, downloads, script };
}

function setDialogAnswers(app: SkinsApp, answers: unknown[]): void {
  writeFileSync(app.script, JSON.stringify(answers));
}

// Commands the page sent, by name, with their bodies.
function recordCommands(page: Page) {
  const commands: Array<{ name: string; body: string | null; at: number }> = [];
  page.on('request', (request) => {
    const match = /\/ipc\/([^?]+)/.exec(request.url());
    if (match) commands.push({ name: match[1], body: request.postData(), at: Date.now() });
  });
  return commands;
}

async function openSkins(page: Page, app: ServedApp): Promise<void> {
  await page.goto(app.url);
  await page.locator('.sidebar__nav').getByRole('link', { name: 'Skins' }).click();
  await expect(page.getByRole('heading', { name: 'Skin Library' })).toBeVisible();
}

// Packs come in the order the folder listing gives them.
async function firstPackSkin(app: ServedApp): Promise<string> {
  const library = (await invoke(app, 'skin_get_library')) as { packs: Array<{ skins: Array<{ name: string }> }> };
  return library.packs.flatMap((pack) => pack.skins)[0].name;
}

const packHeader = (page: Page, name: string) => page.locator('.skin-pack__header', { hasText: name });
const toast = (page: Page, text: string | RegExp) => page.locator('.toast', { hasText: text });

async function openFromViewer(page: Page, pack: string, skin: string): Promise<void> {
  await page.getByRole('tab', { name: 'Viewer' }).click();
  const header = packHeader(page, pack);
  if ((await header.getAttribute('aria-expanded')) !== 'true') await header.click();
  await page.locator('.skin-card', { hasText: skin }).click();
  await page.getByRole('button', { name: 'Edit Skin' }).click();
  await expect(page.locator('.skin-editor')).toBeVisible();
  await waitForTexture(page, skin);
}

// With a document open, others open through the File menu (Edit Skin then only switches tabs).
async function openFromLibrary(page: Page, name: string): Promise<void> {
  await page.getByRole('tab', { name: 'Editor' }).click();
  await page.locator('.file-menu__trigger').click();
  await page.getByRole('menuitem', { name: 'Open from Library' }).click();
  await page.getByRole('dialog').getByRole('button', { name: new RegExp(name) }).first().click();
}

// The picture has loaded once the header shows its size.
async function waitForTexture(page: Page, name: string): Promise<void> {
  await expect(page.locator('.skins-page__document')).toContainText(name);
  await expect(page.locator('.skins-page__document')).toContainText('64×64');
}

// The texture as the editor shows it (a canvas of the texture's own size), one pixel.
async function texturePixel(page: Page, x: number, y: number): Promise<number[]> {
  return page.locator('canvas.skin-editor__texture').evaluate((canvas: HTMLCanvasElement, [px, py]) => Array.from(canvas.getContext('2d')!.getImageData(px, py, 1, 1).data), [x, y]);
}

async function textureSnapshot(page: Page): Promise<number[]> {
  return page.locator('canvas.skin-editor__texture').evaluate((canvas: HTMLCanvasElement) => Array.from(canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data));
}

// Screenshots are 8-bit RGB or RGBA PNG files without interlacing.
function decodePng(png: Buffer): { width: number; height: number; data: Uint8Array } {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 4;
  const idat: Buffer[] = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('ascii', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 2 ? 3 : 4;
    } else if (type === 'IDAT') idat.push(body);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = new Uint8Array(width * height * 4);
  const prev = new Uint8Array(stride);
  const cur = new Uint8Array(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? cur[i - channels] : 0;
      const up = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      const p = a + up - c;
      const pa = Math.abs(p - a);
      const pb = Math.abs(p - up);
      const pc = Math.abs(p - c);
      const predictor = [0, a, up, (a + up) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? up : c][filter];
      cur[i] = (line[i] + predictor) & 0xff;
    }
    for (let x = 0; x < width; x++) {
      out.set([cur[x * channels], cur[x * channels + 1], cur[x * channels + 2], channels === 4 ? cur[x * channels + 3] : 255], (y * width + x) * 4);
    }
    prev.set(cur);
  }
  return { width, height, data: out };
}

function changedPixels(before: number[], after: number[], width = 64): string[] {
  const out: string[] = [];
  for (let i = 0; i < before.length; i += 4) {
    if (before[i] !== after[i] || before[i + 1] !== after[i + 1] || before[i + 2] !== after[i + 2]) out.push(`${(i / 4) % width},${Math.floor(i / 4 / width)}`);
  }
  return out;
}

// Client point of the centre of texture pixel (x, y) on the 2D stage.
async function stagePoint(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  const box = (await page.getByTestId('skin-stage').boundingBox())!;
  return { x: box.x + ((x + 0.5) / 64) * box.width, y: box.y + ((y + 0.5) / 64) * box.height };
}

test('viewer: packs, search, library changes and Edit Skin', async ({ page }, testInfo) => {
  test.setTimeout(120_000);
  const app = await startSkins();
  try {
    await openSkins(page, app);
    // Packs start collapsed with their counts; the development pack has its badge.
    await expect(page.locator('.skin-card')).toHaveCount(0);
    await expect(packHeader(page, 'Knights')).toContainText('3 skins');
    await expect(packHeader(page, 'Wizards')).toContainText('1 skin');
    await expect(packHeader(page, 'Wizards').getByText('DEV', { exact: true })).toBeVisible();
    await expect(packHeader(page, 'Knights').getByText('DEV', { exact: true })).toHaveCount(0);
    await expect(page.locator('.skins-viewer__footer')).toHaveText('6 skins');

    // The first pack skin is selected and shown on the model.
    await expect(page.locator('.skins-viewer__title h2')).toHaveText(await firstPackSkin(app));
    await expect(page.locator('.skins-viewer__stage .skin-viewer')).toHaveAttribute('data-state', 'ready');

    // A search matching only a pack's name lists that pack with none of its skins.
    await page.getByPlaceholder('Search skins...').fill('dragons');
    await expect(page.locator('.skin-pack__header')).toHaveCount(1);
    await expect(packHeader(page, 'Dragons Pack')).toContainText('0 skins');
    await page.getByRole('button', { name: 'Clear search' }).click();
    await expect(page.locator('.skin-pack__header')).toHaveCount(3);

    await packHeader(page, 'Knights').click();
    await page.locator('.skin-card', { hasText: 'Sir Blue' }).click();
    await expect(page.locator('.skins-viewer__title')).toContainText('Slim');
    await expect(page.locator('.skins-viewer__controls').getByRole('button', { name: 'Alex' })).toHaveAttribute('aria-pressed', 'true');
    await settleAnimations(page);
    await page.waitForTimeout(500);
    await page.screenshot({ path: testInfo.outputPath('skins-viewer.png') });

    // A library change keeps the selected skin while it exists...
    const draft = (await invoke(app, 'skin_create', { name: 'Event Skin', template: 'steve' })) as { id: string; path: string };
    const bytes = Array.from(readFileSync(draft.path));
    await invoke(app, 'skin_save_edit', { skinId: draft.id, imageData: bytes, desiredName: 'Event Skin', modelType: null });
    await expect(packHeader(page, 'Tessaline Skins')).toBeVisible();
    await expect(page.locator('.skins-viewer__title h2')).toHaveText('Sir Blue');
    // ...and otherwise selects the first pack skin.
    rmSync(app.knights.skins[1].path);
    await invoke(app, 'skin_save_edit', { skinId: draft.id, imageData: bytes, desiredName: 'Event Skin Two', modelType: null });
    await expect(packHeader(page, 'Knights')).toContainText('2 skins');
    const first = await firstPackSkin(app);
    await expect(page.locator('.skins-viewer__title h2')).toHaveText(first);

    // Edit Skin opens the editor and records a recent skin.
    await page.getByRole('button', { name: 'Edit Skin' }).click();
    await expect(page.getByRole('tab', { name: 'Editor' })).toHaveAttribute('aria-selected', 'true');
    await expect(page.locator('.skins-page__document')).toContainText(first);
    await expect(page.locator('.skins-page__document')).toContainText('64×64');
    await expect
      .poll(async () => ((await invoke(app, 'settings_get')) as { skinEditorRecentSkins: Array<{ name: string }> }).skinEditorRecentSkins.map((e) => e.name))
      .toEqual([first]);

    // With a document open, Edit Skin only switches tabs.
    await page.getByRole('tab', { name: 'Viewer' }).click();
    await packHeader(page, 'Wizards').click();
    await page.locator('.skin-card', { hasText: 'Merlin' }).click();
    await page.getByRole('button', { name: 'Edit Skin' }).click();
    await expect(page.locator('.skins-page__document')).toContainText(first);
  } finally {
    await stopServe(app);
  }
});

test('start screen, saving and the unsaved-changes guard', async ({ page }, testInfo) => {
  test.setTimeout(180_000);
  const app = await startSkins();
  const commands = recordCommands(page);
  try {
    const big = path.join(app.downloads, 'big.png');
    writeFileSync(big, new Pixels(128, 128).fill(0, 0, 128, 128, [1, 2, 3, 255]).png());
    setDialogAnswers(app, [null, [big]]);
    await openSkins(page, app);
    await page.getByRole('tab', { name: 'Editor' }).click();
    await expect(page.getByRole('heading', { name: 'Skin Editor' })).toBeVisible();
    await expect(page.getByText('No recent skins. Create or import one to get started.')).toBeVisible();
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('skins-start.png') });

    // A cancelled image dialog shows nothing and leaves the card enabled.
    const importCard = page.locator('.skins-start__card', { hasText: 'Import from File' });
    await importCard.click();
    await expect.poll(() => commands.filter((c) => c.name === 'dialog_open_skin_image').length).toBe(1);
    await expect(importCard).toBeEnabled();
    await expect(page.locator('.toast')).toHaveCount(0);
    // A 128×128 picture is refused.
    await importCard.click();
    await expect(toast(page, 'Invalid skin format. Expected 64x64 or 64x32 PNG.')).toBeVisible();
    await expect(importCard).toBeEnabled();

    // New Skin with a blank name.
    await page.getByRole('button', { name: /^New Skin/ }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Create' }).click();
    await expect(toast(page, 'New skin created')).toBeVisible();
    await waitForTexture(page, 'New Skin');
    expect(JSON.parse(commands.filter((c) => c.name === 'skin_create').at(-1)!.body!)).toEqual({ name: 'New Skin', template: 'blank' });
    // The start screen that opened the dialog is gone: the focus stays on the Editor tab, and the
    // next Tab goes into the editor.
    await expect.poll(() => page.evaluate(() => document.activeElement?.closest('.skins-page__tab') !== null)).toBe(true);
    await page.keyboard.press('Tab');
    await expect.poll(() => page.evaluate(() => document.activeElement?.closest('.skin-editor') !== null)).toBe(true);

    // The File menu by the keyboard: it opens on its first item, the arrows go round it, Escape
    // closes it on its button.
    const fileButton = page.locator('.file-menu__trigger');
    const menu = page.locator('.file-menu__list').first();
    await fileButton.focus();
    await page.keyboard.press('Enter');
    await expect(menu.getByRole('menuitem', { name: 'New Skin' })).toBeFocused();
    await page.keyboard.press('ArrowDown');
    await expect(menu.getByRole('menuitem', { name: 'Open from Library' })).toBeFocused();
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    await expect(menu.getByRole('menuitem', { name: 'Close' })).toBeFocused();
    await page.keyboard.press('Home');
    await expect(menu.getByRole('menuitem', { name: 'New Skin' })).toBeFocused();
    await page.keyboard.press('Escape');
    await expect(menu).toHaveCount(0);
    await expect(fileButton).toBeFocused();
    await page.keyboard.press('ArrowUp');
    await expect(menu.getByRole('menuitem', { name: 'Close' })).toBeFocused();
    await page.keyboard.press('Escape');
    await expect(fileButton).toBeFocused();

    // A draft is saved into the app-owned pack, under a name chosen in Save As.
    const stage = page.getByTestId('skin-stage');
    await expect(stage).toBeVisible();
    const p = await stagePoint(page, 9, 9);
    await page.mouse.click(p.x, p.y);
    await expect(page.locator('.skin-editor__toolbar').getByRole('button', { name: 'Save', exact: true })).toBeEnabled();
    await page.locator('.skin-editor__toolbar').getByRole('button', { name: 'Save', exact: true }).click();
    await expect(page.getByRole('dialog').getByLabel('New Skin Name')).toHaveValue('New Skin Copy');
    await page.getByRole('dialog').getByLabel('New Skin Name').fill('Blank Knight');
    await page.getByRole('dialog').getByRole('button', { name: 'Save', exact: true }).click();
    await expect(toast(page, 'Skin saved successfully')).toBeVisible();
    await expect(page.locator('.skin-editor__toolbar').getByRole('button', { name: 'Save', exact: true })).toBeDisabled();
    const appPack = path.join(app.appData, 'Minecraft Bedrock', 'Users', 'Shared', 'games', 'com.mojang', 'skin_packs', 'Tessaline Skins');
    await expect.poll(() => JSON.parse(readFileSync(path.join(appPack, 'skins.json'), 'utf8')).skins.length).toBe(1);
    const savedFiles = readdirSync(appPack).filter((f) => f.endsWith('.png'));
    expect(savedFiles).toHaveLength(1);
    // The document is now the pack's skin.
    await expect(page.locator('.skins-page__document')).toContainText(savedFiles[0]);

    // Save on a game pack skin opens Save As, filled in.
    await openFromLibrary(page, 'Sir Green');
    await waitForTexture(page, 'Sir Green');
    await page.mouse.click(p.x, p.y);
    await page.locator('.skin-editor__toolbar').getByRole('button', { name: 'Save', exact: true }).click();
    await expect(page.getByRole('dialog', { name: 'Save As' })).toBeVisible();
    await expect(page.getByRole('dialog').getByLabel('New Skin Name')).toHaveValue('Sir Green Copy');
    await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();

    // Closing the edited skin asks; Save Changes outside the app pack goes through Save As, then closes.
    await page.locator('.file-menu__trigger').click();
    await page.getByRole('menuitem', { name: 'Close' }).click();
    await expect(page.getByRole('dialog', { name: 'You have unsaved changes' })).toBeVisible();
    await page.getByRole('button', { name: 'Save Changes' }).click();
    await expect(page.getByRole('dialog', { name: 'Save As' })).toBeVisible();
    await page.getByRole('dialog').getByLabel('New Skin Name').fill('Green Knight');
    await page.getByRole('dialog').getByRole('button', { name: 'Save', exact: true }).click();
    await expect(page.getByRole('tab', { name: 'Viewer' })).toHaveAttribute('aria-selected', 'true');
    await expect.poll(() => JSON.parse(readFileSync(path.join(appPack, 'skins.json'), 'utf8')).skins.length).toBe(2);

    // Discard Changes clears the session.
    await openFromViewer(page, 'Knights', 'Sir Red');
    await page.mouse.click(p.x, p.y);
    await page.locator('.file-menu__trigger').click();
    await page.getByRole('menuitem', { name: 'Close' }).click();
    await page.getByRole('button', { name: 'Discard Changes' }).click();
    await expect(page.getByRole('tab', { name: 'Viewer' })).toHaveAttribute('aria-selected', 'true');
    const session = (await invoke(app, 'skin_get_editor_session', { skinId: app.knights.skins[0].id })) as { history: unknown[]; redoStack: unknown[]; autosaveData?: unknown };
    expect(session).toMatchObject({ history: [], redoStack: [] });
    expect(session).not.toHaveProperty('autosaveData');

    // Open Recent lists the skins opened just now.
    await page.getByRole('tab', { name: 'Editor' }).click();
    await expect(page.locator('.skins-start__item', { hasText: 'Sir Red' })).toContainText('Just now');

    // Save as PNG onto a folder is an error, not a cancel.
    await page.locator('.skins-start__item', { hasText: 'Sir Red' }).click();
    await waitForTexture(page, 'Sir Red');
    setDialogAnswers(app, [[app.downloads]]);
    await page.locator('.file-menu__trigger').click();
    await page.getByRole('menuitem', { name: 'Save as PNG' }).click();
    await expect(toast(page, 'Failed to save skin')).toBeVisible();
  } finally {
    await stopServe(app);
  }
});

test('workspace: zoom, wheel, panning and readout', async ({ page }, testInfo) => {
  test.setTimeout(180_000);
  const app = await startSkins();
  try {
    await openSkins(page, app);
    await openFromViewer(page, 'Knights', 'Sir Red');
    const zoomIn = page.locator('.skin-editor__canvas-panel').getByRole('button', { name: 'Zoom In' });
    const zoomOut = page.locator('.skin-editor__canvas-panel').getByRole('button', { name: 'Zoom Out' });
    const readout = page.locator('.skin-editor__readout').first();
    await expect(readout).toHaveText('100%');
    await page.screenshot({ path: testInfo.outputPath('skins-editor-2d.png') });

    // Zoom limits and the readout's percentage: each button once, then its key to the limit. A
    // click waits until the redrawn view holds still, which takes a busy machine seconds a step.
    await zoomIn.click();
    await expect(readout).toHaveText('117%');
    for (let i = 0; i < 30 && (await zoomIn.isEnabled()); i++) await page.keyboard.press('Equal');
    await expect(zoomIn).toBeDisabled();
    await expect(readout).toHaveText('400%');
    await zoomOut.click();
    await expect(readout).toHaveText('383%');
    for (let i = 0; i < 30 && (await zoomOut.isEnabled()); i++) await page.keyboard.press('Minus');
    await expect(zoomOut).toBeDisabled();
    await expect(readout).toHaveText('33%');
    await page.locator('.skin-editor__canvas-panel').getByRole('button', { name: 'Reset' }).click();

    // The wheel over the texture's top-left corner keeps that corner under the pointer.
    const corner = await stagePoint(page, 0, 0);
    await page.mouse.move(corner.x, corner.y);
    await page.mouse.wheel(0, -100);
    await expect(readout).toContainText('117%');
    const after = (await page.getByTestId('skin-stage').boundingBox())!;
    expect(Math.abs(after.x + (0.5 / 64) * after.width - corner.x)).toBeLessThan(4);
    expect(Math.abs(after.y + (0.5 / 64) * after.height - corner.y)).toBeLessThan(4);
    await page.locator('.skin-editor__canvas-panel').getByRole('button', { name: 'Reset' }).click();

    // The secondary button, and the primary one with Space held, pan and never paint.
    const before = await textureSnapshot(page);
    const scroll = page.locator('.skin-editor__scroll');
    const scrollOf = () => scroll.evaluate((el) => [el.scrollLeft, el.scrollTop]);
    const head = await stagePoint(page, 12, 12);
    let start = await scrollOf();
    await page.mouse.move(head.x, head.y);
    await page.mouse.down({ button: 'right' });
    await page.mouse.move(head.x - 60, head.y - 40, { steps: 4 });
    await page.mouse.up({ button: 'right' });
    expect(await scrollOf()).toEqual([start[0] + 60, start[1] + 40]);
    start = await scrollOf();
    const head2 = await stagePoint(page, 12, 12);
    await page.mouse.move(head2.x, head2.y);
    // Space on a focused button would press it.
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.down('Space');
    await page.mouse.down();
    await page.mouse.move(head2.x + 30, head2.y + 20, { steps: 4 });
    await page.mouse.up();
    await page.keyboard.up('Space');
    expect(await scrollOf()).toEqual([start[0] - 30, start[1] - 20]);
    expect(changedPixels(before, await textureSnapshot(page))).toEqual([]);

    // The readout names the region under the pointer, or the unused corner.
    const unused = await stagePoint(page, 2, 2);
    await page.mouse.move(unused.x, unused.y);
    await expect(readout).toHaveText('Unused area (not shown in game) 2, 2 · 100%');
    const front = await stagePoint(page, 8, 12);
    await page.mouse.move(front.x, front.y);
    await expect(readout).toHaveText('Head · Front · Base layer 8, 12 · 100%');
  } finally {
    await stopServe(app);
  }
});

test('workspace: highlight, inputs, keys, layouts and saves', async ({ page }, testInfo) => {
  test.setTimeout(180_000);
  const app = await startSkins();
  const commands = recordCommands(page);
  try {
    await openSkins(page, app);
    await openFromViewer(page, 'Knights', 'Sir Red');
    const toolbar = page.locator('.skin-editor__toolbar');
    const front = await stagePoint(page, 8, 12);
    await page.mouse.move(front.x, front.y);
    await expect(page.locator('.skin-editor__readout').first()).toHaveText('Head · Front · Base layer 8, 12 · 100%');

    // Brush 3 at the left edge of the head's front face: the highlight keeps to that face.
    await page.keyboard.press('BracketRight');
    await page.keyboard.press('BracketRight');
    await expect(toolbar.getByRole('slider')).toHaveValue('3');
    await page.mouse.move(front.x + 1, front.y);
    await expect(page.locator('.skin-editor__preview .skin-viewer')).toHaveAttribute('data-highlight', '8,11,2,3');

    // Typing in the hex field does not switch tools; three digits and Enter double each digit.
    await page.keyboard.press('KeyE');
    await expect(toolbar.getByRole('button', { name: 'Eraser' })).toHaveAttribute('aria-pressed', 'true');
    await page.getByRole('button', { name: 'Choose color' }).click();
    const hex = page.getByLabel('Hex color');
    await hex.fill('');
    await hex.pressSequentially('p');
    await expect(toolbar.getByRole('button', { name: 'Eraser' })).toHaveAttribute('aria-pressed', 'true');
    await hex.fill('abc');
    await hex.press('Enter');
    await expect(hex).toHaveValue('#aabbcc');
    await page.keyboard.press('Escape');
    await expect(page.getByRole('button', { name: 'Choose color' })).toHaveAttribute('title', '#aabbcc');
    // Closing with a new colour adds it to the recent colours.
    await expect(page.locator('.skin-editor__recent-color').first()).toHaveAttribute('title', '#aabbcc');

    // Keys act by position: a Russian layout's letters on the P, E, G and I keys still choose the tools.
    const pressByCode = (code: string, key: string, extra: { ctrlKey?: boolean; shiftKey?: boolean } = {}) =>
      page.evaluate(
        (init: { code: string; key: string; ctrlKey?: boolean; shiftKey?: boolean }) => window.dispatchEvent(new KeyboardEvent('keydown', { ...init, bubbles: true })),
        { code, key, ...extra },
      );
    for (const [code, key, tool] of [
      ['KeyP', 'з', 'Pencil'],
      ['KeyE', 'у', 'Eraser'],
      ['KeyG', 'п', 'Fill'],
      ['KeyI', 'ш', 'Color Picker'],
    ] as const) {
      await pressByCode(code, key);
      await expect(toolbar.getByRole('button', { name: tool, exact: true })).toHaveAttribute('aria-pressed', 'true');
    }
    await pressByCode('BracketLeft', 'х');
    await expect(toolbar.getByRole('slider')).toHaveValue('2');
    await pressByCode('KeyP', 'з');

    // Undo and redo by keys.
    await page.mouse.click(front.x, front.y);
    await expect(toolbar.getByRole('button', { name: 'Undo' })).toBeEnabled();
    const painted = await texturePixel(page, 8, 12);
    expect(painted.slice(0, 3)).toEqual([0xaa, 0xbb, 0xcc]);
    await pressByCode('KeyZ', 'я', { ctrlKey: true });
    expect((await texturePixel(page, 8, 12)).slice(0, 3)).not.toEqual([0xaa, 0xbb, 0xcc]);
    await pressByCode('KeyZ', 'Я', { ctrlKey: true, shiftKey: true });
    expect((await texturePixel(page, 8, 12)).slice(0, 3)).toEqual([0xaa, 0xbb, 0xcc]);
    await pressByCode('KeyZ', 'я', { ctrlKey: true });
    await pressByCode('KeyY', 'н', { ctrlKey: true });
    expect((await texturePixel(page, 8, 12)).slice(0, 3)).toEqual([0xaa, 0xbb, 0xcc]);

    // Ctrl+Shift+S opens Save As; Ctrl+S on a game pack skin opens it too.
    await page.keyboard.press('Control+Shift+KeyS');
    await expect(page.getByRole('dialog', { name: 'Save As' })).toBeVisible();
    await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();

    // The layout choice is stored and used when the editor opens again.
    await toolbar.getByRole('button', { name: '3D Layout' }).click();
    await expect.poll(async () => ((await invoke(app, 'settings_get')) as Record<string, unknown>).skinEditorDefaultView).toBe('3d');
    await page.reload();
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Skins' }).click();
    await openFromViewer(page, 'Knights', 'Sir Red');
    await expect(page.locator('.skin-editor__toolbar').getByRole('button', { name: '3D Layout' })).toHaveAttribute('aria-pressed', 'true');
    await page.waitForTimeout(800);
    await page.screenshot({ path: testInfo.outputPath('skins-editor-3d.png') });

    // Ctrl+S saves a skin of the app-owned pack in place, even while skin images are slow to come:
    // the copy just saved is the one being edited, with nothing to wait for.
    let releaseImages = () => {};
    const imagesHeld = new Promise<void>((resolve) => (releaseImages = resolve));
    const skinImage = (url: URL) => url.pathname.endsWith('/local-file/skin');
    await page.route(skinImage, async (route) => {
      await imagesHeld;
      await route.continue().catch(() => undefined);
    });
    await page.locator('.file-menu__trigger').click();
    await page.getByRole('menuitem', { name: 'Save As', exact: true }).click();
    await page.getByRole('dialog').getByLabel('New Skin Name').fill('Red Copy');
    await page.getByRole('dialog').getByRole('button', { name: 'Save', exact: true }).click();
    await expect(toast(page, 'Skin saved successfully')).toBeVisible();
    await expect(page.locator('.skins-page__document')).toContainText('Red Copy');
    const saves = () => commands.filter((c) => c.name === 'skin_save_edit').length;
    const savedBefore = saves();
    // Keys are ignored while a modal is up: let the Save As dialog finish closing first.
    await expect(page.locator('.modal-overlay')).toHaveCount(0);
    await page.evaluate(() => window.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyS', key: 's', ctrlKey: true })));
    // Nothing unsaved: the save still goes to the app-owned pack, without a dialog.
    await expect.poll(saves).toBe(savedBefore + 1);
    await expect(page.getByRole('dialog')).toHaveCount(0);
    await expect(toast(page, 'Failed to save skin')).toHaveCount(0);
    releaseImages();
    await page.unroute(skinImage);

    // A refused preference write puts the old value back and says so.
    await page.route('**/ipc/settings_set', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: 'false' }));
    await page.locator('.skin-editor__toolbar').getByRole('button', { name: '2D Layout' }).click();
    await expect(toast(page, 'Could not save the skin editor setting. Please try again.')).toBeVisible();
    await page.unroute('**/ipc/settings_set');
  } finally {
    await stopServe(app);
  }
});

test('editor sessions: autosave once per delay, recovery, history without autosave', async ({ page }) => {
  test.setTimeout(120_000);
  const app = await startSkins([], { skinEditorAutosaveDelay: 'fast' });
  const commands = recordCommands(page);
  try {
    // A session with history and redo but no autosave, one of its frames of the wrong length.
    const frame = (value: number) => ({ width: 64, height: 64, data: Array.from({ length: 64 * 64 }, () => [value, value, value, 255]).flat() });
    await invoke(app, 'skin_save_editor_session', {
      input: {
        skinId: app.knights.skins[2].id,
        skinName: 'Sir Green',
        skinPath: app.knights.skins[2].path,
        modelType: 'classic',
        autosaveData: null,
        history: [frame(10), { width: 64, height: 64, data: [1, 2, 3] }],
        redoStack: [frame(20)],
      },
    });

    await openSkins(page, app);
    await openFromViewer(page, 'Knights', 'Sir Red');
    const toolbar = page.locator('.skin-editor__toolbar');
    await expect(toolbar.getByRole('button', { name: 'Undo' })).toBeDisabled();

    // Three strokes within one autosave delay of 500 ms: one session write.
    const sessions = () => commands.filter((c) => c.name === 'skin_save_editor_session');
    const points = [await stagePoint(page, 9, 9), await stagePoint(page, 10, 9), await stagePoint(page, 11, 9)];
    // Pressed from inside the page, so the three land well within the delay.
    await page.getByTestId('skin-stage').evaluate((stage, list) => {
      for (const p of list) {
        stage.dispatchEvent(new PointerEvent('pointerdown', { clientX: p.x, clientY: p.y, button: 0, pointerId: 3, bubbles: true }));
        stage.dispatchEvent(new PointerEvent('pointerup', { clientX: p.x, clientY: p.y, button: 0, pointerId: 3, bubbles: true }));
      }
    }, points);
    await expect.poll(() => sessions().length).toBe(1);
    await page.waitForTimeout(700);
    expect(sessions()).toHaveLength(1);
    const sent = JSON.parse(sessions()[0].body!).input;
    expect(sent).toMatchObject({ skinId: app.knights.skins[0].id, skinName: 'Sir Red', modelType: 'classic' });
    expect(sent.history).toHaveLength(3);
    expect(sent.autosaveData.slice(0, 4)).toEqual([0x89, 0x50, 0x4e, 0x47]);
    const paintedColour = await texturePixel(page, 10, 9);

    // Opened again: the autosaved pixels, unsaved, with a notice.
    await page.reload();
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Skins' }).click();
    await openFromViewer(page, 'Knights', 'Sir Red');
    await expect(toast(page, 'Recovered unsaved skin edits')).toBeVisible();
    await expect.poll(() => texturePixel(page, 10, 9)).toEqual(paintedColour);
    await expect(page.locator('.skin-editor__toolbar').getByRole('button', { name: 'Save', exact: true })).toBeEnabled();
    await expect(page.locator('.skin-editor__toolbar').getByRole('button', { name: 'Undo' })).toBeEnabled();

    // Discard, then the session without autosave: history and redo only, the document stays saved.
    await page.locator('.file-menu__trigger').click();
    await page.getByRole('menuitem', { name: 'Open from Library' }).click();
    await page.getByRole('dialog').getByRole('button', { name: /Sir Green/ }).click();
    await page.getByRole('button', { name: 'Discard Changes' }).click();
    await waitForTexture(page, 'Sir Green');
    const toolbarNow = page.locator('.skin-editor__toolbar');
    await expect(toolbarNow.getByRole('button', { name: 'Undo' })).toBeEnabled();
    await expect(toolbarNow.getByRole('button', { name: 'Redo' })).toBeEnabled();
    await expect(toolbarNow.getByRole('button', { name: 'Save', exact: true })).toBeDisabled();
    // Only the valid frame came back.
    await toolbarNow.getByRole('button', { name: 'Undo' }).click();
    expect((await texturePixel(page, 0, 0)).slice(0, 3)).toEqual([10, 10, 10]);
    await expect(toolbarNow.getByRole('button', { name: 'Undo' })).toBeDisabled();
  } finally {
    await stopServe(app);
  }
});

// Texture pixel under each client point of the 3D view, found by moving a pointer over a grid of
// every third pixel. Each move makes the view pick the model, and a pick costs the page a layout,
// so a coarse grid first finds where the model lies and the fine grid covers only that (the same
// points in the same order as a grid over the whole view), stopping once every target is found.
async function findOnModel(page: Page, viewer: string, targets: Record<string, [number, number, number, number]>): Promise<Record<string, { x: number; y: number } | null>> {
  return page.locator(viewer).evaluate((container: HTMLElement, wanted) => {
    const canvas = container.querySelector('canvas')!;
    const rect = canvas.getBoundingClientRect();
    const hoverAt = (x: number, y: number): string | undefined => {
      canvas.dispatchEvent(new PointerEvent('pointermove', { clientX: x, clientY: y, bubbles: true, pointerId: 7 }));
      return container.dataset.hoverPoint || undefined;
    };
    const found: Record<string, { x: number; y: number } | null> = Object.fromEntries(Object.keys(wanted).map((k) => [k, null]));
    const step = 3;
    const coarse = 4 * step;
    let [left, right, top, bottom] = [Infinity, -Infinity, Infinity, -Infinity];
    for (let y = rect.top + 2; y < rect.bottom; y += coarse) {
      for (let x = rect.left + 2; x < rect.right; x += coarse) {
        if (!hoverAt(x, y)) continue;
        [left, right, top, bottom] = [Math.min(left, x), Math.max(right, x), Math.min(top, y), Math.max(bottom, y)];
      }
    }
    // Grid points from the one at or after `from`, so the fine grid lines up with the full one.
    const first = (origin: number, from: number) => origin + Math.max(0, Math.ceil((from - origin) / step)) * step;
    let missing = Object.keys(wanted).length;
    search: for (let y = first(rect.top + 2, top - coarse); y < Math.min(rect.bottom, bottom + coarse); y += step) {
      for (let x = first(rect.left + 2, left - coarse); x < Math.min(rect.right, right + coarse); x += step) {
        const point = hoverAt(x, y);
        if (!point) continue;
        const [u, v] = point.split(',').map(Number);
        const px = Math.min(63, Math.floor(u * 64));
        const py = Math.min(63, Math.floor((1 - v) * 64));
        for (const [name, [x0, x1, y0, y1]] of Object.entries(wanted)) {
          // The middle of a pixel, so a press lands on it whatever the rounding.
          const cu = u * 64 - px;
          const cv = (1 - v) * 64 - py;
          if (!found[name] && px >= x0 && px <= x1 && py >= y0 && py <= y1 && cu > 0.3 && cu < 0.7 && cv > 0.3 && cv < 0.7) {
            found[name] = { x, y };
            if (--missing === 0) break search;
          }
        }
      }
    }
    canvas.dispatchEvent(new PointerEvent('pointerleave', { bubbles: false }));
    return found;
  }, targets);
}

test('painting on the 3D model: layers, seams, fill, and the error states', async ({ page }, testInfo) => {
  test.setTimeout(180_000);
  const app = await startSkins([], { skinEditorDefaultView: '3d' });
  try {
    await openSkins(page, app);
    await openFromViewer(page, 'Knights', 'Sir Red');
    const viewer = '.skin-editor__paint-panel .skin-viewer';
    await expect(page.locator(viewer)).toHaveAttribute('data-state', 'ready');

    // The model is drawn: the view's picture holds the body's blue (a busy machine draws the
    // first frames late).
    const [r, g, b] = SKIN_COLORS.body;
    const bluePixels = async () => {
      const shot = decodePng(await page.locator(viewer).screenshot());
      let blue = 0;
      for (let i = 0; i < shot.data.length; i += 4) if (Math.abs(shot.data[i] - r) < 40 && Math.abs(shot.data[i + 1] - g) < 40 && Math.abs(shot.data[i + 2] - b) < 40) blue++;
      return blue;
    };
    await expect.poll(bluePixels).toBeGreaterThan(1000);
    await page.screenshot({ path: testInfo.outputPath('skins-3d-model.png') });

    // "Auto": a press on a clear outer pixel paints the base layer, and the stroke stays there
    // over the opaque hat band.
    const spots = await findOnModel(page, viewer, { face: [8, 15, 12, 14], band: [40, 47, 8, 9] });
    expect(spots.face).not.toBeNull();
    expect(spots.band).not.toBeNull();
    let before = await textureSnapshot(page);
    await page.mouse.move(spots.face!.x, spots.face!.y);
    await page.mouse.down();
    await page.mouse.move(spots.band!.x, spots.band!.y, { steps: 8 });
    await page.mouse.up();
    let changed = changedPixels(before, await textureSnapshot(page));
    expect(changed.length).toBeGreaterThan(2);
    expect(changed.every((p) => { const [x, y] = p.split(',').map(Number); return x >= 8 && x <= 15 && y >= 8 && y <= 15; })).toBe(true);
    expect(changed.some((p) => Number(p.split(',')[1]) <= 9)).toBe(true);

    // "Outer": the clear outer pixel itself is painted.
    await page.locator('.skin-editor__footer').getByRole('button', { name: 'Outer' }).click();
    const outer = await findOnModel(page, viewer, { clear: [40, 47, 12, 14] });
    expect(outer.clear).not.toBeNull();
    before = await textureSnapshot(page);
    await page.mouse.click(outer.clear!.x, outer.clear!.y);
    changed = changedPixels(before, await textureSnapshot(page));
    expect(changed).toHaveLength(1);
    const [ox, oy] = changed[0].split(',').map(Number);
    expect(ox >= 40 && ox <= 47 && oy >= 12 && oy <= 14).toBe(true);
    await page.locator('.skin-editor__footer').getByRole('button', { name: 'Auto' }).click();

    // Turn the model so a side of the head shows beside its front.
    const box = (await page.locator(`${viewer} canvas`).boundingBox())!;
    await page.mouse.move(box.x + 20, box.y + box.height - 20);
    await page.mouse.down();
    await page.mouse.move(box.x + 60, box.y + box.height - 20, { steps: 6 });
    await page.mouse.up();
    // The turn may still be arriving: the spots are taken once two searches agree. A search
    // picks the model at every third pixel of the view, tens of thousands of picks that take a
    // busy machine seconds each, so the bound is for a few such pairs rather than the default.
    let sides: Awaited<ReturnType<typeof findOnModel>> = {};
    await expect
      .poll(async () => {
        const wanted = { front: [8, 15, 11, 11], right: [0, 7, 11, 11], left: [16, 23, 11, 11] } as Record<string, [number, number, number, number]>;
        const first = await findOnModel(page, viewer, wanted);
        sides = await findOnModel(page, viewer, wanted);
        return JSON.stringify(first) === JSON.stringify(sides);
      }, { timeout: 60_000 })
      .toBe(true);
    const side = sides.right ?? sides.left;
    expect(sides.front).not.toBeNull();
    expect(side).not.toBeNull();
    // The eraser, so both ends show whatever was painted there before.
    await page.keyboard.press('KeyE');
    before = await textureSnapshot(page);
    await page.mouse.move(sides.front!.x, sides.front!.y);
    await page.mouse.down();
    await page.mouse.move(side!.x, side!.y, { steps: 1 });
    await page.mouse.up();
    changed = changedPixels(before, await textureSnapshot(page));
    // Each end painted on its own face, no line across the seam.
    expect(changed).toHaveLength(2);

    // Fill from the model stays within the face under the pointer.
    await page.keyboard.press('KeyG');
    const sideRect: [number, number] = sides.right ? [0, 7] : [16, 23];
    const fillSpot = (await findOnModel(page, viewer, { side: [sideRect[0], sideRect[1], 13, 14] })).side;
    expect(fillSpot).not.toBeNull();
    before = await textureSnapshot(page);
    await page.mouse.click(fillSpot!.x, fillSpot!.y);
    changed = changedPixels(before, await textureSnapshot(page));
    expect(changed.length).toBeGreaterThan(40);
    expect(changed.every((p) => { const [x, y] = p.split(',').map(Number); return x >= sideRect[0] && x <= sideRect[1] && y >= 8 && y <= 15; })).toBe(true);

    // A skin address that fails.
    await page.route('**/local-file/skin?**', (route) => (route.request().url().includes('Wizards') ? route.abort() : route.fallback()));
    await page.getByRole('tab', { name: 'Viewer' }).click();
    await packHeader(page, 'Wizards').click();
    await page.locator('.skin-card', { hasText: 'Merlin' }).click();
    await expect(page.locator('.skins-viewer__stage').getByText('Failed to load skin')).toBeVisible();

    // No WebGL.
    const other = await page.context().newPage();
    await other.addInitScript(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, type: string, ...rest: unknown[]) {
        if (/webgl/.test(type)) return null;
        return (original as (...a: unknown[]) => unknown).call(this, type, ...rest);
      } as typeof original;
    });
    await openSkins(other, app);
    await expect(other.locator('.skins-viewer__stage').getByText('3D preview unavailable')).toBeVisible();
    await expect(other.locator('.skins-viewer__stage').getByText('WebGL is not supported in this browser')).toBeVisible();
    await other.close();
  } finally {
    await stopServe(app);
  }
});

test('the 2D canvas fits its view: Reset centres it, a window resize fits it again, all of it shows at 1024×640', async ({ page }, testInfo) => {
  const app = await startSkins();
  try {
    await openSkins(page, app);
    await openFromViewer(page, 'Knights', 'Sir Red');
    const panel = page.locator('.skin-editor__canvas-panel');
    const readout = page.locator('.skin-editor__readout').first();
    const scroll = page.locator('.skin-editor__scroll');
    const stage = page.getByTestId('skin-stage');
    // How far the middle of the texture is from the middle of the view, and whether all of it shows.
    const placement = async () => {
      const view = (await scroll.boundingBox())!;
      const box = (await stage.boundingBox())!;
      return {
        offset: Math.hypot(box.x + box.width / 2 - (view.x + view.width / 2), box.y + box.height / 2 - (view.y + view.height / 2)),
        whole: box.y >= view.y - 1 && box.y + box.height <= view.y + view.height + 1 && box.x >= view.x - 1 && box.x + box.width <= view.x + view.width + 1,
      };
    };
    await expect(readout).toHaveText('100%');
    expect((await placement()).offset).toBeLessThan(3);

    // Panned away at the same zoom, Reset brings the texture back to the middle.
    await scroll.evaluate((el) => el.scrollTo(0, 0));
    expect((await placement()).offset).toBeGreaterThan(50);
    await panel.getByRole('button', { name: 'Reset' }).click();
    await expect.poll(async () => (await placement()).offset).toBeLessThan(3);
    await expect(readout).toHaveText('100%');

    // A smaller window: the texture is fitted again, head row included.
    await page.setViewportSize({ width: 1024, height: 640 });
    await expect.poll(async () => (await placement()).whole).toBe(true);
    expect((await placement()).offset).toBeLessThan(3);
    await expect(readout).toHaveText('67%');
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('skins-editor-1024.png') });

    // Zoomed by hand, a resize keeps the zoom; Reset fits the texture again.
    await panel.getByRole('button', { name: 'Zoom In' }).click();
    await expect(readout).toHaveText('83%');
    await page.setViewportSize({ width: 1440, height: 900 });
    await expect.poll(async () => (await scroll.boundingBox())!.width).toBeGreaterThan(600);
    await expect(readout).toHaveText('83%');
    await panel.getByRole('button', { name: 'Reset' }).click();
    await expect(readout).toHaveText('100%');
    await expect.poll(async () => (await placement()).offset).toBeLessThan(3);
  } finally {
    await stopServe(app);
  }
});

test('at 1024×640 the save notice keeps off the 3D preview\'s buttons, and the canvas stays put when the pointer enters it', async ({ page }, testInfo) => {
  const app = await startSkins();
  try {
    await page.setViewportSize({ width: 1024, height: 640 });
    await openSkins(page, app);
    await openFromViewer(page, 'Knights', 'Sir Red');
    const stage = page.getByTestId('skin-stage');
    const readout = page.locator('.skin-editor__readout').first();

    // The readout grows with the region under the pointer; the canvas above it must not move.
    const before = (await stage.boundingBox())!;
    const p = await stagePoint(page, 9, 9);
    await page.mouse.move(p.x, p.y);
    await expect(readout).toContainText('9, 9');
    expect((await stage.boundingBox())!.y).toBe(before.y);
    expect((await stage.boundingBox())!.height).toBe(before.height);

    // A saved edit's notice and the preview's zoom buttons.
    await page.mouse.click(p.x, p.y);
    await page.locator('.skin-editor__toolbar').getByRole('button', { name: 'Save', exact: true }).click();
    await page.getByRole('dialog').getByLabel('New Skin Name').fill('Red Copy');
    const preview = page.locator('.skin-editor__preview-panel .skin-editor__footer');
    const buttons = [preview.getByRole('button', { name: 'Zoom Out' }), preview.getByRole('button', { name: 'Reset' }), preview.getByRole('button', { name: 'Zoom In' })];
    const notice = await watchNextToast(buttons, 'Skin saved successfully');
    await page.getByRole('dialog').getByRole('button', { name: 'Save', exact: true }).click();
    expect(await notice.result).toEqual({ covered: [], unreached: [] });
    await page.screenshot({ path: testInfo.outputPath('skins-saved-toast-1024.png') });
  } finally {
    await stopServe(app);
  }
});

test('the brush size slider takes the theme\'s accent', async ({ page }) => {
  const app = await startSkins();
  try {
    await openSkins(page, app);
    await openFromViewer(page, 'Knights', 'Sir Red');
    const colours = await page.locator('.skin-editor__brush input').evaluate((input) => {
      const probe = document.createElement('span');
      probe.style.color = 'var(--accent)';
      document.body.append(probe);
      const accent = getComputedStyle(probe).color;
      probe.remove();
      return { slider: getComputedStyle(input).accentColor, accent };
    });
    expect(colours.slider).toBe(colours.accent);
  } finally {
    await stopServe(app);
  }
});

test('in German the unsaved-changes dialog holds its buttons at both sizes and takes the keyboard', async ({ page }, testInfo) => {
  const app = await startSkins([], { language: 'de' });
  try {
    await page.goto(app.url);
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Skins' }).click();
    await page.getByRole('tab', { name: 'Ansicht' }).click();
    const header = packHeader(page, 'Knights');
    if ((await header.getAttribute('aria-expanded')) !== 'true') await header.click();
    await page.locator('.skin-card', { hasText: 'Sir Red' }).click();
    await page.getByRole('button', { name: 'Skin bearbeiten' }).click();
    await waitForTexture(page, 'Sir Red');
    const p = await stagePoint(page, 9, 9);
    await page.mouse.click(p.x, p.y);
    await page.locator('.file-menu__trigger').click();
    await page.getByRole('menuitem', { name: 'Schließen' }).click();
    const dialog = page.getByRole('dialog', { name: 'Du hast ungespeicherte Änderungen' });
    await expect(dialog).toBeVisible();

    const names = ['Abbrechen', 'Änderungen verwerfen', 'Änderungen speichern'];
    for (const size of [{ width: 1024, height: 640 }, { width: 1440, height: 900 }]) {
      await page.setViewportSize(size);
      await settleAnimations(page);
      const box = (await dialog.boundingBox())!;
      for (const name of names) {
        const button = dialog.getByRole('button', { name });
        const shown = (await button.boundingBox())!;
        expect(shown.x, `${name} at ${size.width}`).toBeGreaterThanOrEqual(box.x);
        expect(shown.x + shown.width, `${name} at ${size.width}`).toBeLessThanOrEqual(box.x + box.width);
        expect(await button.evaluate((el) => el.scrollWidth <= el.clientWidth + 1 && el.scrollHeight <= el.clientHeight + 1), `${name} is clipped`).toBe(true);
      }
      expect(await controlsOutOfReach(names.map((name) => dialog.getByRole('button', { name })))).toEqual([]);
      await page.screenshot({ path: testInfo.outputPath(`skins-unsaved-de-${size.width}x${size.height}.png`) });
    }

    // The safe answer has the focus; Tab goes round inside the dialog; Escape closes it.
    await expect(dialog.getByRole('button', { name: 'Abbrechen' })).toBeFocused();
    for (const name of ['Änderungen verwerfen', 'Änderungen speichern', 'Abbrechen']) {
      await page.keyboard.press('Tab');
      await expect(dialog.getByRole('button', { name })).toBeFocused();
    }
    await page.keyboard.press('Shift+Tab');
    await expect(dialog.getByRole('button', { name: 'Änderungen speichern' })).toBeFocused();
    await page.keyboard.press('Escape');
    await expect(dialog).toHaveCount(0);
    await expect(page.locator('.skin-editor')).toBeVisible();
  } finally {
    await stopServe(app);
  }
});

test('at 1024×640 the recent skins show their whole names, in German and in Arabic', async ({ page }, testInfo) => {
  const name = 'Quarry Lane Explorer of the Northern Hills';
  const app = await startSkins([], { language: 'de' }, [{ name: 'Long Names', skins: [{ name }] }]);
  try {
    await page.setViewportSize({ width: 1024, height: 640 });
    await page.goto(app.url);
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Skins' }).click();
    const header = packHeader(page, 'Long Names');
    if ((await header.getAttribute('aria-expanded')) !== 'true') await header.click();
    await page.locator('.skin-card', { hasText: name }).click();
    await page.getByRole('button', { name: 'Skin bearbeiten' }).click();
    await waitForTexture(page, name);
    await page.locator('.file-menu__trigger').click();
    await page.getByRole('menuitem', { name: 'Schließen' }).click();

    const recent = page.locator('.skins-start__item', { hasText: 'Quarry' }).locator('.skins-start__name');
    // Nothing of it is cut off: it takes the lines it needs.
    const wholeName = () => recent.evaluate((element) => element.scrollWidth <= element.clientWidth + 1 && getComputedStyle(element).textOverflow !== 'ellipsis');
    await expect(recent).toHaveText(name);
    expect(await wholeName()).toBe(true);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('skins-recent-1024-de.png') });

    await invoke(app, 'settings_set', { key: 'language', value: 'ar' });
    await page.goto(`${app.url.split('#')[0]}#/skins`);
    await page.locator('.skins-tabs__tab').nth(1).click();
    await expect(recent).toHaveText(name);
    expect(await wholeName()).toBe(true);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('skins-recent-1024-ar.png') });
  } finally {
    await stopServe(app);
  }
});
