// What she does on her own when idle: one script per activity, and waking up from a nap.
import { RUN, TROT, WALK, type Platform, type Script, type Toy, type ToyKind, type EmberBody } from './cat';
import { isDusk, nudgeMind, type Activity } from './mind';
import { clamp, clearOfControls, comeTo, jumpTo, onGround, pick, settle, sit, travelTo, walkTo, type Sub } from './moves';

const pointerKnown = (cat: EmberBody) => cat.pointer.x >= 0;
const pointerMovedWithin = (cat: EmberBody, seconds: number) => pointerKnown(cat) && cat.time - cat.pointer.t < seconds;
const headDip = (cat: EmberBody, v: number, s: number) => {
  cat.headDip = { value: v, until: cat.time + s };
};
const shake = (cat: EmberBody, s: number) => {
  cat.shakeUntil = cat.time + s;
};
const nearerRight = (cat: EmberBody, platform: Platform) => platform.right - cat.x < cat.x - platform.left;

export function activityScript(cat: EmberBody, activity: Activity): Script {
  switch (activity) {
    case 'sitAround': return sitAround(cat);
    case 'wander': return wander(cat);
    case 'explore': return explore(cat);
    case 'groom': return groom(cat);
    case 'stretch': return stretchOut(cat);
    case 'loaf': return loaf(cat);
    case 'nap': return nap(cat);
    case 'zoomies': return zoomies(cat);
    case 'playToy': return playToy(cat);
    case 'chaseBug': return chaseBug(cat);
    case 'peekaboo': return peekaboo(cat);
    case 'visitCursor': return visitCursor(cat);
    case 'knead': return knead(cat);
    case 'roll': return rollOver(cat, false);
    case 'patrol': return patrol(cat);
    case 'doze': return doze(cat);
    case 'chaseTail': return chaseTail(cat);
    case 'scratch': return scratch(cat);
    case 'knockOff': return knockOff(cat);
    case 'boxSit': return boxSit(cat);
    case 'gift': return gift(cat);
    case 'mine': return mine(cat);
    case 'chatter': return chatter(cat);
    case 'bask': return bask(cat);
    default: return sitAround(cat);
  }
}

export function* sitAround(cat: EmberBody): Script {
  yield* clearOfControls(cat);
  yield* sit(cat, 0.35);
  const end = cat.time + cat.uniform(12, 24);
  while (cat.time < end) {
    yield cat.uniform(1.6, 3.6);
    const u = cat.random();
    if (u < 0.2) cat.gazeAt(cat.x + cat.uniform(-300, 300), cat.y - cat.uniform(-40, 260), cat.uniform(0.8, 1.6));
    else if (u < 0.3) {
      cat.express({ mouth: 'open' }, 0.35);
      if (cat.chance(0.5)) cat.emote('note', 1.2);
    } else if (u < 0.4) cat.wag(cat.chance(0.5) ? 'happy' : 'question', 2);
    else if (u < 0.47) cat.turnAround();
    else if (u < 0.55 && cat.mind.trust > 0.6 && pointerMovedWithin(cat, 6)) {
      cat.gazeAt(cat.pointer.x, cat.pointer.y, 2);
      yield 0.5;
      cat.express({ eyes: 'closed' }, 0.7);
      yield 0.9;
    } else if (u < 0.62) {
      cat.express({ eyes: 'closed', mouth: 'yawn' }, 1.1);
      yield 1.2;
    } else if (u < 0.66) {
      cat.express({ eyes: 'closed', ears: 'flat' }, 0.4);
      yield 0.4;
      shake(cat, 0.15);
      const head = cat.headPoint();
      cat.puff(head.x + 12 * cat.facing, head.y + 14, 2);
      cat.express({ eyes: 'wide', mouth: 'open' }, 0.5);
      yield 0.8;
    }
  }
}

export function* wander(cat: EmberBody): Script {
  yield* settle(cat);
  const spot = cat.spotOn(cat.currentPlatform(), null);
  if (spot === null) return;
  yield* walkTo(cat, spot, Math.abs(spot - cat.x) > 260 ? TROT : WALK);
  yield* sit(cat, 0.3);
  yield cat.uniform(4, 7);
}

