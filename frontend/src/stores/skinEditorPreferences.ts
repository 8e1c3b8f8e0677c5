// The skin editor's nine preferences, shared by the Skins page and the Settings page. Each change
// shows at once and is written to the settings; a refused write puts the old value back.
import { useSyncExternalStore } from 'react';

export const SKIN_EDITOR_VIEWS = ['2d', '3d'] as const;
export const SKIN_EDITOR_GRID_STYLES = ['subtle', 'normal', 'strong'] as const;
export const SKIN_EDITOR_GRID_COLORS = ['white', 'black'] as const;
export const SKIN_EDITOR_CANVAS_THEMES = ['light', 'dark'] as const;
export const SKIN_EDITOR_PREVIEW_BACKGROUNDS = ['transparent', 'dark', 'light'] as const;
export const SKIN_EDITOR_HISTORY_LIMITS = [20, 50, 100] as const;
export const SKIN_EDITOR_AUTOSAVE_DELAYS = ['fast', 'normal', 'relaxed'] as const;
export const SKIN_EDITOR_RECENT_SKINS_LIMITS = [3, 5, 10] as const;

export interface SkinEditorPreferences {
  defaultView: (typeof SKIN_EDITOR_VIEWS)[number];
  showGrid: boolean;
  gridStyle: (typeof SKIN_EDITOR_GRID_STYLES)[number];
  gridColor: (typeof SKIN_EDITOR_GRID_COLORS)[number];
  canvasTheme: (typeof SKIN_EDITOR_CANVAS_THEMES)[number];
  previewBackground: (typeof SKIN_EDITOR_PREVIEW_BACKGROUNDS)[number];
  historyLimit: (typeof SKIN_EDITOR_HISTORY_LIMITS)[number];
  autosaveDelay: (typeof SKIN_EDITOR_AUTOSAVE_DELAYS)[number];
  recentSkinsLimit: (typeof SKIN_EDITOR_RECENT_SKINS_LIMITS)[number];
}

export type SkinEditorPreference = keyof SkinEditorPreferences;

// A write the back end did not store: `reason` is what it said when the save itself failed (a full
// disk, say); a refused value has none.
export class SettingSaveError extends Error {
  constructor(
    readonly key: string,
    readonly reason?: unknown,
  ) {
    super(`Failed to save ${key}`);
  }
}

// In the order the reset goes through them.
export const SKIN_EDITOR_DEFAULTS: Readonly<SkinEditorPreferences> = {
  defaultView: '2d',
  showGrid: false,
  gridStyle: 'normal',
  gridColor: 'white',
  canvasTheme: 'light',
  previewBackground: 'transparent',
  historyLimit: 50,
  autosaveDelay: 'normal',
  recentSkinsLimit: 5,
};

export const SKIN_EDITOR_SETTING_KEYS: Readonly<Record<SkinEditorPreference, string>> = {
  defaultView: 'skinEditorDefaultView',
  showGrid: 'skinEditorShowGrid',
  gridStyle: 'skinEditorGridStyle',
  gridColor: 'skinEditorGridColor',
  canvasTheme: 'skinEditorCanvasTheme',
  previewBackground: 'skinEditorPreviewBackground',
  historyLimit: 'skinEditorHistoryLimit',
  autosaveDelay: 'skinEditorAutosaveDelay',
  recentSkinsLimit: 'skinEditorRecentSkinsLimit',
};

const ALLOWED: Readonly<Record<SkinEditorPreference, readonly unknown[]>> = {
  defaultView: SKIN_EDITOR_VIEWS,
  showGrid: [true, false],
  gridStyle: SKIN_EDITOR_GRID_STYLES,
  gridColor: SKIN_EDITOR_GRID_COLORS,
  canvasTheme: SKIN_EDITOR_CANVAS_THEMES,
  previewBackground: SKIN_EDITOR_PREVIEW_BACKGROUNDS,
  historyLimit: SKIN_EDITOR_HISTORY_LIMITS,
  autosaveDelay: SKIN_EDITOR_AUTOSAVE_DELAYS,
  recentSkinsLimit: SKIN_EDITOR_RECENT_SKINS_LIMITS,
};

const AUTOSAVE_MS: Record<string, number> = { fast: 500, normal: 1000, relaxed: 3000 };
const GRID_ALPHA: Record<string, Record<string, number>> = {
  white: { subtle: 0.08, normal: 0.18, strong: 0.5 },
  black: { subtle: 0.15, normal: 0.3, strong: 0.6 },
};

export const isSkinEditorHistoryLimit = (value: unknown) => (SKIN_EDITOR_HISTORY_LIMITS as readonly unknown[]).includes(value);
export const isSkinEditorRecentSkinsLimit = (value: unknown) => (SKIN_EDITOR_RECENT_SKINS_LIMITS as readonly unknown[]).includes(value);

