// A game data folder as the game leaves it on disk, for browser tests: packs with manifests and
// icons, resource/behaviour pairs joined by a dependency, and worlds with level.dat.
import { randomUUID } from 'node:crypto';
import { mkdirSync, utimesSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { deflateSync } from 'node:zlib';

export type PackType = 'resource' | 'behavior' | 'skin';

export interface PackSpec {
  name: string;
  type: PackType;
  description?: string;
  version?: [number, number, number];
  uuid?: string;
  // The uuid of the resource pack a behaviour pack depends on (makes the two an add-on).
  dependsOn?: string;
  development?: boolean;
  // Colour of the generated 16×16 icon; no icon when absent.
  iconColor?: [number, number, number];
  // Days since the last change, for the "recently modified" order.
  daysAgo?: number;
  // The game version the pack needs (default 1.20.0).
  minEngineVersion?: [number, number, number];
  subpacks?: Array<{ folder_name: string; name: string; memory_tier: number }>;
}

export interface WorldSpec {
  name: string;
  folder?: string;
  gameType?: 0 | 1 | 2;
  daysAgo?: number;
  // Further level.dat entries, after the ones every world has.
  tags?: Array<[string, Tag]>;
  // The world's pack lists: pack UUIDs at version 1.0.0, or whole entries as the game writes them.
  resourcePacks?: Array<string | object>;
  behaviorPacks?: Array<string | object>;
}

export interface PreparedPack extends Required<Pick<PackSpec, 'name' | 'type'>> {
  uuid: string;
  path: string;
}

export interface PreparedWorld {
  name: string;
  path: string;
}

export interface GameFolder {
  root: string;
  packs: PreparedPack[];
  worlds: PreparedWorld[];
}

// The shared game folder under an APPDATA folder, as the game lays it out.
export function sharedGameRoot(appData: string): string {
  return path.join(appData, 'Minecraft Bedrock', 'Users', 'Shared', 'games', 'com.mojang');
}

const PACK_FOLDERS: Record<PackType, [string, string]> = {
  resource: ['resource_packs', 'development_resource_packs'],
  behavior: ['behavior_packs', 'development_behavior_packs'],
  skin: ['skin_packs', 'development_skin_packs'],
};

const MODULE_TYPES: Record<PackType, string> = { resource: 'resources', behavior: 'data', skin: 'skin_pack' };

const folderName = (name: string) => name.replace(/[^A-Za-z0-9]+/g, '_').replace(/^_|_$/g, '') || 'pack';

function setAge(target: string, daysAgo: number | undefined): void {
  if (daysAgo === undefined) return;
  const when = new Date(Date.now() - daysAgo * 86_400_000);
  utimesSync(target, when, when);
}

// ---- PNG (stored RGBA, one filter byte per row) ----

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

export function crc32(bytes: Buffer): number {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// A 16×16 block icon: the colour with a darker frame.
export function blockIcon([r, g, b]: [number, number, number]): Buffer {
  const size = 16;
  const rows: Buffer[] = [];
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 4);
    for (let x = 0; x < size; x++) {
      const edge = x === 0 || y === 0 || x === size - 1 || y === size - 1;
      const shade = edge ? 0.55 : (x + y) % 5 === 0 ? 0.85 : 1;
      row.set([Math.round(r * shade), Math.round(g * shade), Math.round(b * shade), 255], 1 + x * 4);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// ---- level.dat: an 8-byte header, then little-endian NBT ----

export type Tag = ['int', number] | ['long', bigint] | ['string', string] | ['byte', number];

function nbtString(text: string): Buffer {
  const bytes = Buffer.from(text, 'utf8');
  const length = Buffer.alloc(2);
  length.writeUInt16LE(bytes.length);
  return Buffer.concat([length, bytes]);
}

function nbtEntry(name: string, [type, value]: Tag): Buffer {
  switch (type) {
    case 'byte':
      return Buffer.concat([Buffer.from([1]), nbtString(name), Buffer.from([value & 0xff])]);
    case 'int': {
      const payload = Buffer.alloc(4);
      payload.writeInt32LE(value);
      return Buffer.concat([Buffer.from([3]), nbtString(name), payload]);
    }
    case 'long': {
      const payload = Buffer.alloc(8);
      payload.writeBigInt64LE(value);
      return Buffer.concat([Buffer.from([4]), nbtString(name), payload]);
    }
    case 'string':
      return Buffer.concat([Buffer.from([8]), nbtString(name), nbtString(value)]);
  }
}

export function levelDat(levelName: string, gameType: number, lastPlayed: Date, tags: Array<[string, Tag]> = []): Buffer {
  const entries: Array<[string, Tag]> = [
    ['StorageVersion', ['int', 10]],
    ['LevelName', ['string', levelName]],
    ['GameType', ['int', gameType]],
    ['Difficulty', ['int', 2]],
    ['Generator', ['int', 1]],
    ['RandomSeed', ['long', 8_675_309n]],
    ['LastPlayed', ['long', BigInt(Math.floor(lastPlayed.getTime() / 1000))]],
    ['SpawnX', ['int', 0]],
    ['SpawnY', ['int', 64]],
    ['SpawnZ', ['int', 0]],
    ['commandsEnabled', ['byte', 0]],
    ...tags,
  ];
  const body = Buffer.concat([Buffer.from([10]), nbtString(''), ...entries.map(([name, tag]) => nbtEntry(name, tag)), Buffer.from([0])]);
  const header = Buffer.alloc(8);
  header.writeInt32LE(10, 0);
  header.writeInt32LE(body.length, 4);
  return Buffer.concat([header, body]);
}

// ---- the folder ----

export function writePack(root: string, pack: PackSpec): PreparedPack {
  const uuid = pack.uuid ?? randomUUID();
  const [shipped, development] = PACK_FOLDERS[pack.type];
  const dir = path.join(root, pack.development ? development : shipped, folderName(pack.name));
  mkdirSync(dir, { recursive: true });
  const version = pack.version ?? [1, 0, 0];
  const manifest = {
    format_version: 2,
    header: { name: pack.name, description: pack.description ?? `${pack.name} for testing`, uuid, version, min_engine_version: pack.minEngineVersion ?? [1, 20, 0] },
    modules: [{ type: MODULE_TYPES[pack.type], uuid: randomUUID(), version }],
    ...(pack.subpacks ? { subpacks: pack.subpacks } : {}),
    ...(pack.dependsOn ? { dependencies: [{ uuid: pack.dependsOn, version: [1, 0, 0] }] } : {}),
  };
  writeFileSync(path.join(dir, 'manifest.json'), JSON.stringify(manifest, null, 2));
  if (pack.iconColor) writeFileSync(path.join(dir, 'pack_icon.png'), blockIcon(pack.iconColor));
  setAge(path.join(dir, 'manifest.json'), pack.daysAgo);
  setAge(dir, pack.daysAgo);
  return { name: pack.name, type: pack.type, uuid, path: dir };
}

export function writeWorld(root: string, world: WorldSpec): PreparedWorld {
  const dir = path.join(root, 'minecraftWorlds', world.folder ?? folderName(world.name));
  mkdirSync(path.join(dir, 'db'), { recursive: true });
  const lastPlayed = new Date(Date.now() - (world.daysAgo ?? 0) * 86_400_000);
  writeFileSync(path.join(dir, 'level.dat'), levelDat(world.name, world.gameType ?? 0, lastPlayed, world.tags));
  writeFileSync(path.join(dir, 'levelname.txt'), world.name);
  const packList = (entries: Array<string | object>) =>
    JSON.stringify(entries.map((entry) => (typeof entry === 'string' ? { pack_id: entry, version: [1, 0, 0] } : entry)), null, 2);
  if (world.resourcePacks) writeFileSync(path.join(dir, 'world_resource_packs.json'), packList(world.resourcePacks));
  if (world.behaviorPacks) writeFileSync(path.join(dir, 'world_behavior_packs.json'), packList(world.behaviorPacks));
  for (const file of ['level.dat', 'levelname.txt', 'db']) setAge(path.join(dir, file), world.daysAgo);
  setAge(dir, world.daysAgo);
  return { name: world.name, path: dir };
}

// Three add-ons' worth of packs (one pair, two single packs, a development pack) and two worlds.
export function sampleContent(): { packs: PackSpec[]; worlds: WorldSpec[] } {
  const pairResource = randomUUID();
  return {
    packs: [
      { name: 'Dungeon Loot RP', type: 'resource', uuid: pairResource, iconColor: [122, 156, 199], daysAgo: 1 },
      { name: 'Dungeon Loot BP', type: 'behavior', dependsOn: pairResource, iconColor: [184, 156, 212], daysAgo: 1 },
      { name: 'Crisp Textures', type: 'resource', iconColor: [98, 194, 55], daysAgo: 3 },
      { name: 'Smarter Villagers', type: 'behavior', iconColor: [212, 168, 75], daysAgo: 6 },
      { name: 'Work In Progress', type: 'resource', development: true, daysAgo: 0 },
    ],
    worlds: [
      { name: 'Island Survival', daysAgo: 0.1 },
      { name: 'Creative Plots', gameType: 1, daysAgo: 12 },
    ],
  };
}

// Writes the given content into the shared game folder under appData.
export function prepareGameFolder(appData: string, content = sampleContent()): GameFolder {
  const root = sharedGameRoot(appData);
  for (const folder of ['resource_packs', 'behavior_packs', 'skin_packs', 'minecraftWorlds', 'development_resource_packs', 'development_behavior_packs']) {
    mkdirSync(path.join(root, folder), { recursive: true });
  }
  mkdirSync(path.join(root, 'minecraftpe'), { recursive: true });
  return {
    root,
    packs: content.packs.map((pack) => writePack(root, pack)),
    worlds: content.worlds.map((world) => writeWorld(root, world)),
  };
}
