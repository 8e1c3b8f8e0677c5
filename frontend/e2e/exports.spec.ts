// Exporting packs and worlds through the serve host; the save and folder dialogs answer from a
// script file.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Page } from '@playwright/test';

import { prepareGameFolder, sampleContent, type GameFolder } from './gameFolder';
import { expect, markChangelogSeen, startServe, stopServe, test, type ServedApp } from './serve';

// The program on the sample game folder with three worlds; `answers` are the dialogs' answers in order.
async function startWithDialogs(answers: Array<string[] | null>): Promise<ServedApp & { game: GameFolder; exports: string }> {
  const home = mkdtempSync(path.join(tmpdir(), 'tessaline-e2e-'));
  const exports = path.join(home, 'exports');
  mkdirSync(exports, { recursive: true });
  const script = path.join(home, 'dialogs.json');
  writeFileSync(script, JSON.stringify(answers.map((answer) => answer?.map((p) => path.join(exports, p)) ?? null)));
  const content = sampleContent();
  content.worlds.push({ name: 'Nether Run', daysAgo: 3 });
  let game: GameFolder | undefined;
  const app = await startServe(['--dialog-script', script], {}, { home, prepare: ({ appData }) => void (game = prepareGameFolder(appData, content)) });
  await markChangelogSeen(app);
  return { ...app, game: game!, exports };
}

// The entry names of an archive as unzip lists them.
function archiveEntries(file: string): string[] {
  const listing = execFileSync('unzip', ['-Z1', file], { encoding: 'utf8' });
  return listing.split('\n').filter(Boolean).sort();
}

async function openPage(page: Page, app: ServedApp, link: string): Promise<void> {
  await page.goto(app.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
  await page.locator('.sidebar__nav').getByRole('link', { name: link, exact: true }).click();
}

test('"Export as .mcpack" in the detail panel writes the archive chosen in the save dialog', async ({ page }, testInfo) => {
  const app = await startWithDialogs([['Crisp Textures.mcpack']]);
  try {
    await openPage(page, app, 'Addons');
    await page.locator('.addon-card', { hasText: 'Crisp Textures' }).click();
    const panel = page.locator('.detail-panel');
    await expect(panel.locator('.detail-panel__name')).toHaveText('Crisp Textures');
    await panel.getByRole('button', { name: 'Export as .mcpack' }).click();
    await expect(page.locator('.toast--success', { hasText: 'Exported "Crisp Textures"' })).toBeVisible();
    await page.screenshot({ path: testInfo.outputPath('addon-exported.png') });

    const written = path.join(app.exports, 'Crisp Textures.mcpack');
    expect(archiveEntries(written)).toEqual(['manifest.json', 'pack_icon.png']);
    expect(readdirSync(app.exports)).toEqual(['Crisp Textures.mcpack']);
  } finally {
    await stopServe(app);
  }
});

// Removes `target` from the disk once the page has sent `command`, before the program reads it: the
// item was listed and chosen, and the folder watcher cannot take it out of the page first, however
// long the click takes on a busy machine.
async function removeOnceSent(page: Page, command: string, target: string): Promise<void> {
  await page.route(
    `**/ipc/${command}`,
    async (route) => {
      rmSync(target, { recursive: true, force: true });
      await route.continue();
    },
    { times: 1 },
  );
}

test('a bulk world export into the chosen folder counts the world that is gone as failed', async ({ page }, testInfo) => {
  const app = await startWithDialogs([[''], null]);
  try {
    await openPage(page, app, 'Worlds');
    await expect(page.locator('.world-card')).toHaveCount(3);
    await page.getByRole('button', { name: 'Select', exact: true }).click();
    for (const name of ['Island Survival', 'Creative Plots', 'Nether Run']) await page.locator('.world-card', { hasText: name }).click();
    const bar = page.locator('.bulk-action-bar');
    await expect(bar.locator('.bulk-action-bar__count')).toHaveText('3 selected');

    // One world goes from the disk after it was listed and chosen.
    const gone = app.game.worlds.find((world) => world.name === 'Creative Plots')!;
    const sent = page.waitForRequest((request) => request.url().endsWith('/ipc/worlds_bulk_export'));
    await removeOnceSent(page, 'worlds_bulk_export', gone.path);
    await bar.getByRole('button', { name: /Export \(3\)/ }).click();
    expect((JSON.parse((await sent).postData() ?? '{}') as { worlds: unknown[] }).worlds).toHaveLength(3);
    await expect(page.locator('.toast--error', { hasText: 'Exported 2, failed 1' })).toBeVisible();
    await page.screenshot({ path: testInfo.outputPath('worlds-bulk-exported.png') });

    expect(readdirSync(app.exports).sort()).toEqual(['Island Survival.mcworld', 'Nether Run.mcworld']);
    const entries = archiveEntries(path.join(app.exports, 'Nether Run.mcworld'));
    expect(entries).toContain('level.dat');
    expect(entries).toContain('levelname.txt');

    // Cancelling the folder dialog writes nothing and says nothing.
    await page.getByRole('button', { name: 'Select', exact: true }).click();
    await page.locator('.world-card', { hasText: 'Nether Run' }).click();
    const reply = page.waitForResponse((response) => response.url().endsWith('/ipc/worlds_bulk_export'));
    await page.locator('.bulk-action-bar').getByRole('button', { name: /Export \(1\)/ }).click();
    expect(await (await reply).json()).toEqual({ success: false, exported: 0, failed: 0 });
    expect(readdirSync(app.exports)).toHaveLength(2);
  } finally {
    await stopServe(app);
  }
});