export function autosaveDelayMs(delay: unknown): number {
  return AUTOSAVE_MS[String(delay)] ?? AUTOSAVE_MS.normal;
}

export function gridLineColor(color: unknown, style: unknown): string {
  const colour = color === 'black' ? 'black' : 'white';
  const alpha = GRID_ALPHA[colour][String(style)] ?? GRID_ALPHA[colour].normal;
  return `rgba(${colour === 'black' ? '0,0,0' : '255,255,255'},${alpha})`;
}

// Keeps the last max(1, floor(limit)) entries.
export function trimToLimit<T>(list: readonly T[], limit: number): T[] {
  const keep = Math.max(1, Math.floor(limit));
  return list.slice(Math.max(0, list.length - keep));
}

export function readSkinEditorPreferences(settings: Record<string, unknown> | null | undefined): SkinEditorPreferences {
  const result = { ...SKIN_EDITOR_DEFAULTS } as Record<SkinEditorPreference, unknown>;
  for (const preference of Object.keys(SKIN_EDITOR_DEFAULTS) as SkinEditorPreference[]) {
    const value = settings?.[SKIN_EDITOR_SETTING_KEYS[preference]];
    if (ALLOWED[preference].includes(value)) result[preference] = value;
  }
  return result as unknown as SkinEditorPreferences;
}

export type RecentListKind = 'skins' | 'colors';

class SkinEditorPreferencesStore {
  private current: SkinEditorPreferences = { ...SKIN_EDITOR_DEFAULTS };
  private loading: Promise<SkinEditorPreferences> | null = null;
  private loaded = false;
  private changedEarly = new Set<SkinEditorPreference>();
  private readonly listeners = new Set<() => void>();
  private readonly clearListeners = new Set<(kind: RecentListKind) => void>();

  get = (): SkinEditorPreferences => this.current;

  isLoaded(): boolean {
    return this.loaded;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  onRecentListCleared(listener: (kind: RecentListKind) => void): () => void {
    this.clearListeners.add(listener);
    return () => this.clearListeners.delete(listener);
  }

  private publish(next: SkinEditorPreferences): void {
    this.current = next;
    for (const listener of this.listeners) listener();
  }

  load(): Promise<SkinEditorPreferences> {
    this.loading ??= window.api.getSettings().then(
      (settings: Record<string, unknown> | null) => {
        const read = readSkinEditorPreferences(settings) as unknown as Record<SkinEditorPreference, unknown>;
        for (const preference of this.changedEarly) read[preference] = this.current[preference];
        this.loaded = true;
        this.changedEarly = new Set();
        this.publish(read as unknown as SkinEditorPreferences);
        return this.current;
      },
      (error: unknown) => {
        this.loading = null;
        throw error;
      },
    );
    return this.loading;
  }

  async set<P extends SkinEditorPreference>(preference: P, value: SkinEditorPreferences[P]): Promise<void> {
    const previous = this.current[preference];
    if (previous === value) return;
    const wasEarly = this.changedEarly.has(preference);
    if (!this.loaded) this.changedEarly.add(preference);
    this.publish({ ...this.current, [preference]: value });
    const key = SKIN_EDITOR_SETTING_KEYS[preference];
    let stored = false;
    let reason: unknown;
    try {
      stored = (await window.api.setSetting(key, value)) === true;
    } catch (error) {
      reason = error;
    }
    if (stored) return;
    if (this.current[preference] === value) {
      if (!wasEarly) this.changedEarly.delete(preference);
      this.publish({ ...this.current, [preference]: previous });
    }
    throw new SettingSaveError(key, reason);
  }

  async reset(): Promise<void> {
    for (const preference of Object.keys(SKIN_EDITOR_DEFAULTS) as SkinEditorPreference[]) {
      await this.set(preference, SKIN_EDITOR_DEFAULTS[preference]);
    }
  }

  async clearRecentList(kind: RecentListKind): Promise<void> {
    const key = kind === 'skins' ? 'skinEditorRecentSkins' : 'skinEditorRecentColors';
    let stored = false;
    try {
      stored = (await window.api.setSetting(key, [])) === true;
    } catch (error) {
      throw new SettingSaveError(key, error);
    }
    if (!stored) throw new SettingSaveError(key);
    for (const listener of this.clearListeners) listener(kind);
  }

  // For tests: back to the state of a fresh page.
  resetForTests(): void {
    this.current = { ...SKIN_EDITOR_DEFAULTS };
    this.loading = null;
    this.loaded = false;
    this.changedEarly = new Set();
  }
}

export const skinEditorPreferences = new SkinEditorPreferencesStore();

export function useSkinEditorPreferences(): SkinEditorPreferences {
  return useSyncExternalStore(skinEditorPreferences.subscribe, skinEditorPreferences.get);
}
