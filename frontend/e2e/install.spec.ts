import { randomUUID } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Locator, Page } from '@playwright/test';

import { blockIcon, prepareGameFolder, sampleContent } from './gameFolder';
import { packManifest, zipArchive } from './packArchive';
import { expect, invoke, markChangelogSeen, settleAnimations, startServe, stopServe, test } from './serve';

const HISTORY_KEY = 'tessaline:install-history';

async function openInstall(page: Page) {
  await page.locator('.sidebar__nav').getByRole('link', { name: 'Install' }).click();
  await expect(page.getByRole('heading', { name: 'Install', level: 1 })).toBeVisible();
}

// What the desktop window sends when files are dropped on it.
async function dropPaths(page: Page, paths: string[]) {
  await page.evaluate((dropped) => window.dispatchEvent(new CustomEvent('tessaline:file-drop', { detail: { paths: dropped } })), paths);
}

function writeArchive(folder: string, file: string, entries: Record<string, Buffer | string>): string {
  const target = path.join(folder, file);
  writeFileSync(target, zipArchive(entries));
  return target;
}

// 49 earlier installs, entry-48 the newest.
function earlierHistory() {
  const logEntries = Array.from({ length: 49 }, (_, i) => {
    const n = 48 - i;
    return {
      id: `entry-${n}`,
      timestamp: Date.parse('2026-11-01T10:00:00Z') + n * 60_000,
      file: {
        sourceFile: `/old/old-${n}.mcpack`,
        sourceName: `old-${n}.mcpack`,
        detectedKind: 'pack',
        status: 'success',
        installedTargets: [`Old ${n}`],
        installedItems: [],
        issues: [],
        repairsApplied: [],
        problem: null,
        details: [],
      },
    };
  });
  return { version: 1, logEntries, installedPackCount: 49, expandedKeys: [], reportState: {}, iconSaved: [] };
}

const rowNames = (page: Page) => page.locator('.install-log__entry .install-log__name').allTextContents();
const iconData = (page: Page) => page.getByRole('img', { name: 'This pack is missing an icon' }).evaluate((canvas) => (canvas as HTMLCanvasElement).toDataURL('image/png'));

