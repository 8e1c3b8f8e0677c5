// The skin editor's pixel core and its controller: tools, history, the 64×32 upgrade, session
// restore and autosave, with textures made in the test.
import { readFileSync } from 'node:fs';
import path from 'node:path';

import { PNG } from 'pngjs';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import {
  applyTool,
  blankTexture,
  convertLegacySkin,
  findSkinRegion,
  getSkinEditorLinePixels,
  type Texture,
} from '../src/pages/Skins/editor/core';
import { SkinEditorController, type EditorDeps, type EditorSessionInput } from '../src/pages/Skins/editor/controller';
import { effectiveZoom, cameraDistance, limitPan, zoomIn, zoomOut } from '../src/pages/Skins/viewer/cameraMath';

const RED = [255, 0, 0, 255];
const pixel = (tex: Texture, x: number, y: number) => Array.from(tex.data.slice((y * tex.width + x) * 4, (y * tex.width + x) * 4 + 4));
const setPx = (tex: Texture, x: number, y: number, value: number[]) => tex.data.set(value, (y * tex.width + x) * 4);
const painted = (tex: Texture) => {
  const out: string[] = [];
  for (let y = 0; y < tex.height; y++) for (let x = 0; x < tex.width; x++) if (tex.data[(y * tex.width + x) * 4 + 3] !== 0) out.push(`${x},${y}`);
  return out;
};

describe('tools', () => {
  it('brush 4 paints 12 pixels, the pointer on the second pixel of the second row', () => {
    const tex = blankTexture(16, 16);
    expect(applyTool(tex, 5, 5, { tool: 'pencil', color: '#ff0000', brushSize: 4 }).changed).toBe(true);
    // Rows of the footprint placed at (4, 4): the corners stay empty.
    expect(painted(tex).sort()).toEqual(
      ['5,4', '6,4', '4,5', '5,5', '6,5', '7,5', '4,6', '5,6', '6,6', '7,6', '5,7', '6,7'].sort(),
    );
  });

  it.each([
    { size: 1, count: 1 },
    { size: 2, count: 4 },
    { size: 3, count: 9 },
  ])('brush $size paints $count pixels and is clipped by the texture edge', ({ size, count }) => {
    const tex = blankTexture(8, 8);
    applyTool(tex, 4, 4, { tool: 'pencil', color: '#00ff00', brushSize: size });
    expect(painted(tex)).toHaveLength(count);
    const edge = blankTexture(8, 8);
    applyTool(edge, 0, 0, { tool: 'pencil', color: '#00ff00', brushSize: 4 });
    expect(painted(edge).every((p) => !p.includes('-'))).toBe(true);
  });

  it('fill stops at colour boundaries and at the clip rectangle, and does nothing on its own colour', () => {
    const tex = blankTexture(6, 4);
    // A wall of red at x = 3 splits the texture.
    for (let y = 0; y < 4; y++) setPx(tex, 3, y, RED);
    expect(applyTool(tex, 0, 0, { tool: 'fill', color: '#0000ff', brushSize: 1 }).changed).toBe(true);
    expect(pixel(tex, 2, 3)).toEqual([0, 0, 255, 255]);
    expect(pixel(tex, 4, 0)).toEqual([0, 0, 0, 0]);
    expect(pixel(tex, 3, 0)).toEqual(RED);

    const clipped = blankTexture(6, 4);
    applyTool(clipped, 1, 1, { tool: 'fill', color: '#0000ff', brushSize: 1, clip: { x: 0, y: 0, width: 2, height: 2 } });
    expect(painted(clipped).sort()).toEqual(['0,0', '0,1', '1,0', '1,1']);

    expect(applyTool(clipped, 0, 0, { tool: 'fill', color: '#0000ff', brushSize: 1 }).changed).toBe(false);
  });

  it('the picker reads the colour without alpha and changes nothing', () => {
    const tex = blankTexture(2, 2);
    setPx(tex, 1, 1, [0xab, 0xcd, 0xef, 7]);
    const before = Array.from(tex.data);
    expect(applyTool(tex, 1, 1, { tool: 'picker', color: '#000000', brushSize: 4 })).toEqual({ changed: false, picked: '#abcdef' });
    expect(Array.from(tex.data)).toEqual(before);
  });

  it('draws Bresenham lines with both ends, start first', () => {
    expect(getSkinEditorLinePixels({ x: 0, y: 0 }, { x: 3, y: 1 })).toEqual([
      { x: 0, y: 0 },
      { x: 1, y: 0 },
      { x: 2, y: 1 },
      { x: 3, y: 1 },
    ]);
    expect(getSkinEditorLinePixels({ x: 2.4, y: 2.6 }, { x: 2, y: 3 })).toEqual([{ x: 2, y: 3 }]);
  });
});

