// The classic and workshop themes as Chromium computes them: their token blocks for every colour
// mode and accent, the built pages' areas in dark and light, the drop zone's marching strips, the
// dealt placeholders, the detail panel's exits and what a reduced-motion preference stills.
import type { Page } from '@playwright/test';

import { openFirstProject, openMarketplace, startMarketplace, stopMarketplace } from './marketplaceFixture';
import { expect, test } from './serve';
import { expectStyles, mount, nextToastBar, resolve, setMode, stillTransitions, useTheme, type StyleCheck } from './themeHarness';

type Alt = 'classic' | 'workshop';
type Accent = 'green' | 'brown' | 'blue' | 'red' | 'violet';
const ACCENTS: Accent[] = ['green', 'brown', 'blue', 'red', 'violet'];

// [accent, hover, muted, on-accent, subtle alpha, page background, primary text]
type Row = [string, string, string, string, number, string, string];
const TOKENS: Record<Alt, { dark: Record<Accent, Row>; light: Record<Accent, Row>; fallback: Accent }> = {
  classic: {
    fallback: 'violet',
    dark: {
      green: ['#62c237', '#7adc4e', '#3f8a28', '#10160b', 0.12, '#0a0a0a', '#e8e8e8'],
      brown: ['#b07a45', '#c9935a', '#7a5228', '#1a1208', 0.14, '#0a0a0a', '#e8e8e8'],
      blue: ['#5aa9e6', '#7cc0f2', '#35709e', '#0a141c', 0.12, '#0a0a0a', '#e8e8e8'],
      red: ['#e04848', '#f06666', '#99302e', '#ffffff', 0.12, '#0a0a0a', '#e8e8e8'],
      violet: ['#7c5cfc', '#9178ff', '#6342e8', '#ffffff', 0.12, '#0a0a0f', '#e8e8ef'],
    },
    light: {
      green: ['#2f9e34', '#247a28', '#57b25c', '#ffffff', 0.1, '#f0f0f0', '#1a1a1a'],
      brown: ['#8a5a24', '#6f471b', '#b07a45', '#ffffff', 0.1, '#f0f0f0', '#1a1a1a'],
      blue: ['#1f7fc4', '#16639b', '#5aa9e6', '#ffffff', 0.1, '#f0f0f0', '#1a1a1a'],
      red: ['#c22e2e', '#9e2424', '#e07070', '#ffffff', 0.08, '#f0f0f0', '#1a1a1a'],
      violet: ['#6b4ce6', '#5a3bd4', '#8f7bf0', '#ffffff', 0.1, '#f0f0f5', '#1a1a2e'],
    },
  },
  workshop: {
    fallback: 'brown',
    dark: {
      green: ['#62c237', '#7adc4e', '#3f8a28', '#10160b', 0.12, '#0d0d0d', '#e1e1e1'],
      brown: ['#d4a84b', '#e6bc5f', '#8b7333', '#1a1208', 0.12, '#0d0d10', '#e8e6e1'],
      blue: ['#5aa9e6', '#7cc0f2', '#35709e', '#0a141c', 0.12, '#0d0d10', '#e1e1ed'],
      red: ['#e04848', '#f06666', '#99302e', '#ffffff', 0.12, '#0d0d0d', '#e1e1e1'],
      violet: ['#7c2bce', '#9a55e8', '#4e1e85', '#ffffff', 0.14, '#0d0d10', '#e1e1ed'],
    },
    light: {
      green: ['#2f9e34', '#247a28', '#57b25c', '#ffffff', 0.1, '#f0f0f0', '#171717'],
      brown: ['#a8842e', '#8f7025', '#c9a23d', '#ffffff', 0.1, '#f4f3f0', '#1a1917'],
      blue: ['#1f7fc4', '#16639b', '#5aa9e6', '#ffffff', 0.1, '#f0f0f7', '#17171c'],
      red: ['#c22e2e', '#9e2424', '#e07070', '#ffffff', 0.08, '#f0f0f0', '#171717'],
      violet: ['#5e1eb5', '#4a158f', '#8b53d6', '#ffffff', 0.1, '#f0f0f7', '#17171c'],
    },
  },
};