test('installing chosen and dropped files, older versions, the kept log and the generated icon', async ({ page }, testInfo) => {
  test.setTimeout(120_000);
  const home = mkdtempSync(path.join(tmpdir(), 'tessaline-e2e-'));
  const downloads = path.join(home, 'downloads');
  mkdirSync(downloads, { recursive: true });
  const oldUuid = randomUUID();
  const chosen = [
    writeArchive(downloads, 'Fresh Pack.mcpack', { 'manifest.json': packManifest('Fresh Pack', randomUUID(), [1, 0, 0], randomUUID()) }),
    writeArchive(downloads, 'Stone Pack.mcpack', { 'manifest.json': packManifest('Stone Pack', randomUUID(), [1, 0, 0], randomUUID()), 'pack_icon.png': blockIcon([120, 120, 130]) }),
    writeArchive(downloads, 'Moss Pack.mcpack', { 'manifest.json': packManifest('Moss Pack', randomUUID(), [1, 0, 0], randomUUID()), 'pack_icon.png': blockIcon([90, 160, 80]) }),
  ];
  const older = writeArchive(downloads, 'Old Pack.mcpack', { 'manifest.json': packManifest('Old Pack', oldUuid, [1, 0, 0], randomUUID()), 'pack_icon.png': blockIcon([200, 90, 60]) });
  const readme = path.join(downloads, 'readme.txt');
  writeFileSync(readme, 'not a pack');
  const script = path.join(home, 'dialogs.json');
  writeFileSync(script, JSON.stringify([chosen]));

  const content = sampleContent();
  content.packs.push({ name: 'Old Pack', type: 'resource', uuid: oldUuid, version: [2, 0, 0], iconColor: [200, 90, 60], daysAgo: 2 });
  const served = await startServe(['--dialog-script', script], {}, { home, prepare: ({ appData }) => void prepareGameFolder(appData, content) });
  await markChangelogSeen(served);
  const commands: Array<{ name: string; body: string | null }> = [];
  page.on('request', (request) => {
    const match = /\/ipc\/([^?]+)/.exec(request.url());
    if (match) commands.push({ name: match[1], body: request.postData() });
  });
  const called = (from: number) => commands.slice(from).map((c) => c.name);
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));

  try {
    await page.goto(served.url);
    await page.evaluate(([key, value]) => localStorage.setItem(key, value), [HISTORY_KEY, JSON.stringify(earlierHistory())] as const);
    await page.reload();
    await openInstall(page);
    await expect(page.getByRole('heading', { name: 'Process Log' })).toBeVisible();
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('install-idle.png') });

    // Three chosen files on a log of 49 at the limit of 50: the two oldest entries go.
    let mark = commands.length;
    await page.getByRole('button', { name: 'Browse files' }).click();
    await expect(page.locator('.toast__message').getByText('Installed 3 targets', { exact: true })).toBeVisible({ timeout: 30_000 });
    expect(called(mark)).toEqual(expect.arrayContaining(['dialog_open_file', 'addons_install']));
    expect(called(mark)).not.toContain('addons_filter_installable_paths');
    // The keyboard is back where the install started, not at the top of the window.
    await expect(page.getByRole('button', { name: 'Browse files' })).toBeFocused();
    await expect(page.locator('.install-log__entry')).toHaveCount(50);
    const names = await rowNames(page);
    expect(names.slice(0, 4)).toEqual(['Moss Pack.mcpack', 'Stone Pack.mcpack', 'Fresh Pack.mcpack', 'old-48.mcpack']);
    expect(names.at(-1)).toBe('old-2.mcpack');
    await expect(page.locator('.install-log__entry').first()).toContainText('Pack \u00b7 Installed');
    // The header tells of this install, not of the whole log.
    await expect(page.locator('.install-log__summary')).toHaveText('Installed 3 targets');

    // Only the pack without an icon is offered one; its entry opened by itself.
    await expect(page.getByRole('img', { name: 'This pack is missing an icon' })).toHaveCount(1);
    const fresh = page.locator('.install-log__entry', { hasText: 'Fresh Pack.mcpack' });
    await expect(fresh.getByText('This pack is missing an icon', { exact: true })).toBeVisible();
    const picture = await iconData(page);
    await page.mouse.move(0, 0);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('install-results.png') });

    // The log, its open entries and the suggested picture come back after a reload.
    await page.reload();
    await openInstall(page);
    await expect(page.locator('.install-log__entry')).toHaveCount(50);
    expect((await rowNames(page)).slice(0, 3)).toEqual(['Moss Pack.mcpack', 'Stone Pack.mcpack', 'Fresh Pack.mcpack']);
    expect(await iconData(page)).toBe(picture);

    // Adding the icon writes exactly that picture into the installed pack, once.
    const packPath = await page.evaluate((key) => {
      const history = JSON.parse(localStorage.getItem(key) ?? '{}');
      const entry = history.logEntries.find((e: { file: { sourceName: string } }) => e.file.sourceName === 'Fresh Pack.mcpack');
      return entry.file.installedItems[0].packPath as string;
    }, HISTORY_KEY);
    await page.getByRole('button', { name: 'Add icon' }).click();
    await expect(page.getByText('Icon added to the pack.')).toBeVisible();
    await expect(page.getByRole('img', { name: 'This pack is missing an icon' })).toHaveCount(0);
    expect(readFileSync(path.join(packPath, 'pack_icon.png'))).toEqual(Buffer.from(picture.slice(picture.indexOf(',') + 1), 'base64'));
    await expect(invoke(served, 'addons_write_pack_icon', { packPath, base64Png: picture.slice(picture.indexOf(',') + 1) })).rejects.toThrow('Pack already has an icon');

    // A drop of text files only: checked, refused, nothing installed.
    mark = commands.length;
    await dropPaths(page, [readme]);
    await expect(page.getByText('No valid addon files or folders found. Supported: .mcpack, .mcaddon, .mcworld, .mctemplate, .zip, or folders')).toBeVisible();
    expect(called(mark)).toContain('addons_filter_installable_paths');
    expect(called(mark)).not.toContain('addons_install');
    await expect(page.locator('.install-log__entry')).toHaveCount(50);

    // An older version asks first; cancelling keeps the newer one: the user's choice, no failure.
    await dropPaths(page, [readme, older]);
    const dialog = page.getByRole('dialog');
    await expect(dialog.getByText('Install older versions?')).toBeVisible();
    await expect(dialog.getByText('2.0.0 -> 1.0.0')).toBeVisible();
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('install-downgrade.png') });
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await expect(page.getByText('Cancelled installing older addon versions.')).toBeVisible();
    const kept = page.locator('.install-log__entry').first();
    await expect(kept).toContainText('Old Pack.mcpack');
    await expect(kept.locator('.install-log__status')).toHaveClass(/--skipped/);
    await expect(kept).toContainText('Kept the newer version 2.0.0 that is installed; version 1.0.0 was not installed.');
    await expect(kept.getByRole('button', { name: 'Report problem' })).toHaveCount(0);
    await kept.getByRole('button', { name: 'Details' }).click();
    await expect(kept).not.toContainText(oldUuid);
    await expect(page.locator('.install-log__summary')).toHaveText('Installed 0 targets');

    // Confirming installs it again with downgrades allowed.
    mark = commands.length;
    await dropPaths(page, [older]);
    await dialog.getByRole('button', { name: 'Install Older Versions' }).click();
    await expect(page.locator('.toast__message').getByText('Installed 1 target', { exact: true })).toBeVisible({ timeout: 30_000 });
    const installs = commands.slice(mark).filter((c) => c.name === 'addons_install').map((c) => JSON.parse(c.body ?? '{}'));
    expect(installs).toEqual([
      { filePaths: [older], options: null },
      { filePaths: [older], options: { allowDowngrades: true } },
    ]);
    await expect(page.locator('.install-log__entry').first()).toContainText('Pack \u00b7 Downgraded');
    await page.mouse.move(0, 0);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('install-downgraded.png') });

    // The Add-ons page lists what was installed.
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Addons' }).click();
    await expect(page.getByText('Fresh Pack', { exact: true }).first()).toBeVisible({ timeout: 20_000 });
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('addons-after-install.png') });
    expect(errors).toEqual([]);
  } finally {
    await stopServe(served);
  }
});

