import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import type { Page } from '@playwright/test';
import { expect, invoke, markChangelogSeen, startServe, stopServe, test } from './serve';

const THEMES = [
  { variant: 'bedrock', accent: 'green', font: 'Chakra Petch', dark: 'rgb(13, 13, 16)', light: 'rgb(238, 240, 244)' },
  { variant: 'classic', accent: 'violet', font: null, dark: 'rgb(10, 10, 15)', light: 'rgb(240, 240, 245)' },
  { variant: 'workshop', accent: 'brown', font: 'IBM Plex Sans', dark: 'rgb(13, 13, 16)', light: 'rgb(244, 243, 240)' },
] as const;

// Lets colour transitions and entry animations finish before a screenshot.
async function settle(page: Page) {
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getTiming().iterations !== Infinity)
        .map((animation) => animation.finished.catch(() => undefined)),
    ),
  );
}

async function chooseTheme(page: Page, variant: string, accent: string) {
  // What the Settings page announces when the user picks a theme.
  await page.evaluate(
    ([v, a]) => {
      window.dispatchEvent(new CustomEvent('ui-theme-variant-changed', { detail: v }));
      window.dispatchEvent(new CustomEvent('ui-theme-accent-changed', { detail: a }));
    },
    [variant, accent],
  );
  await expect(page.locator('html')).toHaveAttribute('data-ui-theme', variant);
  await expect(page.locator('html')).not.toHaveAttribute('data-theme-switching', /.*/);
  const themeSheets = ['bedrock', 'classic', 'workshop'].map((name) => `link[rel=stylesheet][href*="/assets/${name}-"]`).join(', ');
  await expect(page.locator(themeSheets)).toHaveCount(1);
}

test('the shell frames every page, from the sidebar, without leaving the machine', async ({ page, served }) => {
  const foreign: string[] = [];
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(served.origin) && !url.startsWith('data:')) foreign.push(url);
  });
  await page.goto(served.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();

  // The window is dragged by the bar and its title, never by its buttons.
  const bar = page.locator('.titlebar');
  await expect(bar).toHaveAttribute('data-tessaline-drag-region', '');
  await expect(page.locator('.titlebar__title')).toHaveAttribute('data-tessaline-drag-region', '');
  await expect(page.locator('.titlebar__btn[data-tessaline-drag-region]')).toHaveCount(0);
  await expect(page.locator('.titlebar__btn')).toHaveCount(3);

  // The served program's home holds no game: the card says so.
  await expect(page.locator('.sidebar__launch-subtitle')).toHaveText('Not Installed');
  await expect(page.locator('.sidebar__launch-card')).toHaveClass(/sidebar__launch-card--disabled/);

  for (const [label, heading] of [
    ['Addons', /^Addons$/],
    ['Worlds', /^Worlds$/],
    ['Profiles', /^Profiles$/],
    ['Skins', /^Skins$/],
    ['Install', /^Install$/],
    ['Settings', 'Settings'],
    ['Dashboard', /^Good (morning|afternoon|evening)$/],
  ] as const) {
    await page.locator('.sidebar__nav').getByRole('link', { name: label }).click();
    await expect(page.getByRole('heading', { name: heading })).toBeVisible();
    await expect(page.locator('.sidebar__link--active')).toHaveText(label);
  }
  await page.locator('.sidebar__marketplace-btn').click();
  await expect(page.getByRole('heading', { name: 'Marketplace', exact: true })).toBeVisible();
  await page.locator('.sidebar__profile-tab').click();
  await expect(page.getByRole('heading', { name: 'Auth not configured' })).toBeVisible();
  await expect(page.locator('.sidebar__profile-name')).toHaveText('Sign in');

  expect(foreign).toEqual([]);
});

test('each theme in dark and light', async ({ page, served }, testInfo) => {
  await page.goto(served.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
  for (const theme of THEMES) {
    await chooseTheme(page, theme.variant, theme.accent);
    for (const mode of ['dark', 'light'] as const) {
      await page.evaluate((m) => document.documentElement.setAttribute('data-theme', m), mode);
      await expect(page.locator('body')).toHaveCSS('background-color', theme[mode]);
      if (theme.font) {
        const loaded = await page.evaluate(async (family) => {
          await document.fonts.ready;
          return document.fonts.check(`600 13px "${family}"`);
        }, theme.font);
        expect(loaded, `${theme.font} is carried with the interface`).toBe(true);
      }
      await settle(page);
      await page.screenshot({ path: testInfo.outputPath(`shell-${theme.variant}-${mode}.png`) });
    }
  }
});

test('when the program has closed, the page says so in German instead of failing each call', async ({ page }, testInfo) => {
  const app = await startServe();
  let stopped = false;
  try {
    await markChangelogSeen(app);
    await invoke(app, 'settings_set', { key: 'language', value: 'de' });
    await page.goto(app.url);
    await expect(page.getByTestId('app-shell')).toBeVisible();
    await stopServe(app);
    stopped = true;

    const notice = page.getByRole('alertdialog');
    await expect(notice).toHaveText('Tessaline wurde beendet. Starte es erneut und öffne dann die Adresse, die es anzeigt.');
    // The page's later calls fail as well, and say the same, never the transport's own words.
    await page.locator('.sidebar__nav a').nth(1).dispatchEvent('click');
    await expect(page.getByText(/Failed to fetch|Load failed|NetworkError/)).toHaveCount(0);
    await page.screenshot({ path: testInfo.outputPath('host-gone-de.png') });
  } finally {
    if (!stopped) await stopServe(app);
  }
});

test('a program closed right after its start leaves none of its helpers running', async () => {
  // A slow stand-in for the desktop's link registration that notes its process.
  const tools = mkdtempSync(path.join(tmpdir(), 'tessaline-tools-'));
  const pidFile = path.join(tools, 'xdg-mime.pid');
  writeFileSync(path.join(tools, 'xdg-mime'), `#!/bin/sh\necho $$ > "${pidFile}"\nsleep 2\n`, { mode: 0o755 });
  const app = await startServe([], { PATH: `${tools}:${process.env.PATH ?? '/usr/bin:/bin'}` });
  try {
    await expect.poll(() => existsSync(pidFile) && readFileSync(pidFile, 'utf8').trim() !== '').toBe(true);
    await stopServe(app, { keepFolders: true });
    const helper = Number(readFileSync(pidFile, 'utf8'));
    expect(() => process.kill(helper, 0), 'the helper still runs').toThrow();
  } finally {
    await stopServe(app);
    rmSync(tools, { recursive: true, force: true });
  }
});
