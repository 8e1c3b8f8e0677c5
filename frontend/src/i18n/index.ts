// Translation set-up: English is built in, the other tables are loaded on first use, and any
// text missing from a table falls back to English (then to the key itself).
import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';

import en from '../locales/en';
import {
  DEFAULT_LANGUAGE,
  SYSTEM_PREFERENCE,
  isSupportedCode,
  languageModules,
  supportedLanguages,
} from './languages';

export * from './languages';

export const i18n = i18next.createInstance();

i18n.use(initReactI18next).init({
  resources: { en: { translation: en } },
  lng: DEFAULT_LANGUAGE,
  fallbackLng: {
    default: ['en'],
    'zh-CN': ['en'],
    'zh-TW': ['en'],
    'pt-BR': ['pt', 'en'],
    'pt-PT': ['pt', 'en'],
    'es-MX': ['es', 'en'],
    'es-ES': ['es', 'en'],
  },
  ns: ['translation'],
  defaultNS: 'translation',
  fallbackNS: 'translation',
  interpolation: { escapeValue: false },
  react: { useSuspense: false },
  saveMissing: false,
  debug: false,
  returnNull: false,
  returnEmptyString: false,
  initAsync: false,
});

const loadedLanguages = new Set<string>([DEFAULT_LANGUAGE]);
// Imports under way: choosing the same language again meanwhile waits for this one.
const pendingLanguages = new Map<string, Promise<void>>();

export interface ResolvedPreference {
  requestedPreference: string;
  appliedPreference: string;
  effectiveLangCode: string;
  isNormalized: boolean;
}

export interface SwitchResult {
  success: boolean;
  loadedLang: string;
  appliedPreference: string;
}

interface NavigatorLike {
  language?: string;
  userLanguage?: string;
}

export function detectSystemLanguage(
  nav: NavigatorLike | undefined = typeof navigator === 'undefined' ? undefined : navigator,
): string {
  const tag = nav?.language || nav?.userLanguage || DEFAULT_LANGUAGE;
  const lower = tag.toLowerCase();
  const exact = supportedLanguages.find((l) => l.code.toLowerCase() === lower);
  if (exact) return exact.code;
  const primary = lower.split('-')[0];
  const partial = supportedLanguages.find((l) => l.code.toLowerCase().startsWith(primary));
  return partial ? partial.code : DEFAULT_LANGUAGE;
}

export function resolveLanguagePreference(preference: string, systemLanguage = detectSystemLanguage()): ResolvedPreference {
  if (preference === SYSTEM_PREFERENCE) {
    return {
      requestedPreference: preference,
      appliedPreference: SYSTEM_PREFERENCE,
      effectiveLangCode: systemLanguage,
      isNormalized: false,
    };
  }
  if (isSupportedCode(preference)) {
    return { requestedPreference: preference, appliedPreference: preference, effectiveLangCode: preference, isNormalized: false };
  }
  return { requestedPreference: preference, appliedPreference: DEFAULT_LANGUAGE, effectiveLangCode: DEFAULT_LANGUAGE, isNormalized: true };
}

// The picker's label: "System (German)" for the system choice, a language's native name otherwise.
export function languagePreferenceLabel(preference: string, systemLanguage = detectSystemLanguage()): string {
  if (preference === SYSTEM_PREFERENCE) {
    const system = supportedLanguages.find((l) => l.code === systemLanguage);
    return `System (${system ? system.englishName : 'English'})`;
  }
  return supportedLanguages.find((l) => l.code === preference)?.nativeName ?? preference;
}

export async function loadLanguageModule(code: string): Promise<unknown> {
  const load = languageModules[code];
  return load ? load() : undefined;
}

// Imports and registers a language's module once; a bundle stays registered while the page runs.
function ensureLanguageLoaded(code: string): Promise<void> {
  if (loadedLanguages.has(code)) return Promise.resolve();
  let pending = pendingLanguages.get(code);
  if (!pending) {
    pending = (async () => {
      const module = (await loadLanguageModule(code)) as { default?: unknown } | undefined;
      if (!module) throw new Error(`Unsupported language resource: ${code}`);
      const table = module.default ?? module;
      i18n.addResourceBundle(code, 'translation', table, true, true);
      loadedLanguages.add(code);
    })().finally(() => pendingLanguages.delete(code));
    pendingLanguages.set(code, pending);
  }
  return pending;
}

export async function applyLanguagePreference(preference: string): Promise<SwitchResult> {
  const resolved = resolveLanguagePreference(preference);
  const code = resolved.effectiveLangCode;
  try {
    await ensureLanguageLoaded(code);
    await i18n.changeLanguage(code);
    return { success: !resolved.isNormalized, loadedLang: code, appliedPreference: resolved.appliedPreference };
  } catch {
    console.warn(`Translation file for ${code} not found, falling back to English`);
    await i18n.changeLanguage(DEFAULT_LANGUAGE);
    return {
      success: false,
      loadedLang: DEFAULT_LANGUAGE,
      appliedPreference: preference === SYSTEM_PREFERENCE ? SYSTEM_PREFERENCE : DEFAULT_LANGUAGE,
    };
  }
}

// The document keeps a left-to-right layout in every language; isRTL is offered to components.
export function setDocumentLanguage(code: string): void {
  document.documentElement.lang = code;
  document.documentElement.dir = 'ltr';
}

export async function initLanguage(preference: string): Promise<SwitchResult & { systemLanguage: string }> {
  const systemLanguage = detectSystemLanguage();
  const result = await applyLanguagePreference(preference);
  setDocumentLanguage(result.loadedLang);
  return { ...result, systemLanguage };
}

// For tests: forget the loaded tables.
export function resetLoadedLanguages(): void {
  for (const code of loadedLanguages) if (code !== DEFAULT_LANGUAGE) i18n.removeResourceBundle(code, 'translation');
  loadedLanguages.clear();
  loadedLanguages.add(DEFAULT_LANGUAGE);
  pendingLanguages.clear();
}
