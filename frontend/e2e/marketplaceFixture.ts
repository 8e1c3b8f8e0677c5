// A served program whose Marketplace shows a catalogue worth looking at: fourteen projects of every
// kind (two pages) with pictures, the first with a full detail (description, screenshots, links).
// The hosted back end is the loopback fake; pictures are data addresses, so nothing leaves the machine.
import type { Page } from '@playwright/test';

import { hostedBackendEnv, startFakes, stopFakes, type RunningFakes } from './fakes';
import { blockIcon } from './gameFolder';
import { expect, markChangelogSeen, startServe, stopServe, type ServedApp } from './serve';
import { rgbaPng } from './skinPacks';

const CLASSES = ['Addons', 'Texture Packs', 'Worlds', 'Scripts', 'Skins'];
const COLOURS: Array<[number, number, number]> = [
  [98, 194, 55],
  [212, 168, 75],
  [90, 169, 230],
  [184, 156, 212],
  [212, 154, 183],
  [224, 72, 72],
  [124, 184, 124],
];

// A 64×36 picture: a diagonal blend between two colours, so screenshots show what they frame.
function picture([r, g, b]: [number, number, number]): string {
  const width = 64;
  const height = 36;
  const pixels = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const t = (x + y) / (width + height);
      const at = (y * width + x) * 4;
      pixels.set([Math.round(r * (1 - t) + 20 * t), Math.round(g * (1 - t) + 24 * t), Math.round(b * (1 - t) + 40 * t), 255], at);
    }
  }
  return `data:image/png;base64,${rgbaPng(width, height, pixels).toString('base64')}`;
}

export function marketplaceProjects(): Array<Record<string, unknown>> {
  return Array.from({ length: 14 }, (_, i) => {
    const colour = COLOURS[i % COLOURS.length];
    const project: Record<string, unknown> = {
      id: String(i + 1),
      name: ['Dungeon Loot Expansion', 'Crisp Textures 32x', 'Sky Islands Adventure Map', 'Smarter Villagers Script', 'Knight Skin Pack'][i % 5] + (i >= 5 ? ` ${i + 1}` : ''),
      creatorName: `Maker ${i + 1}`,
      description: 'Adds new loot, mobs and a dungeon to explore with friends on any world.',
      downloadsCount: 1200 * (i + 1) + 37,
      className: CLASSES[i % CLASSES.length],
      categories: ['Adventure', 'Mobs', 'Multiplayer', 'Survival'],
      latestVersion: `1.${i}.0`,
      latestDate: '2026-11-02T10:00:00Z',
      thumbnailUrl: i === 4 ? null : `data:image/png;base64,${blockIcon(colour).toString('base64')}`,
    };
    if (i === 0) {
      Object.assign(project, {
        descriptionHtml:
          '<h2>What it adds</h2><p>Forty new items, three bosses and a <a href="https://example.org/wiki">wiki</a> with every recipe.</p><p>Works on Realms and servers.</p>',
        screenshots: [picture(COLOURS[0]), picture(COLOURS[2]), picture(COLOURS[3])],
        iconUrl: `data:image/png;base64,${blockIcon(COLOURS[0]).toString('base64')}`,
        curseforgeUrl: 'https://example.org/curseforge/dungeon-loot',
        mcpedlUrl: 'https://example.org/mcpedl/dungeon-loot',
        wikiUrl: 'https://example.org/wiki',
        sourceUrl: 'https://example.org/source',
        verified: true,
      });
    }
    return project;
  });
}

export interface MarketplaceApp {
  app: ServedApp;
  fakes: RunningFakes;
}

export async function startMarketplace(env: Record<string, string> = {}): Promise<MarketplaceApp> {
  const fakes = await startFakes(['hosted-backend']);
  const hosted = fakes.urls['hosted-backend'];
  const response = await fetch(`${hosted}/__fake/marketplace-projects`, { method: 'POST', body: JSON.stringify(marketplaceProjects()) });
  if (!response.ok) throw new Error(await response.text());
  const app = await startServe([], { ...hostedBackendEnv(fakes), TESSALINE_ENDPOINTS: fakes.endpointsFile, ...env });
  await markChangelogSeen(app);
  return { app, fakes };
}

export async function stopMarketplace(served: MarketplaceApp): Promise<void> {
  await stopServe(served.app);
  await stopFakes(served.fakes);
}

// Opens the Marketplace from the sidebar and waits for its cards and their pictures.
export async function openMarketplace(page: Page): Promise<void> {
  await page.locator('.sidebar__marketplace-btn').click();
  await expect(page.locator('.project-card')).toHaveCount(12);
  await expect(page.locator('.project-card img.project-card__thumb').first()).toBeVisible();
}

// Opens the first project's detail and waits for its full data.
export async function openFirstProject(page: Page): Promise<void> {
  await page.locator('.project-card').first().click();
  await expect(page.locator('.cta-btn--mcpedl')).toBeVisible();
}
