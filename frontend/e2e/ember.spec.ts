// Ember in a real browser: baking her bitmaps into PNGs, and her body on a page of known boxes,
// driven frame by frame with chosen timestamps.
import { expect, test } from '@playwright/test';
import { PNG } from 'pngjs';

import { openHarness, startHarnessServer, type HarnessServer } from './emberHarness';

let server: HarnessServer;

test.beforeAll(async () => {
  server = await startHarnessServer();
});

test.afterAll(async () => {
  await server?.close();
});

test.beforeEach(async ({ page }) => {
  await openHarness(page, server);
});

function decode(url: string): PNG {
  expect(url.startsWith('data:image/png;base64,')).toBe(true);
  return PNG.sync.read(Buffer.from(url.slice('data:image/png;base64,'.length), 'base64'));
}

function opaquePixels(png: PNG): string[] {
  const found: string[] = [];
  for (let at = 0; at < png.data.length; at += 4) {
    if (png.data[at + 3] === 0) continue;
    const hex = [...png.data.subarray(at, at + 3)].map((v) => v.toString(16).padStart(2, '0')).join('');
    found.push(`${(at / 4) % png.width},${Math.floor(at / 4 / png.width)}:#${hex}/${png.data[at + 3]}`);
  }
  return found;
}

test.describe('baked bitmaps', () => {
  test('bakes each name once per prefix, at the sizes of its bubble or padding', async ({ page }) => {
    const baked = await page.evaluate(() => {
      const { bitmaps } = window.harness;
      let canvases = 0;
      const create = document.createElement.bind(document);
      document.createElement = ((name: string, options?: ElementCreationOptions) => {
        if (name === 'canvas') canvases += 1;
        return create(name, options);
      }) as typeof document.createElement;
      const heart = bitmaps.emoteSprite('heart');
      const dots = bitmaps.emoteSprite('dots');
      const again = bitmaps.emoteSprite('heart');
      const afterRepeat = canvases;
      const particleHeart = bitmaps.particleSprite('heart');
      const crumb = bitmaps.particleSprite('crumb');
      const glow = bitmaps.particleSprite('glow');
      return { heart, dots, again, afterRepeat, canvases, particleHeart, crumb, glow };
    });
    expect([baked.heart.w, baked.heart.h]).toEqual([13, 14]);
    expect([baked.dots.w, baked.dots.h]).toEqual([11, 12]);
    expect(baked.again.url).toBe(baked.heart.url);
    expect(baked.afterRepeat).toBe(2);
    expect(baked.canvases).toBe(5);
    expect(baked.particleHeart.url).not.toBe(baked.heart.url);

    const heartPng = decode(baked.heart.url);
    expect([heartPng.width, heartPng.height]).toEqual([13, 14]);
    // The bubble is outlined and white; the heart sits inside without an outline of its own.
    expect(opaquePixels(heartPng)).toEqual(expect.arrayContaining(['1,1:#0b0b0f/255', '2,1:#ffffff/255', '3,3:#ffffff/255', '4,3:#ff4d6d/255', '6,3:#ffffff/255', '4,4:#ffa3b5/255']));
    expect(opaquePixels(heartPng)).not.toContainEqual(expect.stringMatching(/^0,0:/));

    const crumb = decode(baked.crumb.url);
    expect([crumb.width, crumb.height]).toEqual([3, 3]);
    expect(opaquePixels(crumb)).toEqual(['1,1:#8ed0f5/255']);

    const glow = decode(baked.glow.url);
    expect([glow.width, glow.height]).toEqual([3, 3]);
    expect(opaquePixels(glow)).toEqual(['1,0:#d7f36b/255', '0,1:#d7f36b/255', '1,1:#fdffd0/255', '2,1:#d7f36b/255', '1,2:#d7f36b/255']);
  });

  test('hands out the blank canvas when no 2D context is given, and the cat refuses to start', async ({ page }) => {
    const result = await page.evaluate(() => {
      (HTMLCanvasElement.prototype as unknown as { getContext: () => null }).getContext = () => null;
      const gem = window.harness.bitmaps.toySprite('gem');
      let error = '';
      try {
        window.harness.start();
      } catch (caught) {
        error = (caught as Error).message;
      }
      return { gem, error, layers: document.querySelectorAll('.ember-layer').length };
    });
    const png = decode(result.gem.url);
    expect([png.width, png.height]).toEqual([7, 7]);
    expect(opaquePixels(png)).toEqual([]);
    expect(result.error).toBe('Ember needs a 2D canvas');
    expect(result.layers).toBe(0);
  });
});

