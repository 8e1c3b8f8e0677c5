// Ember's scripts and her handling of the user's input, in a real browser: real pointer, key and
// wheel events on the harness page, her clock moved by hand, her random numbers seeded.
import { expect, test, type Page } from '@playwright/test';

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

// The centre of her grab area on screen.
async function hitCentre(page: Page): Promise<{ x: number; y: number }> {
  return page.evaluate(() => {
    const box = window.harness.cat!.hitEl.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  });
}

test.describe('typing', () => {
  const cases = [
    { typed: 'ember', type: 'text', called: true },
    { typed: 'hi ember', type: 'text', called: true },
    { typed: 'remember', type: 'text', called: false },
    { typed: 'pspsps', type: 'text', called: true },
    { typed: 'ember', type: 'password', called: false },
    { typed: 'ember', type: 'one-time-code', called: false },
  ];
  for (const { typed, type, called } of cases) {
    test(`"${typed}" in a ${type} field ${called ? 'calls' : 'does not call'} her`, async ({ page }) => {
      await page.evaluate((type) => {
        const input = document.createElement('input');
        input.id = 'field';
        if (type === 'one-time-code') input.autocomplete = 'one-time-code';
        else input.type = type;
        Object.assign(input.style, { position: 'absolute', left: '40px', top: '120px', width: '200px' });
        document.body.append(input);
        window.harness.idleCat(600);
      }, type);
      await page.focus('#field');
      await page.keyboard.type(typed);
      const state = await page.evaluate(() => ({ task: window.harness.cat!.taskName, typed: (window.harness.cat as unknown as { typed: string }).typed }));
      expect(state.task).toBe(called ? 'called' : '');
      if (type !== 'text') expect(state.typed).toBe('');
    });
  }

  test('starts supervising at the 28th key of a burst, the 6th in a search field, and only then', async ({ page }) => {
    for (const { type, at } of [{ type: 'text', at: 28 }, { type: 'search', at: 6 }]) {
      await page.evaluate((type) => {
        document.getElementById('field')?.remove();
        const input = document.createElement('input');
        input.id = 'field';
        input.type = type;
        Object.assign(input.style, { position: 'absolute', left: '40px', top: '120px', width: '200px' });
        document.body.append(input);
        window.harness.idleCat(600);
      }, type);
      await page.focus('#field');
      await page.keyboard.type('a'.repeat(at - 1));
      expect(await page.evaluate(() => window.harness.cat!.taskName)).toBe('');
      await page.keyboard.type('a');
      expect(await page.evaluate(() => window.harness.cat!.taskName)).toBe('supervise');
      await page.evaluate(() => {
        const cat = window.harness.companion;
        cat.task?.return();
        cat.endTask();
        cat.nextActivityAt = 1e9;
      });
      await page.keyboard.type('a');
      expect(await page.evaluate(() => window.harness.cat!.taskName)).toBe('');
    }
  });
});

test('six clicks within 1.5 s worry her once, and not again within 40 s', async ({ page }) => {
  await page.evaluate(() => {
    const cat = window.harness.idleCat(900);
    (window as unknown as { emotes: string[] }).emotes = [];
    const emote = cat.emote.bind(cat);
    cat.emote = (name, seconds) => {
      (window as unknown as { emotes: string[] }).emotes.push(name);
      emote(name, seconds);
    };
  });
  const clickSix = async () => {
    for (let i = 0; i < 6; i++) await page.mouse.click(100 + 10 * i, 200);
  };
  await clickSix();
  expect(await page.evaluate(() => (window as unknown as { emotes: string[] }).emotes)).toEqual(['sweat']);
  await page.evaluate(() => window.harness.run(20, 50));
  await clickSix();
  expect(await page.evaluate(() => (window as unknown as { emotes: string[] }).emotes)).toEqual(['sweat']);
  await page.evaluate(() => window.harness.run(21, 50));
  await clickSix();
  expect(await page.evaluate(() => (window as unknown as { emotes: string[] }).emotes)).toEqual(['sweat', 'sweat']);
});

