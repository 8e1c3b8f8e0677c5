// The look of the page: which theme stylesheet is linked, and the root attributes the
// stylesheets answer to (data-ui-theme, data-ui-accent, data-theme, data-theme-switching).
import bedrockUrl from './bedrock.css?url';
import classicUrl from './classic.css?url';
import workshopUrl from './workshop.css?url';

export type ThemeVariant = 'bedrock' | 'classic' | 'workshop';
export type Accent = 'green' | 'brown' | 'blue' | 'red' | 'violet';
export type ColorMode = 'dark' | 'light';

export const THEME_VARIANTS: readonly ThemeVariant[] = ['bedrock', 'classic', 'workshop'];
export const ACCENTS: readonly Accent[] = ['green', 'brown', 'blue', 'red', 'violet'];

export const THEME_STYLESHEETS: Readonly<Record<ThemeVariant, string>> = {
  bedrock: bedrockUrl,
  classic: classicUrl,
  workshop: workshopUrl,
};

export const DEFAULT_ACCENTS: Readonly<Record<ThemeVariant, Accent>> = {
  bedrock: 'green',
  classic: 'violet',
  workshop: 'brown',
};

// The settings key that holds each theme's accent.
export const ACCENT_SETTING_KEYS: Readonly<Record<ThemeVariant, string>> = {
  bedrock: 'uiThemeAccent',
  classic: 'uiThemeAccentClassic',
  workshop: 'uiThemeAccentWorkshop',
};

const SWATCHES: Readonly<Record<Accent, string>> = {
  green: '#62c237',
  brown: '#b07a45',
  blue: '#5aa9e6',
  red: '#e04848',
  violet: '#7c2bce',
};

// Swatch colours for the Settings page: the colours each theme actually draws.
export function accentSwatches(variant: ThemeVariant): Record<Accent, string> {
  const swatches = { ...SWATCHES };
  if (variant === 'classic') swatches.violet = '#7c5cfc';
  if (variant === 'workshop') swatches.brown = '#d4a84b';
  return swatches;
}

export const THEME_LINK_ID = 'tessaline-theme';
export const THEME_VARIANT_EVENT = 'ui-theme-variant-changed';
export const THEME_ACCENT_EVENT = 'ui-theme-accent-changed';

export function normalizeThemeVariant(value: unknown): ThemeVariant {
  return value === 'classic' || value === 'workshop' ? value : 'bedrock';
}

export function normalizeAccent(value: unknown, fallback: Accent = 'green'): Accent {
  if (value === 'purple') return 'violet';
  return (ACCENTS as readonly unknown[]).includes(value) ? (value as Accent) : fallback;
}

export function accentForVariant(settings: Record<string, unknown> | null | undefined, variant: unknown): Accent {
  const theme = normalizeThemeVariant(variant);
  return normalizeAccent(settings?.[ACCENT_SETTING_KEYS[theme]], DEFAULT_ACCENTS[theme]);
}

export function applyAccent(accent: unknown): void {
  document.documentElement.setAttribute('data-ui-accent', normalizeAccent(accent));
}

export function applyColorMode(mode: unknown): void {
  if (mode === 'dark' || mode === 'light') document.documentElement.setAttribute('data-theme', mode);
}

let pendingLink: HTMLLinkElement | null = null;
let swapGeneration = 0;

function afterTwoFrames(callback: () => void): void {
  requestAnimationFrame(() => requestAnimationFrame(callback));
}

// Keeps exactly one theme stylesheet linked. A new sheet is loaded beside the current one with
// transitions silenced, and replaces it only once it has loaded, so the page never shows an
// unstyled frame; a sheet that fails to load is dropped and the current theme stays.
export function applyThemeVariant(value: unknown): void {
  const variant = normalizeThemeVariant(value);
  const href = THEME_STYLESHEETS[variant];
  const root = document.documentElement;

  if (pendingLink) {
    pendingLink.remove();
    pendingLink = null;
  }

  const current = document.getElementById(THEME_LINK_ID) as HTMLLinkElement | null;
  if (current && current.getAttribute('href') === href) {
    root.setAttribute('data-ui-theme', variant);
    root.removeAttribute('data-theme-switching');
    return;
  }

  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = href;

  if (!current) {
    link.id = THEME_LINK_ID;
    document.head.appendChild(link);
    root.setAttribute('data-ui-theme', variant);
    return;
  }

  pendingLink = link;
  const generation = ++swapGeneration;
  root.setAttribute('data-theme-switching', '');

  const finish = (loaded: boolean) => {
    if (pendingLink !== link) return; // superseded or abandoned
    pendingLink = null;
    if (!loaded) {
      link.remove();
      root.removeAttribute('data-theme-switching');
      console.warn(`Theme stylesheet for ${variant} failed to load; keeping the current theme`);
      return;
    }
    current.remove();
    link.id = THEME_LINK_ID;
    root.setAttribute('data-ui-theme', variant);
    afterTwoFrames(() => {
      if (generation === swapGeneration && !pendingLink) root.removeAttribute('data-theme-switching');
    });
  };
  link.addEventListener('load', () => finish(true), { once: true });
  link.addEventListener('error', () => finish(false), { once: true });
  current.after(link);
}

// Follows the Settings page's announcements of a new theme or accent.
export function listenForThemeChanges(target: Window = window): () => void {
  const onVariant = (event: Event) => applyThemeVariant((event as CustomEvent).detail);
  const onAccent = (event: Event) => applyAccent((event as CustomEvent).detail);
  target.addEventListener(THEME_VARIANT_EVENT, onVariant);
  target.addEventListener(THEME_ACCENT_EVENT, onAccent);
  return () => {
    target.removeEventListener(THEME_VARIANT_EVENT, onVariant);
    target.removeEventListener(THEME_ACCENT_EVENT, onAccent);
  };
}

// For tests: forget any swap in progress.
export function resetThemeState(): void {
  pendingLink = null;
  swapGeneration = 0;
}
