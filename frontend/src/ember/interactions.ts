// The scripts of direct interaction: her arrival, hunting and pawing at the pointer, coming when
// called, being booped, petted, picked up and thrown, and getting out of the way.
import { TROT, type Script, type EmberBody } from './cat';
import { stretchOut, wakeUp, wander } from './activities';
import { dayKey, greetingFor, nudgeMind } from './mind';
import { comeTo, jumpTo, onGround, pick, settle, sit, travelTo, walkTo, type Sub } from './moves';

export function* entrance(cat: EmberBody): Script {
  // The theme's sheet may still be loading: until her layer is laid over the page, the title bar
  // and the boxes are not where they will be.
  const patience = cat.time + 3;
  yield () => getComputedStyle(cat.root).position === 'fixed' || cat.time >= patience;
  cat.titlebarBottom = null;
  cat.platformsAt = -10;
  const width = window.innerWidth;
  cat.x = cat.uniform(0.35, 0.8) * width;
  cat.y = cat.topBound() - 20;
  cat.mode = 'air';
  cat.supportEl = null;
  cat.vx = cat.uniform(-60, 60);
  cat.vy = 0;
  cat.setPose('fall', 0.01);
  cat.express({ eyes: 'wide', ears: 'perk' }, 1);
  yield onGround(cat);
  yield 0.18;
  cat.setPose('sit', 0.18);
  cat.shakeUntil = cat.time + 0.3;
  yield 0.5;
  const today = dayKey(new Date());
  const greeting = greetingFor(new Date().getHours(), cat.memory.lastSeenDay !== today);
  cat.memory.lastSeenDay = today;
  cat.saveMemory(true);
  cat.gazeAt(window.innerWidth / 2, window.innerHeight / 2, 1.5);
  if (greeting === 'morningStretch') {
    yield* stretchOut(cat);
    cat.emote('sparkle', 1.6);
  } else if (greeting === 'sleepyHello') {
    cat.express({ eyes: 'sleepy', mouth: 'yawn' }, 1.2);
    cat.emote('zzz', 1.6);
    yield 1.4;
  } else if (greeting === 'hello') {
    cat.setPose('wave', 0.2);
    cat.express({ eyes: 'happy', blush: true }, 1.4);
    cat.emote('heart', 1.6);
    yield 1.2;
    yield* sit(cat);
  } else {
    cat.emote('note', 1.4);
    yield 1;
  }
}

const pointerNear = (cat: EmberBody, px: number, py: number, r: number) => Math.hypot(px - cat.x, py - (cat.y - 30)) <= r;

export function* hunt(cat: EmberBody, tired: boolean): Script {
  yield* settle(cat);
  if (cat.play.streak >= 2) cat.emote('exclaim', 0.8);
  cat.setPose('crouch', 0.1);
  cat.express({ eyes: 'focus', ears: 'perk' }, 2);
  cat.wag('hunt', 2.5);
  for (let i = 0; i < 12; i++) {
    cat.faceToward(cat.pointer.x);
    cat.gazeAt(cat.pointer.x, cat.pointer.y, 0.3);
    if (i >= 6) cat.wiggleUntil = cat.time + 0.15;
    yield 0.1;
  }
  const under = cat.platformUnder(cat.pointer.x, cat.pointer.y);
  const target = under && under.el !== cat.supportEl ? under : cat.currentPlatform();
  if (!cat.launch(target, cat.clampOn(target, cat.pointer.x), { arc: 0.75 })) {
    const here = cat.currentPlatform();
    cat.launch(here, cat.clampOn(here, cat.x + 120 * cat.facing), { arc: 0.75 });
  }
  yield onGround(cat);
  cat.setPose('swat', 0.06);
  yield 0.2;
  const caught = pointerNear(cat, cat.pointer.x, cat.pointer.y, 70);
  cat.setPose('sit', 0.2);
  if (caught) {
    cat.express({ eyes: 'happy', mouth: 'open', blush: true }, 1.2);
    cat.emote('star', 1.3);
    nudgeMind(cat.mind, { fun: -0.3, mood: 0.1 });
  } else {
    cat.gazeAt(cat.pointer.x, cat.pointer.y, 1.2);
    cat.emote('question', 1.2);
    nudgeMind(cat.mind, { fun: -0.15 });
  }
  cat.play.lastAt = cat.time;
  if (!tired) cat.huntCooldownUntil = Math.min(cat.huntCooldownUntil, cat.time + 2.5);
  yield 1.3;
  if (tired) {
    cat.setPose('loaf', 0.4);
    cat.express({ eyes: 'sleepy', mouth: 'flat' }, 2.5);
    cat.emote('dots', 1.4);
    nudgeMind(cat.mind, { fun: -0.5, energy: -0.05 });
    yield 2.5;
  }
}

