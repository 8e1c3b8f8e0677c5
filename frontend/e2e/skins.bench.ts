// The skin editor's texture refresh under a pencil drag: a 200-pixel stroke on the 2D canvas,
// timing each refresh (canvas redraw and the preview PNG re-encoded for the 3D view).
import { writeFileSync } from 'node:fs';

import { prepareGameFolder } from './gameFolder';
import { markChangelogSeen, startServe, stopServe, test, expect } from './serve';
import { writeSkinPack } from './skinPacks';

test('pencil drag of 200 pixels: time per texture refresh', async ({ page }, testInfo) => {
  const app = await startServe([], {}, {
    prepare: ({ appData }) => {
      const game = prepareGameFolder(appData, { packs: [], worlds: [] });
      writeSkinPack(game.root, { name: 'Bench', skins: [{ name: 'Runner' }] });
    },
  });
  try {
    await markChangelogSeen(app);
    await page.goto(app.url);
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Skins' }).click();
    await page.getByRole('button', { name: 'Edit Skin' }).click();
    await expect(page.locator('.skins-page__document')).toContainText('64×64');
    const box = (await page.getByTestId('skin-stage').boundingBox())!;
    const at = (x: number, y: number) => ({ x: box.x + ((x + 0.5) / 64) * box.width, y: box.y + ((y + 0.5) / 64) * box.height });
    // 200 distinct pixels: along rows 20, 21, 22 and 23 in turn, left to right and back.
    const path: Array<{ x: number; y: number }> = [];
    for (let row = 20; path.length < 200; row++) for (let i = 0; i < 64 && path.length < 200; i++) path.push(at(row % 2 === 0 ? i : 63 - i, row));
    await page.evaluate(() => performance.clearMeasures('skin-texture-refresh'));
    const started = Date.now();
    await page.mouse.move(path[0].x, path[0].y);
    await page.mouse.down();
    for (const p of path.slice(1)) await page.mouse.move(p.x, p.y);
    await page.mouse.up();
    await page.waitForTimeout(300);
    const elapsed = Date.now() - started;
    const durations = await page.evaluate(() => performance.getEntriesByName('skin-texture-refresh').map((e) => e.duration));
    const sorted = [...durations].sort((a, b) => a - b);
    const pick = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
    const report = {
      pointerMoves: path.length,
      refreshes: durations.length,
      meanMs: +(durations.reduce((a, b) => a + b, 0) / Math.max(1, durations.length)).toFixed(3),
      medianMs: +pick(0.5).toFixed(3),
      p95Ms: +pick(0.95).toFixed(3),
      maxMs: +sorted[sorted.length - 1].toFixed(3),
      dragWallClockMs: elapsed,
    };
    console.log('skin editor refresh benchmark', JSON.stringify(report));
    writeFileSync(testInfo.outputPath('refresh-benchmark.json'), JSON.stringify(report, null, 2));
    testInfo.annotations.push({ type: 'benchmark', description: JSON.stringify(report) });
  } finally {
    await stopServe(app);
  }
});