const rgba = (hex: string, alpha: number) => `rgba(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')}, ${alpha})`;

async function setAccent(page: Page, accent: Accent | null) {
  await page.evaluate((a) => {
    if (a) document.documentElement.setAttribute('data-ui-accent', a);
    else document.documentElement.removeAttribute('data-ui-accent');
  }, accent);
}

async function open(page: Page, label: string) {
  await page.locator('.sidebar__nav').getByRole('link', { name: label, exact: true }).click();
}

for (const theme of ['classic', 'workshop'] as Alt[]) {
  test(`${theme}: tokens in every colour mode and accent`, async ({ page, served }) => {
    await page.goto(served.url);
    await expect(page.getByTestId('app-shell')).toBeVisible();
    await useTheme(page, theme);
    const names = ['--accent', '--accent-hover', '--accent-muted', '--on-accent', '--accent-subtle', '--bg-base', '--text-primary'];
    const problems: string[] = [];
    for (const mode of [null, 'dark', 'light'] as const) {
      for (const accent of [null, ...ACCENTS]) {
        await setMode(page, mode);
        await setAccent(page, accent);
        const [hex, hover, muted, on, subtle, base, text] = TOKENS[theme][mode === 'light' ? 'light' : 'dark'][accent ?? TOKENS[theme].fallback];
        const want = [hex, hover, muted, on, rgba(hex, subtle), base, text];
        // The -rgb triples must name the same colours as the hex tokens they stand beside.
        const got = await page.evaluate((tokens) => {
          const probe = document.createElement('x-probe');
          document.body.append(probe);
          const read = (value: string) => {
            probe.style.color = value;
            return getComputedStyle(probe).color;
          };
          const values = tokens.map((name) => read(`var(${name})`));
          const triples = [read('rgb(var(--accent-rgb))'), read('rgb(var(--accent-hover-rgb))')];
          probe.remove();
          return { values, triples };
        }, names);
        const label = `${mode ?? 'no mode'} × ${accent ?? 'no accent'}`;
        for (const [index, name] of names.entries()) {
          const expected = await resolve(page, 'color', want[index]);
          if (got.values[index] !== expected) problems.push(`${label} ${name}: got ${got.values[index]}, want ${expected}`);
        }
        if (got.triples[0] !== got.values[0]) problems.push(`${label} --accent-rgb: ${got.triples[0]} is not --accent ${got.values[0]}`);
        if (got.triples[1] !== got.values[1]) problems.push(`${label} --accent-hover-rgb: ${got.triples[1]} is not --accent-hover ${got.values[1]}`);
      }
    }
    expect(problems).toEqual([]);
  });
}