test('four boops within 2.5 s annoy her', async ({ page }) => {
  await page.evaluate(() => window.harness.idleCat(600));
  const at = await hitCentre(page);
  const boop = async () => {
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.up();
  };
  await boop();
  expect(await page.evaluate(() => window.harness.cat!.taskName)).toBe('booped');
  await boop();
  await boop();
  const before = await page.evaluate(() => ({ ...window.harness.cat!.mind }));
  await boop();
  const after = await page.evaluate(() => ({ task: window.harness.cat!.taskName, ...window.harness.cat!.mind }));
  expect(after.task).toBe('annoyed');
  expect(after.mood - before.mood).toBeCloseTo(-0.2, 6);
  expect(after.trust - before.trust).toBeCloseTo(-0.02, 6);
});

test('more than 9000 px of wheel without a pause makes her dizzy, once per 45 s', async ({ page }) => {
  await page.evaluate(() => window.harness.idleCat(600));
  await page.mouse.move(200, 300);
  // Wheel events reach passive listeners a moment after they are sent, and a busy page may merge
  // them: the scroll is over once the page has seen all of its distance.
  type Wheeled = { wheeled: number };
  await page.evaluate(() => {
    (window as unknown as Wheeled).wheeled = 0;
    window.addEventListener('wheel', (event) => ((window as unknown as Wheeled).wheeled += event.deltaY), { passive: true });
  });
  let sent = 0;
  const scroll = async (px: number) => {
    for (let done = 0; done < px; done += 500) {
      await page.mouse.wheel(0, 500);
      sent += 500;
    }
    await expect.poll(() => page.evaluate(() => (window as unknown as Wheeled).wheeled)).toBe(sent);
  };
  const taskAfter = () => page.evaluate(() => window.harness.cat!.taskName);
  const rest = () =>
    page.evaluate(() => {
      const cat = window.harness.companion;
      cat.task?.return();
      cat.endTask();
      cat.nextActivityAt = 1e9;
    });

  await scroll(5000);
  await page.evaluate(() => window.harness.run(1.6, 50));
  await scroll(5000);
  expect(await taskAfter()).toBe('');
  await scroll(4500);
  expect(await taskAfter()).toBe('dizzy');
  await rest();
  await scroll(9500);
  expect(await taskAfter()).toBe('');
  await page.evaluate(() => window.harness.run(46, 50));
  await rest();
  await scroll(9500);
  expect(await taskAfter()).toBe('dizzy');
});

