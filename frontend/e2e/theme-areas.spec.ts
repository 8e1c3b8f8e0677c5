// The built pages' areas under bedrock, each against its table: the Dashboard, the library grids
// with their detail panels, the level settings and pack picker, the Install page, the Settings
// page and the Peek Inside window. States the pages do not reach with this library (a selected
// cloud-only card, a drag over the drop zone) are shown by harness markup or real events. The
// Marketplace page and its detail view are read against a catalogue from the hosted back end's fake.
import { randomUUID } from 'node:crypto';
import type { Page } from '@playwright/test';

import { prepareGameFolder, type PackSpec } from './gameFolder';
import { openFirstProject, openMarketplace, startMarketplace, stopMarketplace } from './marketplaceFixture';
import { expect, markChangelogSeen, startServe, stopServe, test, type ServedApp } from './serve';
import { expectStyles, forceState, mount, setMode, stillTransitions, styleProblems } from './themeHarness';

const pairResource = randomUUID();
const detailPack = randomUUID();
const packs: PackSpec[] = [
  { name: 'Dungeon Loot RP', type: 'resource', uuid: pairResource, iconColor: [122, 156, 199], daysAgo: 1 },
  { name: 'Dungeon Loot BP', type: 'behavior', dependsOn: pairResource, iconColor: [184, 156, 212], daysAgo: 1 },
  {
    name: 'Crisp Textures',
    type: 'resource',
    uuid: detailPack,
    iconColor: [98, 194, 55],
    daysAgo: 3,
    subpacks: [
      { folder_name: 'high', name: 'High detail', memory_tier: 2 },
      { folder_name: 'low', name: 'Low detail', memory_tier: 1 },
    ],
  },
  { name: 'Smarter Villagers', type: 'behavior', iconColor: [212, 168, 75], daysAgo: 6 },
];

