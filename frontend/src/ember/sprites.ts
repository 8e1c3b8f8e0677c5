// Ember's pixel kit: colour keys, letter grids, the one-pixel outline, and the cat drawn afresh each
// frame from her rig and face into a 40 × 34 RGBA buffer. Nothing here needs a canvas; the renderer
// only hands the finished buffer to one.
import type { Rig } from './poses';

export const SPRITE_W = 40;
export const SPRITE_H = 34;

const PALETTE_HEX: Record<string, string> = {
  o: '#0b0b0f', F: '#ffb565', f: '#ec7d2d', D: '#b4521d', d: '#93421a', w: '#fff1df',
  W: '#e3c6aa', i: '#f0909c', p: '#ff8fa3', h: '#ffffff', b: '#ff9aab', t: '#ff6f8a',
  e: '#0b0b0f', r: '#ff4d6d', R: '#ffa3b5', y: '#ffd25c', Y: '#fff3b0', n: '#7cc8ff',
  N: '#d4efff', z: '#c9d3ff', c: '#55e0d8', C: '#c8fffa', k: '#78c6ff', a: '#ff5a4d',
  g: '#a9afba', G: '#7ccf4f', E: '#4f9b34', m: '#9a6534', M: '#6d4521', s: '#8ed0f5',
  S: '#4f97c9', u: '#ffffff', l: '#d7f36b', L: '#fdffd0', v: '#b48cf2', V: '#e2d0ff',
};

export const PALETTE: Readonly<Record<string, string>> = Object.freeze({ ...PALETTE_HEX });

const EMPTY = 0;
// A cell waiting to become outline; never a letter, so it cannot collide with a colour key.
const MARK = 1;
const O = 'o'.charCodeAt(0);
const E = 'e'.charCodeAt(0);

// RGB per character code; keys outside the palette take the outline's colour.
const RGB = new Uint8Array(256 * 3);
{
  const hex = (value: string) => [1, 3, 5].map((at) => parseInt(value.slice(at, at + 2), 16));
  const fallback = hex(PALETTE_HEX.o);
  for (let code = 0; code < 256; code++) RGB.set(fallback, code * 3);
  for (const [key, value] of Object.entries(PALETTE_HEX)) RGB.set(hex(value), key.charCodeAt(0) * 3);
}

export function colourOf(key: string): string {
  return PALETTE_HEX[key] ?? PALETTE_HEX.o;
}

export class PixelGrid {
  readonly cells: Uint8Array;

  constructor(readonly w: number, readonly h: number) {
    this.cells = new Uint8Array(w * h);
  }

  // The colour key at a cell; '' for an empty cell or one outside the grid.
  get(c: number, r: number): string {
    const code = this.code(c, r);
    return code === EMPTY ? '' : code === MARK ? 'o' : String.fromCharCode(code);
  }

  code(c: number, r: number): number {
    if (c < 0 || r < 0 || c >= this.w || r >= this.h) return EMPTY;
    return this.cells[r * this.w + c];
  }

  set(c: number, r: number, key: string): void {
    this.put(c, r, key ? key.charCodeAt(0) & 0xff : EMPTY);
  }

  put(c: number, r: number, code: number): void {
    if (c < 0 || r < 0 || c >= this.w || r >= this.h) return;
    this.cells[r * this.w + c] = code;
  }

  clear(): void {
    this.cells.fill(EMPTY);
  }

  // Rows of keys with '.' for empty cells, for tests and debugging.
  toRows(): string[] {
    const rows: string[] = [];
    for (let r = 0; r < this.h; r++) {
      let row = '';
      for (let c = 0; c < this.w; c++) row += this.get(c, r) || '.';
      rows.push(row);
    }
    return rows;
  }
}

const castsOutline = (code: number) => code !== EMPTY && code !== O && code !== E && code !== MARK;

// Gives the layer's shapes a one-pixel outline and copies the layer over the frame. The layer is
// written (the marks), so callers clear it before reuse.
export function compositeOutlined(frame: PixelGrid, layer: PixelGrid): void {
  const { w, h, cells } = layer;
  for (let r = 0; r < h; r++) {
    for (let c = 0; c < w; c++) {
      const at = r * w + c;
      if (cells[at] !== EMPTY) continue;
      if (
        (c > 0 && castsOutline(cells[at - 1])) ||
        (c < w - 1 && castsOutline(cells[at + 1])) ||
        (r > 0 && castsOutline(cells[at - w])) ||
        (r < h - 1 && castsOutline(cells[at + w]))
      ) {
        cells[at] = MARK;
      }
    }
  }
  for (let r = 0; r < h; r++) {
    for (let c = 0; c < w; c++) {
      const code = cells[r * w + c];
      if (code !== EMPTY) frame.put(c, r, code === MARK ? O : code);
    }
  }
}

