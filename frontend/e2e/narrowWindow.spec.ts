// At 1024×640 and 1440×900, in the three themes and in German: the skin viewer's name and its
// controls, a profile's title, a pack's game version and a world's active packs are whole and in
// reach, none covering another.
import { randomUUID } from 'node:crypto';
import type { Locator, Page } from '@playwright/test';

import { prepareGameFolder, type PackSpec } from './gameFolder';
import { writeSkinPack } from './skinPacks';
import { useTheme, type Theme } from './themeHarness';
import { expect, invoke, markChangelogSeen, settleAnimations, startServe, stopServe, test, type ServedApp } from './serve';
import { limitFrameRate } from './frames';

const SIZES = [
  { width: 1024, height: 640 },
  { width: 1440, height: 900 },
];
const THEMES: Theme[] = ['bedrock', 'classic', 'workshop'];
const SKIN = 'Beacon Guardian of the Northern Watch';
const PROFILE = 'Machinery and Automation Pack Set';
const WORLD = 'Island Survival';

const PACKS: PackSpec[] = [
  { name: 'Redstone Machines', type: 'resource', uuid: randomUUID(), iconColor: [180, 60, 60], minEngineVersion: [1, 21, 50] },
  { name: 'Conveyor Belts', type: 'resource', uuid: randomUUID(), iconColor: [60, 120, 180] },
  { name: 'Factory Blocks', type: 'resource', uuid: randomUUID(), iconColor: [90, 160, 80] },
  { name: 'Steam Power', type: 'resource', uuid: randomUUID(), iconColor: [200, 160, 60] },
  { name: 'Copper Pipes', type: 'resource', uuid: randomUUID(), iconColor: [190, 110, 70] },
];

async function start(): Promise<ServedApp> {
  const app = await startServe([], {}, {
    prepare: ({ appData }) => {
      const game = prepareGameFolder(appData, { packs: PACKS, worlds: [{ name: WORLD, resourcePacks: PACKS.map((pack) => pack.uuid!) }] });
      writeSkinPack(game.root, { name: 'Guardians', skins: [{ name: SKIN }, { name: 'Sir Blue', slim: true }] });
    },
  });
  await markChangelogSeen(app);
  await invoke(app, 'settings_set', { key: 'language', value: 'de' });
  await invoke(app, 'profiles_create', { name: PROFILE, description: 'Alles für Fabriken', packs: [], iconSeed: 7 });
  return app;
}

// Elements whose text is cut: wider or taller inside than shown.
async function cut(locator: Locator): Promise<string[]> {
  return locator.evaluateAll((elements) =>
    elements.filter((el) => el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1).map((el) => el.textContent ?? ''),
  );
}

// Elements of `locator` that stick out of `container`.
async function outside(locator: Locator, container: Locator): Promise<string[]> {
  const box = (await container.boundingBox())!;
  const out: string[] = [];
  for (const element of await locator.all()) {
    const shown = (await element.boundingBox())!;
    if (shown.x < box.x - 1 || shown.x + shown.width > box.x + box.width + 1) out.push(await element.innerText());
  }
  return out;
}

async function overlap(a: Locator, b: Locator): Promise<boolean> {
  const [x, y] = [await a.boundingBox(), await b.boundingBox()];
  if (!x || !y) return false;
  return x.x < y.x + y.width && y.x < x.x + x.width && x.y < y.y + y.height && y.y < x.y + x.height;
}

async function go(page: Page, link: string) {
  await page.locator('.sidebar__nav').getByRole('link', { name: link }).click();
}

test.beforeEach(async ({ page }) => {
  await limitFrameRate(page, 5);
});

test('in German at both sizes and in every theme nothing a user needs is cut or covered', async ({ page }, testInfo) => {
  test.setTimeout(180_000);
  const app = await start();
  try {
    await page.goto(app.url);
    for (const theme of THEMES) {
      await useTheme(page, theme);
      for (const size of SIZES) {
        await page.setViewportSize(size);
        const tag = `${theme} at ${size.width}×${size.height}`;
        const file = `${theme}-${size.width}x${size.height}`;

        // The skin's name whole, the controls above the model instead of over its head.
        await go(page, 'Skins');
        await page.getByRole('tab', { name: 'Ansicht' }).click();
        const name = page.locator('.skins-viewer__title h2');
        await expect(name).toHaveText(SKIN);
        await expect(page.locator('.skins-viewer__stage .skin-viewer')).toHaveAttribute('data-state', 'ready');
        await settleAnimations(page);
        expect(await cut(name), tag).toEqual([]);
        expect(await overlap(page.locator('.skins-viewer__controls'), page.locator('.skins-viewer__stage .skin-viewer canvas')), tag).toBe(false);
        await page.screenshot({ path: testInfo.outputPath(`skins-viewer-${file}.png`) });

        // The profile's title whole beside or above its buttons.
        await go(page, 'Profile');
        await page.locator('.profile-card', { hasText: PROFILE }).click();
        const title = page.locator('.profiles-editor__title-text');
        await expect(title).toHaveText(PROFILE);
        await settleAnimations(page);
        expect(await cut(title), tag).toEqual([]);
        for (const button of await page.locator('.profiles-editor__actions button').all()) expect(await overlap(title, button), tag).toBe(false);
        await page.screenshot({ path: testInfo.outputPath(`profile-${file}.png`) });

        // Every active pack of the world in reach, the fifth too.
        await go(page, 'Welten');
        await page.locator('.world-card', { hasText: WORLD }).click();
        const packs = page.locator('.world-detail__packs');
        await expect(packs.locator('.world-detail__packs-title')).toHaveText('Aktive Pakete (5)');
        const rows = packs.locator('.world-detail__pack-item');
        await expect(rows).toHaveCount(5);
        await settleAnimations(page);
        expect(await cut(packs.locator('.world-detail__packs-list')), tag).toEqual([]);
        await rows.last().scrollIntoViewIfNeeded();
        await expect(rows.last()).toBeInViewport();
        await packs.scrollIntoViewIfNeeded();
        const actions = page.locator('.detail-panel .detail-panel__actions .btn');
        expect(await outside(actions, page.locator('.detail-panel')), tag).toEqual([]);
        expect(await cut(actions), tag).toEqual([]);
        await page.screenshot({ path: testInfo.outputPath(`world-packs-${file}.png`) });
        await page.keyboard.press('Escape');
        await expect(page.locator('.detail-panel')).toHaveCount(0);

        // The game version a pack needs, whole.
        await go(page, 'Add-ons');
        await page.locator('.addon-card', { hasText: 'Redstone Machines' }).first().click();
        const version = page.locator('.detail-stat', { hasText: 'Minecraft' }).locator('.detail-stat-value');
        await expect(version).toHaveText('1.21.50 oder neuer');
        await settleAnimations(page);
        expect(await cut(version), tag).toEqual([]);
        await page.screenshot({ path: testInfo.outputPath(`pack-${file}.png`) });
        await page.keyboard.press('Escape');
        await expect(page.locator('.detail-panel')).toHaveCount(0);
      }
    }
  } finally {
    await stopServe(app);
  }
});
