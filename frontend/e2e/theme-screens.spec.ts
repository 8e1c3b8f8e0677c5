// Screenshots of every built route in the dark and light mode of each checked theme, kept with
// the test's output for review (a panel or dialog open where the route has one), the Marketplace
// page and its detail view at the largest and smallest usual window, and the sidebar's texts in
// the longest translations. Class coverage runs over all of them.
import type { Page } from '@playwright/test';

import { COVERAGE_THEMES } from './classCoverage';
import { pauseClockAhead } from './clock';
import { openFirstProject, openMarketplace, startMarketplace, stopMarketplace } from './marketplaceFixture';
import { expect, invoke, markChangelogSeen, settleAnimations, startServe, stopServe, test } from './serve';
import { setMode, useTheme, type Theme } from './themeHarness';
import { anyControlUnderToasts } from './toasts';

// The longest file, and its tests share nothing: both workers take them, so that the suite does
// not end with one worker running this file alone.
test.describe.configure({ mode: 'parallel' });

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

const SIZES = [
  { width: 1440, height: 900 },
  { width: 1024, height: 640 },
];

for (const theme of COVERAGE_THEMES as Theme[]) {
  test(`the Marketplace page and project detail at both window sizes under ${theme}`, async ({ page }, testInfo) => {
    test.setTimeout(120_000);
    const market = await startMarketplace();
    try {
      await page.goto(market.app.url);
      await expect(page.getByTestId('app-shell')).toBeVisible();
      if (theme !== 'bedrock') await useTheme(page, theme);
      await openMarketplace(page);
      const views: Array<[string, (page: Page) => Promise<void>]> = [
        ['list', async () => undefined],
        ['detail', openFirstProject],
        [
          'gallery',
          async (p) => {
            await p.getByRole('tab', { name: 'Gallery & Media' }).click();
            await expect(p.locator('.cinematic-carousel__image')).toBeVisible();
            await p.locator('.cinematic-carousel').hover();
          },
        ],
      ];
      for (const [view, step] of views) {
        await step(page);
        for (const size of SIZES) {
          await page.setViewportSize(size);
          for (const mode of ['dark', 'light'] as const) {
            await setMode(page, mode);
            await settleAnimations(page);
            await page.screenshot({ path: testInfo.outputPath(`${theme}-marketplace-${view}-${size.width}x${size.height}-${mode}.png`) });
          }
          // Nothing spills sideways out of the page at either size.
          const spill = await page.locator('.marketplace-container').evaluate((element) => element.scrollWidth - element.clientWidth);
          expect(spill, `${view} at ${size.width}×${size.height}`).toBeLessThanOrEqual(0);
        }
        await setMode(page, 'dark');
      }
    } finally {
      await stopMarketplace(market);
    }
  });
}

// Sidebar texts that carry meaning must show whole: not cut by an ellipsis, not clipped by a box,
// not pushed out of the sidebar. The user's own name is left out (it may be any length).
const SIDEBAR_TEXTS = [
  '.sidebar__launch-title',
  '.sidebar__launch-subtitle',
  '.sidebar__section-label',
  '.sidebar__link > span:not(.sidebar__link-dot)',
  '.sidebar__marketplace-title',
  '.sidebar__marketplace-subtitle',
  '.sidebar__profile-subtitle',
];