export function stampRows(grid: PixelGrid, rows: readonly string[], x: number, y: number, flipVertical = false): void {
  const n = rows.length;
  for (let d = 0; d < n; d++) {
    const row = rows[flipVertical ? n - 1 - d : d];
    for (let k = 0; k < row.length; k++) {
      const key = row[k];
      if (key !== '.') grid.set(x + k, y + d, key);
    }
  }
}

// Writes the layer's cells without outlining them.
export function copyOver(frame: PixelGrid, layer: PixelGrid): void {
  const { w, h, cells } = layer;
  for (let r = 0; r < h; r++) {
    for (let c = 0; c < w; c++) {
      const code = cells[r * w + c];
      if (code !== EMPTY) frame.put(c, r, code === MARK ? O : code);
    }
  }
}

// Paints a grid into RGBA (empty cells transparent), optionally mirrored left to right.
export function gridToRgba(grid: PixelGrid, out?: Uint8ClampedArray, mirror = false): Uint8ClampedArray {
  const { w, h, cells } = grid;
  const pixels = out ?? new Uint8ClampedArray(w * h * 4);
  for (let r = 0; r < h; r++) {
    for (let c = 0; c < w; c++) {
      const code = cells[r * w + (mirror ? w - 1 - c : c)];
      const at = (r * w + c) * 4;
      if (code === EMPTY) {
        pixels[at] = pixels[at + 1] = pixels[at + 2] = pixels[at + 3] = 0;
      } else {
        const from = (code === MARK ? O : code) * 3;
        pixels[at] = RGB[from];
        pixels[at + 1] = RGB[from + 1];
        pixels[at + 2] = RGB[from + 2];
        pixels[at + 3] = 255;
      }
    }
  }
  return pixels;
}

// ---- Face ----

export type Eyes = 'open' | 'closed' | 'sleepy' | 'happy' | 'wide' | 'angry' | 'sad' | 'dizzy' | 'love' | 'focus';
export type Mouth = 'smile' | 'open' | 'yawn' | 'blep' | 'flat' | 'chew';
export type Ears = 'up' | 'perk' | 'flat' | 'twitchL' | 'twitchR';

export interface FaceState {
  eyes: Eyes;
  mouth: Mouth;
  ears: Ears;
  blush: boolean;
  lookX: number;
  lookY: number;
}

export interface TailWave {
  time: number;
  speed: number;
  amp: number;
  tipOnly: number;
}

export interface DrawRequest {
  rig: Rig;
  face: FaceState;
  tail: TailWave;
  headDx: number;
  headDy: number;
  facing: number;
}

export const HEAD_ROWS = [
  '...........', '...........', '.fffffffff.', '.ffFDFDFff.', '.fffffffff.',
  '.fffffffff.', '.ffwwpwwff.', '.fwwwwwwwf.', '..fwwwwwf..',
];
export const HAT_ROWS = ['.........uu', '.......rruu', '.....rRrr..', '....rrrrr..', '..uuuuuuuu.'];

type Put = (c: number, r: number, key?: string) => void;

function uprightEar(put: Put, c: number, tip: boolean): void {
  put(c, 0, 'f');
  if (tip) put(c, -1, 'f');
  put(c - 1, 1, 'f');
  put(c, 1, 'i');
  put(c + 1, 1, 'f');
}

function drawEars(put: Put, ears: string): void {
  const flatLeft = () => { put(1, 1, 'f'); put(2, 1, 'i'); put(0, 2, 'f'); };
  const flatRight = () => { put(9, 1, 'f'); put(8, 1, 'i'); put(10, 2, 'f'); };
  switch (ears) {
    case 'flat': flatLeft(); flatRight(); break;
    case 'twitchL': flatLeft(); uprightEar(put, 7, false); break;
    case 'twitchR': uprightEar(put, 3, false); flatRight(); break;
    case 'perk': uprightEar(put, 3, true); uprightEar(put, 7, true); break;
    default: uprightEar(put, 3, false); uprightEar(put, 7, false);
  }
}