export function* explore(cat: EmberBody): Script {
  yield* settle(cat);
  const candidates: { platform: Platform; spot: number }[] = [];
  for (const platform of cat.scanPlatforms(true)) {
    if (platform.el === cat.supportEl) continue;
    const spot = cat.spotOn(platform, cat.clampOn(platform, cat.x + cat.uniform(-260, 260), 30));
    if (spot !== null && cat.reachable(platform, spot)) candidates.push({ platform, spot });
  }
  if (candidates.length === 0) {
    yield* wander(cat);
    return;
  }
  const { platform, spot } = pick(cat, candidates);
  cat.gazeAt(spot, platform.top, 0.8);
  cat.express({ ears: 'perk' }, 0.6);
  yield 0.4;
  yield* jumpTo(cat, platform, spot);
  yield* sit(cat);
  cat.gazeAt(cat.x + cat.uniform(-200, 200), cat.y + cat.uniform(40, 160), 1);
  if (cat.chance(0.25)) cat.emote(pick(cat, ['question', 'sparkle', 'note'] as const), 1.3);
  yield cat.uniform(5, 8);
}

export function* patrol(cat: EmberBody): Script {
  yield* settle(cat);
  const platform = cat.currentPlatform();
  if (platform.right - platform.left < 140) return;
  const ends = [platform.left + 18, platform.right - 18];
  if (Math.abs(ends[0] - cat.x) < Math.abs(ends[1] - cat.x)) ends.reverse();
  for (const end of ends) {
    headDip(cat, 1, 3);
    yield* walkTo(cat, end, WALK);
    cat.setPose('stand', 0.1);
    cat.gazeAt(cat.x + 40 * cat.facing, cat.y + 200, 1.2);
    headDip(cat, 1, 1.2);
    yield 1.2;
    if (cat.chance(0.3)) cat.emote('question', 1.1);
    if (cat.chance(0.4)) break;
  }
  yield* sit(cat);
}

export function* groom(cat: EmberBody): Script {
  yield* clearOfControls(cat);
  yield* sit(cat, 0.2);
  try {
    const licks = Math.floor(cat.uniform(3, 6));
    for (let i = 0; i < licks; i++) {
      cat.setPose('lick', 0.12);
      cat.express({ eyes: 'closed', mouth: 'blep' }, 0.5);
      headDip(cat, 1, 0.5);
      yield 0.5;
      cat.setPose('wash', 0.14);
      cat.express({ eyes: 'closed', mouth: 'smile' }, 0.45);
      yield 0.45;
    }
  } finally {
    cat.setPose('sit', 0.2);
  }
  yield 0.3;
  shake(cat, 0.25);
  yield 0.6;
}

export function* stretchOut(cat: EmberBody): Script {
  yield* settle(cat);
  cat.setPose('stretch', 0.45);
  yield 0.6;
  cat.express({ eyes: 'closed', mouth: 'yawn' }, 1);
  yield 1.1;
  cat.setPose('sit', 0.3);
  shake(cat, 0.2);
  yield 0.5;
}

export function* loaf(cat: EmberBody): Script {
  yield* clearOfControls(cat);
  cat.setPose('loaf', 0.4);
  try {
    const end = cat.time + cat.uniform(18, 34);
    while (cat.time < end) {
      cat.express({ eyes: cat.chance(0.5) ? 'sleepy' : 'open' }, cat.uniform(2, 4));
      yield cat.uniform(2, 4);
    }
  } finally {
    cat.setPose('sit', 0.3);
  }
  yield 0.3;
}

function bedPlatform(cat: EmberBody): Platform | null {
  const wanted = cat.minecraftRunning ? 'sidebar__launch-card' : 'sidebar__marketplace-btn';
  return cat.scanPlatforms(true).find((platform) => platform.el?.classList.contains(wanted)) ?? null;
}

export function* nap(cat: EmberBody): Script {
  yield* clearOfControls(cat);
  if (!cat.reducedMotion && cat.chance(0.6)) {
    const bed = bedPlatform(cat);
    if (bed && bed.el !== cat.supportEl) {
      const spot = cat.spotOn(bed, null);
      if (spot !== null) yield* travelTo(cat, bed, spot);
    }
  }
  yield* clearOfControls(cat);
  cat.setPose('stand', 0.15);
  cat.turnAround();
  yield 0.3;
  cat.turnAround();
  yield 0.3;
  cat.setPose('loaf', 0.4);
  cat.express({ eyes: 'sleepy', mouth: 'yawn' }, 1.2);
  yield 1.3;
  cat.setPose('sleep', 0.6);
  cat.mind.asleep = true;
  try {
    const end = cat.time + cat.uniform(40, 90);
    while (cat.time < end && cat.mind.energy < 0.98) {
      yield cat.uniform(1.4, 2.2);
      const head = cat.headPoint();
      cat.particle('z', head.x + 8 * cat.facing, head.y - 8, cat.facing * cat.uniform(14, 30), -cat.uniform(36, 56), 1.8);
      if (cat.chance(0.08)) cat.express({ ears: 'twitchR' }, 0.3);
    }
  } finally {
    cat.mind.asleep = false;
  }
  yield* wakeUp(cat, false);
}