// Page areas per theme, read in both colour modes (token values follow the mode).
const AREAS: Record<Alt, { dashboard: StyleCheck[]; addons: StyleCheck[]; worlds: StyleCheck[]; install: StyleCheck[]; marks: StyleCheck[] }> = {
  classic: {
    dashboard: [
      { at: '.dashboard__greeting-text', styles: { 'font-size': '28px', 'font-weight': '700', 'line-height': '1.2' } },
      { at: '.dashboard__greeting-sub', styles: { 'font-size': 'var(--font-md)', color: 'var(--text-secondary)' } },
      { at: '.dashboard__stat-card', styles: { 'background-color': 'var(--bg-elevated)', 'border-top-left-radius': 'var(--radius-md)' } },
      { at: '.dashboard__stat-card', state: ['hover'], styles: { 'box-shadow': '0 2px 8px #0000001a' } },
      { at: '.dashboard__stat-icon', styles: { width: '40px', height: '40px', 'background-color': 'rgba(0, 0, 0, 0)' } },
      { at: '.dashboard__stat-icon', pseudo: '::before', styles: { opacity: '.1' } },
      { at: '.dashboard__stat-value', styles: { 'font-size': '22px' } },
      { at: '.dashboard__panel', styles: { 'background-color': 'var(--bg-elevated)' } },
      { at: '.dashboard__panel-title', styles: { 'font-size': 'var(--font-lg)', color: 'var(--text-primary)' } },
      { at: '.dashboard__recent-icon', styles: { width: '34px', height: '34px', 'background-color': 'var(--bg-hover)' } },
      { at: '.dashboard__action-icon', styles: { width: '32px', height: '32px' } },
      { at: '.dashboard__action-card', state: ['hover'], styles: { 'border-top-color': 'var(--border-accent)', 'background-color': 'var(--bg-hover)' } },
    ],
    addons: [
      { at: '.addon-card:not(.addon-card--pair) .addon-card__icon', styles: { width: '44px', height: '44px', 'background-color': 'var(--bg-elevated)', 'border-top-left-radius': 'var(--radius-md)' } },
      { at: '.addon-card__name', styles: { 'font-size': 'var(--font-lg)' } },
      { at: '.addon-card .type-badge--resource', styles: { 'background-color': '#60a5fa1f', color: 'var(--type-resource)', 'border-top-left-radius': '9999px', 'text-transform': 'capitalize' } },
      { at: '.addon-card .type-badge--dev', styles: { 'background-color': '#fbbf2426', color: '#fbbf24' } },
    ],
    worlds: [
      { at: '.world-card .type-badge--survival', styles: { 'background-color': '#34d3991f', color: 'var(--type-world)' } },
      { at: '.world-card .type-badge--survival', on: '.world-card', state: ['hover'], styles: { 'background-color': '#34d3992e', color: 'var(--type-world)' } },
    ],
    install: [
      { at: '.drop-zone', styles: { 'border-top': '2px dashed var(--border)' } },
      { at: '.drop-zone', state: ['hover'], styles: { 'border-top-color': 'var(--accent)', 'background-color': 'var(--accent-subtle)' } },
      { at: '.drop-zone__icon', on: '.drop-zone', state: ['hover'], styles: { transform: 'scale(1.1)' } },
    ],
    marks: [
      { at: '#m-cloud', styles: { opacity: '.68', 'border-top-color': '#94a3b880' } },
      { at: '#m-cloud .addon-card__icon', styles: { filter: 'grayscale(.7)' } },
      { at: '#m-cloud .addon-card__backup-indicator', styles: { top: '12px', right: '12px', color: '#86efac', 'background-color': '#34d3991a', 'border-top': '1px solid rgba(52, 211, 153, .22)' } },
      { at: '#m-card .type-badge--creative', on: '#m-card', state: ['hover'], styles: { color: 'var(--type-behavior)', 'background-color': '#a78bfa2e' } },
      { at: '#m-card .type-badge--spectator', on: '#m-card', state: ['hover'], styles: { color: 'var(--text-muted)', 'background-color': '#94a3b838' } },
      { at: '#m-panel', styles: { 'animation-name': '=slide-out-far', 'animation-duration': '=0.25s', 'animation-fill-mode': '=forwards' } },
    ],
  },
  workshop: {
    dashboard: [
      { at: '.dashboard__greeting-text', styles: { 'font-size': 'var(--font-xl)', 'font-weight': '600', 'text-transform': 'uppercase', 'letter-spacing': '1px' } },
      { at: '.dashboard__greeting-date', styles: { 'font-size': 'var(--font-xs)', 'text-transform': 'uppercase', 'letter-spacing': '.5px' } },
      { at: '.dashboard__greeting-sub', styles: { 'font-size': 'var(--font-sm)', color: 'var(--text-muted)', 'margin-top': '8px' } },
      { at: '.dashboard__stat-card', styles: { 'background-color': 'var(--bg-panel)' } },
      { at: '.dashboard__stat-card', state: ['hover'], styles: { 'background-color': 'var(--bg-surface)', 'box-shadow': '0 1px 4px #00000014' } },
      { at: '.dashboard__stat-icon', styles: { width: '36px', height: '36px' } },
      { at: '.dashboard__stat-icon', pseudo: '::before', styles: { opacity: '.12' } },
      { at: '.dashboard__stat-value', styles: { 'font-size': '20px' } },
      { at: '.dashboard__panel-title', styles: { 'font-size': 'var(--font-sm)', color: 'var(--text-secondary)', 'text-transform': 'uppercase', 'letter-spacing': '1px' } },
      { at: '.dashboard__recent-icon', styles: { width: '32px', height: '32px', 'background-color': 'var(--bg-surface)' } },
      { at: '.dashboard__recent-item .type-badge--resource', on: '.dashboard__recent-item', state: ['hover'], styles: { 'border-top-color': '#7a9cc780', 'box-shadow': '0 0 6px #7a9cc726', color: 'var(--type-resource)' } },
      { at: '.dashboard__action-icon', styles: { width: '28px', height: '28px' } },
    ],
    addons: [
      { at: '.addons-stats__icon', styles: { color: 'rgba(var(--accent-rgb), .5)' } },
      { at: '.addon-card', styles: { padding: '12px', 'background-color': 'var(--bg-surface)', 'border-top': '1px solid var(--border)' } },
      { at: '.addon-card:not(.addon-card--pair) .addon-card__icon', styles: { width: '40px', height: '40px', 'background-color': 'var(--bg-panel)' } },
      { at: '.addon-card__name', styles: { 'font-size': 'var(--font-md)' } },
      { at: '.addon-card__size', styles: { 'font-family': 'var(--font-mono)' } },
      { at: '.addon-card .type-badge--resource', styles: { 'border-top-color': '#7a9cc74d', color: 'var(--text-secondary)', 'text-transform': 'uppercase', 'font-size': '10px' } },
      { at: '.addon-card .type-badge--resource', on: '.addon-card', state: ['hover'], styles: { 'border-top-color': '#7a9cc766', color: 'var(--type-resource)' } },
      { at: '.addon-card .addon-card__name', on: '.addon-card', state: ['hover'], styles: { color: 'var(--accent)' } },
      { at: '.addon-card .addon-card__footer', on: '.addon-card', state: ['hover'], styles: { 'border-top-color': 'var(--border-active)' } },
    ],
    worlds: [
      { at: '.world-card .type-badge--survival', styles: { 'border-top-color': '#7cb87c4d', color: 'var(--text-secondary)' } },
      { at: '.world-card .type-badge--survival', on: '.world-card', state: ['hover'], styles: { 'border-top-color': '#7cb87c66', color: 'var(--type-world)' } },
    ],
    install: [
      { at: '.drop-zone', styles: { 'border-top': '2px dashed var(--border)', 'background-image': 'none' } },
    ],
    marks: [
      { at: '#m-cloud', styles: { opacity: '.7', 'border-top-color': '#94a3b873' } },
      { at: '#m-cloud .addon-card__icon', styles: { filter: 'grayscale(.75)' } },
      { at: '#m-cloud .addon-card__backup-indicator', styles: { top: '10px', right: '10px', color: '#7cb87ce6', 'background-color': '#7cb87c1a', 'border-top': '1px solid rgba(124, 184, 124, .18)' } },
      { at: '#m-card .type-badge--creative', on: '#m-card', state: ['hover'], styles: { color: 'var(--type-behavior)', 'border-top-color': '#b89cd466' } },
      { at: '#m-card .type-badge--spectator', on: '#m-card', state: ['hover'], styles: { color: 'var(--text-muted)', 'border-top-color': '#94a3b866' } },
      { at: '#m-panel', styles: { 'animation-name': '=slide-out-soft', 'animation-duration': '=0.15s', 'animation-fill-mode': '=forwards', 'animation-timing-function': '=ease-in' } },
    ],
  },
};