async function cutSidebarTexts(page: Page): Promise<string[]> {
  return page.evaluate((selectors) => {
    const problems: string[] = [];
    const sidebar = document.querySelector('.sidebar')!.getBoundingClientRect();
    for (const selector of selectors) {
      for (const element of document.querySelectorAll<HTMLElement>(selector)) {
        const text = element.textContent?.trim() ?? '';
        if (!text) continue;
        if (element.scrollWidth > element.clientWidth + 1 || element.scrollHeight > element.clientHeight + 1) {
          problems.push(`${selector} "${text}" overflows its box`);
          continue;
        }
        const box = element.getBoundingClientRect();
        if (box.right > sidebar.right + 0.5 || box.left < sidebar.left - 0.5) problems.push(`${selector} "${text}" leaves the sidebar`);
        // Boxes that clip without scrolling must hold the whole text.
        for (let parent = element.parentElement; parent && parent !== document.body; parent = parent.parentElement) {
          const style = getComputedStyle(parent);
          const clip = (value: string) => value === 'hidden' || value === 'clip';
          const outer = parent.getBoundingClientRect();
          if (clip(style.overflowX) && (box.left < outer.left - 0.5 || box.right > outer.right + 0.5)) problems.push(`${selector} "${text}" is cut at the side`);
          if (clip(style.overflowY) && (box.top < outer.top - 0.5 || box.bottom > outer.bottom + 0.5)) problems.push(`${selector} "${text}" is cut at the bottom`);
          if (parent.classList.contains('sidebar')) break;
        }
      }
    }
    return problems;
  }, SIDEBAR_TEXTS);
}

for (const theme of COVERAGE_THEMES as Theme[]) {
  test(`sidebar texts fit under ${theme} in the longest translations at both window sizes`, async ({ page }, testInfo) => {
    test.setTimeout(120_000);
    const app = await startServe();
    await markChangelogSeen(app);
    try {
      const problems: string[] = [];
      for (const language of ['en', 'de', 'ru', 'pt-BR', 'pt-PT']) {
        await invoke(app, 'settings_set', { key: 'language', value: language });
        await page.goto(app.url);
        await expect(page.getByTestId('app-shell')).toBeVisible();
        await expect(page.locator('html')).toHaveAttribute('lang', new RegExp(`^${language.split('-')[0]}`, 'i'));
        if (theme !== 'bedrock') await useTheme(page, theme);
        // The marketplace button as current, with its own look.
        await page.locator('.sidebar__marketplace-btn').click();
        await expect(page.locator('.sidebar__marketplace-btn--active')).toBeVisible();
        for (const size of SIZES) {
          await page.setViewportSize(size);
          await settleAnimations(page);
          for (const problem of await cutSidebarTexts(page)) problems.push(`${language} ${size.width}×${size.height}: ${problem}`);
          await page.locator('.sidebar').screenshot({ path: testInfo.outputPath(`${theme}-sidebar-${language}-${size.width}x${size.height}.png`) });
        }
      }
      expect(problems).toEqual([]);
    } finally {
      await stopServe(app);
    }
  });
}

// Lets the page's clock run at a tenth of the real pace until stopped, and no further than
// `limitMs` past the start. Each step runs the page's clock up to a tenth of the real time gone since
// the start, so that steps which take long on a busy machine do not slow the page's clock further;
// the limit keeps what the page's timers end (a notification) alive however long the steps take.
function slowClock(page: Page, limitMs: number): { stop: () => Promise<void> } {
  let running = true;
  const started = Date.now();
  let ran = 0;
  const loop = (async () => {
    while (running) {
      const due = Math.min(limitMs, Math.floor((Date.now() - started) / 10)) - ran;
      if (due > 0) {
        ran += due;
        await page.clock.runFor(due).catch(() => undefined);
      }
      await new Promise((resolve) => setTimeout(resolve, 80));
    }
  })();
  return {
    stop: async () => {
      running = false;
      await loop;
    },
  };
}