export function* pawAtPointer(cat: EmberBody): Script {
  yield* settle(cat);
  cat.faceToward(cat.pointer.x);
  cat.gazeAt(cat.pointer.x, cat.pointer.y, 3);
  cat.express({ eyes: 'focus', ears: 'perk' }, 1.2);
  cat.setPose('sit', 0.2);
  cat.wag('hunt', 2);
  yield 0.9;
  const since = cat.pointer.t;
  const swipes = Math.floor(cat.uniform(1, 4));
  for (let i = 0; i < swipes && cat.pointer.t === since; i++) {
    cat.setPose('beg', 0.1);
    yield 0.15;
    cat.setPose('reach', 0.07);
    yield 0.25;
  }
  cat.setPose('sit', 0.2);
  if (cat.pointer.t !== since) {
    cat.express({ eyes: 'happy', mouth: 'open' }, 1);
    cat.emote('star', 1.2);
    nudgeMind(cat.mind, { fun: -0.1, mood: 0.05 });
  } else {
    cat.emote('question', 1.2);
  }
  yield 1.2;
}

export function* supervise(cat: EmberBody, box: DOMRect, search: boolean): Script {
  yield* settle(cat);
  const o = box.left + Math.min(box.width, 200) / 2;
  const platform = cat.platformUnder(o, box.bottom + 10);
  if (platform) {
    const spot = cat.spotOn(platform, o <= cat.x ? o + 60 : o - 60);
    if (spot !== null) yield* travelTo(cat, platform, spot);
  }
  yield* sit(cat);
  cat.gazeAt(o, box.top + box.height / 2, 3);
  cat.emote(search ? 'question' : 'dots', 1.5);
  yield 3;
  if (search) {
    cat.gazeAt(o + cat.uniform(-120, 120), box.bottom + cat.uniform(80, 240), 2);
    cat.headDip = { value: 1, until: cat.time + 2 };
    yield 2;
    cat.emote(cat.chance(0.5) ? 'bulb' : 'sparkle', 1.3);
    yield 1.2;
  }
}

export function* comeWhenCalled(cat: EmberBody, asleep: boolean): Script {
  if (asleep) yield* wakeUp(cat, false);
  yield* settle(cat);
  cat.express({ ears: 'perk', eyes: 'wide' }, 0.8);
  yield 0.5;
  if (cat.mind.trust < 0.35 && cat.chance(0.6)) {
    cat.emote('dots', 1.3);
    cat.turnAround();
    yield 1.5;
    return;
  }
  cat.emote('heart', 1.4);
  let target = { x: window.innerWidth / 2, y: window.innerHeight / 2 };
  const focused = cat.root.ownerDocument.activeElement;
  if (cat.pointer.x >= 0) target = { x: cat.pointer.x, y: cat.pointer.y };
  else if (focused && focused !== cat.root.ownerDocument.body) {
    const box = focused.getBoundingClientRect();
    target = { x: box.left + box.width / 2, y: box.bottom };
  }
  yield* comeTo(cat, target.x, target.y);
  cat.gazeAt(target.x, target.y, 2.5);
  cat.express({ eyes: 'happy', blush: true, mouth: 'open' }, 1.4);
  cat.wag('happy', 3);
  nudgeMind(cat.mind, { social: -0.2, trust: 0.01 });
  yield 2.5;
}

export function* dizzy(cat: EmberBody): Script {
  yield* settle(cat);
  cat.setPose('sit', 0.2);
  cat.express({ eyes: 'dizzy', mouth: 'blep', ears: 'flat' }, 2);
  cat.emote('sweat', 1.4);
  for (let i = 0; i < 6; i++) {
    cat.headTilt = { value: i % 2 === 0 ? -1 : 1, until: cat.time + 0.3 };
    yield 0.3;
  }
  cat.shakeUntil = cat.time + 0.3;
  yield 1;
}

export function* booped(cat: EmberBody): Script {
  yield* settle(cat);
  cat.express({ eyes: 'closed', ears: 'flat' }, 0.25);
  yield 0.25;
  cat.express({ eyes: 'wide', mouth: 'open' }, 0.5);
  cat.gazeAt(cat.pointer.x, cat.pointer.y, 1.5);
  cat.emote(cat.mind.trust > 0.55 ? pick(cat, ['heart', 'note', 'question'] as const) : 'question', 1.3);
  nudgeMind(cat.mind, { social: -0.1, mood: 0.03 });
  yield 1.2;
}

