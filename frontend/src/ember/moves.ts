// Movement steps that her scripts share: settling, walking, jumping, getting to a spot on another box.
import { TROT, WALK, type Platform, type ScriptStep, type EmberBody } from './cat';

export type Sub<T = void> = Generator<ScriptStep, T, unknown>;

export const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export const onGround = (cat: EmberBody) => () => cat.mode === 'ground';

export function* settle(cat: EmberBody): Sub {
  if (cat.mode !== 'ground') yield onGround(cat);
  if (cat.pose === 'land') yield 0.14;
}

export function* clearOfControls(cat: EmberBody): Sub {
  yield* settle(cat);
  if (cat.spotFree(cat.x, cat.y)) return;
  const spot = cat.spotOn(cat.currentPlatform(), cat.x);
  if (spot !== null) yield* walkTo(cat, spot, TROT);
}

// The target is kept where her body can actually stand, so that a walk always ends.
function walkable(cat: EmberBody, tx: number): number {
  if (cat.supportEl) {
    const box = cat.supportEl.getBoundingClientRect();
    return clamp(tx, box.left + 10, box.right - 10);
  }
  const width = window.innerWidth;
  return cat.allowOffscreen ? clamp(tx, -90, width + 90) : clamp(tx, 16, width - 16);
}

export function* walkTo(cat: EmberBody, tx: number, speed = WALK): Sub {
  if (cat.mode !== 'ground') return;
  cat.setPose(speed > 200 ? 'run' : 'stand', 0.12);
  cat.moveTarget = { x: walkable(cat, tx), speed };
  yield () => cat.moveTarget === null || cat.mode !== 'ground';
}

// True when she jumped and landed.
export function* jumpTo(cat: EmberBody, platform: Platform, tx: number, spin = 0): Sub<boolean> {
  if (cat.mode !== 'ground') return false;
  cat.faceToward(tx);
  cat.setPose('crouch', 0.12);
  const far = Math.abs(tx - cat.x) > 220;
  if (far) cat.wiggleUntil = cat.time + 0.35;
  yield far ? 0.45 : 0.2;
  if (!cat.launch(platform, tx, { spin })) {
    cat.setPose('stand', 0.15);
    return false;
  }
  yield onGround(cat);
  yield 0.16;
  return true;
}

export function* travelTo(cat: EmberBody, platform: Platform, tx: number, speed = TROT): Sub {
  if (cat.mode !== 'ground') yield* settle(cat);
  if (platform.el === cat.supportEl) {
    yield* walkTo(cat, tx, speed);
    return;
  }
  if (cat.reducedMotion) return;
  if (!cat.reachable(platform, tx)) {
    const d = cat.clampOn(cat.currentPlatform(), tx, 24);
    if (Math.abs(d - cat.x) > 20) yield* walkTo(cat, d, speed);
    if (!cat.reachable(platform, tx) && cat.supportEl) {
      const width = window.innerWidth;
      yield* jumpTo(cat, cat.floorPlatform(), clamp(cat.x + 80 * cat.facing, 30, width - 30));
      yield* walkTo(cat, clamp(tx, 30, width - 30), speed);
    }
    if (!cat.reachable(platform, tx)) return;
  }
  yield* jumpTo(cat, platform, tx);
}

export function* sit(cat: EmberBody, blend = 0.2): Sub {
  cat.setPose('sit', blend);
  yield blend;
}

export function* comeTo(cat: EmberBody, px: number, py: number): Sub<boolean> {
  const platform = cat.platformUnder(px, py) ?? cat.currentPlatform();
  const spot = cat.spotOn(platform, px > cat.x ? px - 40 : px + 40);
  if (spot === null) return false;
  yield* travelTo(cat, platform, spot, TROT);
  yield* sit(cat);
  cat.faceToward(px);
  return true;
}

export function* hop(cat: EmberBody, n: number): Sub {
  for (let i = 0; i < n && cat.mode === 'ground' && !cat.reducedMotion; i++) {
    cat.leapInPlace(-520, 0, 0.6);
    yield onGround(cat);
    cat.setPose('beg', 0.06);
    yield 0.12;
  }
}

// Her platform's free spot chosen at random, or none.
export function randomSpot(cat: EmberBody, platform: Platform): number | null {
  return cat.spotOn(platform, null);
}

export function pick<T>(cat: EmberBody, values: readonly T[]): T {
  return values[Math.min(values.length - 1, Math.floor(cat.random() * values.length))];
}