describe('texture layout', () => {
  it.each([
    { size: 64, x: 9, y: 9, expected: { part: 'head', layer: 'base', face: 'front', rect: { x: 8, y: 8, width: 8, height: 8 } } },
    { size: 64, x: 41, y: 9, expected: { part: 'head', layer: 'outer', face: 'front', rect: { x: 40, y: 8, width: 8, height: 8 } } },
    { size: 128, x: 18, y: 18, expected: { part: 'head', layer: 'base', face: 'front', rect: { x: 16, y: 16, width: 16, height: 16 } } },
    { size: 64, x: 0, y: 0, expected: null },
    { size: 100, x: 9, y: 9, expected: null },
  ])('$size×$size at ($x, $y)', ({ size, x, y, expected }) => {
    expect(findSkinRegion(x, y, size, size, 'classic')).toEqual(expected);
  });

  it('slim arms are three pixels wide', () => {
    expect(findSkinRegion(51, 20, 64, 64, 'slim')?.face).toBe('back');
    expect(findSkinRegion(51, 20, 64, 64, 'classic')?.face).toBe('left');
  });

  it('a 100×100 texture has no region anywhere', () => {
    for (let y = 0; y < 100; y += 3) for (let x = 0; x < 100; x += 3) expect(findSkinRegion(x, y, 100, 100, 'classic')).toBeNull();
  });
});

describe('64×32 skins', () => {
  // Every pixel of the old image gets its own colour so mirrored copies can be traced back; unless
  // opaque, the head's outer layer is see-through as usual.
  function legacy(opaque: boolean): Texture {
    const tex = blankTexture(64, 32);
    for (let y = 0; y < 32; y++) for (let x = 0; x < 64; x++) setPx(tex, x, y, [x, y, 7, opaque || x < 32 || y >= 16 ? 255 : 0]);
    return tex;
  }

  it('open as 64×64 with the right limbs mirrored into the left ones', () => {
    const out = convertLegacySkin(legacy(false));
    expect([out.width, out.height]).toEqual([64, 64]);
    expect(pixel(out, 10, 10)).toEqual([10, 10, 7, 255]);
    // Leg front (4,20,4,12) → (20,52) flipped: the destination's first column is the source's last.
    expect(pixel(out, 20, 52)).toEqual([7, 20, 7, 255]);
    expect(pixel(out, 23, 63)).toEqual([4, 31, 7, 255]);
    // Arm top (44,16,4,4) → (36,48).
    expect(pixel(out, 36, 48)).toEqual([47, 16, 7, 255]);
    // Untouched areas of the lower half stay clear.
    expect(pixel(out, 0, 40)).toEqual([0, 0, 0, 0]);
  });

  it('with a fully opaque top half the head outer layer becomes transparent', () => {
    const out = convertLegacySkin(legacy(true));
    expect(pixel(out, 44, 4)[3]).toBe(0);
    expect(pixel(out, 60, 12)[3]).toBe(0);
    expect(pixel(out, 34, 4)).toEqual([34, 4, 7, 255]);
    // Without full opacity the outer layer stays.
    expect(pixel(convertLegacySkin(legacy(false)), 44, 4)[3]).toBe(0);
    const partly = legacy(true);
    setPx(partly, 0, 31, [0, 0, 0, 128]);
    expect(pixel(convertLegacySkin(partly), 44, 4)).toEqual([44, 4, 7, 255]);
  });

  // The back end upgrades the skins it stores with the same result: both sides read these files.
  const fixture = (name: string): Texture => {
    const png = PNG.sync.read(readFileSync(path.join(__dirname, '../../backend/tests/fixtures/skins', name)));
    return { width: png.width, height: png.height, data: new Uint8ClampedArray(png.data) };
  };
  it.each(['legacy-64x32', 'legacy-64x32-opaque'])('%s opens as the 64×64 skin the game shows', (name) => {
    const expected = fixture(`${name}-upgraded.png`);
    const out = convertLegacySkin(fixture(`${name}.png`));
    expect([out.width, out.height]).toEqual([64, 64]);
    expect(Array.from(out.data)).toEqual(Array.from(expected.data));
  });

  it('other sizes are used as they are', () => {
    const square = blankTexture(128, 128);
    expect(convertLegacySkin(square)).toBe(square);
  });
});

