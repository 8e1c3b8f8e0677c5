// The Marketplace page against the served program, whose marketplace back end is the hosted
// service's fake function.
import { existsSync, readFileSync } from 'node:fs';

import type { Page, TestInfo } from '@playwright/test';

import { pauseClockAhead } from './clock';
import { clearHostedScripts, fakeRequests, heldHostedFunctions, hostedBackendEnv, releaseHeld, releaseHostedFunctions, scriptFake, scriptHostedFunction, startFakes, stopFakes, type RunningFakes } from './fakes';
import { blockIcon } from './gameFolder';
import { expect, markChangelogSeen, shellLogFile, startServe, stopServe, test, type ServedApp } from './serve';

const FUNCTION_PATH = '/functions/v1/check-pack-updates';

function project(n: number, extra: Record<string, unknown> = {}) {
  return {
    id: String(n),
    name: `Project ${n}`,
    creatorName: `Maker ${n}`,
    description: `About project ${n}`,
    downloadsCount: 1000 + n,
    className: 'Addons',
    categories: ['Mobs'],
    ...extra,
  };
}

interface Setup {
  fakes: RunningFakes;
  app: ServedApp;
  hosted: string;
  logFile: string;
}

async function setUp(projects: unknown[]): Promise<Setup> {
  const fakes = await startFakes(['hosted-backend']);
  const hosted = fakes.urls['hosted-backend'];
  const response = await fetch(`${hosted}/__fake/marketplace-projects`, { method: 'POST', body: JSON.stringify(projects) });
  if (!response.ok) throw new Error(await response.text());
  const logFile = shellLogFile();
  const app = await startServe(['--shell-log', logFile], { ...hostedBackendEnv(fakes), TESSALINE_ENDPOINTS: fakes.endpointsFile });
  await markChangelogSeen(app);
  return { fakes, app, hosted, logFile };
}

async function tearDown(setup: Setup) {
  await stopServe(setup.app);
  await stopFakes(setup.fakes);
}

// The bodies of the page requests the function received.
async function pageRequests(hosted: string): Promise<Array<Record<string, unknown>>> {
  return (await fakeRequests(hosted))
    .filter((r) => r.path === FUNCTION_PATH)
    .map((r) => JSON.parse(r.body) as Record<string, unknown>)
    .filter((body) => body.action === 'get_marketplace');
}

function opened(logFile: string): unknown[] {
  if (!existsSync(logFile)) return [];
  return readFileSync(logFile, 'utf8')
    .split('\n')
    .filter((line) => line.length > 0)
    .map((line) => JSON.parse(line));
}

async function openMarketplace(page: Page, setup: Setup) {
  await page.goto(setup.app.url);
  await page.locator('.sidebar__marketplace-btn').click();
  await expect(page.getByRole('heading', { name: 'Marketplace', exact: true })).toBeVisible();
}

async function keep(page: Page, testInfo: TestInfo, name: string) {
  await page.screenshot({ path: testInfo.outputPath(`${name}.png`) });
}