// Marks for states this library does not reach: a cloud-only card with a backup mark, an
// interactive card with game-mode badges, a closing panel, a custom checkbox and a lit star.
const MARKS = `
  <div class="addon-grid"><article class="addon-card addon-card--cloud-only" id="m-cloud"><span class="addon-card__backup-indicator"></span>
    <div class="addon-card__header"><span class="addon-card__icon"></span></div></article></div>
  <div class="card card--interactive" id="m-card"><span class="type-badge type-badge--creative">c</span><span class="type-badge type-badge--spectator">s</span></div>
  <div class="detail-panel detail-panel--closing" id="m-panel"></div>
  <input type="checkbox" class="checkbox-custom" id="m-box" checked>
  <button class="feedback-rating__star feedback-rating__star--active" id="m-star">*</button>`;

const SHARED: StyleCheck[] = [
  { at: '#m-box', styles: { width: '18px', height: '18px', 'background-color': 'var(--accent)' } },
  { at: '#m-box', pseudo: '::after', styles: { 'border-right': '2px solid var(--on-accent)', 'border-bottom': '2px solid var(--on-accent)', transform: 'rotate(45deg)' } },
  { at: '#m-box', state: ['focus-visible'], styles: { 'outline-style': 'solid', 'outline-width': '2px', 'outline-color': 'var(--accent-glow)', 'outline-offset': '2px' } },
  { at: '#m-star', styles: { 'font-size': '26px', color: '#f59e0b' } },
];