test('problems say what to do, in the interface language, and the log fits the window', async ({ page }, testInfo) => {
  test.setTimeout(120_000);
  const home = mkdtempSync(path.join(tmpdir(), 'tessaline-e2e-'));
  const downloads = path.join(home, 'downloads');
  mkdirSync(downloads, { recursive: true });
  const whole = zipArchive({ 'manifest.json': packManifest('Cut Pack', randomUUID(), [1, 0, 0], randomUUID()), 'pack_icon.png': blockIcon([90, 90, 200]) });
  const cut = path.join(downloads, 'Cut Pack.mcpack');
  writeFileSync(cut, whole.subarray(0, Math.floor(whole.length / 2)));
  const companion = randomUUID();
  const needy = writeArchive(downloads, 'Needy Pack.mcpack', {
    'manifest.json': JSON.stringify({
      format_version: 2,
      header: { name: 'Needy Pack', description: 'needs a friend', uuid: randomUUID(), version: [1, 0, 0], min_engine_version: [1, 20, 0] },
      modules: [{ type: 'data', uuid: randomUUID(), version: [1, 0, 0] }],
      dependencies: [{ uuid: companion, version: [1, 0, 0] }],
    }),
    'pack_icon.png': blockIcon([200, 200, 90]),
  });
  const notes = writeArchive(downloads, 'Notes.zip', { 'readme.txt': 'just text' });
  const served = await startServe([], {}, { home, prepare: ({ appData }) => void prepareGameFolder(appData) });
  await markChangelogSeen(served);
  try {
    await page.goto(served.url);
    await openInstall(page);
    await dropPaths(page, [cut, needy, notes]);
    const entry = (name: string) => page.locator('.install-log__entry', { hasText: name });
    await expect(entry('Cut Pack.mcpack')).toContainText('The file is damaged or incomplete: download it again.', { timeout: 30_000 });
    await entry('Needy Pack.mcpack').getByRole('button', { name: 'Details' }).click();
    await expect(entry('Needy Pack.mcpack')).toContainText(`Needy Pack needs a companion pack that is not installed (its ID: ${companion}). Get it from the same download page and install it.`);
    await expect(entry('Notes.zip')).toContainText('No Minecraft: Bedrock Edition pack or world was found in it: check that you downloaded the Bedrock Edition version.');
    await expect(page.locator('.install-log__summary')).toHaveText('Installed 1 target with 3 files needing attention');
    for (const [width, height] of [
      [1440, 900],
      [1024, 640],
    ]) {
      await page.setViewportSize({ width, height });
      // Each problem line is read whole, not cut off.
      for (const line of await page.locator('.install-log__meta').all()) expect(await line.evaluate((el) => el.scrollWidth <= el.clientWidth)).toBe(true);
      await page.locator('.install-log').scrollIntoViewIfNeeded();
      await page.mouse.move(0, 0);
      await settleAnimations(page);
      await page.screenshot({ path: testInfo.outputPath(`install-problems-${width}x${height}.png`) });
    }

    // The same log in German.
    await invoke(served, 'settings_set', { key: 'language', value: 'de' });
    await page.reload();
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Installieren' }).click();
    await expect(entry('Cut Pack.mcpack')).toContainText('Die Datei ist beschädigt oder unvollständig: Lade sie erneut herunter.');
    await expect(entry('Needy Pack.mcpack')).toContainText(`Needy Pack braucht ein Begleitpaket, das nicht installiert ist (seine ID: ${companion}).`);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('install-problems-de-1024x640.png') });
  } finally {
    await stopServe(served);
  }
});