test.describe('her body', () => {
  test('advances her clock by at most 0.05 s per frame, however long the page stalled', async ({ page }) => {
    const times = await page.evaluate(() => {
      const h = window.harness;
      const cat = h.start();
      h.step(16);
      const first = cat.time;
      h.step(2000);
      return [first, cat.time];
    });
    expect(times[0]).toBeCloseTo(0.016, 5);
    expect(times[1] - times[0]).toBeCloseTo(0.05, 5);
  });

  test('refuses jumps higher than 380 px or wider than 560 px, and stays put', async ({ page }) => {
    const result = await page.evaluate(() => {
      const h = window.harness;
      const cat = h.start();
      h.standOn(null, 400);
      h.run(0.5);
      const floor = innerHeight;
      const tooHigh = h.box({ left: 300, top: floor - 381, width: 300, height: 60 });
      const high = h.box({ left: 800, top: floor - 380, width: 300, height: 60 });
      const before = { x: cat.x, y: cat.y, mode: cat.mode };
      const refused = [cat.launch(cat.platformOf(tooHigh), 450), cat.launch(cat.floorPlatform(), 961), cat.launch(cat.floorPlatform(), -161)];
      const after = { x: cat.x, y: cat.y, mode: cat.mode };
      const aside = cat.launch(cat.floorPlatform(), 960);
      h.standOn(null, 900);
      const up = cat.launch(cat.platformOf(high), 950);
      return { before, refused, after, aside, up };
    });
    expect(result.refused).toEqual([false, false, false]);
    expect(result.after).toEqual(result.before);
    expect(result.after.mode).toBe('ground');
    expect([result.aside, result.up]).toEqual([true, true]);
  });

  type Fixture = {
    box: { left: number; top: number; width: number; height: number; style?: Record<string, string> };
    wrap?: { className?: string; role?: string };
    cover?: boolean;
  };
  const card = { left: 300, top: 300, width: 200, height: 60 };
  const PLATFORM_CASES: [string, Fixture, boolean][] = [
    ['an ordinary card', { box: card }, true],
    ['a card 95 px wide', { box: { ...card, width: 95 } }, false],
    ['a card 96 px wide', { box: { ...card, width: 96 } }, true],
    ['a card 33 px tall', { box: { ...card, height: 33 } }, false],
    ['a top 43 px under the title bar', { box: { ...card, top: 38 + 43 } }, false],
    ['a top 44 px under the title bar', { box: { ...card, top: 38 + 44 } }, true],
    ['a top 49 px above the bottom', { box: { ...card, top: 900 - 49 } }, false],
    ['a top 50 px above the bottom', { box: { ...card, top: 900 - 50 } }, true],
    ['a transparent box without border or shadow', { box: { ...card, style: { background: 'transparent' } } }, false],
    ['a transparent box with a top border', { box: { ...card, style: { background: 'transparent', borderTop: '1px solid #444' } } }, true],
    ['a transparent box with a shadow', { box: { ...card, style: { background: 'transparent', boxShadow: '0 1px 0 #000' } } }, true],
    ['a faded box', { box: { ...card, style: { opacity: '0.4' } } }, false],
    ['a hidden box', { box: { ...card, style: { visibility: 'hidden' } } }, false],
    ['a card covered by another element', { box: card, cover: true }, false],
    ['a card in a modal overlay', { box: card, wrap: { className: 'modal-overlay' } }, false],
    ['a card in the toast container', { box: card, wrap: { className: 'toast-container' } }, false],
    ['a card in a dialog', { box: card, wrap: { role: 'dialog' } }, false],
    ['a card in the detail panel', { box: card, wrap: { className: 'detail-panel' } }, false],
    ['a card in the bulk action bar', { box: card, wrap: { className: 'bulk-action-bar' } }, false],
    ['a card in the cloud gate', { box: card, wrap: { className: 'cloud-gate__overlay' } }, false],
    ['a card in an ordinary wrapper', { box: card, wrap: { className: 'page-body' } }, true],
  ];

  for (const [name, fixture, expected] of PLATFORM_CASES) {
    test(`platforms: ${name} ${expected ? 'is' : 'is not'} one`, async ({ page }) => {
      const found = await page.evaluate((fixture) => {
        const h = window.harness;
        const cat = h.start();
        let parent: HTMLElement | undefined;
        if (fixture.wrap) {
          parent = document.createElement('div');
          // Every wrapper looks the same; only its class or role tells them apart.
          parent.style.cssText = 'position: fixed; left: 0; top: 0; width: 0; height: 0; overflow: visible; display: block; background: none; border: 0; box-shadow: none; opacity: 1; visibility: visible; transform: none; animation: none; padding: 0; margin: 0';
          if (fixture.wrap.className) parent.className = fixture.wrap.className;
          if (fixture.wrap.role) parent.setAttribute('role', fixture.wrap.role);
          document.body.append(parent);
        }
        const el = h.box({ ...fixture.box, parent, style: fixture.box.style as Partial<CSSStyleDeclaration> });
        if (fixture.cover) h.box({ ...fixture.box, className: 'cover', style: { background: '#111' } });
        return { found: cat.scanPlatforms(true).some((platform) => platform.el === el), box: el.getBoundingClientRect().toJSON() };
      }, fixture);
      // The box stands where the fixture put it, so only the rule under test can refuse it.
      expect(found.box).toMatchObject({ left: fixture.box.left, top: fixture.box.top, width: fixture.box.width });
      expect(found.found).toBe(expected);
    });
  }

  test('platforms: a card becomes one when the detail panel around it goes', async ({ page }) => {
    const found = await page.evaluate(() => {
      const h = window.harness;
      const cat = h.start();
      const panel = document.createElement('div');
      panel.className = 'detail-panel';
      document.body.append(panel);
      const el = h.box({ left: 300, top: 300, width: 200, height: 60, parent: panel });
      const inside = cat.scanPlatforms(true).some((platform) => platform.el === el);
      panel.replaceWith(el);
      return [inside, cat.scanPlatforms(true).some((platform) => platform.el === el)];
    });
    expect(found).toEqual([false, true]);
  });

  test('platforms: of two overlapping tops within 6 px the higher stays, else the wider', async ({ page }) => {
    const kept = await page.evaluate(() => {
      const h = window.harness;
      const scan = (a: { top: number; width: number }, b: { top: number; width: number }) => {
        h.reset();
        h.start();
        const first = h.box({ left: 100, top: a.top, width: a.width, height: 60 });
        const second = h.box({ left: 250, top: b.top, width: b.width, height: 60 });
        const platforms = h.cat!.scanPlatforms(true);
        return [first, second].map((el) => platforms.some((platform) => platform.el === el));
      };
      return {
        fiveApart: scan({ top: 300, width: 200 }, { top: 305, width: 300 }),
        fiveApartLowerFirst: scan({ top: 305, width: 200 }, { top: 300, width: 300 }),
        sameTop: scan({ top: 300, width: 200 }, { top: 300, width: 300 }),
        sevenApart: scan({ top: 300, width: 200 }, { top: 307, width: 300 }),
      };
    });
    expect(kept).toEqual({
      fiveApart: [true, false],
      fiveApartLowerFirst: [false, true],
      sameTop: [false, true],
      sevenApart: [true, true],
    });
  });

  const SCROLL_CASES: [string, { clipTop: number; scrollTop: number }, boolean][] = [
    ['a card still 22 px below the title bar', { clipTop: 0, scrollTop: 140 }, false],
    ['a card scrolled above the title bar + 20', { clipTop: 0, scrollTop: 145 }, true],
    ['a card scrolled past the top of its scroll box', { clipTop: 100, scrollTop: 203 }, true],
    ['a card 1 px short of that', { clipTop: 100, scrollTop: 202 }, false],
  ];

  for (const [name, fixture, falls] of SCROLL_CASES) {
    test(`standing on ${name}: ${falls ? 'she falls' : 'she rides along'}`, async ({ page }) => {
      const result = await page.evaluate(({ clipTop, scrollTop }) => {
        const h = window.harness;
        const cat = h.start();
        const scroller = h.box({ left: 0, top: clipTop, width: 900, height: 700, className: 'scroller', style: { overflowY: 'auto', background: 'transparent', scrollBehavior: 'auto' } });
        const inner = document.createElement('div');
        inner.style.height = '3000px';
        inner.style.position = 'relative';
        scroller.append(inner);
        const el = h.box({ left: 100, top: 200, width: 400, height: 80, parent: inner });
        h.standOn(el, 300);
        h.run(0.5);
        const before = { mode: cat.mode, y: cat.y, on: cat.supportEl === el };
        scroller.scrollTop = scrollTop;
        h.run(0.1);
        return { before, mode: cat.mode, on: cat.supportEl === el, y: cat.y, top: el.getBoundingClientRect().top };
      }, fixture);
      expect(result.before).toEqual({ mode: 'ground', y: fixture.clipTop + 200, on: true });
      if (falls) {
        expect(result.on).toBe(false);
      } else {
        expect(result).toMatchObject({ mode: 'ground', on: true });
        expect(result.y).toBe(result.top);
      }
    });
  }

  test('lands on the floor when the box she jumps at goes mid-flight, else on the box', async ({ page }) => {
    const result = await page.evaluate(() => {
      const h = window.harness;
      const jump = (removeMidway: boolean) => {
        h.reset();
        const cat = h.start();
        h.standOn(null, 300);
        h.run(0.3);
        const el = h.box({ left: 400, top: 600, width: 300, height: 60 });
        const launched = cat.launch(cat.platformOf(el), 550);
        h.run(0.1);
        if (removeMidway) el.remove();
        for (let i = 0; i < 200 && cat.mode !== 'ground'; i++) h.step(16);
        return { launched, mode: cat.mode, onBox: cat.supportEl === el, onFloor: cat.supportEl === null, y: cat.y };
      };
      return { kept: jump(false), removed: jump(true) };
    });
    expect(result.kept).toMatchObject({ launched: true, mode: 'ground', onBox: true, y: 600 });
    expect(result.removed).toMatchObject({ launched: true, mode: 'ground', onFloor: true, y: 900 });
  });
});