export function* annoyed(cat: EmberBody): Script {
  yield* settle(cat);
  cat.setPose('arched', 0.12);
  cat.express({ eyes: 'angry', ears: 'flat', mouth: 'open' }, 1.2);
  cat.emote('anger', 1.3);
  cat.wag('annoyed', 3);
  yield 1;
  const escapes = [];
  for (const platform of cat.scanPlatforms(true)) {
    if (platform.el === cat.supportEl) continue;
    const spot = cat.spotOn(platform, null);
    if (spot !== null && cat.reachable(platform, spot)) escapes.push({ platform, spot });
  }
  if (escapes.length > 0 && !cat.reducedMotion) {
    const { platform, spot } = pick(cat, escapes);
    yield* jumpTo(cat, platform, spot);
  } else {
    const here = cat.currentPlatform();
    const nearerRight = here.right - cat.x < cat.x - here.left;
    yield* walkTo(cat, nearerRight ? here.left + 30 : here.right - 30, TROT);
  }
  cat.turnAround();
  yield* sit(cat);
  cat.express({ eyes: 'sleepy', mouth: 'flat' }, 2);
  yield 2;
}

export function strokeZone(cat: EmberBody): 'chin' | 'back' {
  const head = cat.headPoint();
  return Math.hypot(cat.pointer.x - head.x, cat.pointer.y - head.y) <= 26 ? 'chin' : 'back';
}

const stroking = (cat: EmberBody) => cat.time - cat.stroke.lastAt < 0.9;

export function* petting(cat: EmberBody, belly: boolean): Script {
  yield* settle(cat);
  cat.mind.asleep = false;
  if (belly) {
    yield* bellyRub(cat);
    return;
  }
  if (cat.pose !== 'loaf' && cat.pose !== 'sleep') cat.setPose('sit', 0.2);
  let kneading = false;
  let previous: 'chin' | 'back' | null = null;
  let noteAt = 0;
  const start = cat.time;
  try {
    while (stroking(cat)) {
      cat.purrUntil = cat.time + 0.4;
      cat.wag('happy', 1);
      nudgeMind(cat.mind, { social: -0.02, mood: 0.012, trust: 0.0015 });
      if (cat.time - noteAt > 0.8) {
        noteAt = cat.time;
        cat.burst(cat.chance(0.7) ? 'note' : 'heart', 1, 26);
      }
      if (!kneading && cat.time - start > 5 && cat.mind.trust > 0.55) {
        kneading = true;
        cat.setPose('kneadA', 0.3);
      }
      const zone = strokeZone(cat);
      if (kneading) {
        cat.setPose(Math.floor(2.6 * cat.time) % 2 === 1 ? 'kneadA' : 'kneadB', 0.1);
        cat.express({ eyes: 'happy', blush: true, ears: 'up' }, 0.5);
      } else if (zone === 'chin') {
        if (previous !== 'chin' && cat.pose !== 'loaf') cat.setPose('sit', 0.2);
        cat.headTilt = { value: cat.pointer.x > cat.headPoint().x ? 1 : -1, until: cat.time + 0.3 };
        cat.express({ eyes: 'closed', blush: true, ears: 'flat' }, 0.5);
      } else {
        if (previous !== 'back' && cat.pose !== 'loaf') cat.setPose('rumpUp', 0.25);
        cat.express({ eyes: 'happy', blush: true, ears: 'up' }, 0.5);
      }
      previous = zone;
      if (cat.time - start > 12 && cat.chance(0.02)) {
        cat.setPose('swat', 0.06);
        cat.express({ eyes: 'angry', ears: 'flat' }, 0.8);
        cat.emote('anger', 1);
        yield 0.5;
        cat.memory.pets += 1;
        yield* wander(cat);
        return;
      }
      yield 0.1;
    }
  } finally {
    cat.purrUntil = 0;
  }
  cat.memory.pets += 1;
  cat.setPose(kneading ? 'loaf' : 'sit', 0.25);
  cat.express({ eyes: 'closed' }, 0.8);
  yield 0.9;
  cat.emote('heart', 1.3);
  yield 1.4;
}

