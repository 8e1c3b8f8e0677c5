import { test } from '@playwright/test';
import { openHarness, startHarnessServer } from './emberHarness';
test('prof3', async ({ page }) => {
  const server = await startHarnessServer();
  await openHarness(page, server);
  const out = await page.evaluate(() => {
      const grid = document.createElement('div');
      grid.style.cssText = 'position: absolute; left: 20px; top: 100px; display: grid; grid-template-columns: repeat(10, 120px); column-gap: 20px; row-gap: 70px';
      document.body.append(grid);
      for (let i = 0; i < 60; i++) {
        const card = document.createElement('div'); card.className = 'harness-card'; card.style.cssText = 'height: 60px; background: #2a2a30; display: flex; flex-wrap: wrap; align-content: flex-start';
        for (const [name, width, height] of [['card__header', 120, 20], ['card__section', 80, 30], ['card__toolbar', 40, 20], ['card__tile', 40, 10]] as const) { const e = document.createElement('div'); e.className = name; e.style.cssText = `width: ${width}px; height: ${height}px; background: #333`; card.append(e); }
        grid.append(card);
      }
      const h = window.harness;
      const cat = h.start({ seed: 11 });
      h.standOn(null, 700); h.run(1);
      const T = (f: () => void) => { const s = performance.now(); for (let i = 0; i < 50; i++) f(); return (performance.now() - s) / 50; };
      const SEL = '.sidebar__launch-card, .sidebar__marketplace-btn, .sidebar__profile-tab, [class*="card"], [class*="panel"], [class*="hero"], [class*="tile"], [class*="section"], [class*="toolbar"], [class*="header"], [class*="banner"], .card';
      const all = [...document.querySelectorAll(SEL)];
      const cards = [...document.querySelectorAll('.harness-card')];
      return {
        n: all.length,
        qsa: T(() => document.querySelectorAll(SEL)),
        rects: T(() => all.forEach((e) => e.getBoundingClientRect())),
        hit: T(() => cards.forEach((e) => { const r = e.getBoundingClientRect(); document.elementFromPoint(r.left + 60, r.top + 3); })),
        style: T(() => cards.forEach((e) => { const s = getComputedStyle(e); void s.backgroundColor; void s.opacity; void s.visibility; void s.display; })),
        scan: T(() => cat.scanPlatforms(true)),
      };
  });
  console.log(JSON.stringify(out));
  await server.close();
});