test.describe('her stage', () => {
  test('keeps spots beside controls free, choosing another spot on the same box', async ({ page }) => {
    const result = await page.evaluate(() => {
      const h = window.harness;
      const cat = h.start();
      const el = h.box({ left: 200, top: 400, width: 600, height: 80 });
      // A button standing on the card's top edge, where her body would cover it.
      const button = document.createElement('button');
      button.textContent = 'Open';
      button.style.cssText = 'position: absolute; left: 380px; top: 350px; width: 60px; height: 40px';
      document.body.append(button);
      const platform = cat.platformOf(el);
      const spots = Array.from({ length: 20 }, () => cat.spotOn(platform, 410));
      return {
        onButton: cat.spotFree(410, 400),
        farAway: cat.spotFree(650, 400),
        spots,
        narrow: cat.spotOn({ el: null, left: 100, right: 143, top: 600 }),
      };
    });
    expect(result).toMatchObject({ onButton: false, farAway: true, narrow: null });
    for (const spot of result.spots) {
      if (spot === null) continue;
      expect(spot).toBeGreaterThanOrEqual(222);
      expect(spot).toBeLessThanOrEqual(778);
      expect(Math.abs(spot - 410)).toBeGreaterThan(50);
      expect(Math.abs(spot - 410)).toBeLessThanOrEqual(90);
    }
    expect(result.spots.some((spot) => spot !== null)).toBe(true);
  });

  test('shows an emote above her head for its time, and pops bubbles and toys in unless motion is reduced', async ({ page }) => {
    const look = () =>
      page.evaluate(() => {
        const h = window.harness;
        const cat = h.start();
        h.standOn(null, 600);
        h.run(0.5);
        cat.emote('heart', 1);
        const toy = cat.spawnToy('gem', 700, cat.floorPlatform());
        const shown = {
          visible: cat.bubbleEl.classList.contains('ember-bubble--show'),
          size: [cat.bubbleEl.style.width, cat.bubbleEl.style.height],
          bubbleAnimation: getComputedStyle(cat.bubbleEl).animationName,
          toyAnimation: getComputedStyle(toy.el).animationName,
          layer: getComputedStyle(cat.root).zIndex,
        };
        h.run(0.5);
        const halfway = cat.bubbleEl.classList.contains('ember-bubble--show');
        h.run(0.6);
        return { ...shown, halfway, after: cat.bubbleEl.classList.contains('ember-bubble--show') };
      });
    const moving = await look();
    expect(moving).toEqual({
      visible: true,
      size: ['39px', '42px'],
      bubbleAnimation: 'ember-bubble-pop',
      toyAnimation: 'ember-toy-appear',
      layer: '190',
      halfway: true,
      after: false,
    });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    expect(await look()).toMatchObject({ visible: true, bubbleAnimation: 'none', toyAnimation: 'none' });
  });

  test('a popping toy grows where it stands and a bubble from its own foot', async ({ page }) => {
    const frames = await page.evaluate(() => {
      const h = window.harness;
      const cat = h.start();
      h.standOn(null, 600);
      h.run(0.5);
      cat.emote('heart', 1);
      const toy = cat.spawnToy('gem', 900, cat.floorPlatform());
      h.step(16);
      // The pop's first frame and its last, held still so that the boxes can be read.
      const at = (el: HTMLElement, end: boolean) => {
        for (const animation of el.getAnimations()) {
          animation.pause();
          animation.currentTime = end ? Number(animation.effect!.getComputedTiming().duration) - 1 : 0;
        }
        const box = el.getBoundingClientRect();
        return { midX: Math.round(box.left + box.width / 2), midY: Math.round(box.top + box.height / 2), foot: Math.round(box.bottom), width: box.width };
      };
      const toyStart = at(toy.el, false);
      const bubbleStart = at(cat.bubbleEl, false);
      return { toyStart, toyEnd: at(toy.el, true), bubbleStart, bubbleEnd: at(cat.bubbleEl, true) };
    });
    expect(frames.toyStart.width).toBeLessThan(frames.toyEnd.width / 2);
    expect(Math.abs(frames.toyStart.midX - frames.toyEnd.midX)).toBeLessThanOrEqual(1);
    expect(Math.abs(frames.toyStart.midY - frames.toyEnd.midY)).toBeLessThanOrEqual(1);
    expect(frames.bubbleStart.width).toBeLessThan(frames.bubbleEnd.width / 2);
    expect(Math.abs(frames.bubbleStart.midX - frames.bubbleEnd.midX)).toBeLessThanOrEqual(1);
    expect(Math.abs(frames.bubbleStart.foot - frames.bubbleEnd.foot)).toBeLessThanOrEqual(1);
  });

  test('stays on the floor and inside the window when the window is resized', async ({ page }) => {
    await page.evaluate(() => {
      const h = window.harness;
      h.start();
      h.standOn(null, 1300);
      h.run(0.5);
    });
    // innerWidth changes before the resize event is dispatched: wait for the event itself (her
    // listener was added first, so she has seen it by then).
    await page.evaluate(() => {
      (window as unknown as { resized: Promise<void> }).resized = new Promise((resolve) =>
        addEventListener('resize', () => resolve(), { once: true }),
      );
    });
    await page.setViewportSize({ width: 1000, height: 700 });
    await page.evaluate(() => (window as unknown as { resized: Promise<void> }).resized);
    const after = await page.evaluate(() => {
      const { cat } = window.harness;
      window.harness.run(0.1);
      return { x: cat!.x, y: cat!.y, mode: cat!.mode };
    });
    expect(after).toEqual({ x: 984, y: 700, mode: 'ground' });
  });
});