export function* wakeUp(cat: EmberBody, greet: boolean): Sub {
  cat.mind.asleep = false;
  cat.setPose('loaf', 0.4);
  cat.express({ eyes: 'sleepy' }, 1);
  yield 0.8;
  yield* stretchOut(cat);
  if (greet && pointerMovedWithin(cat, 10)) {
    cat.gazeAt(cat.pointer.x, cat.pointer.y, 2);
    cat.emote('heart', 1.5);
    yield 0.6;
    yield* visitCursor(cat);
  }
}

export function* zoomies(cat: EmberBody): Script {
  yield* settle(cat);
  cat.express({ eyes: 'wide', ears: 'flat' }, 0.8);
  cat.emote('exclaim', 1);
  cat.wag('excited', 6);
  yield 0.35;
  const dashes = Math.floor(cat.uniform(3, 6));
  for (let i = 0; i < dashes; i++) {
    const here = cat.currentPlatform();
    const end = nearerRight(cat, here) ? here.left + 24 : here.right - 24;
    yield* walkTo(cat, end + cat.uniform(-60, 60), RUN);
    cat.puff(cat.x, cat.y, 2);
    if (cat.chance(0.45)) {
      const leaps: { platform: Platform; tx: number }[] = [];
      for (const platform of cat.scanPlatforms()) {
        if (platform.el === cat.supportEl) continue;
        const tx = cat.clampOn(platform, cat.x + cat.uniform(-200, 200), 30);
        if (cat.reachable(platform, tx)) leaps.push({ platform, tx });
      }
      if (leaps.length > 0) {
        const { platform, tx } = pick(cat, leaps);
        if (cat.launch(platform, tx)) yield onGround(cat);
      }
    }
  }
  nudgeMind(cat.mind, { fun: -0.55, energy: -0.12 });
  yield* sit(cat);
  cat.express({ mouth: 'open', eyes: 'happy' }, 1.4);
  yield 1.5;
}

function popToy(cat: EmberBody, kind: ToyKind, platform: Platform, x: number): Toy {
  return cat.spawnToy(kind, x, platform);
}

export function* playToy(cat: EmberBody): Script {
  yield* settle(cat);
  const platform = cat.currentPlatform();
  const side = nearerRight(cat, platform) ? -1 : 1;
  const toy = popToy(cat, cat.chance(0.6) ? 'block' : 'yarn', platform, cat.clampOn(platform, cat.x + side * cat.uniform(60, 110)));
  try {
    cat.flickable(toy);
    cat.express({ eyes: 'wide', ears: 'perk' }, 0.8);
    cat.emote('exclaim', 1);
    yield 0.6;
    const rounds = Math.floor(cat.uniform(3, 6));
    for (let i = 0; i < rounds && !toy.dead; i++) {
      cat.faceToward(toy.x);
      cat.setPose('crouch', 0.15);
      cat.wag('hunt', 2);
      const wiggle = cat.uniform(0.4, 0.8);
      cat.wiggleUntil = cat.time + wiggle;
      yield wiggle;
      const f = toy.x - 22 * cat.facing;
      if (Math.abs(f - cat.x) > 90) yield* walkTo(cat, f, RUN);
      else if (cat.launch(cat.currentPlatform(), f, { arc: 0.7 })) yield onGround(cat);
      cat.setPose('swat', 0.06);
      yield 0.12;
      toy.vx = cat.facing * cat.uniform(260, 420);
      toy.hop = 0.25;
      cat.setPose('stand', 0.1);
      yield cat.uniform(0.5, 1);
      if (cat.chance(0.3)) cat.emote(pick(cat, ['note', 'heart', 'star'] as const), 1);
    }
    nudgeMind(cat.mind, { fun: -0.45, energy: -0.08, mood: 0.1 });
    yield* sit(cat);
    cat.express({ eyes: 'happy' }, 1);
    yield 1.4;
  } finally {
    cat.removeToy(toy);
  }
}

