// What Ember costs the page in the served program: the Add-ons page with 100 packs scrolled by
// wheel events for 10 s, three rounds each without and with her (bedrock), comparing the
// intervals between animation frames; then the page at rest for 20 s with her, as main-thread
// task time over wall time.
import type { Page } from '@playwright/test';

import { prepareGameFolder, type PackSpec } from './gameFolder';
import { expect, markChangelogSeen, startServe, stopServe, test } from './serve';

const SCROLL_SECONDS = 10;
const ROUNDS = Number(process.env.EMBER_BENCH_ROUNDS ?? 3);

function hundredPacks(): PackSpec[] {
  const packs: PackSpec[] = [];
  for (let i = 0; i < 100; i++) {
    packs.push({
      name: `Bench Pack ${String(i + 1).padStart(3, '0')}`,
      type: i % 2 === 0 ? 'resource' : 'behavior',
      iconColor: [(i * 37) % 256, (i * 91) % 256, (i * 53) % 256],
      daysAgo: i,
    });
  }
  return packs;
}

const setEmber = (page: Page, on: boolean) =>
  page.evaluate((on) => window.dispatchEvent(new CustomEvent('ember-companion-changed', { detail: on })), on);

// Wheel events over the list for the given time, down and up by turns, while the page records
// the interval between each pair of animation frames.
async function scrollRound(page: Page, seconds: number): Promise<number[]> {
  await page.evaluate(() => {
    const w = window as unknown as { frameGaps: number[]; recording: boolean };
    w.frameGaps = [];
    w.recording = true;
    let last = performance.now();
    const tick = (now: number) => {
      w.frameGaps.push(now - last);
      last = now;
      if (w.recording) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const started = Date.now();
  let direction = 1;
  let turnAt = started + 2000;
  while (Date.now() - started < seconds * 1000) {
    if (Date.now() > turnAt) {
      direction = -direction;
      turnAt += 2000;
    }
    await page.mouse.wheel(0, 120 * direction);
    await page.waitForTimeout(16);
  }
  return page.evaluate(() => {
    const w = window as unknown as { frameGaps: number[]; recording: boolean };
    w.recording = false;
    return w.frameGaps.slice(1);
  });
}

const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.ceil(values.length * 0.95) - 1];
const shareAbove = (values: number[], ms: number) => (100 * values.filter((v) => v > ms).length) / values.length;

test('frame intervals while scrolling the Add-ons page, without and with Ember; her cost at rest', async ({ page }) => {
  test.setTimeout(240_000);
  const app = await startServe([], {}, { ember: true, prepare: ({ appData }) => void prepareGameFolder(appData, { packs: hundredPacks(), worlds: [] }) });
  try {
    await markChangelogSeen(app);
    await page.goto(app.url);
    await page.locator('.sidebar').getByRole('link', { name: 'Addons', exact: true }).click();
    await expect(page.getByText('Bench Pack 100').or(page.getByText('Bench Pack 001')).first()).toBeVisible({ timeout: 30_000 });
    const main = (await page.locator('.main-content').boundingBox())!;
    await page.mouse.move(main.x + main.width / 2, main.y + main.height / 2);

    const gaps: Record<'off' | 'on', number[]> = { off: [], on: [] };
    for (let round = 0; round < ROUNDS; round++) {
      for (const mode of ['off', 'on'] as const) {
        await setEmber(page, mode === 'on');
        await expect(page.locator('.ember-layer')).toHaveCount(mode === 'on' ? 1 : 0);
        // Past her entrance, into her ordinary life.
        await page.waitForTimeout(mode === 'on' ? 3000 : 500);
        gaps[mode].push(...(await scrollRound(page, SCROLL_SECONDS)));
      }
    }

    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const taskTime = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      return metrics.find((metric) => metric.name === 'TaskDuration')!.value;
    };
    // Main-thread task time over 20 s of wall time, in per cent.
    const atRest = async (on: boolean) => {
      await setEmber(page, on);
      await expect(page.locator('.ember-layer')).toHaveCount(on ? 1 : 0);
      await page.waitForTimeout(3000);
      const started = Date.now();
      const before = await taskTime();
      await page.waitForTimeout(20_000);
      return (100 * ((await taskTime()) - before)) / ((Date.now() - started) / 1000);
    };
    const restShareOff = await atRest(false);
    const restShare = await atRest(true);

    const figures = {
      framesOff: gaps.off.length,
      framesOn: gaps.on.length,
      p95Off: p95(gaps.off),
      p95On: p95(gaps.on),
      above25Off: shareAbove(gaps.off, 25),
      above25On: shareAbove(gaps.on, 25),
      restTaskShare: restShare,
      restTaskShareOff: restShareOff,
    };
    console.log(
      `ember while scrolling 100 packs (${ROUNDS} × ${SCROLL_SECONDS} s each): frame interval p95 ${figures.p95Off.toFixed(1)} ms without, ` +
        `${figures.p95On.toFixed(1)} ms with (× ${(figures.p95On / figures.p95Off).toFixed(3)}); intervals above 25 ms ` +
        `${figures.above25Off.toFixed(2)} % without, ${figures.above25On.toFixed(2)} % with; ` +
        `at rest for 20 s: main-thread task time ${figures.restTaskShare.toFixed(2)} % of wall time with her, ` +
        `${figures.restTaskShareOff.toFixed(2)} % without`,
    );
    expect(figures.p95On).toBeLessThanOrEqual(1.1 * figures.p95Off);
    expect(figures.above25On - figures.above25Off).toBeLessThanOrEqual(2);
    expect(figures.restTaskShare).toBeLessThanOrEqual(8);
  } finally {
    await stopServe(app);
  }
});