test.describe('toys', () => {
  test('a flicked yarn rolls further than a block, and both come back from the edge at 60 %', async ({ page }) => {
    const result = await page.evaluate(() => {
      const h = window.harness;
      const flick = (kind: 'yarn' | 'block', startOffset: number) => {
        h.reset();
        // Every draw at the top of its range: a flick at 420 px/s.
        const cat = h.start({ random: () => 0.9999999 });
        h.standOn(null, 100);
        const el = h.box({ left: 100, top: 500, width: 1200, height: 60 });
        const platform = cat.platformOf(el);
        const toy = cat.spawnToy(kind, 100 + startOffset, platform);
        cat.flickable(toy);
        toy.el.dispatchEvent(new PointerEvent('pointerdown', { button: 0, clientX: toy.x - 40, bubbles: true }));
        const speed = toy.vx;
        const startX = toy.x;
        const frame = 1000 / 60;
        let bounce: number | null = null;
        for (let i = 0; i < 60 * 4; i++) {
          const before = toy.vx;
          h.step(frame);
          if (bounce === null && before > 0 && toy.vx < 0) bounce = -toy.vx / (before * Math.exp((-(kind === 'yarn' ? 1.4 : 2.6) * frame) / 1000));
        }
        return { speed, travelled: toy.x - startX, bounce, onBox: toy.supportEl === el, y: toy.y };
      };
      return { yarn: flick('yarn', 300), block: flick('block', 300), yarnEdge: flick('yarn', 1100), blockEdge: flick('block', 1150) };
    });
    expect(result.yarn.speed).toBeCloseTo(420, 0);
    // Friction 1.4 against 2.6 per second: about 420 / 1.4 and 420 / 2.6 px.
    expect(result.yarn.travelled).toBeGreaterThan(290);
    expect(result.yarn.travelled).toBeLessThan(310);
    expect(result.block.travelled).toBeGreaterThan(155);
    expect(result.block.travelled).toBeLessThan(170);
    expect(result.yarnEdge.bounce).toBeCloseTo(0.6, 3);
    expect(result.blockEdge.bounce).toBeCloseTo(0.6, 3);
    expect(result.yarnEdge).toMatchObject({ onBox: true, y: 500 });
  });

  test('a toy that falls off edges drops to the box below; its support leaving removes it', async ({ page }) => {
    const result = await page.evaluate(async () => {
      const h = window.harness;
      const cat = h.start({ random: () => 0.9999999 });
      h.standOn(null, 100);
      const shelf = h.box({ left: 100, top: 400, width: 300, height: 60 });
      const below = h.box({ left: 0, top: 700, width: 1000, height: 60 });
      const toy = cat.spawnToy('block', 350, cat.platformOf(shelf));
      toy.falls = true;
      cat.flickable(toy);
      toy.el.dispatchEvent(new PointerEvent('pointerdown', { button: 0, clientX: 300, bubbles: true }));
      h.run(2);
      const dropped = { onBelow: toy.supportEl === below, y: toy.y, flying: toy.flying };

      const keeper = cat.spawnToy('yarn', 200, cat.platformOf(shelf));
      h.run(0.2);
      shelf.remove();
      h.step(16);
      const dead = keeper.dead;
      await new Promise<void>((resolve) => {
        const check = () => (keeper.el.isConnected ? requestAnimationFrame(check) : resolve());
        check();
      });
      return { dropped, dead, listed: cat.toys.includes(keeper), blockListed: cat.toys.includes(toy) };
    });
    expect(result.dropped).toEqual({ onBelow: true, y: 700, flying: false });
    expect(result).toMatchObject({ dead: true, listed: false, blockListed: true });
  });
});

