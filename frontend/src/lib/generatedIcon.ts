// A small isometric landscape drawn from a 32-bit seed: the same seed always gives the same
// picture, so an icon can be shown again from its seed alone.

export type Rgb = [number, number, number];
type Shades = [string, string, string];

export interface Palette {
  name: string;
  sky: [string, string];
  light: string;
  ground: Shades;
  rock: Shades;
  foliage: Shades;
  accent: Shades;
  water: Shades;
}

// The order matters: the biome is drawn by index.
export const PALETTES: readonly Palette[] = [
  { name: 'woodland', sky: ['#102f38', '#426c70'], light: '#ffe4a3', ground: ['#99bb68', '#547846', '#375845'], rock: ['#79766b', '#566168', '#354751'], foliage: ['#b3d879', '#5caa73', '#2d7465'], accent: ['#ffe1a1', '#e4aa69', '#ad674c'], water: ['#74d9d4', '#3dacae', '#287e99'] },
  { name: 'blossom', sky: ['#302641', '#946579'], light: '#ffe1c0', ground: ['#a6b9a0', '#658e81', '#446968'], rock: ['#9b8291', '#746575', '#524961'], foliage: ['#ffd6df', '#eb9abc', '#b9659d'], accent: ['#fff0bd', '#e6ba80', '#af816b'], water: ['#afdce3', '#73abbf', '#537eae'] },
  { name: 'frost', sky: ['#1c3458', '#688fa6'], light: '#d5fff1', ground: ['#edf5ec', '#accfd7', '#769eae'], rock: ['#9ab6c4', '#7391ad', '#4b668a'], foliage: ['#b1e3dd', '#559899', '#326678'], accent: ['#faf7da', '#d4d9b5', '#8da89b'], water: ['#b1f5ed', '#70c2db', '#4689bc'] },
  { name: 'dunes', sky: ['#533754', '#c28378'], light: '#ffe7a6', ground: ['#f6d69a', '#c99969', '#a77057'], rock: ['#d5a882', '#a97560', '#794e50'], foliage: ['#b3d49a', '#6b9f87', '#42746d'], accent: ['#ffe9b6', '#d8ae77', '#ac7957'], water: ['#8de0ca', '#4ca9a2', '#357985'] },
  { name: 'crystal', sky: ['#211c49', '#645388'], light: '#f4d6ff', ground: ['#a59cce', '#71649c', '#4c477e'], rock: ['#72698d', '#534c77', '#363454'], foliage: ['#e9d7ff', '#b197e8', '#7761bc'], accent: ['#dcfffb', '#91e1ea', '#648bc5'], water: ['#d0b8ff', '#9877df', '#6251a9'] },
  { name: 'mushroom', sky: ['#15393f', '#4e7d7f'], light: '#e6ffd2', ground: ['#9ac5a1', '#558c80', '#396769'], rock: ['#8f9396', '#626f80', '#424f66'], foliage: ['#ffa6a0', '#dd687f', '#a33e69'], accent: ['#fff1c5', '#daccb0', '#a49498'], water: ['#b0e5d0', '#6fb7b0', '#448997'] },
  { name: 'ember', sky: ['#302638', '#8b514e'], light: '#ffc38f', ground: ['#777681', '#55515e', '#393747'], rock: ['#6c6372', '#4c4256', '#302b3e'], foliage: ['#c8a493', '#97767b', '#684e64'], accent: ['#fff0b0', '#ffb66b', '#e56d52'], water: ['#ffd083', '#fa935e', '#d35a52'] },
  { name: 'ruins', sky: ['#123940', '#477d83'], light: '#d5ffe6', ground: ['#b5d39b', '#709d84', '#44796f'], rock: ['#9ab7b6', '#658e98', '#436775'], foliage: ['#dbebe0', '#a1c4bb', '#6d9699'], accent: ['#fff2bd', '#d9c28f', '#ae926e'], water: ['#a8fff0', '#66d6d6', '#3895b1'] },
];

export interface Polygon {
  points: Array<[number, number]>;
  fill: string;
}

