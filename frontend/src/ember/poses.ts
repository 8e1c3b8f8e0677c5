// Ember's skeleton: every pose is a flat record of numbers, so any two blend field by field.

export interface Rig {
  hx: number; hy: number; hr: number;
  cx: number; cy: number; cr: number;
  ax: number; ay: number; ar: number;
  nx: number; ny: number;
  fnx: number; fny: number; ffx: number; ffy: number;
  bnx: number; bny: number; bfx: number; bfy: number;
  tx: number; ty: number; ta: number; tc: number; tl: number; tw: number;
  front: number; back: number;
  flipHead: number; bellyUp: number; tailFront: number;
}

export const RIG_FIELDS: readonly (keyof Rig)[] = [
  'hx', 'hy', 'hr', 'cx', 'cy', 'cr', 'ax', 'ay', 'ar', 'nx', 'ny',
  'fnx', 'fny', 'ffx', 'ffy', 'bnx', 'bny', 'bfx', 'bfy',
  'tx', 'ty', 'ta', 'tc', 'tl', 'tw', 'front', 'back', 'flipHead', 'bellyUp', 'tailFront',
];

export type PoseName =
  | 'sit' | 'stand' | 'run' | 'crouch' | 'loaf' | 'sleep' | 'stretch'
  | 'leap' | 'fall' | 'land' | 'dangle' | 'arched' | 'beg' | 'roll';

export type VariantName =
  | 'lick' | 'wash' | 'swat' | 'kneadA' | 'kneadB' | 'wave' | 'proud' | 'eat' | 'rollA' | 'rollB'
  | 'kickA' | 'kickB' | 'scratchA' | 'scratchB' | 'digA' | 'digB' | 'reach' | 'rumpUp';

type Row = [number, number, number, number, number, number, number, number, number, number, number, number, number, number, number, number, number, number, number, number, number, number];

// Columns: hx hy hr | cx cy cr | nx ny | fnx fny | ffx ffy | bnx bny | bfx bfy | tx ty ta tc tl tw
const TABLE: Record<PoseName, [Row, Partial<Rig>?]> = {
  sit: [[-2.5, 3.6, 3.6, 1.4, 7.2, 2.9, 2.4, 9.4, 2.6, 0, 1, 0, -0.6, 0, -3.4, 0, -5.2, 1.2, 185, -9, 9, 1]],
  stand: [[-4.6, 6.6, 3, 3.6, 7, 3.2, 6, 8.6, 4.6, 0, 2.6, 0, -3.8, 0, -5.8, 0, -7.2, 8, 125, -7, 9, 1]],
  run: [[-5.4, 6.4, 2.9, 4.4, 6.8, 3, 7, 8.2, 5.4, 0, 3.6, 0, -4.8, 0, -6.4, 0, -8, 7.4, 170, -3, 9, 1]],
  crouch: [[-4.2, 4, 3.1, 3.4, 3, 2.8, 6.2, 4.2, 6.2, 0, 5, 0, -2.6, 0, -4.8, 0, -7, 4.6, 178, 1, 9, 1]],
  loaf: [[-3, 3.3, 3.4, 2.6, 3.3, 3.2, 4.2, 4.6, 3.6, 0, 1.6, 0, -2, 0, -4, 0, -5.8, 0.9, -15, 4, 10, 1], { front: 0, back: 0, tailFront: 1 }],
  sleep: [[-2.8, 3.1, 3.4, 2.2, 2.9, 3.1, 3.6, 2.2, 3.2, 0, 1.2, 0, -1.8, 0, -3.8, 0, -5.6, 0.9, -12, 5, 11, 1], { front: 0, back: 0, tailFront: 1 }],
  stretch: [[-4.6, 6.8, 3, 3, 3, 2.7, 4.8, 4.2, 11.6, 0, 10.4, 0, -4, 0, -5.8, 0, -7, 9, 95, -4, 9, 1]],
  leap: [[-5, 7.2, 2.8, 4.2, 8.6, 3, 6.8, 10.6, 10.6, 10.4, 9.6, 8.8, -10, 4.4, -9, 3.4, -7.6, 7.6, 195, 2, 9, 1]],
  fall: [[-3.6, 7.4, 3, 3.2, 7.8, 3.1, 5.4, 10, 5.6, 1, 3.4, 0.4, -4.6, 0.6, -6.4, 1.2, -6.4, 8.6, 120, -6, 9, 1]],
  land: [[-4.6, 4.8, 3.3, 3.6, 5.2, 3.4, 6, 6.8, 5, 0, 2.8, 0, -3.6, 0, -6.2, 0, -7.4, 5.6, 150, -6, 9, 1]],
  dangle: [[0, 6.8, 3, 0, 12.4, 2.8, 0, 14.4, 3.4, 8.4, -3, 8.6, 2.6, 1.2, -2.4, 1.4, 0, 4, 270, 3, 8, 1]],
  arched: [[-4, 7.4, 3, 3.4, 7.4, 3, 6, 9, 4.2, 0, 2.8, 0, -3.8, 0, -5.2, 0, -6.8, 9.4, 92, -1, 8, 1.7], { ax: -0.4, ay: 10.2, ar: 3.4 }],
  beg: [[-1.2, 3.8, 3.3, 0.4, 10, 2.8, 1, 12.4, 4.4, 9.6, 3.2, 9, 0.6, 0, -2.2, 0, -4.4, 1.4, 182, -10, 9, 1]],
  roll: [[-4, 3.2, 3, 2.6, 3.2, 3, 6.6, 8.6, 4, 9.2, 2.4, 8.2, -3.2, 8.6, -5.2, 7.6, -6.8, 2, 190, -8, 9, 1], { flipHead: 1, bellyUp: 1 }],
};

