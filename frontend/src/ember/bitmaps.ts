// Letter bitmaps of Ember's emotes, particles and toys, baked once per page into PNG data URLs.
import { PixelGrid, compositeOutlined, copyOver, gridToRgba, stampRows } from './sprites';

export const EMOTES = {
  heart: ['.rr.rr.', 'rRrrrrr', 'rrrrrrr', '.rrrrr.', '..rrr..', '...r...'],
  exclaim: ['yy', 'yy', 'yy', 'yy', '..', 'yy'],
  question: ['.yyy.', 'yY.yy', '...yy', '..yy.', '.....', '..yy.'],
  note: ['..nnnn', '..nNNn', '..n..n', 'nnn.nn', 'nnn.nn'],
  zzz: ['zzzz', '..z.', '.z..', 'zzzz'],
  sparkle: ['...y...', '...Y...', '.yyYyy.', 'yYYuYYy', '.yyYyy.', '...Y...', '...y...'],
  anger: ['aa.aa', 'a...a', '.....', 'a...a', 'aa.aa'],
  sweat: ['..k', '.kk', 'kNk', 'kkk', '.k.'],
  dots: ['g.g.g'],
  fish: ['....s..', '.sssS.s', 'sSuSssS', 'ssssS.s', '.sss...'],
  diamond: ['.ccc.', 'cCCcc', 'cCccc', '.ccc.', '..c..'],
  star: ['..y..', '.yYy.', 'yYuYy', '.yYy.', '.y.y.'],
  bulb: ['.yyy.', 'yYYYy', 'yYuYy', '.yyy.', '.ggg.', '..g..'],
  shield: ['nnnnn', 'nNNNn', 'nNnNn', '.nnn.', '..n..'],
  cloud: ['..zz..', '.zzzz.', 'zzNzzz', 'zzzzzz'],
  pickaxe: ['ccccc.', '...cm.', '..m.c.', '.m....', 'm.....'],
} as const satisfies Record<string, readonly string[]>;

export const PARTICLES = {
  heart: ['r.r', 'rrr', '.r.'],
  dust: ['.g.', 'ggg', '.g.'],
  spark: ['.y.', 'yYy', '.y.'],
  z: ['zzz', '.z.', 'zzz'],
  tuft: ['F', 'f'],
  note: ['.nn', '.n.', 'nn.'],
  crumb: ['s'],
  glow: ['.l.', 'lLl', '.l.'],
  star: ['.y.', 'yYy', '.y.'],
} as const satisfies Record<string, readonly string[]>;

export const TOYS = {
  block: ['GGGGGGGG', 'GEGGGEGG', 'EGmEGGmE', 'mmMmmmMm', 'mMmmmMmm', 'mmmMmmmm', 'MmmmmMmm', 'mMmmmmmM'],
  yarn: ['.vvv.', 'vVvVv', 'vvVvv', 'vVvVv', '.vvv.'],
  butterflyA: ['n...n', 'NnyNn', '.nyn.', 'NnyNn', 'n...n'],
  butterflyB: ['.....', '.nyn.', '.NyN.', '.nyn.', '.....'],
  firefly: ['.l.', 'lLl', '.l.'],
  fish: ['....s..', '.sssS.s', 'sSuSssS', 'ssssS.s', '.sss...'],
  box: ['W..............W', 'WWWWWWWWWWWWWWWW', 'mmmmmmmyymmmmmmm', 'mmmmmmmyymmmmmmm', 'mMmmmmmyymmmmmMm', 'MMMMMMMMMMMMMMMM'],
  gem: ['.ccc.', 'cCCcc', 'cCccc', '.ccc.', '..c..'],
  flower: ['.r.', 'rYr', '.r.', '.G.', 'GG.'],
} as const satisfies Record<string, readonly string[]>;

export type EmoteName = keyof typeof EMOTES;
export type ParticleName = keyof typeof PARTICLES;
export type ToyName = keyof typeof TOYS;

export interface SpriteImage {
  url: string;
  w: number;
  h: number;
}

const widest = (rows: readonly string[]) => rows.reduce((most, row) => Math.max(most, row.length), 0);

export function bakeGrid(rows: readonly string[], outlined: boolean, pad = 1): PixelGrid {
  const w = widest(rows) + 2 * pad;
  const h = rows.length + 2 * pad;
  const layer = new PixelGrid(w, h);
  stampRows(layer, rows, pad, pad);
  if (!outlined) return layer;
  const grid = new PixelGrid(w, h);
  compositeOutlined(grid, layer);
  return grid;
}

// The speech bubble with its tail, the emote centred inside it.
export function emoteGrid(rows: readonly string[]): PixelGrid {
  const a = widest(rows);
  const b = rows.length;
  const W = Math.max(9, a + 4);
  const H = Math.max(8, b + 4);
  const bubble: string[] = [];
  for (let r = 0; r < H; r++) {
    const corner = r === 0 || r === H - 1;
    bubble.push(corner ? `.${'u'.repeat(W - 2)}.` : 'u'.repeat(W));
  }
  bubble.push(`..uu${'.'.repeat(W - 4)}`, `..u${'.'.repeat(W - 3)}`);
  const layer = new PixelGrid(W + 2, H + 4);
  stampRows(layer, bubble, 1, 1);
  const grid = new PixelGrid(W + 2, H + 4);
  compositeOutlined(grid, layer);
  const emote = new PixelGrid(W + 2, H + 4);
  stampRows(emote, rows, 1 + Math.floor((W - a) / 2), 1 + Math.floor((H - b) / 2));
  copyOver(grid, emote);
  return grid;
}

export function particleGrid(name: ParticleName): PixelGrid {
  if (name === 'crumb') return bakeGrid(PARTICLES.crumb, false, 1);
  if (name === 'glow') return bakeGrid(PARTICLES.glow, false, 0);
  return bakeGrid(PARTICLES[name], true, 1);
}

export function toyGrid(name: ToyName): PixelGrid {
  if (name === 'firefly') return bakeGrid(TOYS.firefly, false, 0);
  return bakeGrid(TOYS[name], true, 1);
}

// Paints a grid into a fresh canvas; one that yields no 2D context is handed out blank.
export function paintGrid(grid: PixelGrid): SpriteImage {
  const canvas = document.createElement('canvas');
  canvas.width = grid.w;
  canvas.height = grid.h;
  const ctx = canvas.getContext('2d');
  if (ctx) {
    const image = ctx.createImageData(grid.w, grid.h);
    gridToRgba(grid, image.data);
    ctx.putImageData(image, 0, 0);
  }
  return { url: canvas.toDataURL('image/png'), w: grid.w, h: grid.h };
}

const cache = new Map<string, SpriteImage>();

function cached(key: string, bake: () => PixelGrid): SpriteImage {
  let sprite = cache.get(key);
  if (!sprite) {
    sprite = paintGrid(bake());
    cache.set(key, sprite);
  }
  return sprite;
}

export function emoteSprite(name: EmoteName): SpriteImage {
  return cached(`emote:${name}`, () => emoteGrid(EMOTES[name]));
}

export function particleSprite(name: ParticleName): SpriteImage {
  return cached(`particle:${name}`, () => particleGrid(name));
}

export function toySprite(name: ToyName): SpriteImage {
  return cached(`toy:${name}`, () => toyGrid(name));
}