for (const theme of ['classic', 'workshop'] as Alt[]) {
  test(`${theme}: the built pages' areas in dark and light`, async ({ page, servedWithGame }) => {
    test.setTimeout(90_000);
    await page.goto(servedWithGame.url);
    await expect(page.getByTestId('app-shell')).toBeVisible();
    await useTheme(page, theme);
    await stillTransitions(page);
    for (const mode of ['dark', 'light'] as const) {
      await setMode(page, mode);
      await open(page, 'Dashboard');
      await expect(page.locator('.dashboard__recent-item').first()).toBeVisible();
      await expectStyles(page, `${theme} ${mode} dashboard`, AREAS[theme].dashboard);
      await open(page, 'Addons');
      await expect(page.locator('.addon-card').first()).toBeVisible();
      await expectStyles(page, `${theme} ${mode} add-ons`, AREAS[theme].addons);
      // A selected card keeps its accent border under the pointer.
      await page.locator('.addon-card').first().evaluate((card) => card.classList.add('addon-card--selected'));
      await expectStyles(page, `${theme} ${mode} selected card`, [
        { at: '.addon-card--selected', state: ['hover'], styles: { 'border-top-color': 'var(--accent)', 'box-shadow': '0 0 0 2px #6366f140' } },
      ]);
      await page.locator('.addon-card').first().evaluate((card) => card.classList.remove('addon-card--selected'));
      await mount(page, MARKS, '.main-content');
      await expectStyles(page, `${theme} ${mode} marks`, [...AREAS[theme].marks, ...SHARED]);
      await mount(page, '', '.main-content');
      await open(page, 'Worlds');
      await expect(page.locator('.world-card .type-badge--survival')).toBeVisible();
      await expectStyles(page, `${theme} ${mode} worlds`, AREAS[theme].worlds);
      await open(page, 'Install');
      await expect(page.locator('.drop-zone')).toBeVisible();
      await expectStyles(page, `${theme} ${mode} install`, AREAS[theme].install);
    }
  });

  test(`${theme}: a page's toast empties its bar in 4s and stays empty`, async ({ page, served }) => {
    await page.goto(served.url);
    await expect(page.getByTestId('app-shell')).toBeVisible();
    await useTheme(page, theme);
    await open(page, 'Install');
    const nothing = await page.evaluateHandle(() => new DataTransfer());
    const timing = await nextToastBar(page, 'toast-progress', () => page.locator('.drop-zone').dispatchEvent('drop', { dataTransfer: nothing }));
    expect(timing).toEqual({ duration: 4000, easing: 'linear', fill: 'forwards', transform: 'matrix(0, 0, 0, 1, 0, 0)' });
  });
}