test.describe('her grab area', () => {
  test('a drag of 8 px picks her up; a release after a 200 ms rest drops her straight', async ({ page }) => {
    await page.evaluate(() => window.harness.idleCat(600));
    const at = await hitCentre(page);
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x + 7, at.y);
    expect(await page.evaluate(() => window.harness.cat!.mode)).toBe('ground');
    await page.mouse.move(at.x + 8, at.y + 1);
    expect(await page.evaluate(() => [window.harness.cat!.mode, window.harness.cat!.taskName])).toEqual(['held', 'held']);
    for (let i = 1; i <= 5; i++) {
      await page.evaluate(() => (window.harness.clock.nowMs += 10));
      await page.mouse.move(at.x + 8 + 40 * i, at.y - 20 * i);
    }
    await page.evaluate(() => (window.harness.clock.nowMs += 200));
    await page.mouse.up();
    const dropped = await page.evaluate(() => {
      const cat = window.harness.cat!;
      return { mode: cat.mode, vx: cat.vx, vy: cat.vy, tumbling: cat.tumbling, held: cat.catEl.classList.contains('ember-cat--held') };
    });
    expect(dropped).toEqual({ mode: 'air', vx: 0, vy: 0, tumbling: false, held: false });
  });

  test('a fling faster than 1300 px/s tumbles her, costs trust and lands her dizzy, then angry', async ({ page }) => {
    await page.evaluate(() => {
      const cat = window.harness.idleCat(600);
      const record = (window as unknown as { seen: string[] }).seen = [] as string[];
      const emote = cat.emote.bind(cat);
      cat.emote = (name, seconds) => {
        record.push(`emote ${name}`);
        emote(name, seconds);
      };
      const express = cat.express.bind(cat);
      cat.express = (parts, seconds) => {
        if (parts.eyes === 'dizzy' && cat.mode === 'ground') record.push('landed dizzy');
        express(parts, seconds);
      };
    });
    const trustBefore = await page.evaluate(() => window.harness.cat!.mind.trust);
    const at = await hitCentre(page);
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x + 10, at.y);
    for (let i = 1; i <= 4; i++) {
      await page.evaluate(() => (window.harness.clock.nowMs += 16));
      await page.mouse.move(at.x + 10 - 40 * i, at.y - 10 * i);
    }
    await page.mouse.up();
    const thrown = await page.evaluate(() => {
      const cat = window.harness.cat!;
      return { tumbling: cat.tumbling, spinRate: cat.spinRate, trust: cat.mind.trust };
    });
    expect(thrown.tumbling).toBe(true);
    expect(thrown.spinRate).toBe(-900);
    expect(thrown.trust - trustBefore).toBeCloseTo(-0.03, 6);
    await page.evaluate(() => window.harness.run(5, 50));
    const seen = await page.evaluate(() => (window as unknown as { seen: string[] }).seen);
    expect(seen.indexOf('landed dizzy')).toBeGreaterThanOrEqual(0);
    expect(seen.indexOf('emote anger')).toBeGreaterThan(seen.indexOf('landed dizzy'));
  });

  test('stroking 141 px starts petting, and 0.9 s without a stroke ends it with one petting stored', async ({ page }) => {
    await page.evaluate(() => window.harness.idleCat(600, null, { seed: 3 }));
    const at = await hitCentre(page);
    await page.mouse.move(at.x - 10, at.y);
    await page.evaluate(() => window.harness.run(0.7, 50));
    for (let i = 1; i <= 7; i++) await page.mouse.move(at.x - 10 + (i % 2) * 20, at.y);
    expect(await page.evaluate(() => window.harness.cat!.taskName)).toBe('');
    await page.mouse.move(at.x - 10, at.y + 1);
    expect(await page.evaluate(() => window.harness.cat!.taskName)).toBe('petting');
    await page.evaluate(() => window.harness.run(0.85, 50));
    expect(await page.evaluate(() => window.harness.cat!.memory.pets)).toBe(0);
    await page.evaluate(() => window.harness.run(3, 50));
    const stored = await page.evaluate(() => {
      window.harness.cat!.destroy();
      return JSON.parse(localStorage.getItem('ember:memory:v1') ?? '{}').pets;
    });
    expect(stored).toBe(1);
  });

  test('a right click rolls her over with a heart', async ({ page }) => {
    await page.evaluate(() => window.harness.idleCat(600));
    const at = await hitCentre(page);
    await page.mouse.click(at.x, at.y, { button: 'right' });
    expect(await page.evaluate(() => window.harness.cat!.taskName)).toBe('roll');
    await page.evaluate(() => window.harness.run(1, 50));
    const state = await page.evaluate(() => {
      const cat = window.harness.companion;
      return { task: cat.taskName, bellyUp: cat.bellyUntil > cat.time, bubble: cat.bubbleEl.style.backgroundImage };
    });
    expect([state.task, state.bellyUp]).toEqual(['roll', true]);
    expect(state.bubble).toContain(await page.evaluate(() => window.harness.bitmaps.emoteSprite('heart').url));
  });
});

