import { prepareGameFolder, sampleContent } from './gameFolder';
import { expect, hoverCutOffTexts, invoke, markChangelogSeen, settleAnimations, startServe, stopServe, test } from './serve';

test('the Dashboard greets the player and sums up the library', async ({ page, servedWithGame }, testInfo) => {
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(servedWithGame.url);
  await expect(page.locator('.dashboard__greeting-text')).toHaveText(/^Good (morning|afternoon|evening)$/);
  await expect(page.locator('.dashboard__stat-card')).toHaveCount(4);
  await expect(page.getByRole('heading', { name: 'Recently Modified' })).toBeVisible();
  // Parts of the back end that this build lacks leave an empty library, not a row of errors.
  await expect(page.locator('.toast--error')).toHaveCount(0);
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath('dashboard.png') });
  expect(errors).toEqual([]);
});

test('Dashboard counts and recent items follow the prepared game folder', async ({ page, servedWithGame }, testInfo) => {
  await page.goto(servedWithGame.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();

  const stat = (label: string) => page.locator('.dashboard__stat-card', { hasText: label }).locator('.dashboard__stat-value');
  await expect(stat('Addons')).toHaveText('1');
  await expect(stat('Resource Packs')).toHaveText('3');
  await expect(stat('Behavior Packs')).toHaveText('2');
  await expect(stat('Worlds')).toHaveText('2');
  const recent = page.locator('.dashboard__recent-name');
  await expect(recent).toHaveCount(7);
  expect(await recent.allInnerTexts()).toEqual(expect.arrayContaining(['Island Survival', 'Creative Plots', 'Dungeon Loot RP', 'Work In Progress']));
  // Bedrock hides the greeting's sub-line; its text is still there for the other themes.
  await expect(page.locator('.dashboard__greeting-sub')).toHaveText(/^You have 3 items totaling/);
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath('dashboard-library.png') });
});

test("a first start shows What's new once", async ({ page }, testInfo) => {
  const app = await startServe();
  try {
    await page.goto(app.url);
    const dialog = page.getByRole('dialog', { name: /What's new in Tessaline/ });
    await expect(dialog).toBeVisible({ timeout: 10_000 });
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('whats-new.png') });
    await dialog.getByRole('button', { name: 'Close' }).click();
    await expect(dialog).toBeHidden();

    await page.reload();
    await expect(page.getByTestId('app-shell')).toBeVisible();
    await page.waitForTimeout(3500);
    await expect(dialog).toBeHidden();
  } finally {
    await stopServe(app);
  }
});

test('at 1024×640 a name or label cut off on the cards shows in full on hover', async ({ page }, testInfo) => {
  // A world whose name is longer than a recent item's row.
  const sample = sampleContent();
  sample.worlds = [...sample.worlds, { name: 'The Long Winter Expedition Across the Frozen Northern Wastes', daysAgo: 0.01 }];
  const app = await startServe([], {}, { prepare: ({ appData }) => void prepareGameFolder(appData, sample) });
  await markChangelogSeen(app);
  await page.setViewportSize({ width: 1024, height: 640 });
  await page.goto(app.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
  await expect(page.locator('.dashboard__recent-name').first()).toBeVisible();
  await settleAnimations(page);
  expect(await hoverCutOffTexts(page, '.dashboard')).toBeGreaterThan(0);
  await page.screenshot({ path: testInfo.outputPath('dashboard-1024x640.png') });
  await stopServe(app);
});

test('at 1024×640 in German the stat labels wrap instead of being cut', async ({ page, servedWithGame }, testInfo) => {
  await invoke(servedWithGame, 'settings_set', { key: 'language', value: 'de' });
  await page.setViewportSize({ width: 1024, height: 640 });
  await page.goto(servedWithGame.url);
  await expect(page.locator('.dashboard__stat-card')).toHaveCount(4);
  await expect(page.locator('.dashboard__stat-card--skeleton')).toHaveCount(0);
  await expect(page.locator('.dashboard__recent-item').first()).toBeVisible();
  await settleAnimations(page);
  const cut = await page.locator('.dashboard__stat-label').evaluateAll((labels) =>
    labels.filter((label) => label.scrollWidth > label.clientWidth + 1 || label.scrollHeight > label.clientHeight + 1).map((label) => label.textContent),
  );
  expect(cut).toEqual([]);
  await page.screenshot({ path: testInfo.outputPath('dashboard-de-1024x640.png') });
});

test('in German the sum of a library of one item reads in the singular', async ({ page }, testInfo) => {
  const app = await startServe([], {}, { prepare: ({ appData }) => void prepareGameFolder(appData, { packs: [], worlds: [{ name: 'Einsame Insel' }] }) });
  try {
    await markChangelogSeen(app);
    await invoke(app, 'settings_set', { key: 'language', value: 'de' });
    await page.goto(app.url);
    const summary = page.locator('.dashboard__greeting-sub');
    await expect(summary).toHaveText(/^Du hast 1 Element mit insgesamt /);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('dashboard-one-item-de.png') });
  } finally {
    await stopServe(app);
  }
});

test('the first Tab stop of a page skips past the title bar and the sidebar to its content', async ({ page, servedWithGame }) => {
  await page.goto(servedWithGame.url);
  const heading = page.locator('main h1').first();
  await expect(heading).toBeVisible();
  await page.keyboard.press('Tab');
  const skip = page.getByRole('button', { name: 'Skip to content' });
  await expect(skip).toBeFocused();
  await expect(skip).toBeInViewport();
  await page.keyboard.press('Enter');
  await expect(heading).toBeFocused();
  // The next stop is the page's own.
  await page.keyboard.press('Tab');
  await expect.poll(() => page.evaluate(() => document.activeElement?.closest('main') !== null)).toBe(true);

  // Another page, reached from the sidebar: the link takes its heading.
  await page.locator('.sidebar__nav').getByRole('link', { name: 'Worlds' }).click();
  const worlds = page.locator('main h1', { hasText: 'Worlds' });
  await expect(worlds).toBeVisible();
  await skip.focus();
  await page.keyboard.press('Enter');
  await expect(worlds).toBeFocused();
});
