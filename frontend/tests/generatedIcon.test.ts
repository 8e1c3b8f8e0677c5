import { describe, expect, it } from 'vitest';

import { PALETTES, buildScene, mulberry32, seedFromText, seedFromValue } from '../src/lib/generatedIcon';

describe('seeds', () => {
  it('hashes texts with 32-bit FNV-1a over UTF-16 code units', () => {
    expect(seedFromText('')).toBe(0x811c9dc5);
    expect(seedFromText('a')).toBe(0xe40c292c);
    expect(seedFromText('foobar')).toBe(0xbf9cf968);
    // A character outside the basic plane counts as its two code units, not as UTF-8 bytes.
    expect(seedFromText('\u{1F600}')).not.toBe(seedFromText('\u00f0\u009f\u0098\u0080'));
  });

  it('takes stored numbers as unsigned 32-bit values and falls back to the text seed', () => {
    expect(seedFromValue(-1)).toBe(0xffffffff);
    expect(seedFromValue(2 ** 32 + 5)).toBe(5);
    expect(seedFromValue(Number.NaN)).toBe(seedFromText('profile'));
    expect(seedFromValue('12', 'pack')).toBe(seedFromText('pack'));
  });

  it('draws the Mulberry32 sequence', () => {
    const draw = mulberry32(42);
    const values = [draw(), draw(), draw()];
    expect(values.every((v) => v >= 0 && v < 1)).toBe(true);
    // Reference values of the generator for seed 42.
    expect(values.map((v) => Math.round(v * 4294967296))).toEqual([2581720956, 1925393290, 3661312704]);
  });
});

describe('scenes', () => {
  it('is the same scene for the same seed and another one for another seed', () => {
    expect(buildScene(123456)).toEqual(buildScene(123456));
    expect(buildScene(123456).polygons).not.toEqual(buildScene(123457).polygons);
  });

  it('puts every biome in reach and keeps the drawing on the canvas', () => {
    const biomes = new Set<string>();
    const outside: string[] = [];
    for (let seed = 0; seed < 200; seed++) {
      const scene = buildScene(seed * 2654435761);
      biomes.add(scene.biome);
      if (scene.stars.length !== 15) outside.push(`${seed}: ${scene.stars.length} stars`);
      for (const polygon of scene.polygons) {
        for (const [x, y] of polygon.points) if (!(x >= 0 && x <= 256 && y >= 0 && y <= 256)) outside.push(`${seed}: ${x},${y}`);
      }
    }
    expect(outside).toEqual([]);
    expect([...biomes].sort()).toEqual(PALETTES.map((p) => p.name).sort());
  });

  it('runs the ember river down the centre column, and rivers only in front', () => {
    const faults: string[] = [];
    let embers = 0;
    for (let seed = 0; seed < 200; seed++) {
      const scene = buildScene(seed * 2654435761);
      const water = scene.tiles.filter((tile) => tile.water);
      if (!water.every((tile) => tile.y >= 1) || new Set(water.map((tile) => tile.x)).size > 1) faults.push(`${seed}: river`);
      if (scene.biome === 'ember') {
        embers += 1;
        if (water.length === 0 || !water.every((tile) => tile.x === 0)) faults.push(`${seed}: ember river`);
      }
      // Back to front.
      const order = scene.tiles.map((tile) => tile.x + tile.y);
      if (order.some((value, i) => i > 0 && value < order[i - 1])) faults.push(`${seed}: order`);
    }
    expect(faults).toEqual([]);
    expect(embers).toBeGreaterThan(0);
  });
});
