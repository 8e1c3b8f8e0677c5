// The skin editor's pixel work as plain functions over RGBA arrays: the texture layout of a skin,
// lines, the brush, the four tools, history frames and the upgrade of old 64×32 skins. The
// browser canvas only loads images and encodes PNG (canvasImage.ts).

export type ModelType = 'classic' | 'slim';
export type SkinPart = 'head' | 'body' | 'rightArm' | 'leftArm' | 'rightLeg' | 'leftLeg';
export type SkinLayer = 'base' | 'outer';
export type SkinFace = 'top' | 'bottom' | 'right' | 'front' | 'left' | 'back';
export type SkinTool = 'pencil' | 'eraser' | 'fill' | 'picker';

export const SKIN_PARTS: readonly SkinPart[] = ['head', 'body', 'rightArm', 'leftArm', 'rightLeg', 'leftLeg'];

export interface Point {
  x: number;
  y: number;
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface SkinRegion {
  part: SkinPart;
  layer: SkinLayer;
  face: SkinFace;
  rect: Rect;
}

// One picture of the editor: width × height RGBA pixels, rows top to bottom.
export interface Texture {
  width: number;
  height: number;
  data: Uint8ClampedArray;
}

// ---- texture layout ----

interface LayoutBox {
  part: SkinPart;
  layer: SkinLayer;
  u: number;
  v: number;
  w: number;
  h: number;
  d: number;
}

function layoutBoxes(modelType: ModelType): LayoutBox[] {
  const arm = modelType === 'slim' ? 3 : 4;
  const box = (part: SkinPart, layer: SkinLayer, u: number, v: number, w: number, h: number, d: number): LayoutBox => ({ part, layer, u, v, w, h, d });
  return [
    box('head', 'base', 0, 0, 8, 8, 8),
    box('head', 'outer', 32, 0, 8, 8, 8),
    box('body', 'base', 16, 16, 8, 12, 4),
    box('body', 'outer', 16, 32, 8, 12, 4),
    box('rightArm', 'base', 40, 16, arm, 12, 4),
    box('rightArm', 'outer', 40, 32, arm, 12, 4),
    box('leftArm', 'base', 32, 48, arm, 12, 4),
    box('leftArm', 'outer', 48, 48, arm, 12, 4),
    box('rightLeg', 'base', 0, 16, 4, 12, 4),
    box('rightLeg', 'outer', 0, 32, 4, 12, 4),
    box('leftLeg', 'base', 16, 48, 4, 12, 4),
    box('leftLeg', 'outer', 0, 48, 4, 12, 4),
  ];
}

const LAYOUTS = new Map<ModelType, readonly SkinRegion[]>();

// The 72 face rectangles of a model type on a 64-pixel texture, in search order.
export function skinLayoutRegions(modelType: ModelType): readonly SkinRegion[] {
  const key: ModelType = modelType === 'slim' ? 'slim' : 'classic';
  let regions = LAYOUTS.get(key);
  if (!regions) {
    regions = layoutBoxes(key).flatMap(({ part, layer, u, v, w, h, d }) => {
      const faces: Array<[SkinFace, number, number, number, number]> = [
        ['top', u + d, v, w, d],
        ['bottom', u + d + w, v, w, d],
        ['right', u, v + d, d, h],
        ['front', u + d, v + d, w, h],
        ['left', u + d + w, v + d, d, h],
        ['back', u + 2 * d + w, v + d, w, h],
      ];
      return faces.map(([face, x, y, width, height]) => ({ part, layer, face, rect: { x, y, width, height } }));
    });
    LAYOUTS.set(key, regions);
  }
  return regions;
}

const inside = (x: number, y: number, r: Rect) => x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;

// The face under texture pixel (x, y); only square textures whose side is a multiple of 64 have any.
export function findSkinRegion(x: number, y: number, width: number, height: number, modelType: ModelType): SkinRegion | null {
  if (width !== height || width <= 0 || width % 64 !== 0) return null;
  const scale = width / 64;
  const px = Math.floor(x / scale);
  const py = Math.floor(y / scale);
  const found = skinLayoutRegions(modelType).find((region) => inside(px, py, region.rect));
  if (!found) return null;
  const { rect } = found;
  return { ...found, rect: { x: rect.x * scale, y: rect.y * scale, width: rect.width * scale, height: rect.height * scale } };
}

export const sameFace = (a: SkinRegion | null, b: SkinRegion | null) =>
  a !== null && b !== null && a.part === b.part && a.layer === b.layer && a.face === b.face;

export function intersectRects(a: Rect, b: Rect): Rect | null {
  const x = Math.max(a.x, b.x);
  const y = Math.max(a.y, b.y);
  const right = Math.min(a.x + a.width, b.x + b.width);
  const bottom = Math.min(a.y + a.height, b.y + b.height);
  return right > x && bottom > y ? { x, y, width: right - x, height: bottom - y } : null;
}

// ---- lines and the brush ----

// Bresenham's line between the rounded end points, both included, start first.
export function getSkinEditorLinePixels(start: Point, end: Point): Point[] {
  let x = Math.round(start.x);
  let y = Math.round(start.y);
  const x1 = Math.round(end.x);
  const y1 = Math.round(end.y);
  const dx = Math.abs(x1 - x);
  const dy = Math.abs(y1 - y);
  const sx = x < x1 ? 1 : -1;
  const sy = y < y1 ? 1 : -1;
  let err = dx - dy;
  const pixels: Point[] = [];
  for (;;) {
    pixels.push({ x, y });
    if (x === x1 && y === y1) break;
    const e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
  return pixels;
}

// Offsets of a brush of size n from its top-left corner.
export function brushFootprint(size: number): Point[] {
  const n = Math.max(1, Math.floor(size));
  if (n === 1) return [{ x: 0, y: 0 }];
  const c = (n - 1) / 2;
  const r2 = (n / 2) ** 2;
  const offsets: Point[] = [];
  for (let y = 0; y < n; y++) for (let x = 0; x < n; x++) if ((x - c) ** 2 + (y - c) ** 2 <= r2) offsets.push({ x, y });
  return offsets;
}

// The footprint's pixels with the pointer at (px, py).
export function brushPixels(px: number, py: number, size: number): Point[] {
  const k = Math.floor((Math.max(1, Math.floor(size)) - 1) / 2);
  return brushFootprint(size).map((o) => ({ x: px - k + o.x, y: py - k + o.y }));
}

// The square the brush covers (for the highlight), before clipping.
export function brushSquare(px: number, py: number, size: number): Rect {
  const n = Math.max(1, Math.floor(size));
  const k = Math.floor((n - 1) / 2);
  return { x: px - k, y: py - k, width: n, height: n };
}

// ---- colours ----

export function parseColor(hex: string): [number, number, number] {
  const value = /^#?([0-9a-f]{6})$/i.exec(hex.trim())?.[1] ?? '000000';
  return [0, 2, 4].map((i) => parseInt(value.slice(i, i + 2), 16)) as [number, number, number];
}

export const toHex = (r: number, g: number, b: number) =>
  `#${[r, g, b].map((c) => Math.max(0, Math.min(255, Math.round(c))).toString(16).padStart(2, '0')).join('')}`;

// ---- tools ----

export interface ToolOptions {
  tool: SkinTool;
  color: string;
  brushSize: number;
  clip?: Rect | null;
}

export interface ToolResult {
  changed: boolean;
  // The colour the picker read.
  picked?: string;
}

const clampInt = (value: number, max: number) => Math.max(0, Math.min(max - 1, Math.floor(value)));
const writable = (tex: Texture, clip: Rect | null | undefined, x: number, y: number) =>
  x >= 0 && y >= 0 && x < tex.width && y < tex.height && (!clip || inside(x, y, clip));

function setPixel(tex: Texture, x: number, y: number, value: readonly number[]): boolean {
  const i = (y * tex.width + x) * 4;
  const d = tex.data;
  if (d[i] === value[0] && d[i + 1] === value[1] && d[i + 2] === value[2] && d[i + 3] === value[3]) return false;
  d[i] = value[0];
  d[i + 1] = value[1];
  d[i + 2] = value[2];
  d[i + 3] = value[3];
  return true;
}

function floodFill(tex: Texture, sx: number, sy: number, value: readonly number[], clip: Rect | null | undefined): boolean {
  if (!writable(tex, clip, sx, sy)) return false;
  const d = tex.data;
  const start = (sy * tex.width + sx) * 4;
  const target = [d[start], d[start + 1], d[start + 2], d[start + 3]];
  if (target.every((c, i) => c === value[i])) return false;
  const matches = (x: number, y: number) => {
    const i = (y * tex.width + x) * 4;
    return d[i] === target[0] && d[i + 1] === target[1] && d[i + 2] === target[2] && d[i + 3] === target[3];
  };
  const stack: number[] = [sx, sy];
  while (stack.length > 0) {
    const y = stack.pop()!;
    const x = stack.pop()!;
    if (!writable(tex, clip, x, y) || !matches(x, y)) continue;
    setPixel(tex, x, y, value);
    stack.push(x + 1, y, x - 1, y, x, y + 1, x, y - 1);
  }
  return true;
}

// Applies the tool at one pixel (clamped into the texture), never writing outside the clip.
export function applyTool(tex: Texture, px: number, py: number, options: ToolOptions): ToolResult {
  const x = clampInt(px, tex.width);
  const y = clampInt(py, tex.height);
  const clip = options.clip ?? null;
  switch (options.tool) {
    case 'picker': {
      const i = (y * tex.width + x) * 4;
      return { changed: false, picked: toHex(tex.data[i], tex.data[i + 1], tex.data[i + 2]) };
    }
    case 'fill':
      return { changed: floodFill(tex, x, y, [...parseColor(options.color), 255], clip) };
    case 'pencil':
    case 'eraser': {
      const value = options.tool === 'pencil' ? [...parseColor(options.color), 255] : [0, 0, 0, 0];
      let changed = false;
      for (const p of brushPixels(x, y, options.brushSize)) {
        if (writable(tex, clip, p.x, p.y) && setPixel(tex, p.x, p.y, value)) changed = true;
      }
      return { changed };
    }
  }
}

// The tool at every pixel of the line from one pixel to the next.
export function paintLine(tex: Texture, from: Point, to: Point, options: ToolOptions): ToolResult {
  let changed = false;
  let picked: string | undefined;
  for (const p of getSkinEditorLinePixels(from, to)) {
    const result = applyTool(tex, p.x, p.y, options);
    if (result.changed) changed = true;
    if (result.picked) picked = result.picked;
  }
  return { changed, picked };
}

// ---- frames ----

export const cloneTexture = (tex: Texture): Texture => ({ width: tex.width, height: tex.height, data: new Uint8ClampedArray(tex.data) });

export function blankTexture(width: number, height: number): Texture {
  return { width, height, data: new Uint8ClampedArray(width * height * 4) };
}

export interface HistoryFrame {
  width: number;
  height: number;
  data: ArrayLike<number>;
}

export function isValidFrame(frame: unknown): frame is HistoryFrame {
  if (!frame || typeof frame !== 'object') return false;
  const { width, height, data } = frame as Partial<HistoryFrame>;
  return (
    Number.isInteger(width) &&
    Number.isInteger(height) &&
    (width as number) > 0 &&
    (height as number) > 0 &&
    data !== null &&
    typeof data === 'object' &&
    typeof (data as ArrayLike<number>).length === 'number' &&
    (data as ArrayLike<number>).length === (width as number) * (height as number) * 4
  );
}

export const frameToTexture = (frame: HistoryFrame): Texture => ({ width: frame.width, height: frame.height, data: Uint8ClampedArray.from(frame.data) });
export const textureToFrame = (tex: Texture) => ({ width: tex.width, height: tex.height, data: Array.from(tex.data) });

// Undo and redo lists of whole textures, both capped at the history limit (below 1 counts as 1).
export class EditHistory {
  past: Texture[] = [];
  future: Texture[] = [];

  constructor(public limit: number) {}

  private cap(list: Texture[]): Texture[] {
    const keep = Math.max(1, Math.floor(this.limit) || 1);
    return list.length > keep ? list.slice(list.length - keep) : list;
  }

  set(past: Texture[], future: Texture[]): void {
    this.past = this.cap(past);
    this.future = this.cap(future);
  }

  // A change: the picture from before it goes on the list, the redo list empties.
  record(before: Texture): void {
    this.past = this.cap([...this.past, before]);
    this.future = [];
  }

  // Answers the picture to show, or null when there is nothing to undo.
  undo(current: Texture): Texture | null {
    if (this.past.length === 0) return null;
    const previous = this.past[this.past.length - 1];
    this.past = this.past.slice(0, -1);
    this.future = this.cap([...this.future, current]);
    return previous;
  }

  redo(current: Texture): Texture | null {
    if (this.future.length === 0) return null;
    const next = this.future[this.future.length - 1];
    this.future = this.future.slice(0, -1);
    this.past = this.cap([...this.past, current]);
    return next;
  }
}

// ---- old 64×32 skins ----

const LEGACY_MIRRORS: ReadonlyArray<[number, number, number, number, number, number]> = [
  // leg
  [4, 16, 4, 4, 20, 48],
  [8, 16, 4, 4, 24, 48],
  [0, 20, 4, 12, 24, 52],
  [4, 20, 4, 12, 20, 52],
  [8, 20, 4, 12, 16, 52],
  [12, 20, 4, 12, 28, 52],
  // arm
  [44, 16, 4, 4, 36, 48],
  [48, 16, 4, 4, 40, 48],
  [40, 20, 4, 12, 40, 52],
  [44, 20, 4, 12, 36, 52],
  [48, 20, 4, 12, 32, 52],
  [52, 20, 4, 12, 44, 52],
];

const HEAD_OUTER: ReadonlyArray<Rect> = [
  { x: 40, y: 0, width: 8, height: 8 },
  { x: 48, y: 0, width: 8, height: 8 },
  { x: 32, y: 8, width: 8, height: 8 },
  { x: 40, y: 8, width: 8, height: 8 },
  { x: 48, y: 8, width: 8, height: 8 },
  { x: 56, y: 8, width: 8, height: 8 },
];

// A 64×32 picture becomes 64×64 with the right limbs mirrored onto the left ones; any other size stays.
export function convertLegacySkin(image: Texture): Texture {
  if (image.width !== 64 || image.height !== 32) return image;
  const out = blankTexture(64, 64);
  out.data.set(image.data.subarray(0, 64 * 32 * 4));
  const src = image.data;
  for (const [x, y, w, h, dx, dy] of LEGACY_MIRRORS) {
    for (let row = 0; row < h; row++) {
      for (let col = 0; col < w; col++) {
        const from = ((y + row) * 64 + (x + w - 1 - col)) * 4;
        const to = ((dy + row) * 64 + (dx + col)) * 4;
        out.data.set(src.subarray(from, from + 4), to);
      }
    }
  }
  let opaque = true;
  for (let i = 3; i < 64 * 32 * 4; i += 4) {
    if (src[i] !== 255) {
      opaque = false;
      break;
    }
  }
  if (opaque) {
    for (const r of HEAD_OUTER) for (let y = r.y; y < r.y + r.height; y++) out.data.fill(0, (y * 64 + r.x) * 4, (y * 64 + r.x + r.width) * 4);
  }
  return out;
}
