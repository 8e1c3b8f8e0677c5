// The Add-ons page through the serve host, on a prepared game folder.
import { randomUUID } from 'node:crypto';
import { existsSync, readdirSync } from 'node:fs';
import path from 'node:path';
import type { Page } from '@playwright/test';

import { prepareGameFolder, type GameFolder, type PackSpec, type WorldSpec } from './gameFolder';
import { expect, markChangelogSeen, settleAnimations, startServe, stopServe, test, type ServedApp } from './serve';

const PAIRS = ['Dungeon Loot', 'Sky Islands', 'Mob Overhaul', 'Farming Plus', 'Better Boats', 'Quest Board'];
const RESOURCE_SINGLES = ['Crisp Textures', 'Glowing Ores', 'Dark Mode UI', 'Soft Shadows', 'Retro Sounds'];
const BEHAVIOR_SINGLES = ['Smarter Villagers', 'Fast Leaves'];

const colour = (i: number): [number, number, number] => [60 + ((i * 47) % 180), 80 + ((i * 83) % 160), 70 + ((i * 29) % 170)];

// Twenty packs: six resource/behaviour pairs, seven single packs and a development pack; three
// worlds, two of which apply packs.
function libraryContent(): { packs: PackSpec[]; worlds: WorldSpec[] } {
  const packs: PackSpec[] = [];
  const ids: Record<string, string> = {};
  PAIRS.forEach((name, i) => {
    const rp = randomUUID();
    const bp = randomUUID();
    ids[`${name} RP`] = rp;
    ids[`${name} BP`] = bp;
    packs.push({
      name: `${name} RP`,
      type: 'resource',
      uuid: rp,
      iconColor: colour(i * 2),
      daysAgo: i + 1,
      description: name === 'Sky Islands' ? 'Floating Stone textures' : `Textures of ${name}`,
      minEngineVersion: [1, 20, 0],
      subpacks:
        name === 'Dungeon Loot'
          ? [
              { folder_name: 'low', name: 'Low detail', memory_tier: 0 },
              { folder_name: 'high', name: 'High detail\nwith shaders', memory_tier: 2 },
            ]
          : undefined,
    });
    packs.push({
      name: name,
      type: 'behavior',
      uuid: bp,
      dependsOn: rp,
      iconColor: colour(i * 2 + 1),
      daysAgo: i + 1,
      description: `Behaviour of ${name}`,
      minEngineVersion: name === 'Mob Overhaul' ? [1, 20, 10] : [1, 20, 0],
    });
  });
  RESOURCE_SINGLES.forEach((name, i) => {
    ids[name] = randomUUID();
    packs.push({ name, type: 'resource', uuid: ids[name], iconColor: i === 4 ? undefined : colour(20 + i), daysAgo: 8 + i });
  });
  BEHAVIOR_SINGLES.forEach((name, i) => packs.push({ name, type: 'behavior', iconColor: colour(30 + i), daysAgo: 14 + i }));
  packs.push({ name: 'Work In Progress', type: 'resource', development: true, daysAgo: 0 });
  return {
    packs,
    worlds: [
      { name: 'Island Survival', daysAgo: 0.1, resourcePacks: [ids['Mob Overhaul RP']], behaviorPacks: [ids['Mob Overhaul BP']] },
      { name: 'Creative Plots', gameType: 1, daysAgo: 12 },
      { name: 'Nether Run', daysAgo: 3, resourcePacks: [ids['Glowing Ores']] },
    ],
  };
}

async function startWith(content: { packs: PackSpec[]; worlds: WorldSpec[] }): Promise<ServedApp & { game: GameFolder }> {
  let game: GameFolder | undefined;
  const app = await startServe([], {}, { prepare: ({ appData }) => void (game = prepareGameFolder(appData, content)) });
  await markChangelogSeen(app);
  return { ...app, game: game! };
}

async function openAddons(page: Page, app: ServedApp): Promise<void> {
  await page.goto(app.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
  await page.locator('.sidebar').getByRole('link', { name: 'Addons', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'Addons', level: 1 })).toBeVisible();
  await expect(page.locator('.skeleton-addon-card')).toHaveCount(0);
}

const cards = (page: Page) => page.getByTestId('addon-card');
const cardNames = (page: Page) => page.locator('.addon-card__name').allInnerTexts();
const tab = (page: Page, name: string) => page.getByRole('tab', { name: new RegExp(`^${name}\\s*\\d+$`) });