// ---- the controller ----

interface Harness {
  controller: SkinEditorController;
  saves: EditorSessionInput[];
  picked: string[];
  recovered: number;
  logs: string[];
}

function harness(options: { texture?: Texture; session?: unknown; historyLimit?: number; delay?: number; autosave?: Texture; deps?: Partial<EditorDeps> } = {}): Harness {
  const h = { saves: [] as EditorSessionInput[], picked: [] as string[], recovered: 0, logs: [] as string[] } as Harness;
  const deps: EditorDeps = {
    loadTexture: async () => options.texture ?? blankTexture(64, 64),
    loadTextureFromBytes: async (bytes) => {
      if (bytes.length === 0) throw new Error('Failed to load autosaved skin');
      return options.autosave ?? blankTexture(64, 64);
    },
    encodePng: async (tex) => {
      if (!tex) throw new Error('Texture canvas is not ready');
      return Uint8Array.from([tex.data[0], tex.data[1], tex.data[2], tex.data[3]]);
    },
    skinUrl: (path) => `/local-file/skin?path=${path}`,
    getSession: async () => options.session ?? null,
    saveSession: async (input) => {
      h.saves.push(input);
    },
    historyLimit: () => options.historyLimit ?? 50,
    autosaveDelayMs: () => options.delay ?? 1000,
    onColorPicked: (c) => h.picked.push(c),
    onRecovered: () => h.recovered++,
    onSizeChange: () => undefined,
    onDocumentOpened: () => undefined,
    log: (message) => h.logs.push(message),
    setTimer: (fn, ms) => setTimeout(fn, ms),
    clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    ...options.deps,
  };
  h.controller = new SkinEditorController(deps);
  return h;
}

const DOC = { id: 'pack:skin.png', name: 'Skin', path: '/skins/skin.png', modelType: 'classic' as const };
const frame = (value: number, size = 2) => ({ width: size, height: size, data: Array(size * size * 4).fill(value) });

