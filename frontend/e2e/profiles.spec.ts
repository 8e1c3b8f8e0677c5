import { readFileSync } from 'node:fs';
import path from 'node:path';
import type { Page } from '@playwright/test';

import { prepareGameFolder, sampleContent, type GameFolder } from './gameFolder';
import { expect, invoke, markChangelogSeen, settleAnimations, startServe, stopServe, test, type ServedApp } from './serve';

const GHOST = 'a1b2c3d4-0000-4000-8000-00000000beef';
// A behaviour pack that a resource pack of the game folder is made for and that is not installed.
const ABSENT_BP = 'b2c3d4e5-0000-4000-8000-00000000cafe';

type Served = ServedApp & { game: GameFolder };

async function start(): Promise<Served> {
  let game: GameFolder | undefined;
  const app = await startServe([], {}, { prepare: ({ appData }) => void (game = prepareGameFolder(appData)) });
  await markChangelogSeen(app);
  return { ...app, game: game! };
}

async function openProfiles(page: Page, app: ServedApp): Promise<void> {
  await page.goto(app.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
  await page.locator('.sidebar__nav').getByRole('link', { name: 'Profiles' }).click();
  await expect(page.locator('.profiles-sidebar__count')).toBeVisible();
}

const toast = (page: Page, text: string) => page.locator('.toast', { hasText: text });
const card = (page: Page, name: string) => page.locator('.profile-card', { hasText: name });
const editor = (page: Page) => page.locator('.profiles-editor');

function packOf(app: Served, name: string) {
  const pack = app.game.packs.find((entry) => entry.name === name)!;
  return { uuid: pack.uuid, name: pack.name, type: pack.type, version: [1, 0, 0] };
}

function worldFiles(app: Served, worldName: string) {
  const world = app.game.worlds.find((entry) => entry.name === worldName)!.path;
  const read = (file: string) => JSON.parse(readFileSync(path.join(world, file), 'utf8'));
  return { resource: () => read('world_resource_packs.json'), behavior: () => read('world_behavior_packs.json') };
}

async function chooseWorld(page: Page, worldName: string, screenshot?: string) {
  const dialog = page.getByRole('dialog', { name: 'Apply Profile to World' });
  await dialog.locator('.select-dropdown__trigger').click();
  if (screenshot) {
    await settleAnimations(page);
    await page.screenshot({ path: screenshot });
  }
  await dialog.getByRole('option', { name: worldName }).click();
  await expect(dialog.locator('.select-dropdown__trigger')).toContainText(worldName);
  return dialog;
}

test.describe('the Profiles page', () => {
  let app: Served;
  test.beforeEach(async () => {
    app = await start();
  });
  test.afterEach(async () => {
    await stopServe(app);
  });

  test('creates, saves, duplicates and deletes a profile', async ({ page }, testInfo) => {
    await openProfiles(page, app);
    await expect(page.getByText('No profiles yet')).toBeVisible();
    await expect(page.getByText('No profile selected')).toBeVisible();
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('profiles-empty.png') });

    await page.locator('.profiles-sidebar__new').click();
    const name = editor(page).getByPlaceholder('e.g. Survival Overhaul, PvP Setup...');
    await expect(name).toBeFocused();
    await name.fill('   ');
    await editor(page).getByRole('button', { name: 'Create Profile' }).click();
    await expect(toast(page, 'Profile name is required')).toHaveCount(1);
    expect(await invoke(app, 'profiles_list')).toEqual([]);

    await name.fill('Survival Plus');
    await editor(page).getByPlaceholder('Describe what this profile is for...').fill('Daily world');
    await expect(card(page, 'Survival Plus')).toContainText('Unsaved');
    await editor(page).getByRole('button', { name: 'Add Packs' }).click();
    const picker = page.getByRole('dialog', { name: 'Add Packs to Profile' });
    await picker.getByRole('option', { name: /Crisp Textures/ }).click();
    await picker.getByRole('option', { name: /Smarter Villagers/ }).click();
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('new-profile-picker.png') });
    await picker.getByRole('button', { name: 'Add 2 Packs' }).click();
    await expect(editor(page).locator('.profiles-pack-item')).toHaveCount(2);
    await expect(editor(page).getByText('1 resource · 1 behavior')).toBeVisible();
    await editor(page).getByRole('button', { name: 'Create Profile' }).click();
    await expect(toast(page, 'Profile "Survival Plus" created')).toHaveCount(1);
    await expect(card(page, 'Survival Plus')).toContainText('2 packs');
    await expect(page.locator('.profiles-sidebar__count')).toHaveText('1');
    const [stored] = (await invoke(app, 'profiles_list')) as Array<{ name: string; description: string; packs: unknown[] }>;
    expect(stored).toMatchObject({ name: 'Survival Plus', description: 'Daily world', packs: [packOf(app, 'Crisp Textures'), packOf(app, 'Smarter Villagers')] });
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('profile-created.png') });

    await editor(page).getByPlaceholder('Describe what this profile is for...').fill('Daily survival world');
    await expect(editor(page).getByText('(unsaved)')).toBeVisible();
    await editor(page).getByRole('button', { name: 'Save', exact: true }).click();
    await expect(toast(page, 'Profile "Survival Plus" saved')).toHaveCount(1);
    await expect(editor(page).getByText('(unsaved)')).toHaveCount(0);

    await editor(page).getByRole('button', { name: 'Duplicate' }).click();
    await expect(toast(page, 'Duplicated as "Survival Plus (Copy)"')).toHaveCount(1);
    await expect(page.locator('.profile-card--active')).toContainText('Survival Plus (Copy)');
    await expect(page.locator('.profiles-editor__title')).toHaveText('Survival Plus (Copy)');

    await page.getByPlaceholder('Search profiles...').fill('copy');
    await expect(page.locator('.profile-card')).toHaveCount(1);
    await page.getByPlaceholder('Search profiles...').fill('nothing like this');
    await expect(page.getByText('No profiles match')).toBeVisible();
    await page.getByPlaceholder('Search profiles...').fill('');

    await editor(page).locator('.profiles-danger-zone').getByRole('button', { name: 'Delete' }).click();
    const confirm = page.getByRole('dialog', { name: 'Delete Profile' });
    await expect(confirm).toContainText('Are you sure you want to delete Survival Plus (Copy)? This cannot be undone.');
    await confirm.getByRole('button', { name: 'Delete' }).click();
    await expect(toast(page, 'Profile "Survival Plus (Copy)" deleted')).toHaveCount(1);
    await expect(page.getByText('No profile selected')).toBeVisible();
    await expect(page.locator('.profile-card')).toHaveCount(1);
    expect(((await invoke(app, 'profiles_list')) as Array<{ name: string }>).map((p) => p.name)).toEqual(['Survival Plus']);
  });

  test("applies a profile to a world's pack lists, leaving out missing packs when asked and saving edits first", async ({ page }, testInfo) => {
    const crisp = packOf(app, 'Crisp Textures');
    const smarter = packOf(app, 'Smarter Villagers');
    await invoke(app, 'profiles_create', {
      name: 'Adventure Set',
      description: 'For the islands',
      packs: [crisp, { uuid: GHOST, name: 'Ghost Pack', type: 'resource', version: [2, 0, 0] }, smarter],
      iconSeed: 12345,
    });
    await openProfiles(page, app);
    await card(page, 'Adventure Set').click();
    const missingRow = editor(page).locator('.profiles-pack-item--missing');
    // Until the library has been read every pack of the profile reads as missing.
    await expect(missingRow).toHaveCount(1);
    await expect(missingRow).toContainText('Ghost Pack');
    await expect(missingRow).toContainText('Missing');
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('profile-editor.png') });

    await editor(page).getByRole('button', { name: 'Apply to World' }).click();
    let dialog = await chooseWorld(page, 'Creative Plots', testInfo.outputPath('apply-world-menu.png'));
    await expect(dialog).toContainText('2 resource packs and 1 behavior pack will be applied.');
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('apply-dialog.png') });
    await dialog.getByRole('button', { name: 'Apply Profile' }).click();

    const missing = page.getByRole('dialog', { name: 'Some packs are not installed' });
    await expect(missing.locator('.profiles-missing-packs__item')).toHaveCount(1);
    await expect(missing.locator('.profiles-missing-packs__item')).toContainText('RP');
    await expect(missing.locator('.profiles-missing-packs__item')).toContainText('Ghost Pack');
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('missing-packs.png') });
    await missing.getByRole('button', { name: 'Apply installed subset' }).click();
    await expect(toast(page, 'Applied "Adventure Set" to world')).toHaveCount(1);
    await expect(missing).toHaveCount(0);
    const plots = worldFiles(app, 'Creative Plots');
    expect(plots.resource()).toEqual([{ pack_id: crisp.uuid, version: [1, 0, 0] }]);
    expect(plots.behavior()).toEqual([{ pack_id: smarter.uuid, version: [1, 0, 0] }]);

    // Edits are saved before the apply: the renamed profile without the missing pack goes out.
    await editor(page).getByPlaceholder('e.g. Survival Overhaul, PvP Setup...').fill('Adventure Set 2');
    await missingRow.getByRole('button', { name: 'Remove from profile' }).click();
    await expect(editor(page).locator('.profiles-pack-item')).toHaveCount(2);
    await editor(page).getByRole('button', { name: 'Apply to World' }).click();
    dialog = await chooseWorld(page, 'Island Survival');
    await dialog.getByRole('button', { name: 'Apply Profile' }).click();
    await expect(toast(page, 'Profile "Adventure Set 2" saved')).toHaveCount(1);
    await expect(toast(page, 'Applied "Adventure Set 2" to world')).toHaveCount(1);
    await expect(page.getByRole('dialog')).toHaveCount(0);
    const island = worldFiles(app, 'Island Survival');
    expect(island.resource()).toEqual([{ pack_id: crisp.uuid, version: [1, 0, 0] }]);
    expect(island.behavior()).toEqual([{ pack_id: smarter.uuid, version: [1, 0, 0] }]);
    const [saved] = (await invoke(app, 'profiles_list')) as Array<{ name: string; packs: Array<{ uuid: string }>; iconSeed: number }>;
    expect(saved.name).toBe('Adventure Set 2');
    expect(saved.packs.map((pack) => pack.uuid)).toEqual([crisp.uuid, smarter.uuid]);
    expect(saved.iconSeed).toBe(12345);
  });
});