export function* bellyRub(cat: EmberBody): Sub {
  cat.setPose('rollA', 0.15);
  if (cat.chance(cat.mind.trust < 0.75 ? 0.7 : 0.25)) {
    cat.express({ eyes: 'focus', ears: 'flat', mouth: 'open' }, 1.4);
    cat.emote('exclaim', 1);
    cat.wag('annoyed', 2);
    for (let kick = 0; kick < 8; kick++) {
      cat.setPose(kick % 2 === 0 ? 'kickB' : 'kickA', 0.05);
      if (kick % 2 === 1) {
        const head = cat.headPoint();
        cat.particle('tuft', head.x, head.y + 10, cat.uniform(-40, 40), cat.uniform(-50, -20), 0.6);
      }
      yield 0.1;
    }
    cat.express({ eyes: 'happy', mouth: 'blep' }, 1.4);
    cat.setPose('loaf', 0.25);
    yield 0.4;
    yield* sit(cat);
    cat.emote(cat.chance(0.5) ? 'anger' : 'note', 1.2);
    nudgeMind(cat.mind, { fun: -0.2, mood: 0.05 });
    yield 1.4;
    return;
  }
  let heartAt = 0;
  try {
    while (stroking(cat)) {
      cat.purrUntil = cat.time + 0.4;
      cat.setPose(Math.floor(1.6 * cat.time) % 2 === 1 ? 'rollA' : 'rollB', 0.25);
      cat.express({ eyes: 'happy', blush: true, mouth: 'open' }, 0.5);
      cat.wag('happy', 1);
      nudgeMind(cat.mind, { social: -0.02, mood: 0.015, trust: 0.002 });
      if (cat.time - heartAt > 0.7) {
        heartAt = cat.time;
        cat.burst(cat.chance(0.5) ? 'heart' : 'note', 1, 26);
      }
      yield 0.1;
    }
  } finally {
    cat.purrUntil = 0;
  }
  cat.memory.pets += 1;
  cat.setPose('loaf', 0.3);
  yield 0.4;
  yield* sit(cat);
  cat.emote('heart', 1.4);
  yield 1.4;
}

export function* beingHeld(cat: EmberBody): Script {
  cat.setPose('dangle', 0.12);
  cat.express({ eyes: 'wide', ears: 'flat', mouth: 'open' }, 0.6);
  cat.emote(cat.mind.trust > 0.6 ? 'question' : 'exclaim', 1);
  // Every wait here ends at the release, so that the throw is seen before her first landing.
  const startled = cat.time + 0.6;
  yield () => cat.mode !== 'held' || cat.time >= startled;
  while (cat.mode === 'held') {
    cat.express({ eyes: Math.abs(cat.held.vx) > 900 ? 'dizzy' : 'focus', ears: 'flat', mouth: 'flat' }, 0.3);
    cat.wag('scared', 0.4);
    const until = cat.time + 0.2;
    yield () => cat.mode !== 'held' || cat.time >= until;
  }
  const tumbled = cat.tumbling;
  yield onGround(cat);
  yield 0.2;
  cat.setPose('sit', 0.2);
  if (tumbled) {
    yield 1.2;
    cat.shakeUntil = cat.time + 0.35;
    cat.emote('anger', 1.2);
    cat.express({ eyes: 'angry', ears: 'flat' }, 1.2);
    yield 1.4;
  } else {
    cat.shakeUntil = cat.time + 0.3;
    yield 0.4;
    cat.emote(cat.mind.trust > 0.55 ? 'heart' : 'sweat', 1.2);
    yield 1;
  }
}

export function* fallen(cat: EmberBody): Script {
  cat.express({ eyes: 'wide', ears: 'flat', mouth: 'open' }, 0.8);
  cat.emote('exclaim', 0.9);
  yield onGround(cat);
  yield 0.2;
  cat.setPose('sit', 0.2);
  cat.shakeUntil = cat.time + 0.3;
  cat.gazeAt(cat.x, cat.y - 400, 0.8);
  yield 0.8;
}

export function* backflip(cat: EmberBody): Script {
  yield* settle(cat);
  cat.setPose('crouch', 0.1);
  yield 0.18;
  cat.leapInPlace(-820, 0, 1);
  cat.spinRate = -560 * cat.facing;
  cat.setPose('leap', 0.06);
  yield onGround(cat);
  cat.setPose('beg', 0.12);
  cat.express({ eyes: 'happy', mouth: 'open', blush: true }, 1);
  cat.burst('star', 4);
  cat.emote('sparkle', 1.3);
  yield 1;
  yield* sit(cat);
}

export function* scoot(cat: EmberBody): Script {
  yield* settle(cat);
  cat.express({ eyes: 'wide' }, 0.4);
  cat.emote('sweat', 1);
  const away = cat.pointer.x > cat.x ? -1 : 1;
  const target = cat.spotOn(cat.currentPlatform(), cat.x + 90 * away) ?? cat.x + 90 * away;
  yield* walkTo(cat, target, TROT);
  yield* sit(cat);
  yield 1;
}
