// How she plays her reactions to what happens in the interface.
import type { EmoteName } from './bitmaps';
import { RUN, TROT, type Platform, type Script, type EmberBody } from './cat';
import type { EmberReaction, EmberSignal } from './mind';
import { visitCursor, wakeUp, zoomies } from './activities';
import { clamp, hop, onGround, pick, settle, sit, travelTo } from './moves';

type Emote = EmoteName | null;

const showEmote = (cat: EmberBody, emote: Emote, seconds: number) => {
  if (emote) cat.emote(emote, seconds);
};

function launchCard(cat: EmberBody): Platform | null {
  return cat.scanPlatforms(true).find((platform) => platform.el?.classList.contains('sidebar__launch-card')) ?? null;
}

export function* cheer(cat: EmberBody, emote: Emote, game: boolean): Script {
  yield* settle(cat);
  showEmote(cat, emote, 1.6);
  cat.express({ eyes: 'happy', mouth: 'open', blush: true }, 1.6);
  cat.wag('excited', 2);
  cat.setPose('beg', 0.12);
  yield 0.15;
  yield* hop(cat, 2);
  cat.burst('spark', 4);
  if (game) {
    const card = launchCard(cat);
    const spot = card && card.el !== cat.supportEl ? cat.spotOn(card, null) : null;
    if (card && spot !== null) {
      yield* travelTo(cat, card, spot, RUN);
      yield* sit(cat);
      cat.emote('diamond', 1.6);
      yield 1.6;
      return;
    }
  }
  yield* sit(cat);
  yield 0.8;
}

export function* startle(cat: EmberBody, emote: Emote): Script {
  if (cat.mode === 'ground') {
    cat.setPose('arched', 0.06);
    if (!cat.reducedMotion) cat.leapInPlace(-420, -90 * cat.facing, 0.7);
  }
  cat.express({ eyes: 'wide', ears: 'flat', mouth: 'open' }, 1.4);
  showEmote(cat, emote, 1.4);
  cat.wag('scared', 2);
  const head = cat.headPoint();
  for (let i = 0; i < 5; i++) cat.particle('tuft', head.x, head.y + 20, cat.uniform(-50, 50), cat.uniform(-60, -20), 0.7);
  yield onGround(cat);
  cat.setPose('arched', 0.08);
  yield 0.7;
  cat.setPose('sit', 0.25);
  cat.express({ eyes: 'sad', ears: 'flat' }, 1.6);
  cat.gazeAt(window.innerWidth - 160, window.innerHeight - 60, 1.6);
  yield 1.6;
}

export function* feast(cat: EmberBody, count: number): Script {
  yield* settle(cat);
  cat.express({ eyes: 'wide', ears: 'perk' }, 1);
  cat.emote('fish', 1.2);
  const platform = cat.currentPlatform();
  const fish = cat.spawnToy('fish', cat.clampOn(platform, cat.x + 46 * cat.facing), platform, true);
  try {
    yield () => !fish.flying || fish.dead;
    cat.faceToward(fish.x);
    const short = fish.x - 26 * Math.sign(fish.x - cat.x || cat.facing);
    if (Math.abs(short - cat.x) > 6) {
      cat.setPose('stand', 0.12);
      cat.moveTarget = { x: cat.clampOn(cat.currentPlatform(), short, 10), speed: TROT };
      yield () => cat.moveTarget === null || cat.mode !== 'ground';
    }
    cat.faceToward(fish.x);
    cat.setPose('eat', 0.2);
    cat.wag('happy', 3);
    for (let bite = 0; bite < 8; bite++) {
      cat.express({ mouth: bite % 2 === 1 ? 'chew' : 'open', eyes: 'happy' }, 0.2);
      if (bite % 2 === 0) cat.particle('crumb', fish.x + cat.uniform(-6, 6), fish.y - 6, cat.uniform(-30, 30), cat.uniform(-40, -16), 0.5, 'puff');
      yield 0.2;
    }
  } finally {
    cat.removeToy(fish);
  }
  cat.setPose('sit', 0.2);
  cat.express({ mouth: 'blep', eyes: 'happy', blush: true }, 1);
  cat.burst('heart', Math.min(5, 2 + count));
  yield 1.1;
  if (count >= 3 && !cat.reducedMotion) {
    cat.mind.fun = 1;
    cat.mind.energy = Math.max(cat.mind.energy, 0.7);
    yield* zoomies(cat);
  }
}

