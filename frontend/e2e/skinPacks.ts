// Skin packs and skin images for browser tests: packs as the game keeps them (manifest.json,
// skins.json and PNG textures) and PNG files of any size made from RGBA pixels.
import { randomUUID } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { deflateSync } from 'node:zlib';

import { crc32 } from './gameFolder';

function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

export function rgbaPng(width: number, height: number, pixels: Uint8Array): Buffer {
  const rows: Buffer[] = [];
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 4);
    row.set(pixels.subarray(y * width * 4, (y + 1) * width * 4), 1);
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

export type Rgba = [number, number, number, number];

export class Pixels {
  readonly data: Uint8Array;
  constructor(
    readonly width: number,
    readonly height: number,
  ) {
    this.data = new Uint8Array(width * height * 4);
  }
  fill(x: number, y: number, w: number, h: number, color: Rgba): this {
    for (let j = y; j < y + h; j++) for (let i = x; i < x + w; i++) this.data.set(color, (j * this.width + i) * 4);
    return this;
  }
  get(x: number, y: number): Rgba {
    const i = (y * this.width + x) * 4;
    return [this.data[i], this.data[i + 1], this.data[i + 2], this.data[i + 3]];
  }
  png(): Buffer {
    return rgbaPng(this.width, this.height, this.data);
  }
}

// A 64×64 skin: every base-layer area in a colour of its own, the outer layer clear but for a band
// across the head's front (so the model shows transparent and opaque outer pixels side by side).
export const SKIN_COLORS = {
  head: [200, 160, 120, 255] as Rgba,
  headFront: [210, 170, 130, 255] as Rgba,
  body: [40, 90, 200, 255] as Rgba,
  arms: [200, 160, 120, 255] as Rgba,
  legs: [60, 50, 120, 255] as Rgba,
  hat: [150, 30, 30, 255] as Rgba,
};

export function sampleSkin(): Pixels {
  const p = new Pixels(64, 64);
  p.fill(0, 0, 32, 16, SKIN_COLORS.head).fill(8, 8, 8, 8, SKIN_COLORS.headFront);
  p.fill(16, 16, 24, 16, SKIN_COLORS.body);
  p.fill(40, 16, 16, 16, SKIN_COLORS.arms).fill(32, 48, 16, 16, SKIN_COLORS.arms);
  p.fill(0, 16, 16, 16, SKIN_COLORS.legs).fill(16, 48, 16, 16, SKIN_COLORS.legs);
  // Hat band: the top two rows of the outer layer's front face.
  p.fill(40, 8, 8, 2, SKIN_COLORS.hat);
  return p;
}

export interface SkinSpec {
  name: string;
  file?: string;
  slim?: boolean;
  png?: Buffer;
}

export interface PreparedSkinPack {
  name: string;
  uuid: string;
  path: string;
  skins: Array<{ name: string; path: string; id: string }>;
}

// Writes a skin pack into <gameRoot>/skin_packs (or development_skin_packs).
export function writeSkinPack(gameRoot: string, pack: { name: string; development?: boolean; skins: SkinSpec[] }): PreparedSkinPack {
  const uuid = randomUUID();
  const folder = pack.name.replace(/[^A-Za-z0-9]+/g, '_');
  const dir = path.join(gameRoot, pack.development ? 'development_skin_packs' : 'skin_packs', folder);
  mkdirSync(dir, { recursive: true });
  writeFileSync(
    path.join(dir, 'manifest.json'),
    JSON.stringify({
      format_version: 1,
      header: { name: pack.name, uuid, version: [1, 0, 0] },
      modules: [{ type: 'skin_pack', uuid: randomUUID(), version: [1, 0, 0] }],
    }),
  );
  const skins = pack.skins.map((skin, index) => {
    const file = skin.file ?? `skin${index + 1}.png`;
    writeFileSync(path.join(dir, file), skin.png ?? sampleSkin().png());
    return { skin, file };
  });
  writeFileSync(
    path.join(dir, 'skins.json'),
    JSON.stringify({
      serialize_name: folder,
      localization_name: folder,
      skins: skins.map(({ skin, file }) => ({
        localization_name: skin.name.replace(/ /g, '_'),
        geometry: skin.slim ? 'geometry.humanoid.customSlim' : 'geometry.humanoid.custom',
        texture: file,
        type: 'free',
      })),
    }),
  );
  return { name: pack.name, uuid, path: dir, skins: skins.map(({ skin, file }) => ({ name: skin.name, path: path.join(dir, file), id: `${uuid}:${file}` })) };
}