function rigOf([row, flags]: [Row, Partial<Rig>?]): Rig {
  const [hx, hy, hr, cx, cy, cr, nx, ny, fnx, fny, ffx, ffy, bnx, bny, bfx, bfy, tx, ty, ta, tc, tl, tw] = row;
  return {
    hx, hy, hr, cx, cy, cr, ax: 0, ay: 0, ar: 0, nx, ny, fnx, fny, ffx, ffy, bnx, bny, bfx, bfy,
    tx, ty, ta, tc, tl, tw, front: 1, back: 1, flipHead: 0, bellyUp: 0, tailFront: 0,
    ...flags,
  };
}

export const POSES: Readonly<Record<PoseName, Readonly<Rig>>> = Object.fromEntries(
  Object.entries(TABLE).map(([name, entry]) => [name, Object.freeze(rigOf(entry))]),
) as Record<PoseName, Rig>;

const VARIANT_TABLE: Record<VariantName, [PoseName, Partial<Rig>]> = {
  lick: ['sit', { fnx: 3.6, fny: 8.4, ffx: 1 }],
  wash: ['sit', { fnx: 4.4, fny: 10.8, ffx: 1 }],
  swat: ['sit', { fnx: 7.8, fny: 6.8 }],
  kneadA: ['loaf', { front: 1, fnx: 5.4, fny: 0, ffx: 3.6, ffy: 1.3 }],
  kneadB: ['loaf', { front: 1, fnx: 5.4, fny: 1.3, ffx: 3.6, ffy: 0 }],
  wave: ['beg', { fnx: 5, fny: 13.4 }],
  proud: ['sit', { cy: 7.7, cr: 3.1, ny: 10 }],
  eat: ['crouch', { nx: 6.6, ny: 2.8 }],
  rollA: ['roll', { fnx: 4.6, fny: 9.8, bnx: -3, bny: 9.4 }],
  rollB: ['roll', { fnx: 3.4, fny: 8.6, bnx: -4, bny: 8.2 }],
  kickA: ['roll', { fnx: 5.4, fny: 10.6, bnx: -1.2, bny: 10.4 }],
  kickB: ['roll', { fnx: 4, fny: 9, bnx: -2.4, bny: 7.6 }],
  scratchA: ['stretch', { fnx: 12.6, fny: 0.8, ffx: 9.8, ffy: 0 }],
  scratchB: ['stretch', { fnx: 10.8, fny: 0, ffx: 11.6, ffy: 0.8 }],
  digA: ['crouch', { fnx: 7.6, fny: 1.6 }],
  digB: ['crouch', { fnx: 5, fny: 0 }],
  reach: ['beg', { fnx: 5.6, fny: 14.6 }],
  rumpUp: ['stand', { hy: 7.6, ty: 9.4, ta: 95, tc: -4 }],
};

export const VARIANTS: Readonly<Record<VariantName, Readonly<Rig>>> = Object.fromEntries(
  Object.entries(VARIANT_TABLE).map(([name, [base, fields]]) => [name, Object.freeze({ ...POSES[base], ...fields })]),
) as Record<VariantName, Rig>;

export function isPoseName(name: string): name is PoseName {
  return Object.prototype.hasOwnProperty.call(POSES, name);
}

export function isVariantName(name: string): name is VariantName {
  return Object.prototype.hasOwnProperty.call(VARIANTS, name);
}

export function copyRig(rig: Readonly<Rig>, out?: Rig): Rig {
  return Object.assign(out ?? ({} as Rig), rig);
}

export function blendRig(from: Readonly<Rig>, to: Readonly<Rig>, t: number, out: Rig): Rig {
  for (const field of RIG_FIELDS) out[field] = from[field] + (to[field] - from[field]) * t;
  return out;
}

// The blend's progress curve: fast at first, settling into the new pose.
export function easeOut(a: number): number {
  return 1 - (1 - a) * (1 - a);
}