export function* worried(cat: EmberBody, emote: Emote): Script {
  yield* settle(cat);
  cat.express({ eyes: 'sad', ears: 'flat', mouth: 'flat' }, 2.5);
  showEmote(cat, emote, 1.6);
  cat.wag('still', 3);
  yield 1;
  if (cat.pointer.x >= 0 && cat.time - cat.pointer.t < 10) {
    const platform = cat.platformUnder(cat.pointer.x, cat.pointer.y) ?? cat.currentPlatform();
    const spot = cat.spotOn(platform, cat.pointer.x > cat.x ? cat.pointer.x - 50 : cat.pointer.x + 50);
    if (spot !== null) yield* travelTo(cat, platform, spot, TROT);
  }
  yield* sit(cat);
  cat.gazeAt(cat.pointer.x, cat.pointer.y, 2.5);
  cat.express({ eyes: 'open', blush: true }, 2);
  yield 0.6;
  cat.emote('heart', 1.6);
  yield 2;
}

export function* puzzled(cat: EmberBody, emote: Emote): Script {
  yield* settle(cat);
  yield* sit(cat, 0.15);
  showEmote(cat, emote, 1.6);
  cat.wag('question', 2);
  for (const tilt of [-1, 1, -1]) {
    cat.headTilt = { value: tilt, until: cat.time + 0.45 };
    cat.express({ ears: tilt < 0 ? 'twitchL' : 'twitchR' }, 0.45);
    yield 0.45;
  }
  yield 0.4;
}

export function* hello(cat: EmberBody, emote: Emote): Script {
  yield* settle(cat);
  cat.setPose('wave', 0.15);
  cat.express({ eyes: 'happy', blush: true, mouth: 'open' }, 1.8);
  showEmote(cat, emote, 1.6);
  cat.wag('happy', 3);
  for (let i = 0; i < 4; i++) {
    cat.setPose(i % 2 === 0 ? 'beg' : 'wave', 0.1);
    yield 0.25;
  }
  cat.burst('heart', 3);
  yield* sit(cat);
  yield 1;
}

export function* bye(cat: EmberBody, emote: Emote): Script {
  yield* settle(cat);
  yield* sit(cat);
  cat.express({ eyes: 'sad', ears: 'flat' }, 1.6);
  showEmote(cat, emote, 1.4);
  yield 1.6;
}

export function* proud(cat: EmberBody, emote: Emote): Script {
  yield* settle(cat);
  cat.setPose('proud', 0.25);
  cat.express({ eyes: 'happy', ears: 'perk' }, 1.6);
  showEmote(cat, emote, 1.6);
  cat.wag('happy', 2);
  yield 1.8;
  yield* sit(cat);
}

export function* admire(cat: EmberBody, emote: Emote): Script {
  yield* settle(cat);
  yield* sit(cat);
  cat.gazeAt(0.55 * window.innerWidth, 0.45 * window.innerHeight, 2);
  cat.express({ eyes: 'love', blush: true }, 1.4);
  showEmote(cat, emote, 1.5);
  yield 1.6;
}

export function* explorePage(cat: EmberBody, emote: Emote): Script {
  yield* settle(cat);
  cat.express({ ears: 'perk' }, 0.8);
  cat.gazeAt(0.6 * window.innerWidth, 0.45 * window.innerHeight, 1);
  yield 0.8;
  const main = cat.root.ownerDocument.querySelector('.main-content');
  const candidates: { platform: Platform; spot: number }[] = [];
  if (main) {
    for (const platform of cat.scanPlatforms(true)) {
      if (!platform.el || platform.el === cat.supportEl || !main.contains(platform.el)) continue;
      const spot = cat.spotOn(platform, null);
      if (spot !== null) candidates.push({ platform, spot });
    }
  }
  if (candidates.length > 0 && !cat.reducedMotion) {
    const { platform, spot } = pick(cat, candidates);
    yield* travelTo(cat, platform, spot, TROT);
  }
  yield* sit(cat);
  showEmote(cat, emote, 1.3);
  cat.gazeAt(cat.x + cat.uniform(-160, 160), cat.y + 120, 1.2);
  yield 1.3;
}

export function* watchGame(cat: EmberBody, emote: Emote): Script {
  yield* settle(cat);
  const card = launchCard(cat);
  const spot = card && card.el !== cat.supportEl ? cat.spotOn(card, null) : null;
  if (card && spot !== null) yield* travelTo(cat, card, spot, TROT);
  cat.setPose('loaf', 0.4);
  showEmote(cat, emote, 1.6);
  cat.express({ eyes: 'happy' }, 1.6);
  cat.wag('happy', 5);
  yield 5;
}