function drawEyes(put: Put, face: FaceState): void {
  const s = Math.max(-1, Math.min(1, Math.round(face.lookX)));
  const L = 3 + s;
  const R = 6 + s;
  const p = face.lookY < -0.5 ? 3 : 4;
  switch (face.eyes) {
    case 'focus':
      for (const c of [L, R]) { put(c, p); put(c + 1, p); put(c, p + 1); put(c + 1, p + 1); }
      break;
    case 'closed':
      for (const c of [L, R]) { put(c, 5); put(c + 1, 5); }
      break;
    case 'wide':
      for (const c of [L, R]) { put(c, 3, 'h'); put(c + 1, 3); put(c, 4); put(c + 1, 4); put(c, 5); put(c + 1, 5); }
      break;
    case 'sleepy':
      for (const c of [3, 6]) { put(c, 4, 'D'); put(c + 1, 4, 'D'); put(c, 5); put(c + 1, 5); }
      break;
    case 'happy':
      for (const c of [2, 6]) { put(c, 5); put(c + 1, 4); put(c + 2, 5); }
      break;
    case 'angry':
      put(3, 4); put(3, 5); put(4, 5); put(7, 4); put(7, 5); put(6, 5);
      break;
    case 'sad':
      put(4, 4); put(3, 5); put(4, 5); put(6, 4); put(6, 5); put(7, 5); put(3, 6, 'k');
      break;
    case 'dizzy':
      for (const c of [2, 6]) { put(c, 3); put(c + 2, 3); put(c + 1, 4); put(c, 5); put(c + 2, 5); }
      break;
    case 'love':
      for (const c of [2, 6]) {
        put(c, 3, 'r'); put(c + 2, 3, 'r'); put(c, 4, 'r'); put(c + 1, 4, 'r'); put(c + 2, 4, 'r'); put(c + 1, 5, 'r');
      }
      break;
    default:
      for (const c of [L, R]) { put(c, p, 'h'); put(c + 1, p); put(c, p + 1); put(c + 1, p + 1); }
  }
}

function drawMouth(put: Put, mouth: string): void {
  switch (mouth) {
    case 'open': put(4, 7); put(5, 7, 't'); put(6, 7); put(5, 8); break;
    case 'yawn': put(4, 7); put(5, 7, 't'); put(6, 7); put(4, 8); put(5, 8, 't'); put(6, 8); break;
    case 'blep': put(4, 7); put(6, 7); put(5, 8, 't'); break;
    case 'flat': put(4, 7); put(5, 7); put(6, 7); break;
    case 'chew': put(4, 7); put(5, 7); put(6, 7); put(5, 8); break;
    default: put(4, 7); put(6, 7);
  }
}

// The head block's top-left lies at column x, row y + 1.
export function drawHead(frame: PixelGrid, scratch: PixelGrid, x: number, y: number, face: FaceState, flipped: boolean, hat: boolean): void {
  scratch.clear();
  stampRows(scratch, HEAD_ROWS, x, y + 1);
  const put: Put = (c, r, key = 'e') => scratch.set(x + c, y + 1 + r, key);
  drawEars(put, face.ears);
  drawEyes(put, face);
  drawMouth(put, face.mouth);
  if (face.blush) { put(2, 6, 'b'); put(8, 6, 'b'); }
  if (hat && !flipped) stampRows(scratch, HAT_ROWS, x, y - 2);
  if (flipped) {
    for (let k = 0; k <= 5; k++) {
      const top = y - 1 + k;
      const bottom = y + 10 - k;
      for (let c = x - 1; c <= x + 11; c++) {
        const upper = scratch.code(c, top);
        scratch.put(c, top, scratch.code(c, bottom));
        scratch.put(c, bottom, upper);
      }
    }
  }
  compositeOutlined(frame, scratch);
}

// ---- Shapes in rig space ----

export interface Point {
  x: number;
  y: number;
}

const column = (x: number) => x + 19.5;
const row = (y: number) => 33 - y;

// Visits the grid cells of a rig-space box widened by one cell, with each cell's centre in rig space.
function visitBox(grid: PixelGrid, xmin: number, ymin: number, xmax: number, ymax: number, visit: (c: number, r: number, px: number, py: number) => void): void {
  const c0 = Math.max(0, Math.floor(column(xmin) - 1));
  const c1 = Math.min(grid.w - 1, Math.ceil(column(xmax) + 1));
  const r0 = Math.max(0, Math.floor(row(ymax) - 1));
  const r1 = Math.min(grid.h - 1, Math.ceil(row(ymin) + 1));
  for (let r = r0; r <= r1; r++) {
    for (let c = c0; c <= c1; c++) visit(c, r, c + 0.5 - 20, 33 - r);
  }
}

// Position of the point nearest to P along A–B, as a fraction of the segment.
function segmentT(px: number, py: number, ax: number, ay: number, bx: number, by: number): number {
  const dx = bx - ax;
  const dy = by - ay;
  const len2 = dx * dx + dy * dy;
  if (len2 === 0) return 0;
  return Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / len2));
}