test('search waits for the last key, random draws a seed, and an empty unfiltered reply keeps the cards', async ({ page }, testInfo) => {
  const setup = await setUp(Array.from({ length: 5 }, (_, i) => project(i + 1, { name: `Castle ${i + 1}` })));
  try {
    // The search's delay runs on the page's clock, held still while the keys go in: a slow machine
    // then cannot stretch the gap between two keys past it.
    await page.clock.install();
    await openMarketplace(page, setup);
    await expect(page.locator('.project-card')).toHaveCount(5);
    await keep(page, testInfo, 'list');
    const before = (await pageRequests(setup.hosted)).length;

    const search = page.getByPlaceholder('Search projects...');
    await pauseClockAhead(page, 1_000);
    await search.pressSequentially('ca');
    await page.clock.runFor(200);
    await search.pressSequentially('s');
    await page.clock.runFor(349);
    expect((await pageRequests(setup.hosted)).length).toBe(before);
    await page.clock.runFor(1);
    await expect.poll(async () => (await pageRequests(setup.hosted)).length).toBe(before + 1);
    await page.clock.resume();
    await page.waitForTimeout(500);
    const searched = (await pageRequests(setup.hosted)).slice(before);
    expect(searched.map((body) => body.search)).toEqual(['cas']);

    // A search that matches nothing empties the grid.
    await search.fill('zzz');
    await expect(page.getByText('No projects found')).toBeVisible();
    await keep(page, testInfo, 'no-projects');
    await search.fill('');
    await expect(page.locator('.project-card')).toHaveCount(5);

    // Random twice: two seeds; other orders send none.
    const sortMenu = page.getByRole('button', { name: /Sort projects|Recently Updated/ }).first();
    const pick = async (label: string) => {
      await sortMenu.click();
      await page.getByRole('option', { name: label }).or(page.getByRole('menuitem', { name: label })).or(page.getByText(label, { exact: true })).last().click();
    };
    const mark = (await pageRequests(setup.hosted)).length;
    await pick('Random');
    await expect.poll(async () => (await pageRequests(setup.hosted)).length).toBe(mark + 1);
    await pick('Newest');
    await expect.poll(async () => (await pageRequests(setup.hosted)).length).toBe(mark + 2);
    await pick('Random');
    await expect.poll(async () => (await pageRequests(setup.hosted)).length).toBe(mark + 3);
    const sorted = (await pageRequests(setup.hosted)).slice(mark);
    expect(sorted.map((body) => body.sortBy)).toEqual(['random', 'newest', 'random']);
    expect(sorted[1].seed ?? null).toBeNull();
    expect(typeof sorted[0].seed).toBe('number');
    expect(sorted[2].seed).not.toBe(sorted[0].seed);

    // An empty reply for the unfiltered first page keeps what is shown.
    await scriptHostedFunction(setup.hosted, {
      function: 'check-pack-updates',
      action: 'get_marketplace',
      times: 1,
      body: { success: true, projects: [], total: 0, page: 1, pageSize: 12 },
    });
    await pick('Most Popular');
    await expect.poll(async () => (await pageRequests(setup.hosted)).length).toBe(mark + 4);
    await page.waitForTimeout(300);
    await expect(page.locator('.project-card')).toHaveCount(5);
  } finally {
    await tearDown(setup);
  }
});