describe('the editor controller', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('keeps at most historyLimit frames: the 21st change drops the oldest', async () => {
    const { controller } = harness({ historyLimit: 20 });
    await controller.open(DOC);
    const firstPixel = () => controller.getSnapshot().texture!.data[0];
    for (let i = 0; i < 21; i++) {
      controller.setColor(`#${(i + 1).toString(16).padStart(2, '0')}0000`);
      controller.beginStroke(0, 0);
      controller.endStroke();
    }
    expect(firstPixel()).toBe(21);
    for (let i = 0; i < 25; i++) controller.undo();
    // 20 undos went back to the colour of the second change: the blank first frame was dropped.
    expect(firstPixel()).toBe(1);
    expect(controller.getSnapshot().canUndo).toBe(false);
  });

  it('undo and redo on empty lists change nothing and schedule nothing', async () => {
    const h = harness();
    await h.controller.open(DOC);
    const before = h.controller.getSnapshot();
    h.controller.undo();
    h.controller.redo();
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.controller.getSnapshot()).toBe(before);
    expect(h.saves).toEqual([]);
  });

  it('fill on the current colour and picker clicks add no history', async () => {
    const tex = blankTexture(64, 64);
    tex.data.fill(255);
    const h = harness({ texture: tex });
    await h.controller.open(DOC);
    h.controller.setColor('#ffffff');
    h.controller.setTool('fill');
    h.controller.beginStroke(3, 3);
    h.controller.setTool('picker');
    h.controller.beginStroke(3, 3);
    expect(h.controller.getSnapshot()).toMatchObject({ canUndo: false, unsaved: false });
    expect(h.picked).toEqual(['#ffffff']);
  });

  it.each([500, 1000, 3000])('changes within one autosave delay of %i ms send one session', async (delay) => {
    const h = harness({ delay });
    await h.controller.open(DOC);
    for (let i = 0; i < 3; i++) {
      h.controller.beginStroke(i, 0);
      h.controller.endStroke();
      await vi.advanceTimersByTimeAsync(delay - 1);
    }
    expect(h.saves).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.saves).toHaveLength(1);
    expect(h.saves[0]).toMatchObject({ skinId: DOC.id, skinName: DOC.name, skinPath: DOC.path, modelType: 'classic' });
    expect(h.saves[0].history).toHaveLength(3);
    expect(h.saves[0].autosaveData).toBeInstanceOf(Uint8Array);
  });

  it('restores a session: autosave marks the document unsaved, history alone leaves it saved, bad frames are dropped', async () => {
    const autosaved = blankTexture(64, 64);
    autosaved.data[0] = 99;
    const withAutosave = harness({ session: { history: [frame(1), { width: 2, height: 2, data: [1, 2, 3] }], redoStack: [frame(2)], autosaveData: [1, 2, 3] }, autosave: autosaved });
    await withAutosave.controller.open(DOC);
    expect(withAutosave.controller.getSnapshot()).toMatchObject({ unsaved: true, canUndo: true, canRedo: true });
    expect(withAutosave.controller.getSnapshot().texture!.data[0]).toBe(99);
    expect(withAutosave.recovered).toBe(1);
    withAutosave.controller.undo();
    expect(withAutosave.controller.getSnapshot().canUndo).toBe(false);

    const historyOnly = harness({ session: { history: [frame(1)], redoStack: [] } });
    await historyOnly.controller.open(DOC);
    expect(historyOnly.controller.getSnapshot()).toMatchObject({ unsaved: false, canUndo: true, canRedo: false });
    expect(historyOnly.recovered).toBe(0);

    const broken = harness({ session: { history: [], redoStack: [], autosaveData: 'x' } });
    await broken.controller.open(DOC);
    expect(broken.logs).toEqual(['Failed to restore skin editor session:']);
    expect(broken.controller.getSnapshot().unsaved).toBe(false);
  });

  it('a skin that does not load leaves nothing to save', async () => {
    const h = harness();
    await h.controller.open(DOC);
    h.controller.beginStroke(0, 0);
    h.controller.endStroke();
    (h.controller as unknown as { deps: EditorDeps }).deps.loadTexture = async () => {
      throw new Error('Failed to load skin');
    };
    await h.controller.open({ ...DOC, id: 'other', path: '/missing.png' });
    expect(h.controller.getSnapshot()).toMatchObject({ texture: null, loadFailed: true, unsaved: false });
    await expect(h.controller.encodePng()).rejects.toThrow('Texture canvas is not ready');
  });

  it('paints from the model within the face under the pointer, never across a seam', async () => {
    const h = harness();
    await h.controller.open(DOC);
    h.controller.setColor('#ff0000');
    // Head front (8..15, 8..15) then head right side (0..7, 8..15); v counts upwards.
    const at = (x: number, y: number) => ({ u: (x + 0.5) / 64, v: 1 - (y + 0.5) / 64 });
    h.controller.paintAtTexture(at(9, 12), 'down');
    h.controller.paintAtTexture(at(2, 12), 'move');
    h.controller.paintAtTexture(at(2, 12), 'up');
    expect(painted(h.controller.getSnapshot().texture!).sort()).toEqual(['2,12', '9,12']);

    h.controller.setTool('fill');
    h.controller.paintAtTexture(at(12, 12), 'down');
    const filled = painted(h.controller.getSnapshot().texture!);
    expect(filled).toContain('15,15');
    expect(filled).not.toContain('16,12');
    expect(filled).not.toContain('12,7');
  });

  it('discarding sends an empty session and turns autosave off', async () => {
    const h = harness();
    await h.controller.open(DOC);
    h.controller.beginStroke(0, 0);
    h.controller.endStroke();
    await h.controller.discardSession();
    expect(h.saves.at(-1)).toMatchObject({ autosaveData: null, history: [], redoStack: [] });
    h.controller.beginStroke(1, 0);
    h.controller.endStroke();
    await vi.advanceTimersByTimeAsync(5000);
    expect(h.saves).toHaveLength(1);
  });

  // An autosave already under way when the changes are discarded: still encoding its image, or
  // sent and not yet answered. The session the backend keeps last must be the empty one.
  it.each(['encoding', 'sending'] as const)('a discard is not overtaken by an autosave that was %s', async (stage) => {
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const kept: EditorSessionInput[] = [];
    const h = harness({
      deps: {
        encodePng: async () => {
          if (stage === 'encoding') await held;
          return Uint8Array.from([1]);
        },
        saveSession: async (input) => {
          if (stage === 'sending' && input.history.length > 0) await held;
          kept.push(input);
        },
      },
    });
    await h.controller.open(DOC);
    h.controller.beginStroke(0, 0);
    h.controller.endStroke();
    await vi.advanceTimersByTimeAsync(1000);
    const discarded = h.controller.discardSession();
    await vi.advanceTimersByTimeAsync(0);
    release();
    await discarded;
    await vi.advanceTimersByTimeAsync(5000);
    expect(kept.at(-1)).toMatchObject({ autosaveData: null, history: [], redoStack: [] });
  });
});

