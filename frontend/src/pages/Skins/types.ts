// The skin library as the bridge hands it to the page (lastModified already a Date).
import type { ModelType } from './editor/core';

export type SkinSource = 'pack' | 'custom' | 'draft';

export interface SkinLibraryEntry {
  id: string;
  minecraftSkinId?: string | null;
  name: string;
  path: string;
  thumbnailPath?: string | null;
  source: SkinSource;
  packName?: string | null;
  packPath?: string | null;
  modelType: ModelType | string;
  geometry?: string | null;
  size: number;
  lastModified: Date | string;
}

export interface SkinPackEntry {
  name: string;
  path: string;
  uuid: string;
  skins: SkinLibraryEntry[];
  isDevelopment: boolean;
}

export interface SkinLibrary {
  packs: SkinPackEntry[];
  customSkins: SkinLibraryEntry[];
}

export interface RecentSkinEntry {
  id: string;
  name: string;
  path: string;
  modelType: ModelType;
  openedAt: string;
}

export const APP_SKIN_PACK_NAME = 'Tessaline Skins';

export const modelOf = (entry: { modelType?: string | null }): ModelType => (entry.modelType === 'slim' ? 'slim' : 'classic');

// Saving in place only writes into the app-owned pack.
export const isInAppSkinPack = (entry: SkinLibraryEntry) => entry.source === 'pack' && entry.packName === APP_SKIN_PACK_NAME;