test('pages of a hundred projects, and the detail view with its links', async ({ page }, testInfo) => {
  const projects = Array.from({ length: 100 }, (_, i) => project(i + 1));
  projects[0] = project(1, {
    name: 'First Project',
    className: 'Texture Packs',
  });
  const setup = await setUp(projects);
  try {
    await openMarketplace(page, setup);
    await expect(page.locator('.project-card')).toHaveCount(12);
    await expect(page.locator('.project-card').first().locator('.project-card__tag')).toHaveText('Texture pack');
    const pager = page.locator('.marketplace-pagination');
    for (const target of ['2', '3', '4', '5', '6']) await pager.getByRole('button', { name: target, exact: true }).click();
    await expect(pager.locator('.marketplace-pagination__info')).toHaveText('Showing 61–72 of 100 projects');
    await expect(pager.locator('.marketplace-pagination__buttons > :not(.marketplace-pagination__btn--step)')).toHaveText([
      '1',
      '...',
      '5',
      '6',
      '7',
      '...',
      '9',
    ]);
    await keep(page, testInfo, 'page-6');

    // The detail opens from the card at once and fills in from the slower reply.
    await pager.getByRole('button', { name: '1', exact: true }).click();
    await expect(page.locator('.project-card').first()).toContainText('First Project');
    const content = page.locator('.marketplace-container');
    // The last card, with the list scrolled to the end: a click needs no scrolling of its own.
    await content.evaluate((el) => el.scrollTo({ top: el.scrollHeight, behavior: 'instant' }));
    await expect.poll(() => content.evaluate((el) => el.scrollTop)).toBeGreaterThan(0);
    const scrolled = await content.evaluate((el) => el.scrollTop);
    await scriptHostedFunction(setup.hosted, { function: 'check-pack-updates', action: 'get_project_detail', times: 1, hold: true });
    await scriptHostedFunction(setup.hosted, {
      function: 'check-pack-updates',
      action: 'get_project_detail',
      times: 1,
      body: {
        success: true,
        project: {
          ...projects[11],
          name: 'Project 12 (full)',
          descriptionHtml:
            '<p><a href="https://example.org/doc" id="web">web</a> <a href="javascript:alert(1)" id="js">js</a> <a href="file:///etc/passwd" id="file">file</a></p>',
          curseforgeUrl: '',
          verified: true,
          wikiUrl: 'file:///x',
          screenshots: ['https://example.org/a.png'],
        },
      },
    });
    await page.locator('.project-card').last().click();
    await expect(page.locator('.project-header-title')).toHaveText('Project 12');
    // Until the detail arrives the button says that it is still loading.
    await expect(page.locator('.project-header-card__reason')).toHaveText('Loading project details...');
    await expect.poll(() => heldHostedFunctions(setup.hosted)).toBe(1);
    await releaseHostedFunctions(setup.hosted);
    await expect(page.locator('.project-header-title')).toHaveText('Project 12 (full)');
    await expect(page.getByRole('button', { name: 'Get Pack' })).toBeDisabled();
    await expect(page.locator('.project-header-card__reason')).toHaveText('This project has no CurseForge page to download from.');
    // This project's data says it is verified; it has no date.
    await expect(page.locator('.project-metadata-value--verified')).toHaveText('Verified');
    await expect(page.locator('.project-header-card__verified')).toBeVisible();
    await expect(page.locator('.project-sidebar-card').first()).not.toContainText('Updated');
    await keep(page, testInfo, 'detail');

    for (const id of ['js', 'file', 'web']) await page.locator(`.about-card-content a:text-is("${id}")`).click();
    await page.getByRole('button', { name: 'Wiki / Documentation' }).click();
    await expect.poll(() => opened(setup.logFile)).toEqual([{ action: 'open_url', target: 'https://example.org/doc' }]);
    await page.waitForTimeout(300);
    expect(opened(setup.logFile)).toHaveLength(1);

    await page.getByRole('button', { name: 'Back to Browse' }).click();
    await expect(page.locator('.project-card')).toHaveCount(12);
    await expect.poll(() => content.evaluate((el) => el.scrollTop)).toBe(scrolled);
  } finally {
    await tearDown(setup);
  }
});

test('a marketplace that cannot be reached says so and tries again; one with no projects says that', async ({ page }, testInfo) => {
  const setup = await setUp([project(1, { name: 'Castle' })]);
  try {
    await scriptHostedFunction(setup.hosted, { function: 'check-pack-updates', status: 500, body: { error: 'down' } });
    await openMarketplace(page, setup);
    const failed = page.locator('.marketplace-state--failed');
    await expect(failed).toContainText('Failed to connect to the online marketplace.');
    await expect(failed).toContainText('Unable to reach the marketplace service.');
    await expect(page.getByText('No projects found')).toHaveCount(0);
    await keep(page, testInfo, 'unreachable');

    // The service is back: trying again shows its projects.
    await clearHostedScripts(setup.hosted);
    await failed.getByRole('button', { name: 'Try again' }).click();
    await expect(page.locator('.project-card', { hasText: 'Castle' })).toBeVisible();

    // An answer without projects is no outage.
    await fetch(`${setup.hosted}/__fake/marketplace-projects`, { method: 'POST', body: JSON.stringify([]) });
    await page.getByRole('button', { name: 'Addon', exact: true }).click();
    await expect(page.getByText('No projects found')).toBeVisible();
    await expect(failed).toHaveCount(0);

    // A request that fails outright is the failed state too, with its notice.
    await page.route('**/ipc/marketplace_get_projects', (route) => route.fulfill({ status: 500, body: 'down' }));
    await page.getByRole('button', { name: 'Texture Pack', exact: true }).click();
    await expect(failed).toContainText('Failed to connect to the online marketplace.');
    await expect(page.locator('.toast').filter({ hasText: 'Failed to connect to the online marketplace.' }).first()).toBeVisible();
    await keep(page, testInfo, 'failed');
  } finally {
    await tearDown(setup);
  }
});