export function* welcomeBack(cat: EmberBody, emote: Emote, asleep: boolean): Script {
  if (asleep) yield* wakeUp(cat, false);
  yield* settle(cat);
  showEmote(cat, emote, 1.5);
  cat.express({ eyes: 'happy', blush: true }, 1.5);
  yield* visitCursor(cat);
}

export function* dragFollow(cat: EmberBody, emote: Emote): Script {
  yield* settle(cat);
  cat.mind.asleep = false;
  showEmote(cat, emote, 1.2);
  cat.express({ eyes: 'wide', ears: 'perk' }, 0.8);
  cat.wag('excited', 1);
  try {
    while (cat.drag && cat.time - cat.drag.at <= 2.5) {
      cat.express({ eyes: 'wide', ears: 'perk' }, 0.3);
      cat.wag('hunt', 0.4);
      if (cat.mode === 'ground') {
        const target = cat.clampOn(cat.currentPlatform(), cat.drag.x);
        if (Math.abs(target - cat.x) > 50 && !cat.reducedMotion) {
          cat.setPose('run', 0.1);
          cat.moveTarget = { x: target, speed: RUN };
        } else if (cat.moving === 0) {
          cat.setPose('crouch', 0.15);
          cat.wiggleUntil = cat.time + 0.2;
        }
      }
      yield 0.1;
    }
  } finally {
    cat.moveTarget = null;
  }
  yield* sit(cat);
}

export function* dragCatch(cat: EmberBody, px: number, py: number): Script {
  yield* settle(cat);
  cat.gazeAt(px, py, 1.2);
  cat.express({ eyes: 'wide', mouth: 'open' }, 1);
  if (!cat.reducedMotion) {
    cat.setPose('crouch', 0.08);
    yield 0.12;
    cat.leapToward(px, clamp(cat.y - py, 80, 260));
    yield onGround(cat);
  }
  cat.burst('spark', 3);
  yield* sit(cat);
  cat.emote('dots', 1.4);
  yield 1.4;
}

export function* squint(cat: EmberBody, emote: Emote): Script {
  yield* settle(cat);
  yield* sit(cat);
  cat.express({ eyes: emote === 'bulb' ? 'sleepy' : 'wide' }, 1.2);
  showEmote(cat, emote, 1.4);
  yield 1.4;
}

// The script for a reaction's action, or none; the actions without a script act at once.
export function reactionScript(cat: EmberBody, reaction: EmberReaction, signal: EmberSignal, asleep: boolean): Script | null {
  const emote = reaction.emote;
  const width = window.innerWidth;
  const height = window.innerHeight;
  switch (reaction.action) {
    case 'cheer': return cheer(cat, emote, signal.kind === 'minecraft');
    case 'startle': return startle(cat, emote);
    case 'feast': return feast(cat, signal.kind === 'install' && Number.isFinite(signal.count) ? signal.count : 1);
    case 'worried': return worried(cat, emote);
    case 'puzzled': return puzzled(cat, emote);
    case 'perk':
      if (!asleep) {
        cat.express({ ears: 'perk' }, 0.9);
        cat.gazeAt(width - 160, height - 60, 1.2);
      }
      return null;
    case 'hello': return hello(cat, emote);
    case 'bye': return bye(cat, emote);
    case 'proud': return proud(cat, emote);
    case 'admire': return admire(cat, emote);
    case 'notice':
      if (!asleep) {
        cat.gazeAt(0.6 * width, 0.4 * height, 1.2);
        cat.express({ ears: 'perk' }, 0.5);
      }
      return null;
    case 'explorePage': return explorePage(cat, emote);
    case 'watchGame': return watchGame(cat, emote);
    case 'welcomeBack': return welcomeBack(cat, emote, asleep);
    case 'dragFollow': return dragFollow(cat, emote);
    case 'dragCatch':
      return signal.kind === 'fileDrag' && Number.isFinite(signal.x) && Number.isFinite(signal.y) ? dragCatch(cat, signal.x, signal.y) : null;
    case 'dragLost': return puzzled(cat, emote);
    case 'squint': return squint(cat, emote);
    case 'watchModal':
      if (!asleep) {
        cat.gazeAt(width / 2, height / 2, 2);
        cat.express({ ears: 'perk' }, 1);
        if (cat.chance(0.3)) cat.emote('question', 1.3);
      }
      return null;
    default:
      return null;
  }
}