test.describe('with twenty packs and three worlds', () => {
  let app: ServedApp & { game: GameFolder };
  test.beforeEach(async () => {
    app = await startWith(libraryContent());
  });
  test.afterEach(async () => {
    await stopServe(app);
  });

  test('the grid shows pair and pack cards with their icons; tabs, search and sort narrow and order it', async ({ page }, testInfo) => {
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await openAddons(page, app);

    await expect(cards(page)).toHaveCount(14);
    await expect(page.locator('.addon-card--pair')).toHaveCount(6);
    await expect(tab(page, 'Addons')).toContainText('6');
    await expect(tab(page, 'Resource Packs')).toContainText('12');
    await expect(tab(page, 'Behavior Packs')).toContainText('8');
    await expect(page.locator('.addons-stats')).toContainText('Total Size');

    // Icons come through the local-file handler and decode.
    const icons = page.locator('.addon-card img');
    await expect(icons).toHaveCount(6 * 2 + 4 + 2);
    await expect
      .poll(() => icons.evaluateAll((images) => images.filter((img) => (img as HTMLImageElement).naturalWidth === 16).length))
      .toBe(18);
    expect(await icons.first().getAttribute('src')).toContain('/local-file/icon?path=');
    // Cloud sync and the global pack list are not part of this build: no error notification.
    await expect(page.locator('.toast--error')).toHaveCount(0);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('addons-grid.png') });

    await tab(page, 'Addons').click();
    await expect(cards(page)).toHaveCount(6);
    await expect(page.locator('.addon-card--pair')).toHaveCount(6);

    await tab(page, 'Resource Packs').click();
    await expect(cards(page)).toHaveCount(12);
    // A pack of a pair appears on its own, marked as part of an add-on.
    await expect(page.locator('.addon-card', { hasText: 'Mob Overhaul RP' }).locator('.addon-card__linked-badge')).toBeVisible();

    await tab(page, 'All').click();
    await page.getByPlaceholder('Search', { exact: true }).fill('stone');
    await expect(cards(page)).toHaveCount(1);
    await expect(cards(page).first()).toContainText('Sky Islands');
    await page.getByPlaceholder('Search', { exact: true }).fill('no such pack');
    await expect(page.getByRole('heading', { name: 'No matching addons' })).toBeVisible();
    await page.getByPlaceholder('Search', { exact: true }).fill('');
    await expect(cards(page)).toHaveCount(14);

    await page.getByRole('button', { name: 'Sort' }).click();
    await page.getByRole('option', { name: 'A → Z' }).click();
    await expect(page.getByRole('button', { name: 'Sort' })).toContainText('Sort: A → Z');
    const names = await cardNames(page);
    expect(names).toEqual([...names].sort((a, b) => a.localeCompare(b)));
    expect(names[0]).toBe('Better Boats');

    await page.getByRole('button', { name: 'Sort' }).click();
    await page.getByRole('option', { name: 'Newest first' }).click();
    await expect(cards(page).first()).toContainText('Work In Progress');
    await page.getByText('Dev Packs').click();
    await expect(cards(page)).toHaveCount(13);
    await expect(page.locator('.addon-card', { hasText: 'Work In Progress' })).toHaveCount(0);
    expect(errors).toEqual([]);
  });

  test('the detail panel of a pair shows its figures, subpacks, worlds and manifest details', async ({ page }, testInfo) => {
    await openAddons(page, app);

    await page.locator('.addon-card', { hasText: 'Mob Overhaul' }).first().click();
    const panel = page.locator('.detail-panel');
    await expect(panel.locator('.detail-panel__name')).toHaveText('Mob Overhaul');
    // The resource pack needs 1.20.0, the behaviour pack 1.20.10.
    await expect(panel.locator('.detail-stat', { hasText: 'Minecraft' })).toContainText('1.20.10 or newer');
    await expect(panel.getByRole('heading', { name: 'Used in 1 World' })).toBeVisible();
    await expect(panel.getByRole('button', { name: 'Island Survival' })).toBeVisible();
    await panel.getByRole('button', { name: 'Technical Details' }).click();
    await expect(panel.locator('.detail-panel__meta')).toHaveCount(2);
    await expect(panel.locator('.detail-panel__meta').first()).toContainText('Manifest Format');
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('addons-pair-panel.png') });

    await page.locator('.detail-panel-backdrop').click({ position: { x: 40, y: 400 } });
    await expect(panel).toHaveCount(0);

    await page.locator('.addon-card', { hasText: 'Dungeon Loot' }).first().click();
    await panel.getByRole('button', { name: /Subpacks \(2\)/ }).click();
    // Reverse manifest order; a name over two lines shows its first line.
    await expect(panel.locator('.detail-panel__subpack-name')).toHaveText(['High detail', 'Low detail']);
    await expect(panel.locator('.detail-panel__subpack-item').first().locator('.detail-panel__subpack-tier-dot')).toHaveCount(2);
    await expect(panel.locator('.detail-panel__subpack-item').last().locator('.detail-panel__subpack-tier-dot')).toHaveCount(1);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('addons-subpacks.png') });
  });

  test('removing a selection asks first, moves the folders to the trash and the cards go', async ({ page }, testInfo) => {
    await openAddons(page, app);

    await page.getByRole('button', { name: 'Select', exact: true }).click();
    await page.locator('.addon-card', { hasText: 'Better Boats' }).first().click();
    await page.locator('.addon-card', { hasText: 'Crisp Textures' }).click();
    await page.locator('.addon-card', { hasText: 'Fast Leaves' }).click();
    await expect(page.locator('.bulk-action-bar__count')).toHaveText('3 selected');
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('addons-selection.png') });

    await page.locator('.bulk-action-bar').getByRole('button', { name: /Delete \(3\)/ }).click();
    const dialog = page.getByRole('dialog', { name: 'Remove 3 Addons' });
    await expect(dialog).toContainText('Are you sure you want to remove 3 addons?');
    await page.screenshot({ path: testInfo.outputPath('addons-bulk-confirm.png') });
    const request = page.waitForRequest((r) => r.url().endsWith('/ipc/addons_bulk_remove'));
    await dialog.getByRole('button', { name: 'Remove All' }).click();
    const sent = JSON.parse((await request).postData() ?? '{}') as { addonPaths: string[] };
    const removed = app.game.packs.filter((p) => ['Better Boats RP', 'Better Boats', 'Crisp Textures', 'Fast Leaves'].includes(p.name));
    expect([...sent.addonPaths].sort()).toEqual(removed.map((p) => p.path).sort());

    await expect(page.locator('.toast--success', { hasText: 'Removed 3 addons' })).toBeVisible();
    await expect(cards(page)).toHaveCount(11);
    await expect(page.locator('.addon-card', { hasText: 'Crisp Textures' })).toHaveCount(0);
    await expect(page.locator('.bulk-action-bar')).toHaveCount(0);
    for (const pack of removed) expect(existsSync(pack.path)).toBe(false);
    const trash = readdirSync(path.join(app.home, 'data', 'Trash', 'files'));
    expect(trash.sort()).toEqual(removed.map((p) => path.basename(p.path)).sort());
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('addons-after-removal.png') });
  });
});