test('a first visit waits for the catalogue, broken thumbnails show the placeholder, the project page says only what its data says', async ({ page }, testInfo) => {
  // No hosted back end: the catalogue host is the only source, and its manifest comes slowly.
  const fakes = await startFakes(['catalog']);
  const catalog = fakes.urls['catalog'];
  const green = `data:image/png;base64,${blockIcon([98, 194, 55]).toString('base64')}`;
  const projects = [
    { id: '101', name: 'Broken Thumbnail', creatorName: 'Maker', thumbnailUrl: 'http://127.0.0.1:9/missing.png', downloadsCount: 5 },
    { id: '102', name: 'Green Block', creatorName: 'Maker', thumbnailUrl: green, downloadsCount: 7, latestDate: '2024-05-01T10:00:00Z' },
    { id: '103', name: 'No Thumbnail', creatorName: 'Maker', downloadsCount: 9 },
  ];
  const published = await fetch(`${catalog}/__fake/catalog`, { method: 'POST', body: JSON.stringify({ version: 1, projects }) });
  expect(published.ok).toBe(true);
  const manifest = await (await fetch(`${catalog}/v1/manifest.json`)).text();
  await scriptFake(catalog, { method: 'GET', path: '/v1/manifest.json', body: manifest, contentType: 'application/json', hold: true });
  const app = await startServe([], { TESSALINE_ENDPOINTS: fakes.endpointsFile });
  await markChangelogSeen(app);
  // The media of the listed cards come only once the broken project is open: media that come late
  // still reach its gallery.
  let releaseMedia = () => {};
  const mediaReleased = new Promise<void>((resolve) => (releaseMedia = resolve));
  await page.route('**/ipc/marketplace_get_project_media', async (route) => {
    const response = await route.fetch();
    await mediaReleased;
    await route.fulfill({ response });
  });
  try {
    await page.goto(app.url);
    await page.locator('.sidebar__marketplace-btn').click();
    await expect(page.getByRole('status', { name: 'Loading projects...' })).toBeVisible();
    await keep(page, testInfo, 'first-visit-loading');
    await page.waitForTimeout(1000);
    await expect(page.getByRole('status', { name: 'Loading projects...' })).toBeVisible();
    await expect(page.getByText('No projects found')).toHaveCount(0);
    await expect.poll(async () => (await fakeRequests(catalog)).some((request) => request.path === '/v1/manifest.json')).toBe(true);
    await releaseHeld(catalog);
    // The catalogue's page arrives on its own, without leaving the page.
    await expect(page.locator('.project-card')).toHaveCount(3, { timeout: 15_000 });

    const broken = page.locator('.project-card', { hasText: 'Broken Thumbnail' });
    await expect(broken.locator('.project-card__placeholder')).toBeVisible();
    await expect(broken.locator('img')).toHaveCount(0);
    await expect(page.locator('.project-card', { hasText: 'No Thumbnail' }).locator('.project-card__placeholder')).toBeVisible();
    const loaded = page.locator('.project-card', { hasText: 'Green Block' }).locator('img.project-card__thumb');
    await expect(loaded).toBeVisible();
    expect(await loaded.evaluate((img) => (img as HTMLImageElement).naturalWidth)).toBeGreaterThan(0);
    await keep(page, testInfo, 'first-visit-loaded');

    // The project page: no link to get it, no date, no verification in the data.
    await broken.click();
    await expect(page.locator('.project-header-title')).toHaveText('Broken Thumbnail');
    const getPack = page.getByRole('button', { name: 'Get Pack' });
    await expect(getPack).toBeDisabled();
    await expect(page.locator('.project-header-card__reason')).toHaveText('This project has no CurseForge page to download from.');
    await expect(getPack).toHaveAttribute('title', 'This project has no CurseForge page to download from.');
    await expect(page.locator('.project-header-icon--placeholder')).toBeVisible();
    await expect(page.locator('.project-header-card img')).toHaveCount(0);
    await expect(page.locator('.project-sidebar-card').first()).not.toContainText('Updated');
    await expect(page.getByText('Verified')).toHaveCount(0);
    await expect(page.locator('.project-header-card__verified')).toHaveCount(0);
    await page.getByRole('tab', { name: 'Gallery & Media' }).click();
    await expect(page.getByText('No screenshots available')).toBeVisible();
    releaseMedia();
    await expect(page.locator('.cinematic-carousel__placeholder')).toBeVisible();
    await expect(page.locator('.thumbnail-item__placeholder')).toBeVisible();
    await expect(page.locator('.project-gallery img')).toHaveCount(0);
    await keep(page, testInfo, 'broken-detail');

    // A project with a date shows it.
    await page.getByRole('button', { name: 'Back to Browse' }).click();
    await page.locator('.project-card', { hasText: 'Green Block' }).click();
    await expect(page.locator('.project-header-title')).toHaveText('Green Block');
    await expect(page.locator('.project-metadata-row', { hasText: 'Updated' }).locator('.project-metadata-value')).toHaveText(
      new Date('2024-05-01T10:00:00Z').toLocaleDateString('en'),
    );
  } finally {
    await stopServe(app);
    await stopFakes(fakes);
  }
});