// The Marketplace page under each theme: the component layer's category pills, the page sheet's
// rules for every theme but bedrock, and each theme's own rules from that sheet.
const MARKET: Record<Alt, StyleCheck[]> = {
  classic: [
    { at: '.marketplace-title', styles: { 'background-clip': 'text', '-webkit-text-fill-color': 'rgba(0, 0, 0, 0)', 'font-weight': '700' } },
    { at: '.category-pill:not(.category-pill--active)', styles: { 'border-top-left-radius': 'var(--radius-full)', 'font-family': 'var(--font-family)', 'text-transform': 'none' } },
    { at: '.project-card', state: ['hover'], styles: { 'box-shadow': '0 10px 25px rgba(var(--accent-rgb), .15)' } },
    { at: '.project-card__stats', styles: { 'font-family': 'var(--font-family)' } },
    { at: '.marketplace-pagination__btn--active', styles: { 'background-color': 'var(--accent)', color: 'var(--on-accent)' } },
  ],
  workshop: [
    { at: '.marketplace-title', styles: { 'background-image': 'none', '-webkit-text-fill-color': 'var(--text-primary)', color: 'var(--text-primary)', 'font-family': 'var(--font-family)', 'text-transform': 'uppercase', 'font-weight': '700', 'letter-spacing': '0' } },
    { at: '.category-pill:not(.category-pill--active)', styles: { 'border-top-left-radius': 'var(--radius-sm)', 'font-family': 'var(--font-mono)', 'text-transform': 'uppercase' } },
    { at: '.project-card', state: ['hover'], styles: { 'box-shadow': '0 4px 12px rgba(var(--accent-rgb), .15)' } },
    { at: '.project-card__stats', styles: { 'font-family': 'var(--font-mono)' } },
    { at: '.project-card__tag', styles: { 'font-family': 'var(--font-mono)', 'text-transform': 'uppercase' } },
    { at: '.marketplace-pagination__btn:not(.marketplace-pagination__btn--active)', styles: { 'border-top-left-radius': 'var(--radius-sm)', 'font-family': 'var(--font-mono)', 'text-transform': 'uppercase', 'font-weight': '600', 'letter-spacing': '.02em' } },
    { at: '.marketplace-pagination__btn--active', styles: { 'background-color': 'var(--accent)', 'border-top-color': 'var(--accent)', color: 'var(--on-accent)', 'box-shadow': 'none', 'font-weight': '700' } },
  ],
};
// What both themes share: the layer's pill and the page sheet's cards and detail view.
const MARKET_SHARED: StyleCheck[] = [
  { at: '.category-pill:not(.category-pill--active)', styles: { padding: '6px 14px', 'background-color': 'var(--bg-elevated)', 'border-top': '1px solid var(--border)', 'font-size': 'var(--font-xs)', 'font-weight': '600', color: 'var(--text-secondary)', 'white-space': 'nowrap' } },
  { at: '.category-pill:not(.category-pill--active)', state: ['hover'], styles: { 'background-color': 'var(--bg-hover)', 'border-top-color': 'var(--border-hover)', color: 'var(--text-primary)' } },
  { at: '.category-pill--active', styles: { 'background-color': 'var(--accent)', color: 'var(--on-accent)' } },
  { at: '.category-pill--active', state: ['hover'], styles: { 'background-color': 'var(--accent)', color: 'var(--on-accent)' } },
  { at: '.project-card', styles: { 'background-color': 'var(--bg-surface)', 'border-top': '1px solid var(--border)' } },
];
const DETAIL_SHARED: StyleCheck[] = [
  { at: '.project-header-card', styles: { 'background-color': 'var(--bg-surface)', 'border-top': '1px solid var(--border)' } },
  { at: '.project-details-tab-btn--active', styles: { 'border-bottom-color': 'var(--accent)', color: 'var(--text-primary)' } },
  { at: '.cta-btn--secondary', styles: { 'background-color': 'var(--bg-elevated)', 'justify-content': 'center' } },
  { at: '.project-metadata-value--verified', styles: { color: 'var(--success)' } },
];

