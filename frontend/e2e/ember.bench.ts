// Ember's cost per frame on a busy page: 300 candidate boxes (60 cards, each with a header, a
// section, a toolbar and a tile inside), 60 s of walking and jumping between the cards.
import { expect, test } from '@playwright/test';

import { openHarness, startHarnessServer } from './emberHarness';

test('her frame work and a forced platform scan on a page of 300 candidate boxes', async ({ page }) => {
  const server = await startHarnessServer();
  try {
    await openHarness(page, server);
    const figures = await page.evaluate(async () => {
      const h = window.harness;
      // Laid out in flow like the pages are: a grid of cards, each with four smaller boxes inside.
      const grid = document.createElement('div');
      grid.className = 'bench-grid';
      grid.style.cssText = 'position: absolute; left: 20px; top: 100px; display: grid; grid-template-columns: repeat(10, 120px); column-gap: 20px; row-gap: 70px';
      document.body.append(grid);
      for (let i = 0; i < 60; i++) {
        const card = document.createElement('div');
        card.className = 'harness-card';
        card.style.cssText = 'height: 60px; background: #2a2a30; display: flex; flex-wrap: wrap; align-content: flex-start';
        for (const [name, width, height] of [['card__header', 120, 20], ['card__section', 80, 30], ['card__toolbar', 40, 20], ['card__tile', 40, 10]] as const) {
          const inner = document.createElement('div');
          inner.className = name;
          inner.style.cssText = `width: ${width}px; height: ${height}px; background: #333`;
          card.append(inner);
        }
        grid.append(card);
      }
      const candidates = document.querySelectorAll('[class*="card"], [class*="section"], [class*="toolbar"], [class*="tile"], [class*="header"]').length;
      const cat = h.start({ seed: 11 });
      h.standOn(null, 700);
      h.run(1);

      // The test's own choices, outside the measured frames: walk along the box or jump to another.
      let state = 99;
      const next = () => ((state = (state * 1103515245 + 12345) % 2147483648) / 2147483648);
      const drive = () => {
        if (cat.mode !== 'ground' || cat.moveTarget) return;
        const platforms = cat.scanPlatforms();
        const here = cat.currentPlatform();
        if (next() < 0.4) {
          cat.moveTarget = { x: cat.clampOn(here, here.left + next() * (here.right - here.left)), speed: next() < 0.5 ? 50 : 120 };
          return;
        }
        const target = platforms[Math.floor(next() * platforms.length)];
        const x = cat.clampOn(target, target.left + next() * (target.right - target.left));
        if (target.el !== cat.supportEl && cat.reachable(target, x)) cat.launch(target, x);
      };

      // One of her frames per real animation frame, so that particles live and end as on a page.
      const frameMs = 1000 / 60;
      let jumps = 0;
      const nextPaint = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
      for (let i = 0; i < 60 * 60; i++) {
        await nextPaint();
        const wasGround = cat.mode === 'ground';
        drive();
        if (wasGround && cat.mode === 'air') jumps += 1;
        performance.mark('ember-frame-start');
        h.step(frameMs);
        performance.measure('ember-frame', 'ember-frame-start');
      }
      const durations = performance.getEntriesByName('ember-frame').map((entry) => entry.duration);
      const scans: number[] = [];
      for (let i = 0; i < 50; i++) {
        await nextPaint();
        performance.mark('ember-scan-start');
        cat.scanPlatforms(true);
        scans.push(performance.measure('ember-scan', 'ember-scan-start').duration);
      }
      const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.ceil(values.length * 0.95) - 1];
      const mean = (values: number[]) => values.reduce((sum, v) => sum + v, 0) / values.length;
      return {
        candidates,
        platforms: cat.scanPlatforms(true).length - 1,
        jumps,
        frameP95: p95(durations),
        frameMean: mean(durations),
        frameMax: Math.max(...durations),
        scanP95: p95(scans),
        scanMean: mean(scans),
        scanMax: Math.max(...scans),
      };
    });
    console.log(
      `ember frame work over 60 s (${figures.jumps} jumps, ${figures.candidates} candidates, ${figures.platforms} platforms): ` +
        `p95 ${figures.frameP95.toFixed(3)} ms (${((figures.frameP95 / (1000 / 60)) * 100).toFixed(1)} % of a 60 Hz frame), ` +
        `mean ${figures.frameMean.toFixed(3)} ms, max ${figures.frameMax.toFixed(3)} ms; ` +
        `forced scan p95 ${figures.scanP95.toFixed(3)} ms, mean ${figures.scanMean.toFixed(3)} ms, max ${figures.scanMax.toFixed(3)} ms`,
    );
    expect(figures.candidates).toBe(300);
    expect(figures.jumps).toBeGreaterThan(10);
    expect(figures.frameP95).toBeLessThanOrEqual(1);
    expect(figures.scanP95).toBeLessThanOrEqual(4);
  } finally {
    await server.close();
  }
});