test('Escape and Back leave a project for the list, and a broken thumbnail is asked for once', async ({ page }) => {
  const fakes = await startFakes(['catalog']);
  const catalog = fakes.urls['catalog'];
  const broken = 'http://127.0.0.1:9/missing.png';
  const projects = [
    { id: '201', name: 'Broken Thumbnail', creatorName: 'Maker', thumbnailUrl: broken, downloadsCount: 5 },
    { id: '202', name: 'No Thumbnail', creatorName: 'Maker', downloadsCount: 9 },
  ];
  const published = await fetch(`${catalog}/__fake/catalog`, { method: 'POST', body: JSON.stringify({ version: 1, projects }) });
  expect(published.ok).toBe(true);
  const app = await startServe([], { TESSALINE_ENDPOINTS: fakes.endpointsFile });
  await markChangelogSeen(app);
  const asked: string[] = [];
  page.on('request', (request) => {
    if (request.url() === broken) asked.push(request.url());
  });
  try {
    await page.goto(app.url);
    await page.locator('.sidebar__marketplace-btn').click();
    const card = page.locator('.project-card', { hasText: 'Broken Thumbnail' });
    await expect(card.locator('.project-card__placeholder')).toBeVisible({ timeout: 15_000 });
    const title = page.locator('.project-header-title');

    // By the keyboard: the project's name takes the focus, and Escape gives it back to its card.
    await card.focus();
    await page.keyboard.press('Enter');
    await expect(title).toHaveText('Broken Thumbnail');
    await expect(title).toBeFocused();
    await page.keyboard.press('Escape');
    await expect(title).toHaveCount(0);
    await expect(card).toBeVisible();
    await expect(card).toBeFocused();
    const entryProject = () => page.evaluate(() => (history.state as { usr?: { marketplaceProject?: string } } | null)?.usr?.marketplaceProject ?? null);
    await expect.poll(entryProject).toBeNull();

    // Escape pressed as the project shows, before the router has drawn its history entry, still
    // takes that entry off the history.
    await card.evaluate(async (element) => {
      (element as HTMLElement).click();
      await Promise.resolve();
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    await expect(title).toHaveCount(0);
    await expect.poll(entryProject).toBeNull();

    await card.click();
    await expect(title).toHaveText('Broken Thumbnail');
    // Back leaves the project once the router has taken its history entry, a moment after it shows.
    await expect.poll(() => page.evaluate(() => (history.state as { usr?: { marketplaceProject?: string } } | null)?.usr?.marketplaceProject)).toBe('201');
    await page.goBack();
    await expect(title).toHaveCount(0);
    await expect(card).toBeVisible();
    await expect(page.getByRole('heading', { name: 'Marketplace', exact: true })).toBeVisible();

    // The list, the project and the list again drew the same broken address.
    await page.waitForTimeout(500);
    expect(asked).toHaveLength(1);
  } finally {
    await stopServe(app);
    await stopFakes(fakes);
  }
});