for (const theme of ['classic', 'workshop'] as Alt[]) {
  test(`${theme}: the Marketplace page and project detail in dark and light`, async ({ page }) => {
    test.setTimeout(90_000);
    const market = await startMarketplace();
    try {
      await page.goto(market.app.url);
      await expect(page.getByTestId('app-shell')).toBeVisible();
      await useTheme(page, theme);
      await stillTransitions(page);
      await openMarketplace(page);
      for (const mode of ['dark', 'light'] as const) {
        await setMode(page, mode);
        await expectStyles(page, `${theme} ${mode} marketplace`, [...MARKET_SHARED, ...MARKET[theme]]);
      }
      await openFirstProject(page);
      for (const mode of ['dark', 'light'] as const) {
        await setMode(page, mode);
        await expectStyles(page, `${theme} ${mode} project detail`, DETAIL_SHARED);
      }
      await page.getByRole('tab', { name: 'Gallery & Media' }).click();
      await expect(page.locator('.thumbnail-item')).toHaveCount(3);
      await expectStyles(page, `${theme} gallery`, [{ at: '.thumbnail-item--active', styles: { 'border-top-color': 'var(--accent)' } }]);
    } finally {
      await stopMarketplace(market);
    }
  });
}

test('workshop: the drop zone marches on hover and drag, the detail panel staggers, placeholders deal in', async ({ page, servedWithGame }) => {
  await page.goto(servedWithGame.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
  await useTheme(page, 'workshop');
  await stillTransitions(page);
  await open(page, 'Install');
  await expect(page.locator('.drop-zone')).toBeVisible();
  const strips = '=repeating-linear-gradient(0deg, ACC 0px, ACC 8px, rgba(0, 0, 0, 0) 8px, rgba(0, 0, 0, 0) 16px)';
  const accent = await resolve(page, 'color', 'var(--accent)');
  const marching = { 'border-top-color': 'rgba(0, 0, 0, 0)', 'animation-name': '=marching-ants', 'animation-duration': '=0.4s', 'background-color': 'var(--accent-subtle)', 'background-size': '=2px 100%, 100% 2px, 2px 100%, 100% 2px' };
  await expectStyles(page, 'drop zone at rest', [{ at: '.drop-zone', styles: { 'border-top': '2px dashed var(--border)', 'background-image': 'none', 'animation-name': '=none' } }]);
  await expectStyles(page, 'drop zone hovered', [
    { at: '.drop-zone', state: ['hover'], styles: marching },
    { at: '.drop-zone__icon', on: '.drop-zone', state: ['hover'], styles: { color: 'var(--accent)' } },
  ]);
  const image = await page.locator('.drop-zone').evaluate((zone) => {
    zone.classList.add('drop-zone--active');
    return getComputedStyle(zone).backgroundImage;
  });
  expect(image.startsWith(strips.slice(1).replaceAll('ACC', accent))).toBe(true);
  expect(image.match(/repeating-linear-gradient/g)).toHaveLength(4);
  await expectStyles(page, 'drop zone during a drag', [{ at: '.drop-zone--active', styles: marching }]);
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await expectStyles(page, 'drop zone still', [{ at: '.drop-zone--active', styles: { 'animation-name': '=none', 'border-top-color': 'rgba(0, 0, 0, 0)', 'background-size': '=2px 100%, 100% 2px, 2px 100%, 100% 2px' } }]);
  await page.emulateMedia({ reducedMotion: 'no-preference' });

  // Ten cards and eight rows: the first eight cards and six rows are dealt, the rest come at once.
  await mount(page, `<div>${'<div class="skeleton-card"></div>'.repeat(10)}</div><div>${'<div class="skeleton-row"></div>'.repeat(8)}</div>`);
  // Each placeholder as "animation delay opacity", read at the start of the deal however long the
  // mount took: the deal is held at its first moment.
  const placeholders = async () =>
    page.evaluate(() => {
      const read = (selector: string) =>
        [...document.querySelectorAll(selector)].map((e) => {
          for (const animation of e.getAnimations()) {
            animation.pause();
            animation.currentTime = 0;
          }
          const style = getComputedStyle(e);
          return `${style.animationName} ${style.animationDelay} ${style.opacity}`;
        });
      return { cards: read('#harness .skeleton-card'), rows: read('#harness .skeleton-row') };
    });
  // Before its turn a dealt placeholder is invisible.
  const dealt = (ms: number) => `skeleton-deal ${ms / 1000}s 0`;
  const waiting = await placeholders();
  expect({ cards: waiting.cards.slice(0, 8), rows: waiting.rows.slice(0, 6) }).toEqual({
    cards: [40, 90, 140, 190, 240, 290, 340, 390].map(dealt),
    rows: [60, 110, 160, 210, 260, 310].map(dealt),
  });
  for (const late of [...waiting.cards.slice(8), ...waiting.rows.slice(6)]) expect(late).toMatch(/^skeleton-deal 0s /);
  await page.emulateMedia({ reducedMotion: 'reduce' });
  const still = await placeholders();
  for (const entry of [...still.cards, ...still.rows]) expect(entry).toMatch(/^none \S+ 1$/);
  await page.emulateMedia({ reducedMotion: 'no-preference' });

  // The pack detail's parts enter one after another; the panel sits on the frame's line.
  await open(page, 'Addons');
  await page.locator('.addon-card--pair').first().click();
  await expect(page.locator('.detail-panel__name')).toBeVisible();
  const staggered = (ms: number) => ({ 'animation-name': '=subtle-detail-stagger', 'animation-delay': `=${ms / 1000}s` });
  await expectStyles(page, 'detail panel', [
    { at: '.detail-panel', styles: { 'padding-left': '20px', 'border-left': '1px solid var(--divider)' } },
    { at: '.detail-panel__name', styles: { 'font-size': 'var(--font-lg)', 'margin-bottom': '12px', ...staggered(80) } },
    { at: '.detail-panel .pack-detail__hero', styles: staggered(40) },
    { at: '.detail-panel .detail-panel__description', styles: staggered(100) },
    { at: '.detail-panel .detail-stats', styles: staggered(120) },
    { at: '.detail-panel .detail-panel__actions', styles: staggered(140) },
  ]);
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await expectStyles(page, 'detail panel still', [
    { at: '.detail-panel__name', styles: { 'animation-name': '=none' } },
    { at: '.detail-panel .detail-stats', styles: { 'animation-name': '=none' } },
  ]);
  // The launch sweep stands still too.
  // As while launching: the game here is not installed, so the sidebar marks the button disabled.
  await page.locator('.sidebar__launch-play').evaluate((button) => {
    button.classList.remove('sidebar__launch-play--disabled');
    button.classList.add('sidebar__launch-play--active');
  });
  await expectStyles(page, 'launch button still', [{ at: '.sidebar__launch-play--active', pseudo: '::before', styles: { 'animation-name': '=none' } }]);
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  await expectStyles(page, 'launch button sweeps', [{ at: '.sidebar__launch-play--active', pseudo: '::before', styles: { 'animation-name': '=workshop-launch-sweep' } }]);
});

test('under either theme a reduced-motion preference stops the pack hero drifting', async ({ page, served }) => {
  await page.goto(served.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
  // The hero's rules come with the Add-ons page's sheet.
  await open(page, 'Addons');
  await expect(page.locator('.addons-page')).toBeVisible();
  await mount(page, '<div class="pack-detail__hero"><img class="pack-detail__hero-blur" alt=""></div>', '.main-content');
  for (const theme of ['classic', 'workshop'] as Alt[]) {
    await useTheme(page, theme);
    await page.emulateMedia({ reducedMotion: 'no-preference' });
    await expectStyles(page, `${theme} drifting`, [{ at: '.pack-detail__hero-blur', styles: { 'animation-name': '=pack-detail-hero-drift' } }]);
    await page.emulateMedia({ reducedMotion: 'reduce' });
    await expectStyles(page, `${theme} still`, [{ at: '.pack-detail__hero-blur', styles: { 'animation-name': '=none' } }]);
  }
});