export function* chaseBug(cat: EmberBody): Script {
  yield* settle(cat);
  const head = cat.headPoint();
  const flyer = cat.spawnFlyer(isDusk(cat.hour()) ? 'firefly' : 'butterflyA', head.x + cat.facing * cat.uniform(80, 160), head.y - cat.uniform(60, 120));
  try {
    cat.express({ eyes: 'wide', ears: 'perk' }, 1);
    yield 0.3;
    cat.setPose('sit', 0.2);
    for (let i = 0; i < 22; i++) {
      cat.gazeAt(flyer.x, flyer.y, 0.3);
      cat.faceToward(flyer.x);
      yield 0.1;
    }
    cat.setPose('crouch', 0.15);
    cat.wag('hunt', 2);
    cat.wiggleUntil = cat.time + 0.7;
    for (let i = 0; i < 7; i++) {
      cat.gazeAt(flyer.x, flyer.y, 0.3);
      yield 0.1;
    }
    const top = Math.max(cat.topBound() + 40, Math.min(cat.y - 60, flyer.y + 10));
    const r = cat.leapToward(flyer.x, Math.max(60, cat.y - top));
    yield 0.45 * r;
    const caught = cat.chance(0.45);
    if (caught) {
      flyer.dead = true;
      cat.burst('spark', 5);
    } else {
      flyer.flyTarget = { x: flyer.x + cat.uniform(-200, 200), y: cat.topBound() - 60 };
      flyer.hover = true;
    }
    yield onGround(cat);
    yield 0.2;
    yield* sit(cat);
    if (caught) {
      cat.express({ eyes: 'happy', blush: true }, 1.2);
      cat.emote('star', 1.4);
      nudgeMind(cat.mind, { fun: -0.4, mood: 0.15 });
    } else {
      cat.gazeAt(flyer.x, flyer.y - 200, 1.2);
      cat.emote('question', 1.3);
      nudgeMind(cat.mind, { fun: -0.2 });
    }
    yield 1.4;
  } finally {
    cat.removeToy(flyer);
  }
}

export function* peekaboo(cat: EmberBody): Script {
  yield* settle(cat);
  if (cat.supportEl) {
    yield* jumpTo(cat, cat.floorPlatform(), cat.x + 60 * cat.facing);
    if (cat.supportEl) return;
  }
  const width = window.innerWidth;
  const right = cat.x > width / 2;
  const hidden = right ? width + 70 : -70;
  cat.allowOffscreen = true;
  try {
    yield* walkTo(cat, hidden, TROT);
    yield cat.uniform(2, 4);
    cat.face(right ? -1 : 1);
    cat.setPose('sit', 0.01);
    cat.setX(right ? width + 12 : -12);
    cat.gazeAt(cat.pointer.x, cat.pointer.y, 3);
    cat.express({ eyes: 'wide', ears: 'perk' }, 0.8);
    yield 1.6;
    const seen = pointerMovedWithin(cat, 2) && Math.hypot(cat.pointer.x - cat.x, cat.pointer.y - cat.y) <= 220;
    if (seen) {
      cat.setX(hidden);
      yield 0.9;
    }
    cat.setX(right ? width - 30 : 30);
    cat.setPose('beg', 0.1);
    cat.express({ eyes: 'happy', mouth: 'open', blush: true }, 1);
    cat.emote(seen ? 'heart' : 'exclaim', 1.4);
    yield 1;
  } finally {
    cat.allowOffscreen = false;
    cat.setX(cat.x);
  }
  yield* clearOfControls(cat);
  yield* sit(cat);
}

export function* visitCursor(cat: EmberBody): Sub {
  yield* settle(cat);
  if (!pointerMovedWithin(cat, 8)) return;
  if (!(yield* comeTo(cat, cat.pointer.x, cat.pointer.y))) return;
  cat.gazeAt(cat.pointer.x, cat.pointer.y, 3);
  cat.express({ mouth: 'open' }, 0.4);
  cat.emote(cat.chance(0.6) ? 'heart' : 'note', 1.5);
  nudgeMind(cat.mind, { social: -0.25 });
  yield 4.5;
  if (cat.time - cat.stroke.lastAt > 4) {
    cat.emote('dots', 1.2);
    yield 1;
  }
}