export interface Tile {
  x: number;
  y: number;
  depth: number;
  water: boolean;
  tone: number;
}

export interface Scene {
  biome: string;
  sky: [string, string];
  light: string;
  sun: { x: number; y: number; radius: number };
  stars: Array<[number, number]>;
  tiles: Tile[];
  polygons: Polygon[];
}

// 32-bit FNV-1a over the UTF-16 code units.
export function seedFromText(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619);
  }
  return hash >>> 0;
}

export function seedFromValue(value: unknown, fallback = 'profile'): number {
  return typeof value === 'number' && Number.isFinite(value) ? value >>> 0 : seedFromText(fallback);
}

// A profile's icon seed: its own when it is a number, else the hash of its id ("profile" for an
// empty id). The back end gives a copy without a seed the same hash, so its icon stays the same.
export function effectiveIconSeed(iconSeed: unknown, id: string): number {
  return seedFromValue(iconSeed, id || 'profile');
}

export function randomSeed(): number {
  const word = new Uint32Array(1);
  crypto.getRandomValues(word);
  return word[0];
}

// Mulberry32: numbers in [0, 1).
export function mulberry32(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function hexToRgb(hex: string): Rgb {
  const n = parseInt(hex.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

export function shade(hex: string, tone: number): string {
  const clamp = (v: number) => Math.max(0, Math.min(255, Math.round(v + tone)));
  return `#${hexToRgb(hex).map((v) => clamp(v).toString(16).padStart(2, '0')).join('')}`;
}

const project = (x: number, y: number, z: number): [number, number] => [128 + (x - y) * 14, 142 + (x + y) * 7 - z * 14];

class Builder {
  readonly polygons: Polygon[] = [];

  face(points: Array<[number, number, number]>, fill: string): void {
    this.polygons.push({ points: points.map(([x, y, z]) => project(x, y, z)), fill });
  }

  // Front face at y + depth, side face at x + width, top at z + height.
  box(x: number, y: number, z: number, w: number, d: number, h: number, shades: Shades, tone = 0): void {
    const [light, middle, dark] = shades.map((s) => shade(s, tone));
    this.face([[x, y + d, z], [x + w, y + d, z], [x + w, y + d, z + h], [x, y + d, z + h]], middle);
    this.face([[x + w, y, z], [x + w, y + d, z], [x + w, y + d, z + h], [x + w, y, z + h]], dark);
    this.face([[x, y, z + h], [x + w, y, z + h], [x + w, y + d, z + h], [x, y + d, z + h]], light);
  }

  quad(x: number, y: number, z: number, w: number, d: number, fill: string): void {
    this.face([[x, y, z], [x + w, y, z], [x + w, y + d, z], [x, y + d, z]], fill);
  }
}

const GROUND_TOP = 0.18;

function buildIsland(range: (a: number, b: number) => number, palette: Palette): Tile[] {
  const river = palette.name === 'ember' ? 0 : Math.floor(range(-1, 2));
  const tiles: Tile[] = [];
  for (let x = -3; x <= 3; x++) {
    for (let y = -3; y <= 3; y++) {
      const t = Math.hypot(x, y);
      if (t > 3.7 + range(-0.25, 0.25)) continue;
      const depth = 1.3 + (1 - t / 5) * 1.8 + range(-0.3, 0.3);
      const water = y >= 1 && x === river;
      tiles.push({ x, y, depth, water, tone: Math.floor(range(-8, 9)) });
    }
  }
  return tiles.sort((a, b) => a.x + a.y - (b.x + b.y));
}

function paintTiles(b: Builder, tiles: Tile[], palette: Palette, range: (a: number, b: number) => number): void {
  const at = new Set(tiles.map((tile) => `${tile.x},${tile.y}`));
  for (const tile of tiles) {
    const x = tile.x - 0.5;
    const y = tile.y - 0.5;
    const top = tile.water ? 0.06 : GROUND_TOP;
    b.box(x, y, -tile.depth, 1, 1, tile.depth - 0.5, palette.rock, tile.tone);
    b.box(x, y, -0.5, 1, 1, 0.5, palette.ground, tile.tone - 12);
    b.box(x, y, 0, 1, 1, top, tile.water ? palette.water : palette.ground, tile.tone);
    const open = { right: !at.has(`${tile.x + 1},${tile.y}`), front: !at.has(`${tile.x},${tile.y + 1}`) };
    if (open.right) b.box(x + 0.9, y, top, 0.1, 1, 0.05, palette.accent, tile.tone);
    if (open.front) b.box(x, y + 0.9, top, 1, 0.1, 0.04, palette.rock, tile.tone + 10);
    if (tile.water) {
      b.quad(x + 0.42, y + 0.08, top + 0.005, 0.16, 0.84, shade(palette.water[0], 18));
      if (open.front) {
        const fall = shade(palette.water[1], tile.tone);
        b.face([[x + 0.2, y + 1, top], [x + 0.8, y + 1, top], [x + 0.8, y + 1, -tile.depth + 0.2], [x + 0.2, y + 1, -tile.depth + 0.2]], fall);
        b.face([[x + 0.42, y + 1, top], [x + 0.58, y + 1, top], [x + 0.58, y + 1, -tile.depth + 0.2], [x + 0.42, y + 1, -tile.depth + 0.2]], shade(palette.water[0], 20));
      }
    } else {
      const px = x + range(0.12, 0.62);
      const py = y + range(0.12, 0.62);
      b.quad(px, py, top + 0.005, 0.26, 0.26, shade(palette.ground[0], 14));
    }
  }
}

type Spot = [number, number];

function tree(b: Builder, [x, y]: Spot, s: number, p: Palette, frost: boolean): void {
  b.box(x - 0.1, y - 0.1, GROUND_TOP, 0.2, 0.2, 0.7 * s, p.rock, -10);
  if (frost) {
    // Stacked tiers, narrowing upwards.
    for (let i = 0; i < 3; i++) {
      const w = (1.1 - i * 0.3) * s;
      b.box(x - w / 2, y - w / 2, GROUND_TOP + (0.5 + i * 0.45) * s, w, w, 0.4 * s, p.foliage, i * 6);
    }
    return;
  }
  const w = 1.05 * s;
  b.box(x - w / 2, y - w / 2, GROUND_TOP + 0.6 * s, w, w, 0.85 * s, p.foliage);
  b.box(x - w / 4, y - w / 4, GROUND_TOP + 1.45 * s, w / 2, w / 2, 0.35 * s, p.foliage, 8);
}

function buildFeature(b: Builder, p: Palette, draw: () => number, range: (a: number, b: number) => number): void {
  const s = range(0.94, 1.13);
  const shift = range(-0.25, 0.25);
  const spot = (x: number, y: number): Spot => [x + shift, y + shift / 2];
  switch (p.name) {
    case 'woodland':
    case 'blossom':
    case 'frost': {
      const spots = [spot(-0.9, -1.1), spot(0.9, -0.9), spot(-1.6, 0.4)];
      const count = draw() < 0.5 ? 2 : 3;
      for (const place of spots.slice(0, count)) tree(b, place, s, p, p.name === 'frost');
      break;
    }
    case 'mushroom':
      for (const [x, y, h] of [[-1, -1, 1.2], [0.9, -0.8, 0.9], [-0.2, 0.2, 0.6]] as const) {
        const [cx, cy] = spot(x, y);
        b.box(cx - 0.12, cy - 0.12, GROUND_TOP, 0.24, 0.24, h * s, p.accent);
        const w = (0.6 + h * 0.5) * s;
        b.box(cx - w / 2, cy - w / 2, GROUND_TOP + h * s, w, w, 0.28 * s, p.foliage);
        b.quad(cx - w / 4, cy - w / 4, GROUND_TOP + h * s + 0.285 * s, 0.16 * s, 0.16 * s, shade(p.accent[0], 10));
      }
      break;
    case 'crystal':
      for (const [x, y, h] of [[-0.6, -1.2, 1.9], [0.5, -0.9, 1.3], [-1.4, -0.2, 1.0], [0.1, -0.1, 0.8], [1.2, 0.1, 0.6]] as const) {
        const [cx, cy] = spot(x, y);
        const w = 0.32 * s;
        b.box(cx - w / 2, cy - w / 2, GROUND_TOP, w, w, h * s, p.foliage);
        b.box(cx - w / 4, cy - w / 4, GROUND_TOP + h * s, w / 2, w / 2, 0.3 * s, p.accent);
      }
      break;
    case 'dunes': {
      const [cx, cy] = spot(-0.5, -0.7);
      for (let i = 0; i < 4; i++) {
        const w = (2 - i * 0.5) * s;
        b.box(cx - w / 2, cy - w / 2, GROUND_TOP + i * 0.38 * s, w, w, 0.38 * s, p.accent, -i * 4);
      }
      for (const [x, y] of [[1.2, -0.6], [-1.5, 0.9]] as const) {
        const [kx, ky] = spot(x, y);
        b.box(kx - 0.1, ky - 0.1, GROUND_TOP, 0.2, 0.2, 0.9 * s, p.foliage);
        b.box(kx + 0.1, ky - 0.06, GROUND_TOP + 0.4 * s, 0.2, 0.12, 0.12, p.foliage);
        b.box(kx + 0.22, ky - 0.06, GROUND_TOP + 0.4 * s, 0.1, 0.12, 0.3 * s, p.foliage);
      }
      break;
    }
    case 'ember': {
      const [cx, cy] = spot(-0.4, -0.6);
      for (let i = 0; i < 3; i++) {
        const w = (2.4 - i * 0.65) * s;
        b.box(cx - w / 2, cy - w / 2, GROUND_TOP + i * 0.55 * s, w, w, 0.55 * s, p.rock, i * 6);
      }
      const top = GROUND_TOP + 1.65 * s;
      b.quad(cx - 0.35 * s, cy - 0.35 * s, top + 0.005, 0.7 * s, 0.7 * s, p.water[1]);
      b.quad(cx - 0.18 * s, cy - 0.18 * s, top + 0.01, 0.36 * s, 0.36 * s, p.water[0]);
      // Lava running down the front.
      b.face([[cx - 0.12, cy + 1.2 * s, GROUND_TOP], [cx + 0.12, cy + 1.2 * s, GROUND_TOP], [cx + 0.12, cy + 0.35 * s, top], [cx - 0.12, cy + 0.35 * s, top]], p.water[1]);
      for (let i = 0; i < 5; i++) {
        const [sx, sy] = project(cx + range(-0.6, 0.6), cy + range(-0.6, 0.6), top + range(0.4, 1.6));
        const r = range(1.2, 2.4);
        b.polygons.push({ points: [[sx - r, sy - r], [sx + r, sy - r], [sx + r, sy + r], [sx - r, sy + r]], fill: p.accent[i % 2] });
      }
      break;
    }
    default: {
      // Ruins: two broken pillars under a lintel, a waterfall pouring through the gate.
      const [cx, cy] = spot(-0.3, -0.9);
      const h = 1.6 * s;
      b.box(cx - 1.1, cy - 0.2, GROUND_TOP, 0.45, 0.45, h, p.rock);
      b.box(cx + 0.65, cy - 0.2, GROUND_TOP, 0.45, 0.45, h * 0.8, p.rock, -6);
      b.face([[cx - 0.35, cy + 0.2, GROUND_TOP], [cx + 0.35, cy + 0.2, GROUND_TOP], [cx + 0.35, cy + 0.2, GROUND_TOP + h], [cx - 0.35, cy + 0.2, GROUND_TOP + h]], p.water[1]);
      b.face([[cx - 0.1, cy + 0.2, GROUND_TOP], [cx + 0.1, cy + 0.2, GROUND_TOP], [cx + 0.1, cy + 0.2, GROUND_TOP + h], [cx - 0.1, cy + 0.2, GROUND_TOP + h]], p.water[0]);
      b.box(cx - 1.2, cy - 0.25, GROUND_TOP + h, 1.75, 0.55, 0.35 * s, p.rock, 8);
      b.box(cx - 1.0, cy + 0.4, GROUND_TOP, 0.35, 0.3, 0.22, p.rock, -12);
      break;
    }
  }
}

function scatter(b: Builder, tiles: Tile[], p: Palette, draw: () => number, range: (a: number, b: number) => number): void {
  const crystals = p.name === 'crystal' || p.name === 'ember';
  for (const tile of tiles) {
    if (tile.water || tile.x + tile.y <= 0.5) continue;
    if (draw() > 0.4) continue;
    if (Math.abs(tile.x) < 1.5 && tile.y < 1.4) continue;
    const x = tile.x - 0.5 + range(0.2, 0.6);
    const y = tile.y - 0.5 + range(0.2, 0.6);
    if (crystals) {
      b.box(x, y, GROUND_TOP, 0.16, 0.16, range(0.3, 0.6), p.accent);
    } else {
      const w = range(0.28, 0.4);
      b.box(x, y, GROUND_TOP, w, w, w * 0.8, p.foliage, 6);
    }
  }
}

export function buildScene(seed: number): Scene {
  const draw = mulberry32(seed);
  const range = (a: number, b: number) => a + draw() * (b - a);
  const palette = PALETTES[Math.floor(draw() * PALETTES.length)];
  const sun = { x: range(166, 197), y: range(43, 65), radius: range(15, 23) };
  const stars: Array<[number, number]> = [];
  for (let i = 0; i < 15; i++) stars.push([range(18, 238), range(18, 132)]);
  const tiles = buildIsland(range, palette);
  const builder = new Builder();
  paintTiles(builder, tiles, palette, range);
  buildFeature(builder, palette, draw, range);
  scatter(builder, tiles, palette, draw, range);
  return { biome: palette.name, sky: palette.sky, light: palette.light, sun, stars, tiles, polygons: builder.polygons };
}

export const ICON_PIXELS = 256;

export function paintScene(ctx: CanvasRenderingContext2D, scene: Scene): void {
  ctx.clearRect(0, 0, ICON_PIXELS, ICON_PIXELS);
  const sky = ctx.createLinearGradient(0, 0, 160, 256);
  sky.addColorStop(0, scene.sky[0]);
  sky.addColorStop(1, scene.sky[1]);
  ctx.fillStyle = sky;
  ctx.fillRect(0, 0, ICON_PIXELS, ICON_PIXELS);

  const glow = ctx.createRadialGradient(110, 88, 5, 128, 115, 170);
  glow.addColorStop(0, `${scene.light}24`);
  glow.addColorStop(1, `${scene.light}00`);
  ctx.fillStyle = glow;
  ctx.fillRect(0, 0, ICON_PIXELS, ICON_PIXELS);

  ctx.fillStyle = `${scene.light}90`;
  ctx.beginPath();
  ctx.arc(scene.sun.x, scene.sun.y, scene.sun.radius, 0, Math.PI * 2);
  ctx.fill();

  scene.stars.forEach(([x, y], i) => {
    const big = i % 3 === 0;
    ctx.fillStyle = `${scene.light}${big ? '90' : '40'}`;
    const size = big ? 1.8 : 1;
    ctx.fillRect(x, y, size, size);
  });

  ctx.save();
  ctx.translate(128, 222);
  ctx.scale(1, 0.22);
  const shadow = ctx.createRadialGradient(0, 0, 0, 0, 0, 88);
  shadow.addColorStop(0, '#11182760');
  shadow.addColorStop(1, '#11182700');
  ctx.fillStyle = shadow;
  ctx.beginPath();
  ctx.arc(0, 0, 88, 0, Math.PI * 2);
  ctx.fill();
  ctx.restore();

  for (const polygon of scene.polygons) {
    ctx.fillStyle = polygon.fill;
    ctx.beginPath();
    polygon.points.forEach(([x, y], i) => (i === 0 ? ctx.moveTo(x, y) : ctx.lineTo(x, y)));
    ctx.closePath();
    ctx.fill();
  }
}