test.describe('controls under her', () => {
  // A button lying under her lower body, as the page's pagination lies under her on the floor.
  async function buttonUnderHer(page: Page): Promise<void> {
    await page.evaluate(() => {
      const cat = window.harness.idleCat(600);
      const button = document.createElement('button');
      button.textContent = 'Next';
      Object.assign(button.style, { position: 'fixed', left: `${cat.x - 60}px`, top: `${cat.y - 50}px`, width: '120px', height: '50px', zIndex: '1' });
      (window as unknown as { clicked: number }).clicked = 0;
      button.addEventListener('click', () => ((window as unknown as { clicked: number }).clicked += 1));
      document.body.append(button);
      window.harness.boxes.push(button);
    });
  }

  test('she leaves a button under her when the pointer comes near it, and stays when it stays away', async ({ page }) => {
    await buttonUnderHer(page);
    const far = await page.evaluate(() => ({ x: window.harness.cat!.x - 400, y: window.harness.cat!.y - 30 }));
    await page.mouse.move(far.x, far.y);
    await page.evaluate(() => window.harness.run(1, 50));
    expect(await page.evaluate(() => window.harness.cat!.spotFree(window.harness.cat!.x, window.harness.cat!.y))).toBe(false);

    // Heading for the button's left end, 70 px from her grab area.
    const box = await page.evaluate(() => window.harness.cat!.hitEl.getBoundingClientRect().toJSON() as DOMRect);
    await page.mouse.move(box.left - 70, box.bottom - 5);
    await page.evaluate(() => window.harness.run(0.3, 50));
    expect(await page.evaluate(() => window.harness.cat!.taskName)).toBe('scoot');
    await page.evaluate(() => window.harness.run(4, 50));
    const after = await page.evaluate(() => {
      const cat = window.harness.cat!;
      return { free: cat.spotFree(cat.x, cat.y), mode: cat.mode };
    });
    expect(after).toEqual({ free: true, mode: 'ground' });
  });

  test('a click in her grab area off her body reaches the page; one on her body is hers', async ({ page }) => {
    await buttonUnderHer(page);
    // A point of her grab area over the button where nothing of her is drawn.
    const empty = await page.evaluate(() => {
      const cat = window.harness.cat!;
      const box = cat.hitEl.getBoundingClientRect();
      for (let y = box.bottom - 2; y > box.top; y -= 2) {
        for (let x = box.left + 1; x < box.right; x += 2) {
          if (y < cat.y - 50 || cat.bodyAt(x, y)) continue;
          return { x, y };
        }
      }
      return null;
    });
    expect(empty).not.toBeNull();
    await page.mouse.click(empty!.x, empty!.y);
    expect(await page.evaluate(() => (window as unknown as { clicked: number }).clicked)).toBe(1);

    const body = await page.evaluate(() => {
      const cat = window.harness.cat!;
      const box = cat.hitEl.getBoundingClientRect();
      for (let y = box.bottom - 2; y > cat.y - 50; y -= 2) {
        for (let x = box.left + 1; x < box.right; x += 2) if (cat.bodyAt(x, y)) return { x, y };
      }
      return null;
    });
    expect(body).not.toBeNull();
    await page.mouse.click(body!.x, body!.y);
    expect(await page.evaluate(() => [(window as unknown as { clicked: number }).clicked, window.harness.cat!.taskName])).toEqual([1, 'booped']);
  });
});

