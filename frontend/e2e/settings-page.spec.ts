import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Page } from '@playwright/test';

import { prepareGameFolder, sharedGameRoot } from './gameFolder';
import { expect, markChangelogSeen, settleAnimations, startServe, stopServe, test } from './serve';

const TABS = ['Cloud', 'Directories', 'Installation', 'Appearance', 'Skin Editor', 'Language', 'Updates', 'About'];

async function openSettings(page: Page) {
  await page.locator('.sidebar__nav').getByRole('link', { name: 'Settings' }).click();
  await expect(page.getByRole('heading', { name: 'Settings', level: 1 })).toBeVisible();
  await expect(page.locator('.settings-page__content')).toHaveAttribute('aria-busy', 'false');
}

// The settings file of a served program (in the data folder under APPDATA).
function configFile(appData: string): string {
  return path.join(appData, 'com.tessaline.app', 'config.json');
}

test('every Settings tab renders, and the chosen tab is remembered', async ({ page, servedWithGame }, testInfo) => {
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(servedWithGame.url);
  await openSettings(page);
  for (const tab of TABS) {
    await page.getByRole('tab', { name: tab }).click();
    await expect(page.getByRole('tab', { name: tab, selected: true })).toBeVisible();
    await expect(page.locator('.settings-section').first()).toBeVisible();
    await page.mouse.move(0, 0);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath(`settings-${tab.toLowerCase().replace(' ', '-')}.png`) });
  }
  await page.reload();
  await openSettings(page);
  await expect(page.getByRole('tab', { name: 'About', selected: true })).toBeVisible();
  expect(errors).toEqual([]);
});

test('a changed setting survives a restart of the program', async ({ page }, testInfo) => {
  const first = await startServe();
  await markChangelogSeen(first);
  try {
    await page.goto(first.url);
    await openSettings(page);
    await page.getByRole('tab', { name: 'Appearance' }).click();
    await page.getByRole('radiogroup', { name: 'Interface Style' }).getByRole('radio', { name: 'Classic' }).click();
    await expect(page.locator('html')).toHaveAttribute('data-ui-theme', 'classic');
    await page.getByRole('radiogroup', { name: 'Accent Color' }).getByRole('radio', { name: 'Blue' }).click();
    await expect(page.getByText('Accent color set to Blue')).toBeVisible();
    await page.getByRole('tab', { name: 'Installation' }).click();
    await page.getByRole('button', { name: 'Older Versions' }).click();
    const stored = page.waitForResponse((response) => response.url().endsWith('/ipc/settings_set'));
    await page.getByRole('option', { name: 'Always allow' }).click();
    expect(await (await stored).json()).toBe(true);
    await expect(page.locator('.toast--error')).toHaveCount(0);
  } finally {
    await stopServe(first, { keepFolders: true });
  }

  const stored = JSON.parse(readFileSync(configFile(first.appData), 'utf8'));
  expect(stored).toMatchObject({ uiThemeVariant: 'classic', uiThemeAccentClassic: 'blue', downgradeBehavior: 'allow' });

  const second = await startServe([], {}, { home: first.home });
  try {
    await page.goto(second.url);
    await expect(page.locator('html')).toHaveAttribute('data-ui-theme', 'classic');
    await expect(page.locator('html')).toHaveAttribute('data-ui-accent', 'blue');
    await openSettings(page);
    await page.getByRole('tab', { name: 'Appearance' }).click();
    await expect(page.getByRole('radiogroup', { name: 'Interface Style' }).getByRole('radio', { name: 'Classic' })).toHaveAttribute('aria-checked', 'true');
    await page.getByRole('tab', { name: 'Installation' }).click();
    await expect(page.locator('.setting-row', { hasText: 'Older Versions' })).toContainText('Always allow');
    await page.mouse.move(0, 0);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('settings-after-restart.png') });
  } finally {
    await stopServe(second);
  }
});

test('the directories tab adds a game folder chosen in the folder dialog and resets the list', async ({ page }) => {
  // The folder dialog answers from a script file: one answer, the folder to add.
  const home = mkdtempSync(path.join(tmpdir(), 'tessaline-e2e-'));
  const extra = path.join(home, 'other', 'com.mojang');
  const script = path.join(home, 'dialogs.json');
  writeFileSync(script, JSON.stringify([[extra]]));
  const served = await startServe(['--dialog-script', script], {}, { home, prepare: ({ appData }) => void prepareGameFolder(appData) });
  await markChangelogSeen(served);
  try {
    await page.goto(served.url);
    await openSettings(page);
    await page.getByRole('tab', { name: 'Directories' }).click();
    const paths = page.locator('.scanned-dir-item__path');
    await expect(paths.first()).toHaveValue(sharedGameRoot(served.appData));
    await page.getByRole('button', { name: 'Add folders' }).click();
    await expect(paths.last()).toHaveValue(extra);
    expect(JSON.parse(readFileSync(configFile(served.appData), 'utf8')).minecraftPathOverrides).toContain(extra);

    await page.getByRole('button', { name: 'Reset to default' }).click();
    await expect(page.getByText('Game folders reset to the default')).toBeVisible();
    await expect.poll(() => paths.evaluateAll((inputs) => inputs.map((input) => (input as HTMLInputElement).value))).not.toContain(extra);
    expect(JSON.parse(readFileSync(configFile(served.appData), 'utf8'))).toMatchObject({ minecraftPath: '', minecraftPathOverrides: [] });
  } finally {
    await stopServe(served);
  }
});

test('at 1024×640 every tab is in sight, and a new language is confirmed in that language', async ({ page, servedWithGame }, testInfo) => {
  await page.setViewportSize({ width: 1024, height: 640 });
  await page.goto(servedWithGame.url);
  await openSettings(page);
  // Each tab lies inside the window and inside its strip, with nothing to scroll to.
  const strip = page.getByRole('tablist');
  expect(await strip.evaluate((el) => el.scrollWidth - el.clientWidth)).toBeLessThanOrEqual(1);
  const stripBox = (await strip.boundingBox())!;
  for (const tab of TABS) {
    const box = (await page.getByRole('tab', { name: tab }).boundingBox())!;
    expect(box.x, tab).toBeGreaterThanOrEqual(stripBox.x - 1);
    expect(box.x + box.width, tab).toBeLessThanOrEqual(Math.min(stripBox.x + stripBox.width, 1024) + 1);
  }
  await page.mouse.move(0, 0);
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath('settings-1024x640.png') });

  await page.getByRole('tab', { name: 'Language' }).click();
  await page.getByRole('radio', { name: /Deutsch/ }).click();
  await expect(page.locator('.toast', { hasText: 'Sprache auf Deutsch geändert' })).toBeVisible();
  await expect(page.getByRole('tab', { name: 'Sprache', selected: true })).toBeVisible();
  await page.mouse.move(0, 0);
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath('settings-language-de-1024x640.png') });

  await page.setViewportSize({ width: 1440, height: 900 });
  await page.getByRole('radio', { name: 'English English' }).click();
  await expect(page.locator('.toast', { hasText: 'Language changed to English' })).toBeVisible();
  await page.mouse.move(0, 0);
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath('settings-1440x900.png') });
});
