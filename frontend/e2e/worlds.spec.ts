import { randomUUID } from 'node:crypto';
import { readFileSync, utimesSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import type { Page } from '@playwright/test';

import { prepareGameFolder, sampleContent, type GameFolder } from './gameFolder';
import { watchNextToast } from './toasts';
import { expect, invoke, markChangelogSeen, settleAnimations, startServe, stopServe, test, type ServedApp } from './serve';

const CRISP = randomUUID();
const MISSING = 'a1b2c3d4-0000-4000-8000-00000000dead';

// The sample packs, and two worlds: one that applies an installed pack and one whose pack is
// gone from this computer (with the game's subpack choice in its entry).
function content() {
  const sample = sampleContent();
  sample.packs = sample.packs.map((pack) => (pack.name === 'Crisp Textures' ? { ...pack, uuid: CRISP } : pack));
  sample.worlds = [
    {
      name: 'Island Survival',
      daysAgo: 0.1,
      tags: [
        ['Time', ['long', 1_728_000n]],
        ['falldamage', ['byte', 1]],
        ['hasBeenLoadedInCreative', ['byte', 0]],
        ['texturePacksRequired', ['byte', 0]],
      ],
      resourcePacks: [
        { pack_id: CRISP, version: [1, 0, 0] },
        { pack_id: MISSING, version: [2, 1, 0], subpack: 'high' },
      ],
    },
    { name: 'Creative Plots', gameType: 1, daysAgo: 12 },
  ];
  return sample;
}

async function startWithWorlds(): Promise<ServedApp & { game: GameFolder }> {
  let game: GameFolder | undefined;
  const app = await startServe([], {}, { prepare: ({ appData }) => void (game = prepareGameFolder(appData, content())) });
  await markChangelogSeen(app);
  return { ...app, game: game! };
}

async function openWorlds(page: Page, app: ServedApp): Promise<void> {
  await page.goto(app.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
  await page.locator('.sidebar__nav').getByRole('link', { name: 'Worlds' }).click();
  await expect(page.locator('.world-card')).toHaveCount(2);
}

const card = (page: Page, name: string) => page.locator('.world-card', { hasText: name });
const panel = (page: Page) => page.locator('.detail-panel--world');

type Entries = Record<string, { type: string; value: unknown }>;

// What level.dat holds now, read through the page's own bridge.
async function levelEntries(page: Page, worldPath: string): Promise<Entries> {
  return page.evaluate(async (p) => {
    const doc = (await window.api.readLevelDat(p)) as { parsed: { value: Entries } } | null;
    return doc ? doc.parsed.value : {};
  }, worldPath);
}

test.describe('the Worlds page', () => {
  let app: ServedApp & { game: GameFolder };
  test.beforeEach(async () => {
    app = await startWithWorlds();
  });
  test.afterEach(async () => {
    await stopServe(app);
  });

  test('lists the worlds, and the editor writes game mode, difficulty, spawn and game rules into level.dat', async ({ page }, testInfo) => {
    await openWorlds(page, app);
    await expect(page.locator('.worlds-stats__value').first()).toHaveText('2');
    await expect(card(page, 'Island Survival')).toContainText('Survival');
    await expect(card(page, 'Island Survival')).toContainText('Day 72');
    await expect(card(page, 'Creative Plots')).toContainText('Creative');
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('worlds-page.png') });

    await card(page, 'Island Survival').click();
    const detail = panel(page);
    await expect(detail.getByRole('heading', { name: 'Island Survival' })).toBeVisible();
    await expect(detail.locator('.detail-stat', { hasText: 'In-game day' })).toContainText('72');

    await detail.getByRole('button', { name: 'World Settings' }).click();
    await detail.getByRole('button', { name: 'Game Mode' }).click();
    await page.locator('.select-dropdown__item', { hasText: 'Creative' }).click();
    await expect(detail.getByText('switching to Creative mode permanently disables achievements')).toBeVisible();
    await detail.getByRole('button', { name: 'Difficulty' }).click();
    await page.locator('.select-dropdown__item', { hasText: 'Hard' }).click();
    await detail.getByLabel('Spawn X').fill('-120');
    await detail.getByLabel('Spawn Z').fill('340');
    await detail.getByRole('button', { name: 'Save Settings' }).click();
    await expect(page.locator('.toast--success', { hasText: 'World settings saved' })).toHaveCount(1);

    await detail.getByRole('button', { name: /^Game Rules/ }).click();
    await detail.locator('.nbt-row', { hasText: 'Fall Damage' }).locator('.toggle-switch').click();
    await detail.getByRole('button', { name: /^Cheats/ }).click();
    // The cycle, command and advanced rules show only with cheats on.
    await expect(detail.locator('.nbt-row', { hasText: 'Keep Inventory' })).toHaveCount(0);
    await detail.locator('.nbt-row', { hasText: 'Cheats Enabled' }).locator('.toggle-switch').click();
    await detail.locator('.nbt-row', { hasText: 'Keep Inventory' }).locator('.toggle-switch').click();

    const worldPath = app.game.worlds[0].path;
    await expect
      .poll(async () => {
        const level = await levelEntries(page, worldPath);
        return [level.GameType, level.Difficulty, level.SpawnX, level.SpawnZ, level.falldamage, level.commandsEnabled, level.cheatsEnabled, level.keepinventory];
      })
      .toEqual([
        { type: 'int', value: 1 },
        { type: 'int', value: 3 },
        { type: 'int', value: -120 },
        { type: 'int', value: 340 },
        { type: 'byte', value: 0 },
        { type: 'byte', value: 1 },
        { type: 'byte', value: 1 },
        { type: 'byte', value: 1 },
      ]);
    // Entries the editor does not touch stay as they were.
    const level = await levelEntries(page, worldPath);
    expect(level.LevelName).toEqual({ type: 'string', value: 'Island Survival' });
    expect(level.Time).toEqual({ type: 'long', value: [0, 1_728_000] });

    await detail.getByRole('button', { name: 'Technical Details' }).click();
    await expect(detail.locator('.detail-panel__meta-item', { hasText: 'In-Game Time' })).toContainText('1d');
    await expect(detail.locator('.detail-panel__meta-item', { hasText: 'Seed' })).toContainText('8675309');
    await settleAnimations(page);
    await detail.evaluate((element) => element.scrollTo(0, 0));
    await page.screenshot({ path: testInfo.outputPath('world-editor.png') });
    await detail.locator('.nbt-settings-card').last().scrollIntoViewIfNeeded();
    await page.screenshot({ path: testInfo.outputPath('world-editor-cheats.png') });
  });

  test('at 1024 wide the save notice keeps off the panel\'s actions', async ({ page }, testInfo) => {
    await page.setViewportSize({ width: 1024, height: 640 });
    await openWorlds(page, app);
    await card(page, 'Island Survival').click();
    const detail = panel(page);
    await detail.getByRole('button', { name: 'World Settings' }).click();
    await detail.getByLabel('Spawn X').fill('-12');
    const actions = ['Remove World', 'Open Folder', 'Export as .mcworld'].map((name) => detail.getByRole('button', { name }));
    // Scrolled to the end, the actions sit along the window's bottom edge; the notice lies over
    // none of them, and each takes a click where it is drawn.
    const notice = await watchNextToast(actions, 'World settings saved', { scrollToEnd: detail });
    await detail.getByRole('button', { name: 'Save Settings' }).click();
    expect(await notice.result).toEqual({ covered: [], unreached: [] });
    await page.screenshot({ path: testInfo.outputPath('world-actions-toast-1024.png') });
  });

  test('unsaved world settings are never dropped without asking; Escape closes a panel with nothing unsaved', async ({ page }) => {
    await openWorlds(page, app);
    const worldPath = app.game.worlds[0].path;
    await card(page, 'Island Survival').click();
    const detail = panel(page);
    await detail.getByRole('button', { name: 'World Settings' }).click();
    await detail.getByLabel('Spawn X').fill('-77');
    const ask = page.getByRole('dialog', { name: 'You have unsaved changes' });

    // The backdrop and the close button both ask; staying keeps the edit.
    const close = detail.getByRole('button', { name: 'Close' });
    for (const leave of ['backdrop', 'close button']) {
      if (leave === 'backdrop') await page.locator('.detail-panel-backdrop').click({ position: { x: 40, y: 400 } });
      else await close.click();
      await expect(ask).toBeVisible();
      await expect(ask.getByRole('button', { name: 'Stay on page' })).toBeFocused();
      await ask.getByRole('button', { name: 'Stay on page' }).click();
      await expect(ask).toHaveCount(0);
      await expect(detail.getByLabel('Spawn X')).toHaveValue('-77');
    }
    // Focus is back on what opened the question.
    await expect(close).toBeFocused();
    // Escape asks as well, and leaving drops the edit from the file's point of view: nothing written.
    await page.keyboard.press('Escape');
    await expect(ask).toBeVisible();
    await ask.getByRole('button', { name: 'Leave without saving' }).click();
    await expect(detail).toHaveCount(0);
    // The keyboard goes back to the card that opened the panel.
    await expect(card(page, 'Island Survival')).toBeFocused();
    expect((await levelEntries(page, worldPath)).SpawnX).not.toEqual({ type: 'int', value: -77 });

    // Saved edits leave nothing to ask about: Escape closes the panel at once.
    await card(page, 'Island Survival').click();
    await detail.getByRole('button', { name: 'World Settings' }).click();
    await detail.getByLabel('Spawn X').fill('-78');
    await detail.getByRole('button', { name: 'Save Settings' }).click();
    await expect(page.locator('.toast--success', { hasText: 'World settings saved' })).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(detail).toHaveCount(0);
    await expect(ask).toHaveCount(0);
    await expect(card(page, 'Island Survival')).toBeFocused();
    expect((await levelEntries(page, worldPath)).SpawnX).toEqual({ type: 'int', value: -78 });
  });

  test('a created world appears in the list', async ({ page }, testInfo) => {
    await openWorlds(page, app);
    await page.getByRole('button', { name: 'Create World' }).click();
    const dialog = page.getByRole('dialog', { name: 'Create New World' });
    await dialog.getByPlaceholder('My World (optional)').fill('Sky Realm');
    await dialog.getByPlaceholder('Random').fill(' 12345 ');
    await dialog.getByRole('button', { name: 'Game Mode' }).click();
    await page.locator('.select-dropdown__item', { hasText: 'Spectator' }).click();
    await expect(dialog.getByText('Achievements disabled')).toBeVisible();
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('create-world.png') });
    await dialog.getByRole('button', { name: 'Create World' }).click();

    await expect(dialog).toBeHidden();
    await expect(page.locator('.toast--success', { hasText: 'World created' })).toHaveCount(1);
    await expect(page.locator('.world-card')).toHaveCount(3);
    await expect(card(page, 'Sky Realm')).toContainText('Spectator');
    await card(page, 'Sky Realm').click();
    await panel(page).getByRole('button', { name: 'Technical Details' }).click();
    await expect(panel(page).locator('.detail-panel__meta-item', { hasText: 'Seed' })).toContainText('12345');
  });

  test("saving a world's packs keeps the entry of a pack that is not installed", async ({ page }, testInfo) => {
    await openWorlds(page, app);
    await card(page, 'Island Survival').click();
    const detail = panel(page);
    await expect(detail.getByText('Active Packs (2)')).toBeVisible();
    await expect(detail.locator('.world-detail__pack-item--clickable', { hasText: 'Crisp Textures' })).toBeVisible();
    await expect(detail.locator('.world-detail__pack-item', { hasText: MISSING })).toBeVisible();

    await detail.getByRole('button', { name: 'Manage' }).click();
    const picker = page.getByRole('dialog', { name: 'Manage World Packs' });
    await expect(picker.getByRole('option', { name: /Crisp Textures/ })).toHaveAttribute('aria-selected', 'true');
    // A uuid without an installed pack still counts as selected.
    await expect(picker.getByText('2 selected')).toBeVisible();
    await picker.getByRole('option', { name: /Smarter Villagers/ }).click();
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('pack-picker.png') });
    await picker.getByRole('button', { name: 'Save Packs' }).click();
    await expect(page.locator('.toast--success', { hasText: 'Updated packs for "Island Survival"' })).toHaveCount(1);
    await expect(detail.getByText('Active Packs (3)')).toBeVisible();

    const world = app.game.worlds[0].path;
    const smarter = app.game.packs.find((pack) => pack.name === 'Smarter Villagers')!;
    const read = (file: string) => JSON.parse(readFileSync(path.join(world, file), 'utf8'));
    expect(read('world_resource_packs.json')).toEqual([
      { pack_id: CRISP, version: [1, 0, 0] },
      { pack_id: MISSING, subpack: 'high', version: [2, 1, 0] },
    ]);
    expect(read('world_behavior_packs.json')).toEqual([{ pack_id: smarter.uuid, version: [1, 0, 0] }]);
  });
});