test('in German each coded installer problem reads in German', async ({ page }, testInfo) => {
  test.setTimeout(120_000);
  const home = mkdtempSync(path.join(tmpdir(), 'tessaline-e2e-'));
  const downloads = path.join(home, 'downloads');
  mkdirSync(downloads, { recursive: true });
  // A pack inside a world's archive, and a pack whose manifest is not JSON.
  const misnamed = writeArchive(downloads, 'Sky Textures.mcworld', {
    'manifest.json': packManifest('Sky Textures', randomUUID(), [1, 0, 0], randomUUID()),
    'pack_icon.png': blockIcon([90, 160, 220]),
  });
  const broken = writeArchive(downloads, 'Broken Pack.mcpack', { 'manifest.json': '{ "format_version": 2, "header": ', 'pack_icon.png': blockIcon([200, 90, 90]) });
  const served = await startServe([], {}, { home, prepare: ({ appData }) => void prepareGameFolder(appData) });
  try {
    await markChangelogSeen(served);
    await invoke(served, 'settings_set', { key: 'language', value: 'de' });
    await page.goto(served.url);
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Installieren' }).click();
    await expect(page.getByRole('heading', { name: 'Installieren', level: 1 })).toBeVisible();
    await dropPaths(page, [misnamed, broken]);
    const entry = (name: string) => page.locator('.install-log__entry', { hasText: name });
    await expect(entry('Sky Textures.mcworld')).toContainText(
      'Der Inhalt passt nicht zur Dateiendung .mcworld: Lade die Datei erneut herunter oder hol dir die richtige Datei beim Ersteller.',
      { timeout: 30_000 },
    );
    await expect(entry('Broken Pack.mcpack')).toContainText('Ein Paket oder eine Welt darin hat ein beschädigtes oder unvollständiges Manifest');
    for (const name of ['Sky Textures.mcworld', 'Broken Pack.mcpack']) {
      await entry(name).getByRole('button', { name: 'Einzelheiten' }).click();
      // Nothing of the installer's English is left, on the row or under Details.
      await expect(entry(name)).not.toContainText(/This \.mcworld file contains|manifest|Unknown manifest problem|No valid packs/);
    }
    await page.locator('.install-log').scrollIntoViewIfNeeded();
    await page.mouse.move(0, 0);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('install-coded-problems-de.png') });
  } finally {
    await stopServe(served);
  }
});