let app: ServedApp;
test.beforeEach(async ({ page }) => {
  app = await startServe([], {}, {
    prepare: ({ appData }) =>
      void prepareGameFolder(appData, {
        packs,
        worlds: [
          { name: 'Island Survival', daysAgo: 0.1, resourcePacks: [detailPack], behaviorPacks: [] },
          { name: 'Creative Plots', gameType: 1, daysAgo: 12 },
        ],
      }),
  });
  await markChangelogSeen(app);
  await page.goto(app.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
  await stillTransitions(page);
});
test.afterEach(async () => {
  await stopServe(app);
});

async function open(page: Page, label: string) {
  await page.locator('.sidebar__nav').getByRole('link', { name: label, exact: true }).click();
}

const display = (size: string, extra: Record<string, string> = {}) => ({ 'font-family': 'var(--font-display)', 'font-size': size, ...extra });
const caps = (spacing: string) => ({ 'text-transform': 'uppercase', 'letter-spacing': spacing });
const mono = (size: string) => ({ 'font-family': 'var(--font-mono)', 'font-size': size });
const border = (value: string) => ({ 'border-top': value, 'border-left': value });

test('the Dashboard', async ({ page }) => {
  await expect(page.locator('.dashboard__recent-item').first()).toBeVisible();
  await expectStyles(page, 'dashboard', [
    { at: '.dashboard__hero', styles: { padding: '16px 32px 24px', 'background-color': 'var(--bg-panel)', 'box-shadow': 'var(--panel-shadow)', ...border('2px solid var(--edge-dark)') } },
    { at: '.dashboard__greeting-text', styles: display('32px', { 'font-weight': '700', 'letter-spacing': '.01em' }) },
    { at: '.dashboard__greeting-date', styles: display('11px', { ...caps('.08em'), color: 'var(--torch)' }) },
    { at: '.dashboard__greeting-sub', styles: { display: 'none' } },
    { at: '.dashboard__action-desc', styles: { display: 'none' } },
    { at: '.dashboard__stats', styles: { 'column-gap': '12px' } },
    { at: '.dashboard__stat-card', styles: { padding: '12px 16px', 'background-color': 'var(--bg-surface)', ...border('2px solid var(--edge-soft)'), 'border-top-left-radius': 'var(--radius-sm)', 'box-shadow': 'var(--card-shadow)' } },
    { at: '.dashboard__stat-card', state: ['hover'], styles: { 'box-shadow': 'var(--card-shadow-hover)', 'border-top-color': 'var(--edge-soft)' } },
    { at: '.dashboard__stat-icon', styles: { width: '40px', height: '40px', 'background-color': 'var(--bg-elevated)', 'box-shadow': 'var(--bevel-subtle)' } },
    { at: '.dashboard__stat-icon', pseudo: '::before', styles: { opacity: '.12', 'background-color': 'currentcolor' } },
    { at: '.dashboard__stat-icon svg', styles: { width: '20px' } },
    { at: '.dashboard__stat-value', styles: { ...mono('18px'), 'font-weight': '700', 'line-height': '1.1' } },
    { at: '.dashboard__stat-label', styles: display('11px', { ...caps('.06em'), color: 'var(--text-muted)' }) },
    { at: '.dashboard__grid', styles: { 'column-gap': '16px' } },
    { at: '.dashboard__panel', styles: { padding: '16px', 'background-color': 'var(--bg-surface)', 'box-shadow': 'var(--panel-shadow)' } },
    { at: '.dashboard__panel-title', styles: display('15px', { 'font-weight': '700' }) },
    { at: '.dashboard__panel-action', styles: display('11px', { ...caps('.06em'), 'background-color': 'var(--bg-elevated)', ...border('2px solid var(--edge-soft)'), 'box-shadow': 'var(--hard-xs)' }) },
    { at: '.dashboard__panel-action', state: ['hover'], styles: { 'box-shadow': 'var(--hard-xs-hover)', color: 'var(--accent)' } },
    { at: '.dashboard__recent-item', styles: { 'background-color': 'var(--bg-panel)', ...border('2px solid var(--edge-soft)'), 'box-shadow': 'var(--hard-xs)', cursor: 'default' } },
    { at: '.dashboard__recent-icon', styles: { width: '40px', height: '40px' } },
    { at: '.dashboard__recent-name', styles: { 'font-size': '13px', 'font-weight': '600', 'white-space': 'nowrap' } },
    { at: '.dashboard__recent-meta', styles: { ...mono('11px'), color: 'var(--text-muted)' } },
    { at: '.dashboard__actions', styles: { 'column-gap': '8px' } },
    { at: '.dashboard__action-card', styles: { 'flex-direction': 'column', 'background-color': 'var(--bg-panel)', ...border('2px solid var(--edge-soft)'), 'box-shadow': 'var(--hard-xs)', color: 'var(--text-secondary)' } },
    { at: '.dashboard__action-card', state: ['hover'], styles: { 'box-shadow': 'var(--hard-xs-hover)', 'background-color': 'var(--bg-elevated)', color: 'var(--text-primary)' } },
    { at: '.dashboard__action-icon', styles: { width: '40px', color: 'var(--accent)' } },
    { at: '.dashboard__action-icon', pseudo: '::before', styles: { opacity: '.12' } },
    { at: '.dashboard__action-icon', pseudo: '::before', on: '.dashboard__action-card', state: ['hover'], styles: { opacity: '.2' } },
    { at: '.dashboard__action-label', styles: { 'font-size': '12px', 'font-weight': '600' } },
    { at: '.dashboard__storage-bar', styles: { height: '10px', 'column-gap': '2px', 'background-color': 'var(--bg-base)' } },
    { at: '.dashboard__storage-segment', styles: { 'min-width': '4px', 'box-shadow': 'inset 0 2px #ffffff40, inset 0 -2px #00000047' } },
    { at: '.dashboard__storage-dot', styles: { width: '8px', height: '8px', 'border-top': '2px solid var(--edge-dark)', 'border-top-left-radius': '0px' } },
    { at: '.dashboard__storage-total', styles: { 'font-family': 'var(--font-mono)' } },
    { at: '.dashboard__storage-legend-size', styles: { 'font-family': 'var(--font-mono)' } },
  ]);
  const columns = (selector: string) => page.locator(selector).evaluate((element) => getComputedStyle(element).gridTemplateColumns.split(' '));
  expect(await columns('.dashboard__stats')).toHaveLength(4);
  expect((await columns('.dashboard__grid')).at(-1)).toBe('320px');
  expect(await columns('.dashboard__actions')).toHaveLength(3);
});

test('the Add-ons grid and the pack detail panel', async ({ page }) => {
  await open(page, 'Addons');
  const pair = page.locator('.addon-card--pair').first();
  await expect(pair).toBeVisible();
  const single = '.addon-card:not(.addon-card--pair)';
  await expectStyles(page, 'add-ons grid', [
    { at: '.addons-stats', styles: { padding: '16px 24px', 'column-gap': '24px', 'margin-bottom': '24px', 'background-color': 'var(--bg-surface)', ...border('2px solid var(--edge-dark)'), 'box-shadow': 'var(--card-shadow)' } },
    { at: '.addons-stats__icon svg', styles: { width: '18px', color: 'var(--accent)' } },
    { at: '.addons-stats__value', styles: { ...mono('15px'), 'font-weight': '700' } },
    { at: '.addons-stats__label', styles: display('12px', { ...caps('.06em'), color: 'var(--text-muted)' }) },
    { at: '.addons-stats__divider', styles: { width: '1px', height: '24px', 'background-color': 'var(--divider)' } },
    { at: '.addon-grid', styles: { 'column-gap': '16px' } },
    { at: '.addon-card--pair', styles: { 'background-color': 'var(--bg-panel)', 'box-shadow': 'var(--bevel-top-faint), var(--card-shadow)' } },
    { at: '.addon-card--pair', state: ['hover'], styles: { 'box-shadow': 'var(--bevel-top-faint), var(--card-shadow-hover)', 'border-top-color': 'var(--edge-dark)' } },
    { at: '.addon-card--pair', state: ['active'], styles: { 'box-shadow': 'var(--bevel-top-faint), var(--hard-xs)', transform: 'none' } },
    { at: '.addon-card__header', styles: { 'column-gap': '12px' } },
    { at: `${single} .addon-card__icon`, styles: { width: '48px', 'background-color': 'var(--bg-elevated)', 'box-shadow': 'var(--bevel-subtle), var(--hard-xs)' } },
    { at: '.addon-card__dual-icon', styles: { width: '44px', height: '44px' } },
    { at: '.addon-card__dual-icon-half--rp', styles: { width: '22px', 'background-color': 'var(--bg-elevated)', 'border-right': '2px solid var(--edge-dark)' } },
    { at: '.addon-card__dual-icon-half--bp', styles: { width: '22px', 'background-color': 'var(--bg-panel)' } },
    { at: '.addon-card__name', styles: display('15px', { 'font-weight': '600', 'white-space': 'nowrap' }) },
    { at: '.addon-card__pair-label', styles: display('11px', { ...caps('.06em'), color: 'var(--text-muted)' }) },
    { at: '.addon-card__description', styles: { 'font-size': '12px', 'line-height': '1.5', '-webkit-line-clamp': '2' } },
    { at: '.addon-card__footer', styles: { 'border-top': '2px solid var(--hairline)', 'padding-top': '12px' } },
    { at: '.addon-card__size', styles: mono('11px') },
  ]);

  // A cloud-only card, selected and not, with the selection and backup marks, and a dismissable one.
  const card = (extra: string, id: string) =>
    `<div class="addon-card addon-card--selectable ${extra}" id="${id}"><span class="addon-card__backup-indicator">✓</span>
      <span class="addon-card__checkbox-wrap"><span class="addon-card__checkbox${extra.includes('selected') ? ' addon-card__checkbox--checked' : ''}"></span></span>
      <div class="addon-card__header"><span class="addon-card__icon"><img alt="" src="data:image/gif;base64,R0lGODlhAQABAAAAACw="></span><div class="addon-card__meta"><span class="addon-card__name">Cloud</span></div></div>
      <p class="addon-card__description">Only in the cloud</p><div class="addon-card__footer"><button class="addon-card__dismiss-btn">Dismiss</button></div></div>`;
  await mount(page, `<div class="addon-grid">${card('addon-card--cloud-only', 'cloud')}${card('addon-card--cloud-only addon-card--selected', 'cloud-selected')}</div>`, '.addons-page__body');
  await expectStyles(page, 'cloud-only and selected cards', [
    { at: '#cloud', styles: { 'background-color': 'var(--bg-surface)', 'border-top-style': 'dashed', 'border-top-color': 'var(--edge-soft)', 'box-shadow': 'none', opacity: '.65' } },
    { at: '#cloud', state: ['hover'], styles: { opacity: '1' } },
    { at: '#cloud .addon-card__name', styles: { color: 'var(--text-secondary)' } },
    { at: '#cloud .addon-card__description', styles: { color: 'var(--text-muted)' } },
    { at: '#cloud .addon-card__icon img', styles: { opacity: '.75', filter: 'saturate(.6)' } },
    { at: '#cloud-selected', styles: { opacity: '1', 'background-color': 'var(--accent-subtle)', 'box-shadow': 'var(--slot-shadow)' } },
    { at: '#cloud-selected', state: ['hover'], styles: { 'box-shadow': 'var(--slot-shadow)', filter: 'brightness(1.03)' } },
    { at: '#cloud .addon-card__backup-indicator', styles: { width: '22px', top: '8px', right: '40px', 'background-color': 'var(--bg-elevated)', 'box-shadow': 'var(--hard-xs)', color: 'var(--success)' } },
    { at: '#cloud .addon-card__checkbox', styles: { width: '18px', 'background-color': 'var(--bg-base)', 'box-shadow': 'var(--well-shadow)' } },
    { at: '#cloud-selected .addon-card__checkbox', styles: { 'background-color': 'var(--accent-fill)', 'box-shadow': 'var(--bevel-subtle)' } },
    { at: '#cloud .addon-card__dismiss-btn', styles: display('11px', { ...caps('.06em'), 'background-color': 'var(--bg-elevated)', ...border('2px solid var(--edge-soft)'), 'box-shadow': 'var(--hard-xs)' }) },
    { at: '#cloud .addon-card__dismiss-btn', state: ['hover'], styles: { 'box-shadow': 'var(--hard-xs-hover)', color: 'var(--danger)' } },
  ]);
  await page.locator('#harness').evaluate((element) => element.remove());

  // The detail panel of a single pack, with its subpacks.
  await page.locator('.addon-card', { hasText: 'Crisp Textures' }).click();
  const panel = page.locator('.detail-panel');
  await expect(panel.locator('.detail-panel__name')).toHaveText('Crisp Textures');
  await panel.getByRole('button', { name: /Subpacks/ }).click();
  await expect(panel.locator('.detail-panel__subpack-item')).toHaveCount(2);
  await expectStyles(page, 'pack detail', [
    { at: '.detail-panel', styles: { width: '380px', 'padding-left': '12px', 'padding-top': '0px', 'background-color': 'var(--bg-surface)', 'border-left': '2px solid var(--edge-dark)', 'box-shadow': '-8px 0 #00000059', 'z-index': '500', 'animation-name': 'bedrock-panel-in' } },
    { at: '.detail-panel-backdrop', styles: { 'background-color': '#0000008c', 'z-index': '499' } },
    { at: '.detail-panel__close', styles: { top: '12px', right: '12px' } },
    { at: '.detail-panel__name', styles: display('18px', { 'font-weight': '700', 'line-height': '1.25' }) },
    { at: '.detail-panel__description', styles: { 'font-size': '12px', 'line-height': '1.6', color: 'var(--text-secondary)' } },
    { at: '.pack-detail__hero', styles: { height: '168px', 'margin-left': '-12px', 'margin-right': '-12px', 'background-color': 'var(--bg-panel)', 'box-shadow': 'var(--card-shadow)' } },
    { at: '.pack-detail__hero-blur', styles: { filter: 'blur(22px) saturate(1.4)', 'animation-name': 'bedrock-pack-hero-drift', 'animation-duration': '24s' } },
    { at: '.pack-detail__hero-icon', styles: { width: '88px', 'image-rendering': 'pixelated', 'background-color': 'var(--bg-elevated)', 'box-shadow': 'var(--card-shadow), 0 0 0 2px var(--detail-accent)' } },
    { at: '.detail-stats', styles: { 'background-color': 'var(--bg-panel)', ...border('2px solid var(--edge-soft)'), 'box-shadow': 'var(--bevel-top-faint), var(--card-shadow)' } },
    { at: '.detail-stat:nth-child(1)', styles: { 'border-right': '2px solid var(--hairline)', 'border-top-style': 'none' } },
    { at: '.detail-stat:nth-child(3)', styles: { 'border-top': '2px solid var(--hairline)' } },
    { at: '.detail-stat-value', styles: { ...mono('13px'), 'font-weight': '600' } },
    { at: '.detail-stat-label', styles: display('11px', { ...caps('.08em'), color: 'var(--text-muted)' }) },
    { at: '.detail-stat-icon', styles: { color: 'var(--accent)' } },
    { at: '.detail-panel__subpacks-toggle', styles: { 'font-size': '12px', 'font-weight': '600' } },
    { at: '.detail-panel__subpacks-toggle', state: ['hover'], styles: { 'background-color': 'var(--hover-overlay)' } },
    { at: '.detail-panel__subpacks-toggle', state: ['active'], styles: { 'background-color': 'var(--bg-active)' } },
    { at: '.detail-panel__subpacks-chevron--open', styles: { color: 'var(--accent)', transform: 'rotate(180deg)' } },
    { at: '.detail-panel__subpack-list', styles: { 'background-color': 'var(--bg-base)', ...border('2px solid var(--edge-soft)') } },
    { at: '.detail-panel__subpack-item', styles: { 'background-color': 'var(--bg-panel)' } },
    { at: '.detail-panel__subpack-item + .detail-panel__subpack-item', styles: { 'border-top': '2px solid var(--hairline)' } },
    { at: '.detail-panel__subpack-folder', styles: mono('11px') },
    { at: '.detail-panel__subpack-tier-dot', styles: { width: '5px', height: '5px', 'background-color': 'var(--accent-fill)', 'border-top': '1px solid var(--edge-dark)' } },
    { at: '.detail-disclosure', styles: display('12px', { ...caps('.08em'), color: 'var(--text-secondary)', 'border-bottom': '2px solid var(--divider)' }) },
    { at: '.detail-disclosure', state: ['hover'], styles: { 'background-color': 'var(--hover-overlay)', color: 'var(--text-primary)' } },
    { at: '.detail-disclosure', state: ['active'], styles: { 'background-color': 'var(--bg-active)' } },
  ]);

  // Without a per-item accent the ring falls back to the faint accent.
  await page.locator('.detail-panel').evaluate((element) => (element as HTMLElement).style.removeProperty('--detail-accent'));
  await expectStyles(page, 'no item accent', [{ at: '.pack-detail__hero-icon', styles: { 'box-shadow': 'var(--card-shadow), 0 0 0 2px var(--accent-subtle)' } }]);

  // Narrow windows: one column, every stat after the first with its top line.
  await page.setViewportSize({ width: 520, height: 800 });
  await expectStyles(page, 'detail stats at 520px', [
    { at: '.detail-stat:nth-child(1)', styles: { 'border-right-style': 'none', 'border-top-style': 'none' } },
    { at: '.detail-stat:nth-child(2)', styles: { 'border-top': '2px solid var(--hairline)' } },
  ]);
  expect(await page.locator('.detail-stats').evaluate((element) => getComputedStyle(element).gridTemplateColumns.split(' ').length)).toBe(1);
  await page.setViewportSize({ width: 1440, height: 900 });

  await setMode(page, 'light');
  await expectStyles(page, 'light panel', [
    { at: '.detail-panel', styles: { 'box-shadow': '-8px 0 #0f172a14' } },
    { at: '.detail-panel-backdrop', styles: { 'background-color': '#18181b59' } },
  ]);
  await setMode(page, 'dark');

  // A pair: the link between its two icons takes the item accent, else the accent.
  await page.locator('.detail-panel-backdrop').click({ position: { x: 40, y: 400 } });
  await expect(panel).toHaveCount(0);
  await pair.click();
  await expect(panel.locator('.pack-detail__hero-dual-link')).toBeVisible();
  await expectStyles(page, 'pair detail', [
    { at: '.pack-detail__hero-dual-link', styles: { color: 'var(--detail-accent)', filter: 'drop-shadow(0 2px 0 rgba(0,0,0,.5))' } },
    { at: '.pack-detail__hero-icon', styles: { width: '68px' } },
  ]);
  // The note that names the pair's other pack.
  await mount(page, '<svg width="12" height="12"></svg><span>Works with its behaviour pack</span>', '.detail-panel', 'harness-companion');
  await page.locator('#harness-companion').evaluate((element) => element.classList.add('detail-panel__companion'));
  await expectStyles(page, 'companion line', [
    { at: '#harness-companion', styles: { 'font-size': '11px', color: 'var(--text-secondary)', 'background-color': 'var(--bg-panel)', ...border('2px solid var(--edge-soft)') } },
    { at: '#harness-companion svg', styles: { color: 'var(--accent)' } },
  ]);
  await page.locator('.detail-panel').evaluate((element) => (element as HTMLElement).style.removeProperty('--detail-accent'));
  await expectStyles(page, 'pair without item accent', [{ at: '.pack-detail__hero-dual-link', styles: { color: 'var(--accent)' } }]);
});

test('the Worlds grid, world detail, level settings and pack picker', async ({ page }) => {
  // The Add-ons page first: its sheet stays loaded and must not restyle the world cards.
  await open(page, 'Addons');
  await expect(page.locator('.addon-card').first()).toBeVisible();
  await open(page, 'Worlds');
  const island = page.locator('.addon-card', { hasText: 'Island Survival' });
  await expect(island).toBeVisible();
  await expectStyles(page, 'worlds grid', [
    { at: '.worlds-stats', styles: { padding: '16px 24px', 'column-gap': '24px', 'margin-bottom': '24px', 'background-color': 'var(--bg-surface)', 'box-shadow': 'var(--card-shadow)' } },
    { at: '.worlds-stats__value', styles: { ...mono('15px'), 'font-weight': '700' } },
    { at: '.worlds-stats__label', styles: display('12px', { ...caps('.06em'), color: 'var(--text-muted)' }) },
    { at: '.worlds-stats__divider', styles: { width: '1px', height: '24px', 'background-color': 'var(--divider)' } },
    { at: '.world-card', styles: { 'background-color': 'var(--bg-panel)', 'border-top-left-radius': 'var(--radius-md)', 'box-shadow': 'var(--bevel-top-faint), var(--card-shadow)' } },
    { at: '.world-card', state: ['active'], styles: { 'box-shadow': 'var(--bevel-top-faint), var(--hard-xs)', transform: 'none' } },
    { at: '.world-card', state: ['focus', 'focus-visible'], styles: { 'outline-width': '2px', 'outline-color': 'var(--text-primary)', 'outline-offset': '0px' } },
    { at: '.world-card__icon', styles: { width: '56px', height: '56px' } },
    { at: '.world-card .type-badge--survival', styles: { color: 'var(--type-world)', 'border-top-color': 'var(--type-world)' } },
    { at: '.world-card .type-badge--creative', styles: { color: 'var(--type-resource)', 'border-top-color': 'var(--type-resource)' } },
    { at: '.world-card__meta-details', styles: { 'font-size': '11px', color: 'var(--text-muted)', 'white-space': 'nowrap' } },
    { at: '.world-card__pack-count--rp', styles: display('11px', { ...caps('.06em'), padding: '2px 8px', 'background-color': 'var(--bg-elevated)', 'box-shadow': 'var(--hard-xs)', color: 'var(--type-resource)', 'border-top-color': 'var(--type-resource)' }) },
  ]);

  await island.click();
  const panel = page.locator('.detail-panel');
  await expect(panel.getByRole('heading', { name: 'Island Survival' })).toBeVisible();
  await panel.getByRole('button', { name: 'World Settings' }).click();
  await expect(panel.locator('.nbt-settings-card').first()).toBeVisible();
  await expectStyles(page, 'world detail', [
    { at: '.detail-panel--world', styles: { 'padding-top': '0px', 'background-color': 'var(--bg-panel)' } },
    { at: '.world-detail__banner', styles: { height: '180px', 'margin-left': '-12px', 'background-color': 'var(--bg-elevated)', 'border-top': '2px solid var(--edge-dark)', 'border-top-left-radius': 'var(--radius-sm)', 'box-shadow': 'var(--card-shadow)' } },
    { at: '.world-detail__banner', pseudo: '::after', styles: { 'box-shadow': 'var(--bevel-top), var(--bevel-bottom)' } },
    { at: '.world-detail__banner-close', styles: { 'background-color': 'var(--bg-surface)', 'border-top': '2px solid var(--edge-dark)', 'box-shadow': 'var(--card-shadow)' } },
    { at: '.world-detail .detail-stat', styles: { 'background-color': 'var(--bg-surface)', ...border('2px solid var(--edge-soft)'), 'box-shadow': 'var(--bevel-top-faint), var(--hard-xs)' } },
    { at: '.world-detail .detail-stat-value', styles: { ...mono('13px'), 'font-weight': '700' } },
    { at: '.world-detail__packs', styles: { 'background-color': 'var(--bg-surface)', ...border('2px solid var(--edge-soft)'), 'box-shadow': 'var(--card-shadow)' } },
    { at: '.world-detail__settings-toggle', state: ['focus', 'focus-visible'], styles: { 'outline-offset': '-2px' } },
    { at: '.nbt-settings-card', styles: { 'background-color': 'var(--bg-base)', padding: '12px', 'row-gap': '12px' } },
    { at: '.nbt-settings-group__title', styles: display('11px', { 'font-weight': '600', ...caps('.05em'), color: 'var(--text-secondary)' }) },
    { at: '.nbt-settings-group__title svg', styles: { color: 'var(--accent)' } },
    { at: '.nbt-row', styles: { padding: '8px 12px', 'border-top': '2px solid rgba(0, 0, 0, 0)' } },
    { at: '.nbt-row', state: ['hover'], styles: { 'background-color': 'var(--bg-hover)' } },
    { at: '.nbt-row__label', styles: { 'font-size': '12px', 'font-weight': '500', color: 'var(--text-secondary)' } },
    { at: '.nbt-spawn-field', styles: { 'background-color': 'var(--bg-surface)' } },
    { at: '.nbt-spawn-field', state: ['focus-within'], styles: { 'outline-style': 'solid', 'outline-width': '1px', 'outline-color': 'var(--accent)', 'outline-offset': '-1px' } },
    { at: '.nbt-spawn-badge', styles: display('11px', { color: 'var(--torch)', 'background-color': 'var(--bg-elevated)' }) },
    { at: '.nbt-spawn-input', styles: { ...mono('12px'), 'text-align': 'center', 'background-color': 'rgba(0, 0, 0, 0)' } },
    { at: '.nbt-settings-card__footer', styles: { 'border-top': '2px solid var(--hairline)' } },
  ]);
  const columns = await page.locator('.nbt-spawn-grid').evaluate((element) => getComputedStyle(element).gridTemplateColumns.split(' '));
  expect(columns).toHaveLength(3);

  await panel.getByRole('button', { name: /^Game Rules/ }).click();
  await expect(panel.locator('.nbt-toggle-status').first()).toBeVisible();
  // One rule on, so that both states show.
  await panel.locator('.nbt-row', { has: page.locator('.nbt-toggle-status:not(.nbt-toggle-status--on)') }).first().locator('.toggle-switch').click();
  await expect(panel.locator('.nbt-toggle-status--on').first()).toBeVisible();
  await expectStyles(page, 'game rules', [
    { at: '.nbt-toggle-status', styles: display('11px', { ...caps('.06em'), 'min-width': '58px', 'text-align': 'right' }) },
    { at: '.nbt-toggle-status--on', styles: { color: 'var(--success)' } },
    { at: '.nbt-toggle-status:not(.nbt-toggle-status--on)', styles: { color: 'var(--text-muted)' } },
    { at: '.nbt-badge-count', styles: { ...mono('11px'), 'font-weight': '700', color: 'var(--accent)', 'background-color': 'var(--accent-subtle)' } },
  ]);

  // The pack picker of the world.
  await panel.locator('.world-detail__packs-header').getByRole('button', { name: 'Manage' }).click();
  await expect(page.locator('.pack-picker__row').first()).toBeVisible();
  await expectStyles(page, 'pack picker', [
    { at: '.pack-picker__list', styles: { 'background-color': 'var(--bg-panel)', 'row-gap': '2px', 'box-shadow': 'var(--slot-shadow-sm)' } },
    { at: '.pack-picker__row:not(.pack-picker__row--selected)', styles: { 'background-color': 'var(--bg-surface)', 'box-shadow': 'var(--card-shadow)' } },
    { at: '.pack-picker__row:not(.pack-picker__row--selected)', state: ['hover'], styles: { 'background-color': 'var(--bg-hover)', 'box-shadow': 'var(--card-shadow-hover)' } },
    { at: '.pack-picker__row:not(.pack-picker__row--selected)', state: ['active'], styles: { 'box-shadow': 'var(--hard-xs)', transform: 'none' } },
    { at: '.pack-picker__row--selected', styles: { 'background-color': 'var(--accent-subtle)', 'box-shadow': 'var(--slot-shadow)' } },
    { at: '.pack-picker__check:not(.pack-picker__check--checked)', styles: { width: '16px', 'background-color': 'var(--bg-base)' } },
    { at: '.pack-picker__check--checked', styles: { 'background-color': 'var(--accent-fill)', 'box-shadow': 'var(--hard-xs)' } },
    { at: '.pack-picker__icon', styles: { width: '30px', 'background-color': 'var(--bg-active)' } },
    { at: '.pack-picker__meta', styles: { 'font-family': 'var(--font-mono)' } },
    { at: '.pack-picker__count', styles: { 'font-family': 'var(--font-mono)' } },
  ]);
  await setMode(page, 'light');
  await expectStyles(page, 'pack picker, light', [{ at: '.pack-picker__list', styles: { 'box-shadow': 'inset 2px 2px #18181b24' } }]);
});

test('the Install drop zone and log', async ({ page }) => {
  const entry = (id: string, status: string, issues: object[]) => ({
    id,
    timestamp: Date.parse('2026-11-01T10:00:00Z'),
    file: {
      sourceFile: `/downloads/${id}.mcpack`,
      sourceName: `${id}.mcpack`,
      detectedKind: 'pack',
      status,
      installedTargets: ['Pack'],
      installedItems: status === 'success' ? [{ kind: 'pack', name: 'Pack', installPath: '/packs/pack', folderName: 'pack', action: 'installed' }] : [],
      issues,
      repairsApplied: [],
      problem: status === 'failed' ? 'The archive is damaged' : null,
      details: [],
    },
  });
  const history = {
    version: 1,
    logEntries: [entry('good', 'success', []), entry('broken', 'failed', [{ severity: 'error', code: 'bad-archive', message: 'The archive is damaged' }])],
    installedPackCount: 1,
    expandedKeys: ['good'],
    reportState: {},
    iconSaved: [],
  };
  await page.evaluate((value) => localStorage.setItem('tessaline:install-history', value), JSON.stringify(history));
  await page.reload();
  await stillTransitions(page);
  await open(page, 'Install');
  const zone = '.drop-zone';
  await expect(page.locator(zone)).toBeVisible();
  await expect(page.locator('.install-log__entry')).toHaveCount(2);

  const brackets = () => page.locator(zone).evaluate((element) => getComputedStyle(element).backgroundPosition.split(', ')[0]);
  const plates = () => page.locator(zone).evaluate((element) => getComputedStyle(element, '::before').backgroundPosition.split(', ')[0]);
  expect([await brackets(), await plates()]).toEqual(['10px 10px', '10px 10px']);
  await expectStyles(page, 'drop zone', [
    { at: zone, styles: { 'min-height': '300px', padding: '48px 32px', 'row-gap': '16px', 'background-color': 'var(--bg-panel)', ...border('2px solid var(--edge-dark)'), 'border-top-left-radius': 'var(--radius-md)', 'box-shadow': 'var(--panel-shadow)', cursor: 'pointer', '--drop-bracket': 'var(--accent-muted)', '--drop-plates': 'var(--hairline-strong)' } },
    { at: zone, state: ['hover'], styles: { 'box-shadow': 'var(--card-shadow-hover)', '--drop-bracket': 'var(--accent)', 'border-top-color': 'var(--edge-dark)' } },
    { at: zone, state: ['active'], styles: { transform: 'translateY(1px)', 'box-shadow': 'var(--btn-shadow-active)' } },
    { at: '.drop-zone__icon', styles: { width: '80px', height: '80px', color: 'var(--accent)', 'background-color': 'var(--bg-elevated)', 'box-shadow': 'var(--bevel-subtle), var(--hard-sm)' } },
    { at: '.drop-zone__icon svg', styles: { width: '36px' } },
    { at: '.drop-zone__title', styles: display('24px', { 'font-weight': '700' }) },
    { at: '.drop-zone__subtitle', styles: { 'font-size': '12px', color: 'var(--text-secondary)' } },
    { at: '.drop-zone__format', styles: { ...mono('11px'), color: 'var(--text-secondary)', 'background-color': 'var(--bg-elevated)', ...border('2px solid var(--edge-soft)'), 'box-shadow': 'var(--bevel-top-faint), var(--hard-xs)' } },
    { at: '.drop-zone__format', on: zone, state: ['hover'], styles: { color: 'var(--accent)' } },
  ]);
  await forceState(page, zone, ['hover']);
  expect([await brackets(), await plates()]).toEqual(['16px 16px', '16px 16px']);
  await forceState(page, zone, []);

  // A press on the zone's own button presses the button, not the zone.
  await forceState(page, '.drop-zone__action-btn', ['active']);
  expect(await styleProblems(page, [{ at: zone, state: ['active'], styles: { transform: 'none', 'box-shadow': 'var(--panel-shadow)' } }])).toEqual([]);
  await forceState(page, '.drop-zone__action-btn', []);

  // A drag over the zone.
  await page.locator(zone).dispatchEvent('dragenter', { dataTransfer: await page.evaluateHandle(() => new DataTransfer()) });
  await expect(page.locator(zone)).toHaveClass(/drop-zone--active/);
  expect([await brackets(), await plates()]).toEqual(['16px 16px', '16px 16px']);
  await expectStyles(page, 'dragging', [
    { at: zone, styles: { 'animation-name': 'bedrock-drop-pulse', 'animation-duration': '1.6s', '--drop-bracket': 'var(--accent)', '--drop-plates': 'var(--accent-muted)' } },
    { at: '.drop-zone__icon', styles: { color: 'var(--on-accent)', 'background-color': 'var(--accent-fill)' } },
  ]);
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await expectStyles(page, 'dragging, reduced motion', [{ at: zone, styles: { 'animation-name': 'none', 'background-color': 'var(--accent-subtle)' } }]);
  await page.emulateMedia({ reducedMotion: null });
  await page.locator(zone).dispatchEvent('dragleave', { dataTransfer: await page.evaluateHandle(() => new DataTransfer()) });
  await expect(page.locator(zone)).not.toHaveClass(/drop-zone--active/);

  await expectStyles(page, 'install log', [
    { at: '.install-log', styles: { '--text-tertiary': 'var(--text-muted)' } },
    { at: '.install-log__title', styles: { 'font-family': 'var(--font-display)', color: 'var(--text-secondary)' } },
    { at: '.install-log__name', styles: { 'font-family': 'var(--font-display)' } },
    { at: '.install-log__entry', styles: { padding: '12px 16px', 'background-color': 'var(--bg-panel)', 'border-top-left-radius': 'var(--radius-md)', 'box-shadow': 'var(--bevel-subtle), var(--card-shadow)' } },
    { at: '.install-log__status', styles: { width: '32px', height: '32px', 'box-shadow': 'var(--bevel-subtle), var(--hard-xs)' } },
    { at: '.install-log__action--report', styles: display('12px', { 'font-weight': '600', padding: '5px 10px', 'white-space': 'nowrap', 'background-color': 'var(--bg-elevated)', 'box-shadow': 'var(--bevel-subtle), var(--hard-xs)' }) },
    { at: '.install-log__action--report', state: ['hover'], styles: { 'background-color': 'var(--bg-hover)', color: 'var(--text-primary)', 'box-shadow': 'var(--bevel-subtle), var(--hard-xs-hover)' } },
    { at: '.install-log__action--report', state: ['active'], styles: { transform: 'translateY(1px)', 'box-shadow': 'var(--bevel-bottom-sm)' } },
    { at: '.install-log__details', styles: { 'border-top': '2px solid var(--edge-dark)' } },
    { at: '.install-log__badge', styles: { 'font-family': 'var(--font-display)', 'background-color': 'var(--bg-elevated)', 'box-shadow': 'var(--bevel-subtle)' } },
  ]);
  await page.locator('.install-log__action--report').evaluate((button) => ((button as HTMLButtonElement).disabled = true));
  await expectStyles(page, 'disabled log action', [{ at: '.install-log__action--report', state: ['hover'], styles: { 'box-shadow': 'none', cursor: 'default', transform: 'none' } }]);
});

test('the Settings page', async ({ page }) => {
  await open(page, 'Settings');
  await expect(page.locator('.settings-tab--active')).toBeVisible();
  await expectStyles(page, 'settings', [
    { at: '.settings-tabs', styles: { 'border-bottom': '2px solid var(--edge-dark)', 'overflow-x': 'auto' } },
    { at: '.settings-tab:not(.settings-tab--active)', styles: display('12px', { 'font-weight': '400', ...caps('.08em'), color: 'var(--text-muted)', 'border-bottom': '2px solid rgba(0, 0, 0, 0)' }) },
    { at: '.settings-tab:not(.settings-tab--active)', state: ['hover'], styles: { color: 'var(--text-secondary)', 'background-color': 'var(--bg-elevated)', 'box-shadow': 'inset 0 0 0 999px var(--hover-overlay)' } },
    { at: '.settings-tab:not(.settings-tab--active)', state: ['active'], styles: { 'background-color': 'var(--bg-active)' } },
    { at: '.settings-tab--active', styles: { color: 'var(--accent)', 'border-bottom-color': 'var(--accent)', 'box-shadow': '0 2px 10px -1px var(--accent-glow)' } },
    { at: '.settings-tab--active', state: ['hover'], styles: { color: 'var(--on-accent)', 'background-color': 'var(--accent-fill-hover)', filter: 'brightness(1.03)' } },
    { at: '.settings-section__title', styles: display('15px', { 'font-weight': '700', ...caps('.06em') }) },
    { at: '.settings-section__card', styles: { padding: '24px', 'background-color': 'var(--bg-panel)', 'box-shadow': 'var(--panel-shadow)' } },
    { at: '.setting-row__label', styles: { 'font-size': '13px', 'font-weight': '600' } },
    { at: '.setting-row__description', styles: { 'font-size': '12px', color: 'var(--text-secondary)' } },
    { at: '.setting-row + .setting-row', styles: { 'border-top': '1px solid var(--hairline-strong)' } },
  ]);

  await page.locator('.settings-tab', { hasText: 'Appearance' }).click();
  await expect(page.locator('.accent-swatch').first()).toBeVisible();
  await expectStyles(page, 'appearance', [
    { at: '.appearance-switch', styles: { padding: '3px', 'background-color': 'var(--bg-base)', 'box-shadow': 'var(--slot-shadow-sm), var(--bevel-top-faint)' } },
    { at: '.accent-swatches', styles: { padding: '6px', 'background-color': 'var(--bg-base)' } },
    { at: '.appearance-switch__btn:not(.appearance-switch__btn--active)', styles: display('12px', { 'font-weight': '400', ...caps('.06em'), color: 'var(--text-secondary)', padding: '6px 16px' }) },
    { at: '.appearance-switch__btn--active', styles: { 'background-color': 'var(--accent-fill)', color: 'var(--on-accent)', 'box-shadow': 'var(--btn-shadow)' } },
    { at: '.accent-swatch:not(.accent-swatch--active)', styles: { width: '26px', 'border-top-color': 'var(--edge-fill)', 'box-shadow': 'var(--btn-shadow)' } },
    { at: '.accent-swatch:not(.accent-swatch--active)', state: ['hover'], styles: { 'box-shadow': 'var(--btn-shadow-hover)' } },
    { at: '.accent-swatch--active', styles: { transform: 'translateY(1px)', 'box-shadow': 'var(--btn-shadow-active)' } },
    { at: '.accent-swatch--active', pseudo: '::after', styles: { width: '6px', height: '11px', left: '7px', top: '3px', 'border-right': '3px solid var(--on-accent)', transform: 'rotate(45deg)' } },
  ]);
  await page.setViewportSize({ width: 760, height: 800 });
  await expectStyles(page, 'settings at 760px', [
    { at: '.settings-page__content', styles: { 'padding-right': '0px' } },
    { at: '.setting-row', styles: { 'flex-direction': 'column', 'align-items': 'stretch' } },
  ]);
});

test('the Peek Inside window', async ({ page }) => {
  await open(page, 'Addons');
  await page.locator('.addon-card', { hasText: 'Crisp Textures' }).click();
  await page.locator('.detail-panel').getByRole('button', { name: 'Peek Inside' }).click();
  const modal = page.locator('.peek-modal');
  await expect(modal.locator('.peek-tree-node').first()).toBeVisible();
  await modal.locator('.peek-tree-node--file', { hasText: 'manifest.json' }).click();
  await expect(modal.locator('.code-viewer__body')).toBeVisible();
  // A folder with one child, for the folder states and the guide line.
  await page.locator('.peek-modal__tree').evaluate((tree) =>
    tree.insertAdjacentHTML(
      'afterbegin',
      '<div role="treeitem" id="peek-dir"><button class="peek-tree-node peek-tree-node--dir peek-tree-node--clickable"><span class="peek-tree-chevron peek-tree-chevron--open">&gt;</span><span class="peek-tree-name">textures</span><span class="peek-tree-count">1</span></button><div role="group"><button class="peek-tree-node peek-tree-node--file peek-tree-node--clickable"><span class="peek-tree-filename">a.png</span></button></div></div>',
    ),
  );
  const dir = '#peek-dir > .peek-tree-node--dir';
  await expectStyles(page, 'peek', [
    { at: '.peek-modal', styles: { width: 'min(92vw, 1040px)', height: '80vh', 'background-color': 'var(--bg-panel)', 'box-shadow': 'var(--popover-shadow)', 'border-top-left-radius': 'var(--radius-lg)' } },
    { at: '.peek-modal__header', styles: { padding: '16px 24px', 'background-color': 'var(--bg-panel)', 'border-bottom': '2px solid var(--divider)', 'box-shadow': 'var(--bevel-top-faint)' } },
    { at: '.peek-modal__pack-icon', styles: { 'font-size': '28px', 'background-color': 'var(--bg-elevated)', 'box-shadow': 'var(--card-shadow)' } },
    { at: '.peek-modal__title', styles: display('18px', { 'font-weight': '700' }) },
    { at: '.peek-modal__subtitle', styles: { 'font-size': '12px', 'max-width': '480px', 'white-space': 'nowrap' } },
    { at: '.peek-modal__close', styles: { width: '32px', height: '32px', 'box-shadow': 'var(--btn-shadow)' } },
    { at: '.peek-modal--split .peek-modal__left', styles: { 'flex-basis': '42%', 'border-right': '2px solid var(--divider)' } },
    { at: '.peek-modal__search', styles: { 'background-color': 'var(--bg-surface)', 'border-bottom': '2px solid var(--divider)' } },
    { at: '.peek-modal__search .search-bar', styles: { 'background-color': 'var(--bg-base)', 'box-shadow': 'var(--well-shadow)' } },
    { at: '.peek-modal__tree', styles: { 'background-color': 'var(--bg-base)' } },
    { at: dir, styles: { height: '26px', margin: '1px 4px', 'column-gap': '5px', 'font-size': '12px', 'border-top': '2px solid rgba(0, 0, 0, 0)' } },
    { at: dir, state: ['hover'], styles: { 'background-color': 'var(--bg-hover)' } },
    { at: `${dir} .peek-tree-name`, styles: { 'font-weight': '600' } },
    { at: `${dir} .peek-tree-chevron`, styles: { color: 'var(--accent)', transform: 'rotate(90deg)' } },
    { at: dir, state: ['active'], styles: { 'background-color': 'var(--bg-active)', 'border-top-color': 'var(--edge-dark)' } },
    { at: `${dir} .peek-tree-count`, styles: { ...mono('11px'), 'background-color': 'var(--bg-elevated)', 'border-top': '2px solid var(--edge-soft)' } },
    { at: '#peek-dir [role=group]', styles: { 'background-position-x': '17px', 'background-size': '2px 100%' } },
    { at: '.peek-tree-node--file:not(.peek-tree-node--selected)', state: ['hover'], styles: { 'background-color': 'var(--bg-hover)' } },
    { at: '.peek-tree-node--selected', styles: { 'background-color': 'var(--accent-subtle)', 'border-top-color': 'var(--edge-dark)', 'box-shadow': 'var(--slot-shadow-sm)' } },
    { at: '.peek-tree-node--selected .peek-tree-filename', styles: { color: 'var(--accent-hover)', 'font-weight': '600' } },
    { at: '.peek-tree-size', styles: { ...mono('11px'), color: 'var(--text-muted)' } },
    { at: '.peek-preview__header', styles: { 'min-height': '40px', 'background-color': 'var(--bg-panel)', 'box-shadow': 'var(--bevel-top-faint)' } },
    { at: '.peek-preview__filename', styles: { 'font-size': '12px', 'font-weight': '600' } },
    { at: '.peek-preview__meta', styles: mono('11px') },
    { at: '.peek-preview__btn', styles: { width: '26px', height: '26px' } },
    { at: '.peek-preview__lang-badge', styles: display('10px', { 'letter-spacing': '.06em', 'border-top': '2px solid currentcolor' }) },
    { at: '.code-viewer__body', styles: { ...mono('12px'), 'line-height': '1.6', 'tab-size': '2', 'background-color': 'var(--bg-base)' } },
    { at: '.code-viewer__line-number', styles: { 'font-size': '11px', 'text-align': 'right', padding: '0 14px 0 12px', 'background-color': 'var(--bg-panel)', 'border-right': '2px solid var(--divider)', 'user-select': 'none', opacity: '1' } },
    { at: '.code-viewer__line-number', on: '.code-viewer__line', state: ['hover'], styles: { color: 'var(--text-primary)' } },
    { at: '.code-viewer__line', state: ['hover'], styles: { 'background-color': 'var(--bg-hover)' } },
    { at: '.code-viewer__line-content', styles: { padding: '0 16px 0 14px', 'white-space': 'pre' } },
    { at: '.token-property', styles: { color: 'var(--torch)' } },
    { at: '.token-string', styles: { color: 'var(--type-world)' } },
    { at: '.token-number', styles: { color: 'var(--type-skin)' } },
    { at: '.token-punctuation', styles: { color: 'var(--text-muted)' } },
  ]);

  // At 720px and below the panes stack, the tree taking 40% of the height.
  await page.setViewportSize({ width: 720, height: 800 });
  await expectStyles(page, 'peek at 720px', [
    { at: '.peek-modal__panes', styles: { 'flex-direction': 'column' } },
    { at: '.peek-modal--split .peek-modal__left', styles: { 'flex-basis': '40%', 'border-right-style': 'none', 'border-bottom': '2px solid var(--divider)' } },
  ]);
  await page.setViewportSize({ width: 721, height: 800 });
  await expectStyles(page, 'peek at 721px', [{ at: '.peek-modal__panes', styles: { 'flex-direction': 'row' } }]);
});

test('the Marketplace page and the project detail view', async ({ page }) => {
  // This test's program has a marketplace behind it instead of a game folder.
  await stopServe(app);
  const market = await startMarketplace();
  app = market.app;
  try {
    await page.goto(app.url);
    await expect(page.getByTestId('app-shell')).toBeVisible();
    await stillTransitions(page);
    await openMarketplace(page);
    const line = '2px solid var(--edge-dark)';
    const raised = { ...border(line), 'border-top-left-radius': 'var(--radius-sm)', 'box-shadow': 'var(--btn-shadow)' };
    await expectStyles(page, 'marketplace list', [
      { at: '.marketplace-container', styles: { padding: '8px', 'row-gap': '16px', 'overflow-y': 'auto', 'scrollbar-gutter': 'stable', 'background-color': 'var(--bg-base)' } },
      { at: '.marketplace-header', styles: { 'border-bottom': line } },
      { at: '.marketplace-categories-wrapper', styles: { 'border-bottom': line } },
      { at: '.marketplace-title', styles: display('32px', { 'font-weight': '800', 'letter-spacing': '.5px', 'text-shadow': '0 3px 0 color-mix(in srgb, var(--edge-dark) 55%, transparent)', 'background-image': 'none', '-webkit-text-fill-color': 'var(--text-primary)' }) },
      { at: '.marketplace-subtitle', pseudo: '::before', styles: { width: '14px', height: '14px', 'border-top': line, 'box-shadow': 'var(--bevel-top-faint)' } },
      { at: '.category-pill:not(.category-pill--active)', styles: display('11px', { 'font-weight': '600', ...caps('.5px'), padding: '6px 14px', 'background-color': 'var(--bg-elevated)', color: 'var(--text-secondary)', ...raised }) },
      { at: '.category-pill:not(.category-pill--active)', state: ['hover'], styles: { color: 'var(--text-primary)', 'box-shadow': 'var(--btn-shadow-hover)' } },
      { at: '.category-pill:not(.category-pill--active)', state: ['active'], styles: { transform: 'translateY(1px)', 'box-shadow': 'var(--btn-shadow-active)' } },
      { at: '.category-pill--active', styles: { 'background-color': 'var(--accent-fill)', color: 'var(--on-accent)', 'border-top-color': 'var(--edge-fill)', 'box-shadow': 'var(--btn-shadow)' } },
      { at: '.category-pill--active', state: ['hover'], styles: { 'background-color': 'var(--accent-fill-hover)', transform: 'none', 'box-shadow': 'var(--btn-shadow)' } },
      { at: '.project-card', styles: { height: '290px', 'background-color': 'var(--bg-surface)', ...border(line), 'border-top-left-radius': 'var(--radius-md)', 'box-shadow': 'var(--card-shadow)' } },
      { at: '.project-card', state: ['hover'], styles: { 'box-shadow': 'var(--card-shadow-hover)', transform: 'none' } },
      { at: '.project-card', state: ['active'], styles: { 'box-shadow': 'var(--hard-xs)', transform: 'none' } },
      { at: '.project-card__image', styles: { height: '140px', 'border-bottom': line } },
      { at: '.project-card__placeholder', styles: { 'background-color': 'var(--bg-elevated)', 'box-shadow': 'inset 2px 2px 0 var(--divider)' } },
      { at: '.project-card__name', styles: display('13px', { 'font-weight': '700', 'white-space': 'nowrap' }) },
      { at: '.project-card__footer', styles: { 'border-top': line } },
      { at: '.project-card__stats', styles: mono('10px') },
      { at: '.project-card__tag', styles: display('10px', { 'font-weight': '600', ...caps('.5px'), padding: '2px 6px', 'box-shadow': 'var(--hard-xs)' }) },
      { at: '.project-card__tag--addon', styles: { color: 'var(--type-world)', 'border-top-color': 'var(--type-world)', 'background-color': 'color-mix(in srgb, var(--type-world-fill) 16%, var(--bg-elevated))' } },
      { at: '.project-card__tag--texture', styles: { color: 'var(--warning)', 'background-color': 'color-mix(in srgb, var(--warning-fill) 16%, var(--bg-elevated))' } },
      { at: '.project-card__tag--world', styles: { color: 'var(--type-resource)', 'background-color': 'color-mix(in srgb, var(--type-resource-fill) 16%, var(--bg-elevated))' } },
      { at: '.project-card__tag--script', styles: { color: 'var(--type-behavior)', 'background-color': 'color-mix(in srgb, var(--type-behavior-fill) 18%, var(--bg-elevated))' } },
      { at: '.project-card__tag--skin', styles: { color: 'var(--type-skin)', 'background-color': 'color-mix(in srgb, var(--type-skin-fill) 16%, var(--bg-elevated))' } },
      { at: '.marketplace-pagination', styles: { 'border-top': line } },
      { at: '.marketplace-pagination__btn--active', styles: { 'background-color': 'var(--accent-fill)', color: 'var(--on-accent)' } },
    ]);
    // The subtitle's block: accent over torch, as the stylesheet writes it.
    const block = await page.locator('.marketplace-subtitle').evaluate((element) => getComputedStyle(element, '::before').backgroundImage);
    const accent = await page.evaluate(() => {
      const probe = document.createElement('x-probe');
      document.body.append(probe);
      probe.style.color = 'var(--accent-fill)';
      const a = getComputedStyle(probe).color;
      probe.style.color = 'var(--torch-fill)';
      const b = getComputedStyle(probe).color;
      probe.remove();
      return [a, b];
    });
    expect(block).toBe(`linear-gradient(${accent[0]} 0px, ${accent[0]} 5px, ${accent[1]} 5px, ${accent[1]} 100%)`);

    // A disabled pill and skeleton cards: flat and inert.
    await mount(page, '<button class="category-pill" disabled>Off</button><div class="project-card project-card--skeleton" id="skeleton"></div>', '.marketplace-container');
    await expectStyles(page, 'disabled pill and skeleton', [
      { at: '#harness .category-pill', styles: { opacity: '.45' } },
      { at: '#skeleton', styles: { 'box-shadow': 'none', 'pointer-events': 'none' } },
    ]);
    await page.locator('#harness').evaluate((element) => element.remove());

    await openFirstProject(page);
    await expectStyles(page, 'project detail', [
      { at: '.project-details-page', styles: { 'animation-name': '=route-enter' } },
      { at: '.project-details-back-btn', styles: display('11px', { 'font-weight': '600', ...caps('.5px'), 'background-color': 'var(--bg-elevated)', ...raised }) },
      { at: '.project-details-back-btn', state: ['hover'], styles: { 'box-shadow': 'var(--btn-shadow-hover)' } },
      { at: '.project-header-card', styles: { 'background-color': 'var(--bg-surface)', ...border(line), 'box-shadow': 'var(--panel-shadow)' } },
      { at: '.project-header-icon', styles: { width: '64px', height: '64px', 'box-shadow': 'var(--card-shadow)' } },
      { at: '.project-header-title', styles: display('15px', { 'font-weight': '800', 'letter-spacing': '.5px', 'white-space': 'nowrap' }) },
      { at: '.project-header-badge', styles: display('10px', { 'font-weight': '700', ...caps('.5px') }) },
      { at: '.project-details-tab-btn:not(.project-details-tab-btn--active)', styles: display('12px', { 'font-weight': '700', ...caps('.5px'), padding: '8px 14px', 'background-color': 'rgba(0, 0, 0, 0)' }) },
      { at: '.project-details-tab-btn:not(.project-details-tab-btn--active)', state: ['hover'], styles: { 'background-color': 'var(--bg-hover)' } },
      { at: '.project-details-tab-btn--active', styles: { color: 'var(--accent)', 'background-color': 'var(--accent-subtle)', 'box-shadow': '0 2px 0 var(--accent), 0 0 8px var(--accent-glow)' } },
      { at: '.project-tab-panel', styles: { 'animation-name': '=route-enter' } },
      { at: '.about-card', styles: { 'background-color': 'var(--bg-surface)', 'box-shadow': 'var(--card-shadow)' } },
      { at: '.about-card-content', styles: { 'font-size': '12.5px', 'line-height': '1.6', color: 'var(--text-secondary)', 'background-color': 'var(--bg-base)', 'box-shadow': 'inset 2px 2px 0 var(--divider)' } },
      { at: '.about-card-content a', styles: { color: 'var(--accent)', 'font-weight': '600' } },
      { at: '.about-card-content h2', styles: { 'font-family': 'var(--font-display)', 'font-weight': '750' } },
      { at: '.project-sidebar-card__title', styles: display('11px', { 'font-weight': '700', ...caps('.8px'), 'border-bottom': line }) },
      { at: '.project-metadata-row', styles: { 'font-size': '11.5px' } },
      { at: '.project-metadata-row + .project-metadata-row', styles: { 'border-top': '1px solid var(--hairline)' } },
      { at: '.project-metadata-value', styles: { 'font-family': 'var(--font-mono)', 'font-weight': '600' } },
      { at: '.cta-btn--curseforge', styles: display('12px', { 'font-weight': '700', 'letter-spacing': '.5px', padding: '10px 8px', 'background-color': 'var(--brand-curseforge)', color: 'var(--on-brand)', 'box-shadow': 'var(--btn-shadow)' }) },
      { at: '.cta-btn--curseforge', state: ['hover'], styles: { 'background-color': 'var(--brand-curseforge-hover)' } },
      { at: '.cta-btn--mcpedl', styles: { 'background-color': 'var(--brand-mcpedl)', color: 'var(--on-brand)' } },
      { at: '.cta-btn--mcpedl', state: ['hover'], styles: { 'background-color': 'var(--brand-mcpedl-hover)' } },
      { at: '.cta-btn--secondary', styles: { 'background-color': 'var(--bg-elevated)' } },
      { at: '.cta-btn--secondary', state: ['active'], styles: { transform: 'translateY(1px)', 'box-shadow': 'var(--btn-shadow-active)' } },
    ]);
    await page.locator('.cta-btn--secondary').first().evaluate((button) => ((button as HTMLButtonElement).disabled = true));
    await expectStyles(page, 'disabled call to action', [{ at: '.cta-btn--secondary', state: ['hover'], styles: { opacity: '.45', 'box-shadow': 'none' } }]);

    await page.getByRole('tab', { name: 'Gallery & Media' }).click();
    await expect(page.locator('.thumbnail-item')).toHaveCount(3);
    await expectStyles(page, 'gallery', [
      { at: '.cinematic-carousel', styles: { 'max-height': '300px', 'background-color': 'var(--bg-base)', 'aspect-ratio': '16 / 9' } },
      { at: '.cinematic-carousel__image', styles: { 'border-top': line, 'box-shadow': 'var(--card-shadow)', 'animation-name': '=carousel-fade' } },
      { at: '.cinematic-carousel-btn', styles: { width: '34px', height: '34px', opacity: '0' } },
      { at: '.cinematic-carousel-btn', on: '.cinematic-carousel', state: ['hover'], styles: { opacity: '1' } },
      { at: '.cinematic-carousel-btn', state: ['hover'], styles: { 'background-color': 'var(--accent-fill)' } },
      { at: '.thumbnail-item', styles: { width: '64px', height: '38px', 'box-shadow': 'var(--hard-xs)' } },
      { at: '.thumbnail-item:not(.thumbnail-item--active) .thumbnail-item__image', styles: { opacity: '.55' } },
      { at: '.thumbnail-item:not(.thumbnail-item--active) .thumbnail-item__image', on: '.thumbnail-item:not(.thumbnail-item--active)', state: ['hover'], styles: { opacity: '.85' } },
    ]);

    await page.emulateMedia({ reducedMotion: 'reduce' });
    await expectStyles(page, 'marketplace, reduced motion', [
      { at: '.project-details-page', styles: { 'animation-name': '=none' } },
      { at: '.project-tab-panel', styles: { 'animation-name': '=none' } },
      { at: '.cinematic-carousel__image', styles: { 'animation-name': '=none' } },
    ]);
    await page.emulateMedia({ reducedMotion: null });
  } finally {
    await stopMarketplace(market);
    app = await startServe();
  }
});
