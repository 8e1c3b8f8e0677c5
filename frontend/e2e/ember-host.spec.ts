// Ember in the served program: created only under the bedrock theme with her setting on, her
// start failing quietly, and the holiday snow and hat by the page's date.
import type { Page } from '@playwright/test';

import { expect, invoke, markChangelogSeen, startServe, stopServe, test, type ServedApp } from './serve';

async function serveWith(settings: Record<string, unknown>): Promise<ServedApp> {
  const app = await startServe([], {}, { ember: true });
  await markChangelogSeen(app);
  for (const [key, value] of Object.entries(settings)) await invoke(app, 'settings_set', { key, value });
  return app;
}

async function open(page: Page, app: ServedApp): Promise<void> {
  const ready = page.waitForRequest((request) => request.url().endsWith('/ipc/frontend_ready'));
  await page.goto(app.url);
  await ready;
  await expect(page.getByTestId('app-shell')).toBeVisible();
}

const setTheme = (page: Page, theme: string) => page.evaluate((theme) => document.documentElement.setAttribute('data-ui-theme', theme), theme);

// The vertical positions of her box as the page moved her, recorded from the start.
async function recordPositions(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const seen: number[] = [];
    (window as unknown as { emberTops: number[] }).emberTops = seen;
    new MutationObserver(() => {
      const cat = document.querySelector('.ember-cat');
      // Measured in her layer: until the theme's sheet has loaded the layer still sits in the flow.
      if (cat) seen.push(cat.getBoundingClientRect().top - cat.parentElement!.getBoundingClientRect().top);
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['style'], childList: true });
  });
}

const tops = (page: Page) => page.evaluate(() => (window as unknown as { emberTops: number[] }).emberTops.splice(0));

// Her entrance: she appears just under the title bar (above her layer's top edge, since her box
// reaches 102 px above her feet) and drops from there onto the page.
async function arrives(page: Page): Promise<void> {
  let seen: number[] = [];
  await expect
    .poll(async () => {
      seen = seen.concat(await tops(page));
      const start = seen.findIndex((top) => top < 0);
      return start >= 0 && seen.slice(start).some((top) => top > seen[start] + 100);
    })
    .toBe(true);
}

// She goes without a walk-off or a fade: with the page's clock stopped (no timer, no frame runs) she
// is gone all the same, however long a busy machine takes to render the change.
async function goesAtOnce(page: Page, now: Date, change: () => Promise<unknown>): Promise<void> {
  await page.clock.pauseAt(now);
  await change();
  await expect(page.locator('.ember-layer')).toHaveCount(0);
  await page.clock.resume();
}

const OFF_SEASON = new Date('2027-03-15T12:00:00');
const IN_SEASON = new Date('2026-12-20T12:00:00');

test.describe('outside the holiday season', () => {
  test.beforeEach(async ({ page }) => {
    await page.clock.setFixedTime(OFF_SEASON);
  });

  test('lives only under bedrock: arrives from the top, goes at once for classic, comes back anew', async ({ page }) => {
    const app = await serveWith({});
    try {
      await recordPositions(page);
      await open(page, app);
      await expect(page.locator('.ember-layer')).toHaveCount(1);
      await arrives(page);
      await page.evaluate(() => ((window as unknown as { firstLayer: Element | null }).firstLayer = document.querySelector('.ember-layer')));

      await goesAtOnce(page, OFF_SEASON, () => setTheme(page, 'classic'));
      await tops(page);
      await setTheme(page, 'bedrock');
      await expect(page.locator('.ember-layer')).toHaveCount(1);
      expect(await page.evaluate(() => (window as unknown as { firstLayer: Element | null }).firstLayer === document.querySelector('.ember-layer'))).toBe(false);
      await arrives(page);
    } finally {
      await stopServe(app);
    }
  });

  test('turning her switch off removes her', async ({ page }) => {
    const app = await serveWith({});
    try {
      await open(page, app);
      await expect(page.locator('.ember-layer')).toHaveCount(1);
      await goesAtOnce(page, OFF_SEASON, () => page.evaluate(() => window.dispatchEvent(new CustomEvent('ember-companion-changed', { detail: false }))));
    } finally {
      await stopServe(app);
    }
  });

  test('a cat that cannot start leaves a warning and a working page', async ({ page }) => {
    const app = await serveWith({});
    const warnings: string[] = [];
    page.on('console', (message) => {
      if (message.type() === 'warning') warnings.push(message.text());
    });
    try {
      await page.addInitScript(() => {
        HTMLCanvasElement.prototype.getContext = (() => null) as unknown as HTMLCanvasElement['getContext'];
      });
      await open(page, app);
      await expect.poll(() => warnings.some((text) => text.startsWith('[ember] could not start:'))).toBe(true);
      await expect(page.locator('.ember-layer')).toHaveCount(0);
      await page.locator('.sidebar a[href="#/settings"]').first().click();
      await expect(page.locator('.settings-page, [class*="settings"]').first()).toBeVisible();
    } finally {
      await stopServe(app);
    }
  });
});

test.describe('in the holiday season', () => {
  test.beforeEach(async ({ page }) => {
    await page.clock.setFixedTime(IN_SEASON);
  });

  // Whether her sprite shows the hat: its red band is the only place that colour is drawn.
  const hatShown = (page: Page) =>
    page.evaluate(() => {
      const canvas = document.querySelector<HTMLCanvasElement>('.ember-cat__sprite');
      const data = canvas?.getContext('2d')?.getImageData(0, 0, canvas.width, canvas.height).data;
      if (!data) return null;
      for (let at = 0; at < data.length; at += 4) if (data[at] === 0xff && data[at + 1] === 0x4d && data[at + 2] === 0x6d && data[at + 3] === 255) return true;
      return false;
    });

  test('snow in every theme, the hat only on Ember under bedrock', async ({ page }) => {
    const app = await serveWith({});
    try {
      await open(page, app);
      await expect(page.locator('.holiday-snow-ledge')).toHaveCount(1);
      await expect(page.locator('.sidebar__marketplace-wrapper .holiday-snow-pile svg')).toHaveCount(1);
      await expect.poll(() => hatShown(page)).toBe(true);
      const ledge = await page.locator('.holiday-snow-ledge').boundingBox();
      expect(ledge).toMatchObject({ y: 38, height: 7 });
      for (const theme of ['classic', 'workshop']) {
        await goesAtOnce(page, IN_SEASON, () => setTheme(page, theme));
        await expect(page.locator('.holiday-snow-ledge')).toHaveCount(1);
        await expect(page.locator('.holiday-snow-pile')).toHaveCount(1);
      }
    } finally {
      await stopServe(app);
    }
  });

  test('with the decorations off: no snow and no hat, and the switch is still offered', async ({ page }) => {
    const app = await serveWith({ holidayDecorations: false });
    try {
      await open(page, app);
      await expect(page.locator('.ember-layer')).toHaveCount(1);
      await expect.poll(() => hatShown(page)).toBe(false);
      await expect(page.locator('.holiday-snow-ledge, .holiday-snow-pile')).toHaveCount(0);
      await page.goto(`${app.url.split('#')[0]}#/settings`);
      await page.getByRole('tab', { name: /appearance/i }).click();
      await expect(page.getByText('Holiday decorations', { exact: true })).toBeVisible();
    } finally {
      await stopServe(app);
    }
  });
});