test('a skin picture dropped or chosen here says where skins are imported', async ({ page }) => {
  const home = mkdtempSync(path.join(tmpdir(), 'tessaline-e2e-'));
  const picture = path.join(home, 'Sir Red.png');
  writeFileSync(picture, Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64'));
  const cases = [
    { language: 'en', install: 'Install', browse: 'Browse files', text: 'Skin images are not installed here: import them at Skins → Import from File.' },
    { language: 'de', install: 'Installieren', browse: 'Dateien wählen', text: 'Skin-Bilder werden nicht hier installiert: Importiere sie unter Skins → Aus Datei importieren.' },
  ];
  // The file dialog answers with the picture, once for each language.
  const script = path.join(home, 'dialogs.json');
  writeFileSync(script, JSON.stringify(cases.map(() => [picture])));
  const served = await startServe(['--dialog-script', script], {}, { home });
  await markChangelogSeen(served);
  try {
    for (const { language, install, browse, text } of cases) {
      await invoke(served, 'settings_set', { key: 'language', value: language });
      await page.goto(served.url);
      await page.locator('.sidebar__nav').getByRole('link', { name: install }).click();
      await expect(page.locator('.drop-zone')).toBeVisible();
      await dropPaths(page, [picture]);
      await expect(page.locator('.toast--error', { hasText: text })).toBeVisible();
      await expect(page.locator('.toast', { hasText: /No valid addon|Keine gültigen/ })).toHaveCount(0);

      await page.locator('.toast--error', { hasText: text }).locator('.toast__close').click();
      await expect(page.locator('.toast--error', { hasText: text })).toHaveCount(0);
      await page.locator('.drop-zone__action-btn', { hasText: browse }).click();
      await expect(page.locator('.toast--error', { hasText: text })).toHaveCount(1);
      // Nothing went to the installer: no log entry calls the picture unsupported.
      await expect(page.locator('.install-log')).toHaveCount(0);
    }
  } finally {
    await stopServe(served);
  }
});

// How a text is laid out: the second of its first two letters left of the first reads right to
// left. `from` picks the letters at the start of `word` when given, else the text's first ones.
async function readsRightToLeft(element: Locator, word?: string): Promise<boolean> {
  return element.evaluate((root, wanted) => {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent ?? '';
      const at = wanted ? text.indexOf(wanted) : text.search(/\S/);
      if (at < 0) continue;
      const range = document.createRange();
      const left = (index: number) => {
        range.setStart(node!, index);
        range.setEnd(node!, index + 1);
        return range.getBoundingClientRect().left;
      };
      return left(at + 1) < left(at);
    }
    throw new Error(`no text ${wanted ?? ''} in ${root.outerHTML.slice(0, 80)}`);
  }, word);
}

test('in Arabic each text reads in its own direction inside a left-to-right page', async ({ page }) => {
  const home = mkdtempSync(path.join(tmpdir(), 'tessaline-e2e-'));
  const notes = path.join(home, 'notes.txt');
  writeFileSync(notes, 'not a pack');
  const script = path.join(home, 'dialogs.json');
  writeFileSync(script, JSON.stringify([[notes]]));
  const served = await startServe(['--dialog-script', script], {}, { home });
  try {
    await markChangelogSeen(served);
    await invoke(served, 'settings_set', { key: 'language', value: 'ar' });
    await page.goto(`${served.url.split('#')[0]}#/install`);
    const title = page.locator('.page-header__title');
    await expect(title).toHaveText('التثبيت');

    // The layout stays left to right: the sidebar on the left, the document's direction ltr.
    expect(await page.evaluate(() => document.documentElement.dir)).toBe('ltr');
    const sidebar = await page.locator('.sidebar').boundingBox();
    const heading = await title.boundingBox();
    expect(sidebar!.x + sidebar!.width).toBeLessThanOrEqual(heading!.x);

    for (const text of [title, page.locator('.drop-zone__title'), page.locator('.drop-zone__subtitle'), page.locator('.drop-zone__action-btn').first()])
      expect(await readsRightToLeft(text), await text.innerText()).toBe(true);
    // A file type stays whole: its dot before its name.
    const formats = page.locator('.drop-zone__format', { hasText: '.mcpack' });
    expect(await readsRightToLeft(formats, '.mcpack')).toBe(false);

    // A sentence that names file types reads right to left, with each type whole.
    await page.locator('.drop-zone__action-btn').first().click();
    const issue = page.locator('.install-log__entry').getByText(/لا يمكن تثبيت هذا النوع من الملفات/);
    await expect(issue).toBeVisible();
    expect(await readsRightToLeft(issue)).toBe(true);
    for (const type of ['.mcpack', '.mcaddon', '.zip']) expect(await readsRightToLeft(issue, type), type).toBe(false);
    // The row under the file's name reads from the right: what happened, then when.
    const meta = page.locator('.install-log__meta').first();
    const said = await meta.locator('.install-log__entry-summary').boundingBox();
    const when = await meta.locator('time').boundingBox();
    expect(said!.x, 'the outcome stands right of the time').toBeGreaterThan(when!.x);
  } finally {
    await stopServe(served);
  }
});