function segmentDistance(px: number, py: number, ax: number, ay: number, bx: number, by: number, t: number): number {
  const dx = px - (ax + t * (bx - ax));
  const dy = py - (ay + t * (by - ay));
  return Math.sqrt(dx * dx + dy * dy);
}

const distance = (ax: number, ay: number, bx: number, by: number) => Math.sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));

function capsule(grid: PixelGrid, a: Point, b: Point, radius: number, paint: (c: number, r: number, px: number, py: number) => void): void {
  visitBox(grid, Math.min(a.x, b.x) - radius, Math.min(a.y, b.y) - radius, Math.max(a.x, b.x) + radius, Math.max(a.y, b.y) + radius, (c, r, px, py) => {
    const t = segmentT(px, py, a.x, a.y, b.x, b.y);
    if (segmentDistance(px, py, a.x, a.y, b.x, b.y, t) <= radius) paint(c, r, px, py);
  });
}

export function drawLimb(grid: PixelGrid, a: Point, b: Point, leg: string, paw: string): void {
  const legCode = leg.charCodeAt(0);
  const pawCode = paw.charCodeAt(0);
  visitBox(grid, Math.min(a.x, b.x) - 1.5, Math.min(a.y, b.y) - 1.5, Math.max(a.x, b.x) + 1.5, Math.max(a.y, b.y) + 1.5, (c, r, px, py) => {
    const t = segmentT(px, py, a.x, a.y, b.x, b.y);
    if (segmentDistance(px, py, a.x, a.y, b.x, b.y, t) > 0.95) return;
    grid.put(c, r, distance(px, py, b.x, b.y) <= 1.15 ? pawCode : legCode);
  });
}

const F_CODE = 'f'.charCodeAt(0);
const W_CODE = 'w'.charCodeAt(0);
const D_CODE = 'D'.charCodeAt(0);
const HIGHLIGHT_CODE = 'F'.charCodeAt(0);
const shadeCopy = new Uint8Array(SPRITE_W * SPRITE_H);

export function drawBody(grid: PixelGrid, rig: Rig): void {
  const { hx, hy, hr, cx, cy, cr, ax, ay, ar } = rig;
  const m = Math.max(hr, cr, ar) + 1;
  const xmin = Math.min(hx, cx) - m;
  const ymin = Math.min(hy, cy) - m;
  const xmax = Math.max(hx, cx) + m;
  const ymax = Math.max(hy, cy, ay + ar) + m;
  const length = distance(cx, cy, hx, hy);
  const arch = ar > 0.2;
  const bellyUp = rig.bellyUp > 0.5;
  visitBox(grid, xmin, ymin, xmax, ymax, (c, r, px, py) => {
    const t = segmentT(px, py, hx, hy, cx, cy);
    const z = segmentDistance(px, py, hx, hy, cx, cy, t);
    const q = hr + (cr - hr) * t;
    const inArch = arch && distance(px, py, ax, ay) <= ar;
    if (z > q && !inArch) return;
    const spineY = hy + (cy - hy) * t;
    const spineX = hx + (cx - hx) * t;
    let code: number;
    if (bellyUp) code = py > spineY + 0.3 ? W_CODE : F_CODE;
    else if (t > 0.55 && px > spineX - 0.4 && py < spineY + 0.6) code = W_CODE;
    else if (py > spineY + 0.25 * q && Math.floor(t * length + 0.5) % 3 === 1) code = D_CODE;
    else code = F_CODE;
    grid.put(c, r, code);
  });
  // Shading is judged on the filled layer, before any cell changes.
  const copy = grid.cells.length === shadeCopy.length ? shadeCopy : new Uint8Array(grid.cells.length);
  copy.set(grid.cells);
  const middle = column(hx + (cx - hx) * 0.5);
  const { w, h } = grid;
  visitBox(grid, xmin, ymin, xmax, ymax, (c, r) => {
    const at = r * w + c;
    if (copy[at] !== F_CODE) return;
    if (r > 0 && copy[at - w] === EMPTY) grid.put(c, r, HIGHLIGHT_CODE);
    else if (r < h - 1 && copy[at + w] === EMPTY && c < middle) grid.put(c, r, D_CODE);
  });
}