export function* knead(cat: EmberBody): Script {
  yield* settle(cat);
  cat.setPose('kneadA', 0.35);
  cat.wag('happy', 5);
  cat.purrUntil = cat.time + 4;
  try {
    for (let step = 0; step < 10; step++) {
      cat.setPose(step % 2 === 1 ? 'kneadA' : 'kneadB', 0.1);
      cat.express({ eyes: 'happy', blush: true }, 0.5);
      if (step % 3 === 0) cat.burst('note', 1, 20);
      yield 0.38;
    }
  } finally {
    cat.purrUntil = 0;
  }
  cat.setPose('loaf', 0.3);
  yield 1.2;
}

export function* rollOver(cat: EmberBody, greet: boolean): Script {
  yield* settle(cat);
  cat.setPose('loaf', 0.2);
  yield 0.2;
  cat.setPose('rollA', 0.3);
  cat.express({ eyes: 'happy', mouth: 'open', blush: true }, 2.4);
  if (greet) cat.emote('heart', 1.4);
  cat.wag('happy', 3);
  cat.bellyUntil = cat.time + 10;
  try {
    for (let i = 0; i < 6; i++) {
      cat.setPose(i % 2 === 1 ? 'rollA' : 'rollB', 0.16);
      yield 0.3;
    }
    cat.setPose('rollA', 0.3);
    cat.express({ eyes: 'open', blush: true }, 4);
    if (pointerKnown(cat)) cat.gazeAt(cat.pointer.x, cat.pointer.y, 3);
    yield cat.uniform(2.5, 4.5);
  } finally {
    cat.bellyUntil = 0;
  }
  cat.setPose('loaf', 0.3);
  yield 0.35;
  shake(cat, 0.25);
  yield* sit(cat);
}

export function* doze(cat: EmberBody): Script {
  yield* clearOfControls(cat);
  yield* sit(cat, 0.3);
  const nods = Math.floor(cat.uniform(2, 4));
  for (let i = 0; i < nods; i++) {
    cat.express({ eyes: 'sleepy' }, 2.2);
    yield cat.uniform(1.2, 2);
    cat.express({ eyes: 'closed' }, 1.6);
    headDip(cat, 1, 1.4);
    yield 1.4;
    cat.express({ eyes: 'wide', ears: 'perk' }, 0.5);
    shake(cat, 0.15);
    yield cat.uniform(1, 2);
  }
  if (cat.mind.energy < 0.45 && cat.chance(0.6)) yield* nap(cat);
}

export function* chaseTail(cat: EmberBody): Script {
  yield* clearOfControls(cat);
  cat.setPose('stand', 0.15);
  cat.gazeAt(cat.x - 40 * cat.facing, cat.y - 10, 1);
  cat.express({ eyes: 'focus', ears: 'perk' }, 1.2);
  cat.wag('hunt', 1.2);
  yield 1;
  cat.emote('exclaim', 0.9);
  cat.wag('excited', 4);
  const x0 = cat.x;
  const turns = Math.floor(cat.uniform(5, 9));
  for (let i = 0; i < turns; i++) {
    cat.setPose('run', 0.06);
    cat.moveTarget = { x: i % 2 === 1 ? x0 + 12 : x0 - 12, speed: TROT };
    yield 0.18;
  }
  cat.moveTarget = null;
  yield* sit(cat, 0.2);
  cat.express({ eyes: 'dizzy', mouth: 'blep' }, 1.6);
  cat.emote(cat.chance(0.5) ? 'question' : 'star', 1.3);
  nudgeMind(cat.mind, { fun: -0.3, energy: -0.05 });
  yield 1.8;
}

export function* scratch(cat: EmberBody): Script {
  yield* clearOfControls(cat);
  cat.setPose('stretch', 0.4);
  yield 0.5;
  cat.express({ eyes: 'happy', ears: 'flat' }, 3);
  cat.wag('happy', 3);
  try {
    const strokes = Math.floor(cat.uniform(6, 10));
    for (let i = 0; i < strokes; i++) {
      cat.setPose(i % 2 === 1 ? 'scratchA' : 'scratchB', 0.08);
      if (i % 2 === 0) cat.particle('dust', cat.x + 33 * cat.facing, cat.y - 3, cat.facing * cat.uniform(8, 26), cat.uniform(-14, -4), 0.45, 'puff');
      yield 0.16;
    }
  } finally {
    cat.setPose('sit', 0.3);
  }
  shake(cat, 0.2);
  yield 0.8;
}

