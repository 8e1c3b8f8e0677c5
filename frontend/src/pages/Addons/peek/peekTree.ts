// The pack tree of the Peek Inside window: sorting, paths, counts, the filter, file kinds and the
// icons and colours of files and folders.

export interface PeekFileNode {
  name: string;
  type: 'file';
  size: number;
}
export interface PeekDirNode {
  name: string;
  type: 'dir';
  children: PeekNode[];
}
export type PeekNode = PeekFileNode | PeekDirNode;

export interface PeekTreeReply {
  tree: PeekNode[];
  truncated: boolean;
}

export interface FlatFile {
  path: string;
  name: string;
  size: number;
}

// Case and accents ignored, digit runs by value ("2" before "10").
const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

// Folders first, then by name; the sort is stable, so names that compare equal keep their order.
export function sortTree(nodes: PeekNode[]): PeekNode[] {
  return nodes
    .map((node) => (node.type === 'dir' ? { ...node, children: sortTree(node.children ?? []) } : node))
    .sort((a, b) => {
      if (a.type !== b.type) return a.type === 'dir' ? -1 : 1;
      return collator.compare(a.name, b.name);
    });
}

export const childPath = (parent: string, name: string) => (parent ? `${parent}/${name}` : name);

// The path the back end reads: the pack folder without trailing separators, "/", the relative path.
export function fullPath(addonPath: string, relative: string): string {
  return `${addonPath.replace(/[/\\]+$/, '')}/${relative}`;
}

export function countFiles(nodes: PeekNode[]): number {
  let count = 0;
  for (const node of nodes) count += node.type === 'dir' ? countFiles(node.children) : 1;
  return count;
}

export function dirPaths(nodes: PeekNode[], parent = '', out: string[] = []): string[] {
  for (const node of nodes) {
    if (node.type !== 'dir') continue;
    const path = childPath(parent, node.name);
    out.push(path);
    dirPaths(node.children, path, out);
  }
  return out;
}

// Every file whose lower-cased name holds the filter text lower-cased (not trimmed), in tree order.
export function filterFiles(nodes: PeekNode[], search: string, parent = '', out: FlatFile[] = []): FlatFile[] {
  const needle = search.toLowerCase();
  for (const node of nodes) {
    const path = childPath(parent, node.name);
    if (node.type === 'dir') filterFiles(node.children, search, path, out);
    else if (node.name.toLowerCase().includes(needle)) out.push({ path, name: node.name, size: node.size });
  }
  return out;
}

// The folder part of a relative path ("" for a top-level file).
export const folderPart = (path: string) => (path.includes('/') ? path.slice(0, path.lastIndexOf('/')) : '');

const extensionOf = (name: string) => (name.includes('.') ? name.slice(name.lastIndexOf('.') + 1).toLowerCase() : '');

export type FileKind = 'image' | 'audio' | 'text';

export function fileKind(name: string): FileKind {
  const ext = extensionOf(name);
  if (['png', 'jpg', 'jpeg', 'gif', 'webp', 'tga'].includes(ext)) return 'image';
  if (['ogg', 'mp3', 'wav', 'fsb', 'wem'].includes(ext)) return 'audio';
  return 'text';
}

export interface Glyph {
  icon: string;
  // A colour, or null for the theme's own (muted text for files, accent for folders).
  color: string | null;
}

const FILE_GLYPHS: Array<[string[], string, string]> = [
  [['png', 'jpg', 'jpeg', 'tga', 'gif', 'webp'], '🖼', '#60a5fa'],
  [['ogg', 'wav', 'mp3', 'fsb', 'wem'], '🔊', '#fb923c'],
  [['js', 'ts'], '📜', '#fbbf24'],
  [['json', 'jsonc', 'json5'], '{ }', '#a78bfa'],
  [['lang'], '🌐', '#34d399'],
  [['mcfunction'], '⚡', '#fbbf24'],
  [['mcstructure'], '🏗', '#9ca3af'],
  [['mcpack'], '📦', '#a78bfa'],
  [['mcworld'], '🌍', '#34d399'],
  [['mcaddon'], '🧩', '#fb923c'],
];

export function fileGlyph(name: string): Glyph {
  if (name.toLowerCase() === 'manifest.json') return { icon: '📋', color: '#fbbf24' };
  const ext = extensionOf(name);
  for (const [extensions, icon, color] of FILE_GLYPHS) if (extensions.includes(ext)) return { icon, color };
  return { icon: '📄', color: null };
}

const FOLDER_GLYPHS: Array<[string[], string, string]> = [
  [['textures'], '🖼', '#60a5fa'],
  [['scripts', 'script'], '📜', '#fbbf24'],
  [['functions'], '⚡', '#fbbf24'],
  [['models'], '💎', '#34d399'],
  [['animations', 'animation_controllers'], '🎬', '#34d399'],
  [['sounds'], '🔊', '#fb923c'],
  [['ui'], '🪟', '#a78bfa'],
  [['entities', 'entity'], '🦎', '#f472b6'],
  [['items'], '🗡', '#6ee7b7'],
  [['blocks'], '🧱', '#6ee7b7'],
  [['particles', 'particle'], '✨', '#fb923c'],
  [['render_controllers'], '🎮', '#34d399'],
  [['geometry'], '📐', '#34d399'],
  [['font'], '🔤', '#a78bfa'],
  [['water'], '💧', '#60a5fa'],
  [['subpacks'], '🗂', '#a78bfa'],
  [['pbr'], '🌟', '#f472b6'],
  [['fogs', 'fog'], '🌫', '#9ca3af'],
  [['biomes'], '🌲', '#6ee7b7'],
  [['atmospherics'], '🌅', '#60a5fa'],
  [['color_grading'], '🎨', '#f472b6'],
  [['lighting', 'local_lighting'], '💡', '#fbbf24'],
  [['texts'], '🌐', '#34d399'],
];

export function folderGlyph(name: string): Glyph {
  const lower = name.toLowerCase();
  for (const [names, icon, color] of FOLDER_GLYPHS) if (names.includes(lower)) return { icon, color };
  return { icon: '📁', color: null };
}

export function packGlyph(packType: string): string {
  switch (packType) {
    case 'resource':
      return '🎨';
    case 'behavior':
      return '⚙️';
    case 'skin':
      return '👤';
    case 'world':
      return '🌍';
    default:
      return '📦';
  }
}

const ICON_FILES = new Set([
  'pack_icon.png',
  'pack_icon.jpg',
  'pack_icon.jpeg',
  'pack_icon.webp',
  'pack_icon.tga',
  'world_icon.png',
  'world_icon.jpeg',
  'world_icon.jpg',
  'icon.png',
]);

export function isIconFile(name: string): boolean {
  const base = name.slice(Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1).toLowerCase();
  return ICON_FILES.has(base) || base.startsWith('pack_icon.') || base.startsWith('pack_icon_');
}

// Textures are pixel art: drawn with hard edges unless the file is an icon or large on both sides.
export function smoothImage(name: string, size: { width: number; height: number } | null): boolean {
  if (isIconFile(name)) return true;
  return size !== null && size.width >= 256 && size.height >= 256;
}
