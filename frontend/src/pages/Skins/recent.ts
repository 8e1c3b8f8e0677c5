// The two recent lists of the skin editor: recently opened skins and recently used colours.
import type { TFunction } from 'i18next';

import { modelOf, type RecentSkinEntry, type SkinLibrary, type SkinLibraryEntry } from './types';

const MAX_RECENT_COLORS = 5;

export function normalizeSkinEditorRecentColors(list: unknown): string[] {
  if (!Array.isArray(list)) return [];
  const kept: string[] = [];
  for (const item of list) {
    if (typeof item !== 'string') continue;
    const color = item.toLowerCase();
    if (!/^#[0-9a-f]{6}$/.test(color) || kept.includes(color)) continue;
    kept.push(color);
    if (kept.length === MAX_RECENT_COLORS) break;
  }
  return kept;
}

export function addSkinEditorRecentColor(list: readonly string[], color: string): string[] {
  const value = color.toLowerCase();
  return /^#[0-9a-f]{6}$/.test(value) ? normalizeSkinEditorRecentColors([value, ...list]) : normalizeSkinEditorRecentColors(list);
}

export const sameList = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((c, i) => c === b[i]);

// The entry in front, older entries of the same id dropped, cut to the limit. Drafts are never recorded.
export function recordRecentSkin(list: readonly RecentSkinEntry[], entry: SkinLibraryEntry, limit: number, now = new Date()): RecentSkinEntry[] | null {
  if (entry.source === 'draft') return null;
  const fresh: RecentSkinEntry = { id: entry.id, name: entry.name, path: entry.path, modelType: modelOf(entry), openedAt: now.toISOString() };
  return [fresh, ...list.filter((item) => item.id !== entry.id)].slice(0, Math.max(1, Math.floor(limit)));
}

export interface ShownRecentSkin {
  recent: RecentSkinEntry;
  entry: SkinLibraryEntry;
}

// Recent skins still in the library, with the library's entry (custom skins win over pack skins).
export function shownRecentSkins(list: readonly RecentSkinEntry[], library: SkinLibrary | null, limit: number): ShownRecentSkin[] {
  if (!library) return [];
  const index = new Map<string, SkinLibraryEntry>();
  for (const entry of [...library.customSkins, ...library.packs.flatMap((pack) => pack.skins)]) if (!index.has(entry.id)) index.set(entry.id, entry);
  const shown: ShownRecentSkin[] = [];
  for (const recent of list) {
    const entry = index.get(recent.id);
    if (entry) shown.push({ recent, entry });
  }
  return shown.slice(0, Math.max(1, Math.floor(limit)));
}

export function timeSinceOpened(openedAt: string, t: TFunction, now = Date.now()): string {
  const elapsed = Math.max(0, now - new Date(openedAt).getTime());
  const minutes = Math.floor(elapsed / 60_000);
  if (!Number.isFinite(minutes) || minutes < 1) return t('skins.editor.landing.justNow');
  if (minutes < 60) return t('skins.editor.landing.minutesAgo', { count: minutes });
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return t('skins.editor.landing.hoursAgo', { count: hours });
  return t('skins.editor.landing.daysAgo', { count: Math.floor(hours / 24) });
}

// Colour writes: at most one at a time; changes coalesce into one write 200 ms after the last one ends.
export class RecentColorWriter {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private running = false;
  private waiting: string[] | null = null;

  constructor(
    private readonly write: (colors: string[]) => Promise<unknown>,
    private readonly delayMs = 200,
  ) {}

  queue(colors: string[]): void {
    this.waiting = colors;
    if (!this.running && this.timer === null) this.schedule();
  }

  private schedule(): void {
    this.timer = setTimeout(() => void this.run(), this.delayMs);
  }

  private async run(): Promise<void> {
    this.timer = null;
    if (this.running) return;
    const list = this.waiting;
    this.waiting = null;
    if (!list) return;
    this.running = true;
    try {
      const stored = await this.write(list);
      if (stored === false) throw new Error('the settings store refused the write');
    } catch (error) {
      console.error('Failed to persist skin editor recent colors:', error);
    } finally {
      this.running = false;
      if (this.waiting && this.timer === null) this.schedule();
    }
  }

  // Forget what waits (the list was cleared elsewhere).
  cancel(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.waiting = null;
  }

  // On unmount: write now.
  flush(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    void this.run();
  }
}
