export interface SupportedLanguage {
  code: string;
  nativeName: string;
  englishName: string;
  isRTL?: boolean;
}

// The order matters: detection picks the first entry whose code starts with the
// system language's primary subtag.
export const supportedLanguages: readonly SupportedLanguage[] = [
  { code: 'en', nativeName: 'English', englishName: 'English' },
  { code: 'ar', nativeName: 'العربية', englishName: 'Arabic', isRTL: true },
  { code: 'zh-CN', nativeName: '简体中文', englishName: 'Chinese Simplified' },
  { code: 'zh-TW', nativeName: '繁體中文', englishName: 'Chinese Traditional' },
  { code: 'fr', nativeName: 'Français', englishName: 'French' },
  { code: 'de', nativeName: 'Deutsch', englishName: 'German' },
  { code: 'id', nativeName: 'Bahasa Indonesia', englishName: 'Indonesian' },
  { code: 'it', nativeName: 'Italiano', englishName: 'Italian' },
  { code: 'ja', nativeName: '日本語', englishName: 'Japanese' },
  { code: 'ko', nativeName: '한국어', englishName: 'Korean' },
  { code: 'pt-BR', nativeName: 'Português (Brasil)', englishName: 'Portuguese (Brazil)' },
  { code: 'pt-PT', nativeName: 'Português (Portugal)', englishName: 'Portuguese (Portugal)' },
  { code: 'ru', nativeName: 'Русский', englishName: 'Russian' },
  { code: 'es-MX', nativeName: 'Español (México)', englishName: 'Spanish (Mexico)' },
  { code: 'es-ES', nativeName: 'Español (España)', englishName: 'Spanish (Spain)' },
];

export const DEFAULT_LANGUAGE = 'en';
export const SYSTEM_PREFERENCE = 'system';

export function isSupportedCode(code: unknown): code is string {
  return typeof code === 'string' && supportedLanguages.some((l) => l.code === code);
}

export function isRtlLanguage(code: string): boolean {
  return supportedLanguages.find((l) => l.code === code)?.isRTL === true;
}

// Each language's table is its own module, fetched the first time the language is used.
export const languageModules: Readonly<Record<string, () => Promise<unknown>>> = {
  ar: () => import('../locales/ar'),
  'zh-CN': () => import('../locales/zh-CN'),
  'zh-TW': () => import('../locales/zh-TW'),
  fr: () => import('../locales/fr'),
  de: () => import('../locales/de'),
  id: () => import('../locales/id'),
  it: () => import('../locales/it'),
  ja: () => import('../locales/ja'),
  ko: () => import('../locales/ko'),
  'pt-BR': () => import('../locales/pt-BR'),
  'pt-PT': () => import('../locales/pt-PT'),
  ru: () => import('../locales/ru'),
  'es-MX': () => import('../locales/es-MX'),
  'es-ES': () => import('../locales/es-ES'),
};