export function drawTail(grid: PixelGrid, rig: Rig, tail: TailWave): void {
  const n = Math.max(3, Math.round(rig.tl));
  let from: Point = { x: rig.tx, y: rig.ty };
  let heading = rig.ta;
  for (let k = 1; k <= n; k++) {
    const v = k / n;
    const weight = tail.tipOnly > 0.5 ? Math.max(0, v - 0.6) * 2.5 : v;
    heading += rig.tc + Math.sin(tail.time * tail.speed - 0.6 * k) * tail.amp * weight * 0.35;
    const rad = (heading * Math.PI) / 180;
    const to: Point = { x: from.x + 1.05 * Math.cos(rad), y: from.y + 1.05 * Math.sin(rad) };
    const radius = 0.95 * rig.tw * (k > n - 2 ? 0.8 : 1);
    const code = k >= n - 1 || k % 3 === 2 ? D_CODE : F_CODE;
    capsule(grid, from, to, radius, (c, r) => grid.put(c, r, code));
    from = to;
  }
}

// Composes whole cat frames into one reused RGBA buffer.
export class CatPainter {
  readonly frame = new PixelGrid(SPRITE_W, SPRITE_H);
  readonly scratch = new PixelGrid(SPRITE_W, SPRITE_H);
  readonly pixels = new Uint8ClampedArray(SPRITE_W * SPRITE_H * 4);
  hat = false;

  paint(request: DrawRequest): Uint8ClampedArray {
    const { rig, tail } = request;
    const { frame, scratch } = this;
    frame.clear();
    const drawTailLayer = () => {
      scratch.clear();
      drawTail(scratch, rig, tail);
      compositeOutlined(frame, scratch);
    };
    if (rig.tailFront < 0.5) drawTailLayer();
    scratch.clear();
    if (rig.front > 0.5) drawLimb(scratch, { x: rig.cx - 0.5, y: rig.cy - 0.6 }, { x: rig.ffx, y: rig.ffy }, 'd', 'W');
    if (rig.back > 0.5) drawLimb(scratch, { x: rig.hx - 0.3, y: rig.hy - 0.6 }, { x: rig.bfx, y: rig.bfy }, 'd', 'W');
    compositeOutlined(frame, scratch);
    scratch.clear();
    drawBody(scratch, rig);
    compositeOutlined(frame, scratch);
    scratch.clear();
    if (rig.front > 0.5) drawLimb(scratch, { x: rig.cx + 0.7, y: rig.cy - 0.6 }, { x: rig.fnx, y: rig.fny }, 'f', 'w');
    if (rig.back > 0.5) drawLimb(scratch, { x: rig.hx + 0.9, y: rig.hy - 0.6 }, { x: rig.bnx, y: rig.bny }, 'f', 'w');
    compositeOutlined(frame, scratch);
    if (rig.tailFront >= 0.5) drawTailLayer();

    // The frame is drawn facing right and mirrored at the end, so world directions flip here.
    const mirrored = request.facing === -1;
    const face = mirrored ? { ...request.face, lookX: -request.face.lookX } : request.face;
    const headDx = mirrored ? -request.headDx : request.headDx;
    const flipped = rig.flipHead > 0.5;
    const anchorCol = Math.round(rig.nx + 19.5 - 5 + headDx);
    const anchorRow = (flipped ? Math.round(33 - rig.ny) : Math.round(33 - rig.ny - 9)) + request.headDy;
    drawHead(frame, scratch, anchorCol, anchorRow, face, flipped, this.hat);

    return gridToRgba(frame, this.pixels, mirrored);
  }
}

// Puts painted frames into the sprite canvas; the only part of the drawing that touches it.
export class EmberRenderer {
  readonly painter = new CatPainter();
  private readonly image: ImageData;

  constructor(readonly ctx: CanvasRenderingContext2D) {
    this.image = new ImageData(this.painter.pixels, SPRITE_W, SPRITE_H);
  }

  get hat(): boolean {
    return this.painter.hat;
  }

  set hat(value: boolean) {
    this.painter.hat = value;
  }

  get frame(): PixelGrid {
    return this.painter.frame;
  }

  get scratch(): PixelGrid {
    return this.painter.scratch;
  }

  // The pixels last handed to the canvas: an unchanged frame is not uploaded again, so that a cat
  // at rest (whose breathing rarely moves a whole pixel) costs the page no repaint.
  private shown: Uint32Array | null = null;

  draw(request: DrawRequest): void {
    this.painter.paint(request);
    const pixels = this.painter.pixels;
    const now = new Uint32Array(pixels.buffer, pixels.byteOffset, pixels.byteLength >> 2);
    if (this.shown && this.shown.length === now.length && this.shown.every((v, i) => v === now[i])) return;
    if (!this.shown || this.shown.length !== now.length) this.shown = new Uint32Array(now.length);
    this.shown.set(now);
    this.ctx.putImageData(this.image, 0, 0);
  }
}