// A notification raised on the Install page (a drop of nothing installable) is carried to each
// route; wherever it lands, no control a click could reach lies under it, at either window size.
for (const theme of COVERAGE_THEMES as Theme[]) {
  test(`notifications keep off the controls of every built route at both window sizes under ${theme}`, async ({ page, servedWithGame }, testInfo) => {
    test.setTimeout(240_000);
    // The page's clock stands still from the drop to the check, so that the notifications (4 s)
    // outlive a slow route or panel.
    await page.clock.install();
    await page.goto(servedWithGame.url);
    await expect(page.getByTestId('app-shell')).toBeVisible();
    if (theme !== 'bedrock') await useTheme(page, theme);
    const problems: string[] = [];
    for (const size of SIZES) {
      await page.setViewportSize(size);
      for (const shot of SHOTS) {
        for (const open of [false, true]) {
          if (open && !shot.then) continue;
          await page.locator('.sidebar__nav').getByRole('link', { name: 'Install', exact: true }).click();
          const drop = page.locator('.drop-zone');
          // The page is drawn before its clock stops: a route still loading would wait for it.
          await expect(drop).toBeVisible();
          const nothing = await page.evaluateHandle(() => new DataTransfer());
          // Paused before the drop: the notification's 4 s start on a clock that only the test moves.
          await pauseClockAhead(page, 600);
          await drop.dispatchEvent('drop', { dataTransfer: nothing });
          const slow = slowClock(page, 2_500);
          if (shot.link) await page.locator('.sidebar__nav').getByRole('link', { name: shot.link, exact: true }).click();
          await shot.ready(page);
          if (open) await shot.then!(page);
          await expect(page.locator('.toast').first()).toBeVisible();
          await slow.stop();
          // Frames and timers of a moment: the stack finds its place.
          await page.clock.runFor(100);
          const where = `${shot.name}${open ? '-open' : ''} at ${size.width}×${size.height}`;
          const settled = async () => {
            await page.clock.runFor(20);
            return anyControlUnderToasts(page);
          };
          await expect.poll(settled, { message: where, timeout: 3_000 }).toEqual([]).catch(async () => {
            problems.push(`${where}: ${(await anyControlUnderToasts(page)).join(', ')}`);
          });
          await page.screenshot({ path: testInfo.outputPath(`${theme}-toasts-${shot.name}${open ? '-open' : ''}-${size.width}x${size.height}.png`) });
          // The notifications' time is run out on the page's clock rather than waited for.
          await page.clock.runFor(5_000);
          await page.clock.resume();
          await expect(page.locator('.toast')).toHaveCount(0, { timeout: 8_000 });
          const backdrop = page.locator('.detail-panel-backdrop');
          if (await backdrop.isVisible()) await page.keyboard.press('Escape');
          await expect(backdrop).toHaveCount(0);
        }
      }
    }
    expect(problems).toEqual([]);
  });
}

// Texts of a dialog that carry meaning show whole: the title, the labels and every button, none
// cut, clipped or pushed out of the dialog.
async function cutDialogTexts(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const problems: string[] = [];
    for (const dialog of document.querySelectorAll<HTMLElement>('[role=dialog]')) {
      const frame = dialog.getBoundingClientRect();
      if (frame.left < -0.5 || frame.top < -0.5 || frame.right > innerWidth + 0.5 || frame.bottom > innerHeight + 0.5) problems.push('the dialog leaves the window');
      for (const element of dialog.querySelectorAll<HTMLElement>('button, h2, label, .modal__title')) {
        const text = element.textContent?.trim() ?? '';
        if (!text || element.getClientRects().length === 0) continue;
        // Overflow shows unless the element clips it (a glyph's ink above its line box is no cut).
        const own = getComputedStyle(element);
        const clips = own.overflowX !== 'visible' || own.overflowY !== 'visible' || own.textOverflow === 'ellipsis';
        if (clips && (element.scrollWidth > element.clientWidth + 1 || element.scrollHeight > element.clientHeight + 1)) problems.push(`"${text}" overflows its box`);
        const box = element.getBoundingClientRect();
        if (box.left < frame.left - 0.5 || box.right > frame.right + 0.5) problems.push(`"${text}" leaves the dialog`);
        for (let parent = element.parentElement; parent && parent !== dialog.parentElement; parent = parent.parentElement) {
          const style = getComputedStyle(parent);
          const outer = parent.getBoundingClientRect();
          if ((style.overflowX === 'hidden' || style.overflowX === 'clip') && (box.left < outer.left - 0.5 || box.right > outer.right + 0.5)) problems.push(`"${text}" is cut at the side`);
        }
      }
    }
    return problems;
  });
}

