// Ember's drawing, checked on the letter grids and the RGBA buffer: no canvas involved.
import { describe, expect, it } from 'vitest';

import { bakeGrid, emoteGrid, particleGrid, toyGrid, EMOTES } from '../src/ember/bitmaps';
import { POSES, VARIANTS, blendRig, copyRig, type Rig } from '../src/ember/poses';
import {
  CatPainter,
  PixelGrid,
  compositeOutlined,
  drawBody,
  drawHead,
  drawTail,
  gridToRgba,
  stampRows,
  type DrawRequest,
  type FaceState,
} from '../src/ember/sprites';

const grid = (rows: string[]) => {
  const g = new PixelGrid(rows[0].length, rows.length);
  stampRows(g, rows, 0, 0);
  return g;
};

const FACE: FaceState = { eyes: 'open', mouth: 'smile', ears: 'up', blush: false, lookX: 0, lookY: 0 };
const TAIL = { time: 0.7, speed: 3.2, amp: 10, tipOnly: 0 };

function request(rig: Rig, overrides: Partial<DrawRequest> = {}, face: Partial<FaceState> = {}): DrawRequest {
  return { rig, face: { ...FACE, ...face }, tail: TAIL, headDx: 0, headDy: 0, facing: 1, ...overrides };
}

function paint(req: DrawRequest, hat = false): Uint8ClampedArray {
  const painter = new CatPainter();
  painter.hat = hat;
  return painter.paint(req).slice();
}

function mirrored(pixels: Uint8ClampedArray, w = 40, h = 34): Uint8ClampedArray {
  const out = new Uint8ClampedArray(pixels.length);
  for (let r = 0; r < h; r++) {
    for (let c = 0; c < w; c++) out.set(pixels.subarray((r * w + c) * 4, (r * w + c) * 4 + 4), (r * w + (w - 1 - c)) * 4);
  }
  return out;
}

describe('outlined composite', () => {
  it.each([
    ['a lone fur pixel gets a plus of outline, nothing diagonal or wider', ['.....', '.....', '..f..', '.....', '.....'], ['.....', '..o..', '.ofo.', '..o..', '.....']],
    ['eye and mouth pixels cast no outline', ['...', '.e.', '...'], ['...', '.e.', '...']],
    ['outline pixels cast no outline', ['...', '.o.', '...'], ['...', '.o.', '...']],
    ['fur beside an eye: only the fur casts', ['....', '.fe.', '....'], ['.o..', 'ofe.', '.o..']],
    ['a block is ringed once, corners left open', ['....', '.ff.', '.ff.', '....'], ['.oo.', 'offo', 'offo', '.oo.']],
    ['the grid edge clips the outline', ['f..', '...'], ['fo.', 'o..']],
  ])('%s', (_name, layerRows, expected) => {
    const frame = new PixelGrid(layerRows[0].length, layerRows.length);
    compositeOutlined(frame, grid(layerRows));
    expect(frame.toRows()).toEqual(expected);
  });

  it('writes over the frame only where the layer or its outline lies', () => {
    const frame = grid(['wwwww', 'wwwww', 'wwwww']);
    compositeOutlined(frame, grid(['.....', '..f..', '.....']));
    expect(frame.toRows()).toEqual(['wwoww', 'wofow', 'wwoww']);
  });
});

it('paints a key outside the palette in the outline colour, and empty cells transparent', () => {
  expect([...gridToRgba(grid(['Qf.']))]).toEqual([11, 11, 15, 255, 0xec, 0x7d, 0x2d, 255, 0, 0, 0, 0]);
});

