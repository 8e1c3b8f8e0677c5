// Screenshots of every built route in the dark and light mode of each checked theme, kept with
// the test's output for review (a panel or dialog open where the route has one). Class coverage
// runs over all of them.
import type { Page } from '@playwright/test';

import { COVERAGE_THEMES } from './classCoverage';
import { expect, settleAnimations, test } from './serve';
import { setMode, useTheme, type Theme } from './themeHarness';

interface Shot {
  name: string;
  link: string | null;
  ready: (page: Page) => Promise<void>;
  then?: (page: Page) => Promise<void>;
}

const SHOTS: Shot[] = [
  { name: 'dashboard', link: 'Dashboard', ready: (page) => expect(page.locator('.dashboard__recent-item').first()).toBeVisible() },
  {
    name: 'addons',
    link: 'Addons',
    ready: (page) => expect(page.locator('.addon-card').first()).toBeVisible(),
    then: async (page) => {
      await page.locator('.addon-card--pair').first().click();
      await expect(page.locator('.detail-panel__name')).toBeVisible();
    },
  },
  {
    name: 'worlds',
    link: 'Worlds',
    ready: (page) => expect(page.locator('.world-card').first()).toBeVisible(),
    then: async (page) => {
      await page.locator('.world-card').first().click();
      await page.locator('.detail-panel').getByRole('button', { name: 'World Settings' }).click();
      await expect(page.locator('.nbt-settings-card').first()).toBeVisible();
    },
  },
  { name: 'install', link: 'Install', ready: (page) => expect(page.locator('.drop-zone')).toBeVisible() },
  {
    name: 'settings',
    link: 'Settings',
    ready: (page) => expect(page.locator('.settings-tab--active')).toBeVisible(),
    then: async (page) => {
      await page.locator('.settings-tab', { hasText: 'Appearance' }).click();
      await expect(page.locator('.accent-swatch').first()).toBeVisible();
    },
  },
];

for (const theme of COVERAGE_THEMES as Theme[]) {
  test(`every built route in dark and light under ${theme}`, async ({ page, servedWithGame }, testInfo) => {
    test.setTimeout(120_000);
    await page.goto(servedWithGame.url);
    await expect(page.getByTestId('app-shell')).toBeVisible();
    if (theme !== 'bedrock') await useTheme(page, theme);
    for (const shot of SHOTS) {
      if (shot.link) await page.locator('.sidebar__nav').getByRole('link', { name: shot.link, exact: true }).click();
      await shot.ready(page);
      const states: Array<[string, ((page: Page) => Promise<void>) | undefined]> = [['', undefined], ['-open', shot.then]];
      for (const [suffix, step] of states) {
        if (suffix && !step) continue;
        if (step) await step(page);
        for (const mode of ['dark', 'light'] as const) {
          await setMode(page, mode);
          await settleAnimations(page);
          await page.screenshot({ path: testInfo.outputPath(`${theme}-${shot.name}${suffix}-${mode}.png`) });
        }
      }
      const backdrop = page.locator('.detail-panel-backdrop');
      if (await backdrop.isVisible()) await backdrop.click({ position: { x: 40, y: 400 } });
      await expect(backdrop).toHaveCount(0);
      await setMode(page, 'dark');
    }
  });
}