test.describe('activity scripts', () => {
  test('knockOff on the floor sits around instead, with no toy', async ({ page }) => {
    const result = await page.evaluate(() => {
      const h = window.harness;
      const cat = h.idleCat(600);
      cat.startTask(h.scripts.knockOff(cat), 'knockOff', 0);
      h.run(10, 50);
      const after10 = { task: cat.taskName, toys: cat.toys.length, pose: cat.pose };
      h.run(20, 50);
      return { after10, after30: cat.taskName };
    });
    expect(result.after10).toEqual({ task: 'knockOff', toys: 0, pose: expect.any(String) });
    expect(result.after30).not.toBe('knockOff');
  });

  test('knockOff on a box: the third swat sends the toy at 320 px/s off the edge onto the floor', async ({ page }) => {
    const result = await page.evaluate(() => {
      const h = window.harness;
      const box = h.box({ left: 300, top: innerHeight - 200, width: 320, height: 60 });
      const cat = h.idleCat(560, box);
      cat.startTask(h.scripts.knockOff(cat), 'knockOff', 0);
      h.step(16);
      const toy = cat.toys[0];
      // A heavy toy: the first two swats do not budge it.
      const swats: number[] = [];
      let vx = toy.vx;
      Object.defineProperty(toy, 'vx', {
        get: () => vx,
        set: (v: number) => {
          if (Math.abs(v) > Math.abs(vx) + 1) {
            swats.push(v);
            if (swats.length < 3) return;
          }
          vx = v;
        },
      });
      const boxRight = box.getBoundingClientRect().right;
      let fellAt = -1;
      for (let i = 0; i < 400 && cat.task; i++) {
        h.step(50);
        if (fellAt < 0 && toy.flying) fellAt = toy.x;
      }
      return { swats, fellAt, boxRight, support: toy.supportEl, flying: toy.flying, y: toy.y, floor: innerHeight };
    });
    expect(result.swats.length).toBe(3);
    expect(result.swats[2]).toBe(320);
    expect(result.fellAt).toBeGreaterThan(result.boxRight);
    expect(result.support).toBeNull();
    expect(result.flying).toBe(false);
    expect(result.y).toBe(result.floor);
  });

  test('boxSit does nothing when the box would stand 39 px from her, and plays at 40 px', async ({ page }) => {
    const result = await page.evaluate(() => {
      const h = window.harness;
      const box = h.box({ left: 100, top: innerHeight - 200, width: 100, height: 60 });
      const at = (x: number) => {
        const cat = h.idleCat(x, box);
        cat.startTask(h.scripts.boxSit(cat), 'boxSit', 0);
        h.step(16);
        return { toys: cat.toys.length, task: cat.taskName };
      };
      return [at(139), at(138)];
    });
    expect(result).toEqual([{ toys: 0, task: '' }, { toys: 1, task: 'boxSit' }]);
  });

  test('gift needs the pointer seen within 12 s, and a tapped gift raises trust by 0.03', async ({ page }) => {
    const none = await page.evaluate(() => {
      const h = window.harness;
      const cat = h.idleCat(500);
      cat.pointer = { x: 800, y: innerHeight - 40, t: cat.time - 12.5, speed: 0 };
      cat.startTask(h.scripts.gift(cat), 'gift', 0);
      h.step(16);
      return { toys: cat.toys.length, task: cat.taskName };
    });
    expect(none).toEqual({ toys: 0, task: '' });

    await page.evaluate(() => {
      const h = window.harness;
      const cat = h.idleCat(500);
      cat.pointer = { x: 800, y: innerHeight - 40, t: cat.time, speed: 0 };
      cat.startTask(h.scripts.gift(cat), 'gift', 0);
      for (let i = 0; i < 600 && !cat.toys[0]?.el.classList.contains('ember-toy--touchable'); i++) h.step(50);
    });
    const toy = await page.evaluate(() => ({ trust: window.harness.cat!.mind.trust }));
    // The toy lands with a hop: the click finds it where it stands when it is made, once it holds still.
    await page.locator('.ember-toy--touchable').first().click();
    const trust = await page.evaluate(() => {
      window.harness.step(16);
      return window.harness.cat!.mind.trust;
    });
    expect(trust - toy.trust).toBeCloseTo(0.03, 4);
  });

  test('a feast of 3 files ends in zoomies with energy at least 0.7, not under reduced motion', async ({ page }) => {
    const run = (reducedMotion: boolean) =>
      page.evaluate((reducedMotion) => {
        const h = window.harness;
        const cat = h.idleCat(500, null, { reducedMotion });
        cat.mind.energy = 0.2;
        const exclaims: number[] = [];
        const emote = cat.emote.bind(cat);
        cat.emote = (name, seconds) => {
          if (name === 'exclaim') exclaims.push(cat.mind.energy);
          emote(name, seconds);
        };
        cat.signal({ kind: 'install', outcome: 'success', count: 3 });
        const task = cat.taskName;
        for (let i = 0; i < 800 && cat.task; i++) h.step(50);
        return { task, exclaims, fun: cat.mind.fun };
      }, reducedMotion);
    const lively = await run(false);
    expect(lively.task).toBe('feast');
    expect(lively.exclaims.length).toBe(1);
    expect(lively.exclaims[0]).toBeGreaterThanOrEqual(0.7);
    const calm = await run(true);
    expect(calm.exclaims).toEqual([]);
  });

  test('a nap lasts 40 to 90 s, or until energy reaches 0.98, and always ends in waking up', async ({ page }) => {
    const nap = (energy: number, seed: number) =>
      page.evaluate(
        ({ energy, seed }) => {
          const h = window.harness;
          const cat = h.idleCat(500, null, { seed });
          cat.mind.energy = energy;
          cat.startTask(h.scripts.nap(cat), 'nap', 0);
          let fellAsleep = -1;
          let wokeAt = -1;
          let stretched = false;
          for (let i = 0; i < 2400 && cat.task; i++) {
            h.step(50);
            if (fellAsleep < 0 && cat.mind.asleep) fellAsleep = cat.time;
            if (fellAsleep >= 0 && wokeAt < 0 && !cat.mind.asleep) wokeAt = cat.time;
            if (wokeAt >= 0 && cat.pose === 'stretch') stretched = true;
          }
          return { slept: wokeAt - fellAsleep, stretched, done: cat.task === null };
        },
        { energy, seed },
      );
    for (const seed of [1, 2]) {
      const long = await nap(0.2, seed);
      expect(long.slept).toBeGreaterThanOrEqual(40);
      expect(long.slept).toBeLessThanOrEqual(92.3);
      expect(long.stretched && long.done).toBe(true);
    }
    const short = await nap(0.975, 1);
    expect(short.slept).toBeLessThan(5);
    expect(short.stretched && short.done).toBe(true);
  });

  test('chaseBug brings a firefly at 19:00 and a butterfly at noon', async ({ page }) => {
    const kinds = await page.evaluate(() => {
      const h = window.harness;
      return [19, 12].map((hour) => {
        const cat = h.idleCat(500);
        cat.clock = { hour, at: cat.time };
        cat.startTask(h.scripts.chaseBug(cat), 'chaseBug', 0);
        h.step(16);
        return cat.toys[0]?.kind;
      });
    });
    expect(kinds).toEqual(['firefly', 'butterflyA']);
  });

  test('every toy-making script cut short at any step leaves no toy behind', async ({ page }) => {
    test.setTimeout(120_000);
    const leftovers = await page.evaluate(async () => {
      const h = window.harness;
      const box = h.box({ left: 200, top: innerHeight - 220, width: 500, height: 60 });
      type Maker = (cat: import('../src/ember/companion').EmberCat) => Generator<unknown, void, unknown>;
      const s = h.scripts;
      const makers: Record<string, { make: Maker; on: Element | null }> = {
        playToy: { make: (c) => s.playToy(c), on: null },
        chaseBug: { make: (c) => s.chaseBug(c), on: null },
        knockOff: { make: (c) => s.knockOff(c), on: box },
        boxSit: { make: (c) => s.boxSit(c), on: null },
        gift: { make: (c) => s.gift(c), on: null },
        mine: { make: (c) => s.mine(c), on: null },
        chatter: { make: (c) => s.chatter(c), on: null },
        feast: { make: (c) => s.feast(c, 3), on: null },
      };
      const problems: string[] = [];
      const cats: import('../src/ember/companion').EmberCat[] = [];
      let cuts = 0;
      for (const [name, { make, on }] of Object.entries(makers)) {
        // Always find a gem when digging, so that mine makes its toy.
        const random = name === 'mine' ? () => 0.9 : undefined;
        for (let k = 1; k < 200; k++) {
          const cat = new h.EmberCat(document.body, { clock: h.clock, random: random ?? (() => ((k * 0.618) % 1)), storage: null });
          cat.task?.return();
          cat.endTask();
          cat.x = on ? 560 : 500;
          cat.land(on ? cat.platformOf(on) : cat.floorPlatform());
          cat.nextActivityAt = 1e9;
          cat.pointer = { x: 700, y: innerHeight - 40, t: 0, speed: 0 };
          const script = make(cat) as Generator<number | (() => boolean), void, unknown>;
          let steps = 0;
          const next = script.next.bind(script);
          script.next = (...args: [] | [unknown]) => {
            steps += 1;
            return next(...args);
          };
          cat.startTask(script, name, 0);
          let finished = false;
          for (let i = 0; i < 4000 && steps < k; i++) {
            cat.pointer.t = cat.time;
            cat.frame(cat.last + 50);
            if (!cat.task) {
              finished = true;
              break;
            }
          }
          if (finished) {
            cat.destroy();
            break;
          }
          cat.interrupt((function* () { yield 100; })(), 'held', 9);
          cuts += 1;
          cats.push(cat);
        }
      }
      await new Promise((resolve) => setTimeout(resolve, 350));
      cats.forEach((cat, i) => {
        if (cat.toys.length > 0) problems.push(`cat ${i} keeps ${cat.toys.map((t) => t.kind).join(',')}`);
      });
      const left = document.querySelectorAll('.ember-toy').length;
      for (const cat of cats) cat.destroy();
      return { problems, left, cuts };
    });
    expect(leftovers.problems).toEqual([]);
    expect(leftovers.left).toBe(0);
    expect(leftovers.cuts).toBeGreaterThan(100);
  });
});