test('with 150 add-ons the page controls reach entries 101 to 150, and shift-click selects across pages', async ({ page }, testInfo) => {
  const names = Array.from({ length: 150 }, (_, i) => `Pack ${String(i + 1).padStart(3, '0')}`);
  const app = await startWith({ packs: names.map((name) => ({ name, type: 'resource' as const })), worlds: [] });
  try {
    await openAddons(page, app);
    await page.getByRole('button', { name: 'Sort' }).click();
    await page.getByRole('option', { name: 'A → Z' }).click();
    await expect(cards(page)).toHaveCount(100);
    const pager = page.locator('.marketplace-pagination');
    await expect(pager).toContainText('Showing 1–100 of 150');

    await page.getByRole('button', { name: 'Select', exact: true }).click();
    await page.locator('.addon-card', { hasText: 'Pack 095' }).click();
    await pager.getByRole('button', { name: '2', exact: true }).click();
    await expect(pager).toContainText('Showing 101–150 of 150');
    await expect(cards(page)).toHaveCount(50);
    expect((await cardNames(page)).at(0)).toBe('Pack 101');
    expect((await cardNames(page)).at(-1)).toBe('Pack 150');

    await page.locator('.addon-card', { hasText: 'Pack 105' }).click({ modifiers: ['Shift'] });
    await expect(page.locator('.bulk-action-bar__count')).toHaveText('11 selected');
    await expect(page.locator('.addon-card--selected')).toHaveCount(5);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('addons-page-two.png') });
    await pager.getByRole('button', { name: 'Prev' }).click();
    await expect(page.locator('.addon-card--selected')).toHaveCount(6);
  } finally {
    await stopServe(app);
  }
});