interface DialogCase {
  name: string;
  open: (page: Page, language: Language) => Promise<void>;
}

const LANGUAGES = ['de', 'ru', 'pt-PT'] as const;
type Language = (typeof LANGUAGES)[number];
// The About tab's feedback button, named: its row comes only once the page knows that sending is
// allowed, and until then the first action of the section is another.
const SEND_FEEDBACK: Record<Language, string> = { de: 'Feedback senden', ru: 'Отправить отзыв', 'pt-PT': 'Enviar opinião' };

const DIALOGS: DialogCase[] = [
  {
    name: 'remove-world',
    open: async (page) => {
      await page.locator('.sidebar__nav a[href="#/worlds"]').click();
      await page.locator('.world-card').first().click();
      await page.locator('.detail-panel__actions .btn--danger').click();
    },
  },
  {
    name: 'create-world',
    open: async (page) => {
      await page.locator('.sidebar__nav a[href="#/worlds"]').click();
      await page.locator('.worlds-page__actions .btn--primary').click();
    },
  },
  {
    name: 'feedback',
    open: async (page, language) => {
      await page.locator('.sidebar__nav a[href="#/settings"]').click();
      await page.locator('.settings-tab').last().click();
      await page.getByRole('button', { name: SEND_FEEDBACK[language], exact: true }).click();
    },
  },
];

for (const theme of COVERAGE_THEMES as Theme[]) {
  test(`dialogs hold their texts under ${theme} in the longest translations at both window sizes, and take the keyboard`, async ({ page, servedWithGame }, testInfo) => {
    test.setTimeout(240_000);
    const problems: string[] = [];
    for (const language of LANGUAGES) {
      await invoke(servedWithGame, 'settings_set', { key: 'language', value: language });
      await page.setViewportSize(SIZES[0]);
      await page.goto(servedWithGame.url);
      await expect(page.getByTestId('app-shell')).toBeVisible();
      await expect(page.locator('html')).toHaveAttribute('lang', new RegExp(`^${language.split('-')[0]}`, 'i'));
      if (theme !== 'bedrock') await useTheme(page, theme);
      for (const dialog of DIALOGS) {
        await dialog.open(page, language);
        const shown = page.getByRole('dialog');
        await expect(shown).toBeVisible();
        // Focus moves into the dialog, and Tab keeps it there.
        await expect.poll(() => shown.evaluate((element) => element.contains(document.activeElement))).toBe(true);
        const stops = await shown.locator('button:not(:disabled), input, textarea, select, a[href]').count();
        for (let i = 0; i <= stops; i++) {
          await page.keyboard.press('Tab');
          expect(await shown.evaluate((element) => element.contains(document.activeElement)), `${dialog.name}: Tab ${i + 1} stays inside`).toBe(true);
        }
        for (const size of SIZES) {
          await page.setViewportSize(size);
          await settleAnimations(page);
          for (const problem of await cutDialogTexts(page)) problems.push(`${language} ${dialog.name} ${size.width}×${size.height}: ${problem}`);
          await page.screenshot({ path: testInfo.outputPath(`${theme}-dialog-${dialog.name}-${language}-${size.width}x${size.height}.png`) });
        }
        await page.setViewportSize(SIZES[0]);
        await page.keyboard.press('Escape');
        await expect(shown).toHaveCount(0);
        // A panel left open by the dialog's opener closes too.
        if (await page.locator('.detail-panel-backdrop').isVisible()) await page.keyboard.press('Escape');
        await expect(page.locator('.detail-panel-backdrop')).toHaveCount(0);
      }
    }
    expect(problems).toEqual([]);
  });
}