export function* knockOff(cat: EmberBody): Script {
  yield* settle(cat);
  const platform = cat.currentPlatform();
  if (!platform.el || platform.right - platform.left < 140) {
    yield* sitAround(cat);
    return;
  }
  const edgeRight = nearerRight(cat, platform);
  const inward = edgeRight ? -1 : 1;
  const toy = cat.spawnToy(pick(cat, ['block', 'yarn', 'flower'] as const), edgeRight ? platform.right - 16 : platform.left + 16, platform);
  try {
    toy.falls = true;
    cat.flickable(toy);
    cat.gazeAt(toy.x, toy.y - 10, 1);
    cat.express({ ears: 'perk' }, 0.8);
    yield 0.8;
    yield* walkTo(cat, toy.x + 30 * inward, WALK);
    cat.faceToward(toy.x);
    cat.setPose('sit', 0.2);
    for (let swat = 0; swat < 3 && !toy.flying && toy.supportEl === platform.el; swat++) {
      if (pointerKnown(cat)) cat.gazeAt(cat.pointer.x, cat.pointer.y, 1.4);
      cat.express({ eyes: 'open', ears: 'perk' }, 1.4);
      if (swat === 0) cat.emote('dots', 1.2);
      yield 1.4;
      cat.faceToward(toy.x);
      if (Math.abs(toy.x - 22 * cat.facing - cat.x) > 10) yield* walkTo(cat, toy.x - 22 * cat.facing, WALK);
      cat.setPose('swat', 0.06);
      yield 0.12;
      toy.vx = cat.facing * (swat === 2 ? 320 : cat.uniform(70, 160));
      toy.hop = 0.25;
      cat.setPose('sit', 0.15);
      yield 0.7;
    }
    const until = cat.time + 2.5;
    yield () => cat.time >= until || (!toy.flying && toy.supportEl !== platform.el);
    cat.gazeAt(toy.x, toy.y, 1.6);
    cat.express({ eyes: 'happy', mouth: 'blep' }, 1.6);
    if (cat.chance(0.6)) cat.emote('note', 1.2);
    nudgeMind(cat.mind, { fun: -0.25, mood: 0.05 });
    yield 2;
  } finally {
    cat.removeToy(toy);
  }
}

export function* boxSit(cat: EmberBody): Script {
  yield* clearOfControls(cat);
  const platform = cat.currentPlatform();
  const side = nearerRight(cat, platform) ? -1 : 1;
  const spot = cat.spotOn(platform, cat.x + side * cat.uniform(70, 120));
  if (spot === null || Math.abs(spot - cat.x) < 40) return;
  const box = cat.spawnToy('box', spot, platform);
  try {
    cat.touchable(box);
    cat.gazeAt(box.x, box.y - 10, 1.2);
    cat.express({ eyes: 'wide', ears: 'perk' }, 1);
    cat.emote('exclaim', 1);
    yield 1;
    yield* walkTo(cat, box.x - 36 * Math.sign(box.x - cat.x || 1), WALK);
    cat.faceToward(box.x);
    cat.setPose('crouch', 0.15);
    cat.wiggleUntil = cat.time + 0.4;
    yield 0.5;
    if (cat.reducedMotion || !cat.launch(cat.currentPlatform(), box.x, { arc: 0.8 })) yield* walkTo(cat, box.x, WALK);
    else yield onGround(cat);
    const boxLeft = box.supportEl ? box.supportEl.getBoundingClientRect().left : 0;
    box.offset = cat.x + 4 * cat.facing - boxLeft;
    cat.setPose('loaf', 0.3);
    cat.express({ eyes: 'happy', blush: true }, 1.4);
    cat.emote('heart', 1.3);
    const end = cat.time + cat.uniform(10, 20);
    while (cat.time < end) {
      if (box.tapped) {
        box.tapped = false;
        cat.setPose('sit', 0.1);
        cat.express({ eyes: 'wide', ears: 'perk', mouth: 'open' }, 0.8);
        cat.emote(cat.mind.trust > 0.55 ? 'heart' : 'exclaim', 1.2);
        yield 0.9;
        cat.setPose('loaf', 0.15);
        nudgeMind(cat.mind, { social: -0.1, fun: 0.05 });
      }
      cat.express({ eyes: cat.chance(0.5) ? 'sleepy' : 'open' }, 1);
      yield 0.5;
    }
    cat.setPose('crouch', 0.15);
    yield 0.3;
    const here = cat.currentPlatform();
    const h = cat.clampOn(here, cat.x - 60 * side, 24);
    if (!cat.reducedMotion && cat.launch(here, h, { arc: 0.8 })) yield onGround(cat);
    else yield* walkTo(cat, h, WALK);
    yield* sit(cat);
  } finally {
    cat.removeToy(box);
  }
  yield 0.8;
}