describe('the cat frame', () => {
  it.each(['sit', 'stand', 'roll', 'arched', 'leap'] as const)('facing left mirrors facing right for %s', (pose) => {
    const right = paint(request(POSES[pose]));
    const left = paint(request(POSES[pose], { facing: -1 }));
    expect(left).toEqual(mirrored(right));
    expect(left).not.toEqual(right);
  });

  it('keeps gaze and head tilt in world directions when facing left', () => {
    const left = paint(request(POSES.sit, { facing: -1, headDx: 1 }, { lookX: 1 }));
    expect(left).toEqual(mirrored(paint(request(POSES.sit, { headDx: -1 }, { lookX: -1 }))));
  });

  it.each([
    ['lookX 2 draws as lookX 1', { lookX: 2 }, { lookX: 1 }, { lookX: 0 }],
    ['lookX -3 draws as lookX -1', { lookX: -3 }, { lookX: -1 }, { lookX: 0 }],
    ['lookY -0.5 keeps the eyes where lookY 0 has them', { lookY: -0.5 }, { lookY: 0 }, { lookY: -1 }],
    ['unknown eyes draw open', { eyes: 'squint' }, { eyes: 'open' }, { eyes: 'wide' }],
    ['unknown mouth draws a smile', { mouth: 'grin' }, { mouth: 'smile' }, { mouth: 'flat' }],
    ['unknown ears stand upright', { ears: 'sideways' }, { ears: 'up' }, { ears: 'flat' }],
  ] as [string, Partial<FaceState>, Partial<FaceState>, Partial<FaceState>][])('%s', (_name, face, same, different) => {
    const drawn = paint(request(POSES.sit, {}, face));
    expect(drawn).toEqual(paint(request(POSES.sit, {}, same)));
    expect(drawn).not.toEqual(paint(request(POSES.sit, {}, different)));
  });

  it('puts the open eyes with their highlight on head row 4, row 3 when looking up', () => {
    const head = (face: Partial<FaceState>) => {
      const frame = new PixelGrid(20, 16);
      drawHead(frame, new PixelGrid(20, 16), 4, 3, { ...FACE, ...face }, false, false);
      return frame;
    };
    // Head block top-left at (4, 4); left eye at block column 3.
    expect(head({ lookY: -0.5 }).get(7, 8)).toBe('h');
    expect(head({ lookY: -0.5 }).get(8, 9)).toBe('e');
    expect(head({ lookY: -1 }).get(7, 7)).toBe('h');
  });

  it('never puts the hat on a flipped head, and shows it on every other pose', () => {
    for (const rig of [POSES.roll, VARIANTS.rollA, VARIANTS.kickB]) {
      expect(paint(request(rig), true)).toEqual(paint(request(rig), false));
    }
    for (const rig of [POSES.sit, POSES.sleep, POSES.dangle, VARIANTS.wave]) {
      expect(paint(request(rig), true)).not.toEqual(paint(request(rig), false));
    }
  });

  it('lets the hat hide the right ear and leaves the left ear tip showing', () => {
    const head = (hat: boolean) => {
      const frame = new PixelGrid(20, 16);
      drawHead(frame, new PixelGrid(20, 16), 4, 3, { ...FACE, ears: 'perk' }, false, hat);
      return frame;
    };
    // Block column c, row r lies at grid (4 + c, 4 + r); the ear tips stand on block row -1.
    const bare = head(false);
    const hatted = head(true);
    expect([bare.get(11, 3), bare.get(11, 4), bare.get(11, 5)]).toEqual(['f', 'f', 'i']);
    expect([hatted.get(11, 3), hatted.get(11, 4), hatted.get(11, 5)]).toEqual(['r', 'r', 'u']);
    expect([hatted.get(7, 3), hatted.get(7, 4)]).toEqual(['f', 'f']);
  });
});

describe('shapes', () => {
  const tail = (tl: number) => {
    const g = new PixelGrid(40, 34);
    drawTail(g, { ...POSES.stand, tl }, TAIL);
    return g.toRows();
  };

  it('draws at least three tail segments', () => {
    expect(tail(2)).toEqual(tail(3));
    expect(tail(0)).toEqual(tail(3));
    expect(tail(4)).not.toEqual(tail(3));
  });

  it('draws the arch only when its radius exceeds 0.2, wherever it is placed', () => {
    const body = (fields: Partial<Rig>) => {
      const g = new PixelGrid(40, 34);
      drawBody(g, { ...POSES.stand, ...fields });
      return g.toRows();
    };
    const plain = body({});
    expect(body({ ar: 0.2, ax: -0.4, ay: 10.2 })).toEqual(plain);
    expect(body({ ar: 0.2, ax: 12, ay: 14 })).toEqual(plain);
    expect(body({ ar: 3.4, ax: -0.4, ay: 10.2 })).not.toEqual(plain);
  });

  it('blends every field of a rig', () => {
    const out = copyRig(POSES.sit);
    blendRig(POSES.sit, POSES.roll, 0.5, out);
    expect(out.hx).toBeCloseTo((POSES.sit.hx + POSES.roll.hx) / 2);
    expect(out.flipHead).toBe(0.5);
    expect(blendRig(POSES.sit, POSES.roll, 1, copyRig(POSES.sit))).toEqual(POSES.roll);
  });
});

describe('bitmaps', () => {
  it('sizes speech bubbles around their emote', () => {
    expect([emoteGrid(EMOTES.heart).w, emoteGrid(EMOTES.heart).h]).toEqual([13, 14]);
    expect([emoteGrid(EMOTES.dots).w, emoteGrid(EMOTES.dots).h]).toEqual([11, 12]);
  });

  it('bakes particles and toys with their own padding and outline', () => {
    expect(particleGrid('crumb').toRows()).toEqual(['...', '.s.', '...']);
    expect(particleGrid('glow').toRows()).toEqual(['.l.', 'lLl', '.l.']);
    expect(particleGrid('heart').toRows()).toEqual(['.o.o.', 'ororo', 'orrro', '.oro.', '..o..']);
    expect(toyGrid('firefly').toRows()).toEqual(['.l.', 'lLl', '.l.']);
    expect(toyGrid('yarn').w).toBe(7);
    expect(bakeGrid(['ab'], false, 2).toRows()).toEqual(['......', '......', '..ab..', '......', '......']);
  });
});