describe('3D camera arithmetic', () => {
  it('zoomIn at 2.9 sets 3 and stops; zoomOut stops at 0.4', () => {
    expect(zoomIn(2.9)).toBe(3);
    expect(zoomIn(3)).toBe(3);
    expect(zoomOut(0.5)).toBe(0.4);
    expect(zoomOut(0.4)).toBe(0.4);
    expect(zoomIn(0.9)).toBeCloseTo(1.05, 10);
  });

  it('reads back the zoom from the camera placement 4.5 + 16.5 / tan(fov/2) / zoom', () => {
    for (const zoom of [0.4, 0.9, 3]) expect(effectiveZoom(cameraDistance(zoom, 50), 50, 1)).toBeCloseTo(zoom, 10);
    expect(effectiveZoom(4, 50, 0.7)).toBe(0.7);
  });

  it('a far pan leaves the target at distance 8, the camera moved along', () => {
    const moved = limitPan({ x: 30, y: 0, z: 40 }, { x: 30, y: 0, z: 80 });
    expect(Math.hypot(moved!.target.x, moved!.target.y, moved!.target.z)).toBeCloseTo(8, 10);
    expect(moved!.camera.z - moved!.target.z).toBeCloseTo(40, 10);
    expect(limitPan({ x: 1, y: 2, z: 3 }, { x: 0, y: 0, z: 10 })).toBeNull();
  });
});