export function* gift(cat: EmberBody): Script {
  yield* settle(cat);
  if (!pointerMovedWithin(cat, 12)) return;
  const platform = cat.currentPlatform();
  let spot = cat.spotOn(platform, null);
  if (spot === null) return;
  if (Math.abs(spot - cat.x) <= 60) spot = cat.clampOn(platform, cat.x + 100 * cat.facing);
  const toy = cat.spawnToy(pick(cat, ['fish', 'flower', 'yarn', 'gem'] as const), spot, platform);
  try {
    cat.gazeAt(toy.x, toy.y - 10, 1);
    cat.express({ eyes: 'wide', ears: 'perk' }, 0.8);
    yield 0.8;
    yield* walkTo(cat, toy.x - 20 * Math.sign(toy.x - cat.x || 1), WALK);
    cat.faceToward(toy.x);
    cat.setPose('crouch', 0.15);
    yield 0.35;
    toy.carried = true;
    cat.setPose('stand', 0.15);
    cat.wag('happy', 8);
    yield 0.3;
    if (pointerKnown(cat)) yield* comeTo(cat, cat.pointer.x, cat.pointer.y);
    yield* settle(cat);
    toy.carried = false;
    const here = cat.currentPlatform();
    const at = cat.clampOn(here, cat.x + 24 * cat.facing, 10);
    const left = here.el ? here.el.getBoundingClientRect().left : 0;
    toy.supportEl = here.el;
    toy.offset = at - left;
    toy.x = at;
    toy.y = here.top;
    toy.flying = false;
    toy.hop = 0.25;
    cat.touchable(toy);
    cat.setPose('proud', 0.25);
    if (pointerKnown(cat)) cat.gazeAt(cat.pointer.x, cat.pointer.y, 4);
    cat.express({ eyes: 'happy', blush: true }, 2);
    cat.emote('heart', 1.4);
    const until = cat.time + 8;
    yield () => toy.tapped || cat.time >= until;
    if (toy.tapped) {
      cat.burstAt('spark', toy.x, toy.y + 2, 5, 40);
      cat.setPose('wave', 0.15);
      cat.express({ eyes: 'happy', mouth: 'open', blush: true }, 1.6);
      cat.burst('heart', 3);
      nudgeMind(cat.mind, { trust: 0.03, mood: 0.2, social: -0.3 });
      yield 1.6;
    } else {
      cat.gazeAt(toy.x, toy.y, 1.4);
      cat.emote('dots', 1.3);
      nudgeMind(cat.mind, { mood: -0.03 });
      yield 1.5;
    }
  } finally {
    cat.removeToy(toy);
  }
  yield* sit(cat);
  yield 0.8;
}