test.describe('frames, drawing and memory', () => {
  test('stops her clock while the page is hidden and saves at hiding, else every 15 s of her time', async ({ page }) => {
    const result = await page.evaluate(() => {
      const h = window.harness;
      const saves: { time: number; text: string }[] = [];
      const storage = {
        getItem: () => '{"trust":0.8,"pets":3,"lastSeenDay":"2025-12-24","extra":true}',
        setItem: (_key: string, text: string) => void saves.push({ time: Math.round(h.cat!.time * 100) / 100, text }),
      };
      const cat = h.start({ storage });
      h.standOn(null, 500);
      h.run(20);
      const hiddenAt = cat.time;
      let visibility: DocumentVisibilityState = 'hidden';
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
      document.dispatchEvent(new Event('visibilitychange'));
      const waitingWhileHidden = h.clock.waiting;
      h.clock.fire(h.clock.nowMs + 60_000);
      const timeWhileHidden = cat.time;
      visibility = 'visible';
      document.dispatchEvent(new Event('visibilitychange'));
      h.step(16);
      const afterReturn = cat.time;
      h.run(16);
      cat.destroy();
      return { hiddenAt, timeWhileHidden, afterReturn, waitingWhileHidden, saves };
    });
    expect(result.waitingWhileHidden).toBe(0);
    expect(result.timeWhileHidden).toBe(result.hiddenAt);
    expect(result.afterReturn - result.hiddenAt).toBeCloseTo(0.016, 3);
    const expected = [15, 20, 35, 36.02];
    expect(result.saves).toHaveLength(expected.length);
    result.saves.forEach((save, index) => expect(Math.abs(save.time - expected[index])).toBeLessThanOrEqual(0.021));
    // The record keeps its three members in order, trust as her mind holds it; the extra member is gone.
    const first = JSON.parse(result.saves[0].text);
    expect(Object.keys(first)).toEqual(['trust', 'pets', 'lastSeenDay']);
    expect(first).toMatchObject({ pets: 3, lastSeenDay: '2025-12-24' });
    expect(first.trust).toBeCloseTo(0.8, 3);
    expect(first.trust).toBeLessThan(0.8);
  });

  test('keeps at most 49 particles, each leaving when its animation ends', async ({ page }) => {
    const result = await page.evaluate(async () => {
      const h = window.harness;
      const cat = h.start();
      for (let i = 0; i < 60; i++) cat.particle('spark', 400, 400, 0, -20, 0.2);
      const alive = [cat.particles, document.querySelectorAll('.ember-particle').length];
      await new Promise<void>((resolve) => {
        const check = () => (document.querySelector('.ember-particle') ? requestAnimationFrame(check) : resolve());
        check();
      });
      cat.burstAt('heart', 400, 400, 3);
      return { alive, after: cat.particles, again: document.querySelectorAll('.ember-particle--float').length };
    });
    expect(result.alive).toEqual([49, 49]);
    expect(result.after).toBe(3);
    expect(result.again).toBe(3);
  });

  test('draws at most 24 times a second awake, 8 asleep without purring', async ({ page }) => {
    const counts = await page.evaluate(() => {
      const h = window.harness;
      const cat = h.start();
      h.standOn(null, 500);
      h.run(1);
      let draws = 0;
      const draw = cat.renderer.draw.bind(cat.renderer);
      cat.renderer.draw = (request) => {
        draws += 1;
        draw(request);
      };
      const second = (frameMs: number, setup: () => void) => {
        setup();
        // No blink or ear twitch may force a drawing in between.
        cat.blinkAt = cat.twitchAt = cat.time + 1000;
        h.run(0.1, frameMs);
        draws = 0;
        h.run(1, frameMs);
        return draws;
      };
      return {
        awake60: second(1000 / 60, () => (cat.mind.asleep = false)),
        awake144: second(1000 / 144, () => undefined),
        asleep: second(1000 / 60, () => (cat.mind.asleep = true)),
        purring: second(1000 / 60, () => (cat.purrUntil = cat.time + 10)),
      };
    });
    expect(counts.awake60).toBeGreaterThanOrEqual(19);
    expect(counts.awake60).toBeLessThanOrEqual(24);
    expect(counts.awake144).toBeGreaterThanOrEqual(19);
    expect(counts.awake144).toBeLessThanOrEqual(24);
    expect(counts.asleep).toBeGreaterThanOrEqual(7);
    expect(counts.asleep).toBeLessThanOrEqual(8);
    expect(counts.purring).toBeGreaterThan(8);
    expect(counts.purring).toBeLessThanOrEqual(24);
  });

  test('writes her transforms only when their text changes', async ({ page }) => {
    const result = await page.evaluate(async () => {
      const h = window.harness;
      const cat = h.start();
      h.standOn(null, 500);
      h.run(1);
      // Every assignment counts, even one that repeats the text (the page records no mutation for those).
      const assigned = { cat: 0, sprite: 0 };
      const mutated = { cat: 0, sprite: 0 };
      for (const [name, el] of [['cat', cat.catEl], ['sprite', cat.canvasEl]] as const) {
        Object.defineProperty(el.style, 'transform', {
          configurable: true,
          get: () => el.style.getPropertyValue('transform'),
          set: (value: string) => {
            assigned[name] += 1;
            el.style.setProperty('transform', value);
          },
        });
      }
      const observer = new MutationObserver((records) => {
        for (const record of records) mutated[record.target === cat.catEl ? 'cat' : 'sprite'] += 1;
      });
      observer.observe(cat.catEl, { attributes: true, attributeFilter: ['style'] });
      observer.observe(cat.canvasEl, { attributes: true, attributeFilter: ['style'] });
      const settle = async () => {
        await Promise.resolve();
        for (const record of observer.takeRecords()) mutated[record.target === cat.catEl ? 'cat' : 'sprite'] += 1;
        return { assigned: { ...assigned }, mutated: { ...mutated } };
      };
      h.run(1);
      const still = await settle();
      const texts = new Set<string>();
      cat.moveTarget = { x: 560, speed: 50 };
      for (let i = 0; i < 60; i++) {
        h.step(1000 / 60);
        texts.add(cat.catEl.style.transform);
      }
      const walked = await settle();
      return { still, walked, distinct: texts.size, x: cat.x };
    });
    expect(result.still).toEqual({ assigned: { cat: 0, sprite: 0 }, mutated: { cat: 0, sprite: 0 } });
    expect(result.x).toBeCloseTo(550, 0);
    // Walking 50 px in 60 frames moves her whole pixel about 50 times; the sprite's own transform stays.
    expect(result.walked.assigned).toEqual({ cat: result.distinct, sprite: 0 });
    expect(result.walked.mutated).toEqual(result.walked.assigned);
    expect(result.distinct).toBeGreaterThan(40);
    expect(result.distinct).toBeLessThan(60);
  });
});