test('world cards write dates and sizes the way the interface language does', async ({ page }, testInfo) => {
  const app = await startServe([], {}, {
    prepare: ({ appData }) => {
      const game = prepareGameFolder(appData, content());
      const plots = game.worlds.find((world) => world.name === 'Creative Plots')!;
      // 2.5 KB more, so that the size has a decimal mark to write; kept at the world's age.
      const extra = path.join(plots.path, 'extra.bin');
      writeFileSync(extra, Buffer.alloc(2560));
      const old = new Date(Date.now() - 12 * 86_400_000);
      utimesSync(extra, old, old);
      utimesSync(plots.path, old, old);
    },
  });
  await markChangelogSeen(app);
  try {
    await invoke(app, 'settings_set', { key: 'language', value: 'de' });
    await page.goto(app.url);
    await expect(page.getByTestId('app-shell')).toBeVisible();
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Welten' }).click();
    await expect(page.locator('.world-card')).toHaveCount(2);
    const plots = card(page, 'Creative Plots');
    // "3. Dez. 2026", not "Dec 3, 2026"; "2,5 KB", not "2.5 KB".
    const twelveDaysAgo = new Date(Date.now() - 12 * 86_400_000);
    await expect(plots.locator('.addon-card__date')).toHaveText(new RegExp(`^${twelveDaysAgo.getDate()}\\. \\S+ ${twelveDaysAgo.getFullYear()}$`));
    await expect(plots.locator('.addon-card__size')).toHaveText(/^\d+,\d (KB|MB)$/);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('worlds-de.png') });
  } finally {
    await stopServe(app);
  }
});