export function* mine(cat: EmberBody): Script {
  yield* clearOfControls(cat);
  cat.setPose('crouch', 0.2);
  cat.gazeAt(cat.x + 30 * cat.facing, cat.y + 20, 1.2);
  cat.express({ eyes: 'focus', ears: 'perk' }, 1.2);
  yield 0.8;
  const digs = Math.floor(cat.uniform(5, 9));
  for (let i = 0; i < digs; i++) {
    cat.setPose(i % 2 === 1 ? 'digA' : 'digB', 0.08);
    if (i % 2 === 0) cat.particle('dust', cat.x + 19.5 * cat.facing, cat.y - 3, -cat.facing * cat.uniform(20, 50), cat.uniform(-30, -10), 0.5, 'puff');
    yield 0.2;
  }
  cat.setPose('sit', 0.2);
  if (cat.chance(0.65)) {
    cat.gazeAt(cat.x + 30 * cat.facing, cat.y + 10, 1.4);
    cat.emote(cat.chance(0.5) ? 'question' : 'dots', 1.3);
    yield 1.6;
    return;
  }
  const platform = cat.currentPlatform();
  const gem = cat.spawnToy('gem', cat.x + 26 * cat.facing, platform);
  try {
    gem.flying = true;
    gem.vy = -520;
    gem.vx = cat.facing * cat.uniform(30, 80);
    cat.touchable(gem);
    cat.express({ eyes: 'wide', mouth: 'open' }, 1);
    cat.emote('diamond', 1.6);
    yield 0.7;
    cat.setPose('proud', 0.25);
    cat.express({ eyes: 'happy', blush: true }, 2);
    cat.wag('happy', 4);
    const until = cat.time + 8;
    while (!gem.tapped && cat.time < until) {
      cat.gazeAt(gem.x, gem.y - 6, 0.6);
      yield 0.5;
    }
    if (gem.tapped) {
      cat.burstAt('spark', gem.x, gem.y + 2, 6, 50);
      cat.emote('sparkle', 1.4);
      cat.express({ eyes: 'happy', mouth: 'open', blush: true }, 1.4);
      nudgeMind(cat.mind, { mood: 0.15, trust: 0.01, social: -0.1 });
      yield 1.4;
    } else {
      cat.emote('note', 1.2);
      yield 1.2;
    }
  } finally {
    cat.removeToy(gem);
  }
  yield* sit(cat);
}

export function* chatter(cat: EmberBody): Script {
  yield* clearOfControls(cat);
  const head = cat.headPoint();
  const width = window.innerWidth;
  const fx = clamp(head.x + cat.facing * cat.uniform(70, 130), 30, width - 30);
  const fy = Math.max(cat.topBound() + 40, head.y - cat.uniform(90, 150));
  const flyer = cat.spawnFlyer(isDusk(cat.hour()) ? 'firefly' : 'butterflyA', fx, fy);
  try {
    flyer.hover = true;
    cat.touchable(flyer);
    yield 0.8;
    yield* sit(cat, 0.2);
    cat.wag('hunt', 6);
    const end = cat.time + cat.uniform(3, 5);
    for (let step = 0; cat.time < end && !flyer.tapped; step++) {
      cat.gazeAt(flyer.x, flyer.y, 0.3);
      cat.faceToward(flyer.x);
      cat.express({ mouth: step % 2 === 1 ? 'open' : 'flat', eyes: 'focus', ears: 'perk' }, 0.2);
      yield 0.12;
    }
    const tapped = flyer.tapped;
    flyer.hover = false;
    const away = { x: flyer.x + cat.uniform(-300, 300), y: cat.topBound() - 80 };
    flyer.flyTarget = away;
    flyer.hover = true;
    cat.gazeAt(away.x, away.y, 1.6);
    cat.express({ eyes: 'open', ears: tapped ? 'flat' : 'perk' }, 1.6);
    cat.emote(tapped ? 'anger' : cat.chance(0.5) ? 'question' : 'dots', 1.3);
    nudgeMind(cat.mind, { curiosity: -0.3 });
    yield 2;
  } finally {
    cat.removeToy(flyer);
  }
}

export function* bask(cat: EmberBody): Script {
  yield* clearOfControls(cat);
  cat.setPose('loaf', 0.4);
  yield 0.6;
  cat.setPose('rollA', 0.5);
  cat.express({ eyes: 'closed', blush: true }, 2);
  cat.wag('still', 30);
  const end = cat.time + cat.uniform(10, 20);
  cat.bellyUntil = end;
  try {
    while (cat.time < end) {
      yield cat.uniform(1.5, 3);
      const u = cat.random();
      if (u < 0.3) {
        cat.setPose(cat.chance(0.5) ? 'rollB' : 'rollA', 0.5);
        cat.express({ eyes: 'happy' }, 1.5);
      } else if (u < 0.5 && pointerKnown(cat)) {
        cat.gazeAt(cat.pointer.x, cat.pointer.y, 1);
        cat.express({ eyes: 'open' }, 1);
      } else {
        cat.express({ eyes: 'closed' }, 3);
      }
      if (cat.chance(0.35)) {
        const head = cat.headPoint();
        cat.particle('glow', head.x + cat.uniform(-20, 20), head.y - 10, cat.uniform(-10, 10), -30, 1.4);
      }
    }
  } finally {
    cat.bellyUntil = 0;
  }
  cat.setPose('loaf', 0.4);
  yield 0.5;
  shake(cat, 0.2);
  yield* sit(cat);
}
