// What the Marketplace page knows of a project, and how it tells the kind of a project.

export interface MarketplaceProject {
  id: string;
  name: string;
  description?: string;
  descriptionHtml?: string | null;
  creatorName?: string;
  categories?: string[];
  className?: string | null;
  classId?: number | null;
  latestVersion?: string;
  latestDate?: string | null;
  downloadsCount?: number;
  thumbnailUrl?: string | null;
  mediaRevision?: string | null;
  iconUrl?: string | null;
  screenshots?: string[];
  curseforgeUrl?: string;
  mcpedlUrl?: string | null;
  wikiUrl?: string | null;
  sourceUrl?: string | null;
  // Only a project whose data says so is shown as verified.
  verified?: boolean | null;
}

export interface MarketplacePage {
  projects: MarketplaceProject[];
  total: number;
  page: number;
  pageSize: number;
  // Set on an empty answer given while the first catalogue is still being fetched.
  pending?: boolean;
  // Empty because the marketplace could not be reached, not because it has no projects.
  unreachable?: boolean;
}

export interface MediaEntry {
  id: string;
  thumbnailUrl: string | null;
  mediaRevision: string | null;
}

export type Nature = 'addon' | 'texture' | 'world' | 'script' | 'skin';
export const CATEGORIES = ['all', 'addon', 'texture', 'world', 'script', 'skin'] as const;
export type Category = (typeof CATEGORIES)[number];
export const SORTS = ['updated', 'newest', 'popular', 'random'] as const;
export type Sort = (typeof SORTS)[number];
export const PAGE_SIZE = 12;

const CATEGORY_WORDS: Array<[Exclude<Nature, 'addon'>, string[]]> = [
  ['texture', ['texture packs', 'shaders', 'texture pack', 'shader', 'resource pack', 'resource packs']],
  ['world', ['worlds', 'world', 'maps', 'map']],
  ['script', ['scripts', 'scripting', 'script']],
  ['skin', ['skins', 'skin', 'skin pack', 'skin packs']],
];

// The first rule that applies: class id and class name, then the category words, else addon.
export function projectNature(project: Pick<MarketplaceProject, 'classId' | 'className' | 'categories'>): Nature {
  const className = (project.className ?? '').toLowerCase();
  if (project.classId === 6929 || className === 'texture packs') return 'texture';
  if (project.classId === 6913 || className === 'worlds' || className === 'maps') return 'world';
  if (className === 'skins') return 'skin';
  if (className === 'scripts' || className === 'scripting') return 'script';
  const categories = (project.categories ?? []).map((c) => String(c).toLowerCase());
  for (const [nature, words] of CATEGORY_WORDS)
    if (categories.some((category) => words.some((word) => category.includes(word)))) return nature;
  return 'addon';
}

// A random unsigned 32-bit seed from the system's cryptographic source.
export function randomSeed(): number {
  const value = new Uint32Array(1);
  crypto.getRandomValues(value);
  return value[0];
}

// Links a description may open: http, https and mailto, any letter case.
export function descriptionLinkOpens(href: string): boolean {
  return /^(https?|mailto):/i.test(href);
}

// Buttons open only web addresses.
export function buttonLinkOpens(href: string | null | undefined): href is string {
  return typeof href === 'string' && /^https?:\/\//i.test(href);
}