test('a pack that needs a pack that is not installed: the profile\'s apply and the Add-ons panel say so', async ({ page }) => {
  let game: GameFolder | undefined;
  const content = sampleContent();
  content.packs.push({ name: 'Lonely Textures', type: 'resource', dependsOn: ABSENT_BP, daysAgo: 2 });
  const app = await startServe([], {}, { prepare: ({ appData }) => void (game = prepareGameFolder(appData, content)) });
  try {
    await markChangelogSeen(app);
    const served = { ...app, game: game! };
    const lonely = packOf(served, 'Lonely Textures');
    const crisp = packOf(served, 'Crisp Textures');
    await invoke(app, 'profiles_create', { name: 'Half a Set', description: '', packs: [lonely, crisp], iconSeed: 7 });
    await openProfiles(page, app);
    await card(page, 'Half a Set').click();
    await editor(page).getByRole('button', { name: 'Apply to World' }).click();
    const dialog = await chooseWorld(page, 'Creative Plots');
    await dialog.getByRole('button', { name: 'Apply Profile' }).click();

    // Every pack of the profile is installed, but one needs a pack that is not.
    const asked = page.getByRole('dialog', { name: 'Some packs are not installed' });
    await expect(asked).toContainText('This pack needs a pack that is not installed on this PC');
    await expect(asked.locator('.profiles-missing-packs__item')).toHaveCount(1);
    await expect(asked.locator('.profiles-missing-packs__item')).toContainText('Lonely Textures');
    await asked.getByRole('button', { name: 'Apply anyway' }).click();
    await expect(toast(page, 'Applied "Half a Set" to world')).toHaveCount(1);
    expect(worldFiles(served, 'Creative Plots').resource()).toEqual([
      { pack_id: lonely.uuid, version: [1, 0, 0] },
      { pack_id: crisp.uuid, version: [1, 0, 0] },
    ]);

    // The pack's own panel names what it lacks.
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Addons' }).click();
    await page.locator('.addon-card', { hasText: 'Lonely Textures' }).click();
    const note = page.locator('.detail-panel__missing-companion');
    await expect(note).toContainText('Needs a pack that is not installed on this PC.');
    await expect(note).toContainText(ABSENT_BP);
    // A pack whose companion is here says nothing of the kind.
    await page.keyboard.press('Escape');
    await page.locator('.addon-card', { hasText: 'Crisp Textures' }).click();
    await expect(page.locator('.detail-panel__name')).toContainText('Crisp Textures');
    await expect(note).toHaveCount(0);
  } finally {
    await stopServe(app);
  }
});
