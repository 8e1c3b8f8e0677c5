import { act, render, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  applyLanguagePreference,
  detectSystemLanguage,
  i18n,
  initLanguage,
  languageModules,
  languagePreferenceLabel,
  resetLoadedLanguages,
  resolveLanguagePreference,
} from '../src/i18n';
import { LanguageProvider, useLanguage } from '../src/i18n/LanguageProvider';
import { fakeBackend } from './backend';

afterEach(async () => {
  vi.restoreAllMocks();
  await i18n.changeLanguage('en');
  resetLoadedLanguages();
});

describe('system language detection', () => {
  it.each([
    ['pt', 'pt-BR'],
    ['pt-PT', 'pt-PT'],
    ['pt-AO', 'pt-BR'],
    ['es', 'es-MX'],
    ['es-AR', 'es-MX'],
    ['zh-HK', 'zh-CN'],
    ['ZH-tw', 'zh-TW'],
    ['de-AT', 'de'],
    ['en-GB', 'en'],
    ['sv-SE', 'en'],
    ['fil', 'en'],
    ['', 'en'],
  ])('the web view language %j gives %s', (language, code) => {
    expect(detectSystemLanguage({ language })).toBe(code);
  });

  it('falls back to the older user-language property', () => {
    expect(detectSystemLanguage({ userLanguage: 'ko-KR' })).toBe('ko');
  });

  it('labels the system choice with the detected language', () => {
    expect(languagePreferenceLabel('system', 'de')).toBe('System (German)');
    expect(languagePreferenceLabel('system', 'xx')).toBe('System (English)');
    expect(languagePreferenceLabel('ja')).toBe('日本語');
  });
});

describe('preference resolution and switching', () => {
  it.each([
    ['system', { appliedPreference: 'system', effectiveLangCode: 'fr', isNormalized: false }],
    ['it', { appliedPreference: 'it', effectiveLangCode: 'it', isNormalized: false }],
    ['DE', { appliedPreference: 'en', effectiveLangCode: 'en', isNormalized: true }],
    ['klingon', { appliedPreference: 'en', effectiveLangCode: 'en', isNormalized: true }],
  ])('%j resolves as expected', (preference, expected) => {
    expect(resolveLanguagePreference(preference, 'fr')).toEqual({ requestedPreference: preference, ...expected });
  });

  it('starts "system" in the web view language, with a ltr document even for Arabic', async () => {
    vi.spyOn(navigator, 'language', 'get').mockReturnValue('ar-EG');
    const result = await initLanguage('system');
    expect(result).toEqual({ success: true, loadedLang: 'ar', appliedPreference: 'system', systemLanguage: 'ar' });
    expect(document.documentElement.lang).toBe('ar');
    expect(document.documentElement.dir).toBe('ltr');
    expect(i18n.t('tooltip.close')).toBe('إغلاق');
  });

  it('reports an unknown preference as replaced by English', async () => {
    expect(await applyLanguagePreference('DE')).toEqual({ success: false, loadedLang: 'en', appliedPreference: 'en' });
    expect(i18n.language).toBe('en');
  });

  it('imports a language once: chosen, left and chosen again, or chosen twice at once', async () => {
    const modules = languageModules as Record<string, () => Promise<unknown>>;
    const importArabic = vi.spyOn(modules, 'ar');
    await applyLanguagePreference('ar');
    await applyLanguagePreference('en');
    expect(i18n.t('tooltip.close')).toBe('Close');
    await applyLanguagePreference('ar');
    expect(i18n.t('tooltip.close')).toBe('إغلاق');
    expect(importArabic).toHaveBeenCalledTimes(1);

    const importGerman = vi.spyOn(modules, 'de');
    const results = await Promise.all([applyLanguagePreference('de'), applyLanguagePreference('de')]);
    expect(results.map((r) => [r.success, r.loadedLang])).toEqual([[true, 'de'], [true, 'de']]);
    expect(importGerman).toHaveBeenCalledTimes(1);
  });

  it('gives English and the warning for a listed code without a module', async () => {
    const modules = languageModules as Record<string, (() => Promise<unknown>) | undefined>;
    const importKorean = modules.ko;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    delete modules.ko;
    try {
      expect(await applyLanguagePreference('ko')).toEqual({ success: false, loadedLang: 'en', appliedPreference: 'en' });
    } finally {
      modules.ko = importKorean;
    }
    expect(i18n.language).toBe('en');
    expect(warn).toHaveBeenCalledWith('Translation file for ko not found, falling back to English');
  });

  it('shows English for a text a table lacks or leaves empty', async () => {
    await applyLanguagePreference('de');
    expect(i18n.t('common.cancel')).toBe('Abbrechen');
    i18n.addResource('de', 'translation', 'common.cancel', '');
    expect(i18n.t('common.cancel')).toBe('Cancel');
    i18n.addResourceBundle('en', 'translation', { onlyInEnglish: { key: 'English only' } }, true, true);
    expect(i18n.t('onlyInEnglish.key')).toBe('English only');
    expect(i18n.t('nowhere.at.all')).toBe('nowhere.at.all');
    expect(i18n.t('nowhere.at.all', 'Default text')).toBe('Default text');
  });

  it('chooses plural forms by each language’s CLDR categories', async () => {
    const forms = (categories: string[]) =>
      Object.fromEntries(categories.map((category) => [`n_${category}`, `${category} {{count}}`]));
    i18n.addResourceBundle('en', 'translation', { plural: forms(['one', 'other']) }, true, true);
    i18n.addResourceBundle('ru', 'translation', { plural: forms(['one', 'few', 'many', 'other']) }, true, true);
    i18n.addResourceBundle('ar', 'translation', { plural: forms(['zero', 'one', 'two', 'few', 'many', 'other']) }, true, true);
    i18n.addResourceBundle('ja', 'translation', { plural: forms(['one', 'other']) }, true, true);
    const t = (lng: string, count: number) => i18n.t('plural.n', { lng, count });
    expect([0, 1, 3].map((n) => t('en', n))).toEqual(['other 0', 'one 1', 'other 3']);
    expect([1, 3, 5, 11, 21, 22].map((n) => t('ru', n))).toEqual(['one 1', 'few 3', 'many 5', 'many 11', 'one 21', 'few 22']);
    expect([0, 1, 2, 5, 11, 100].map((n) => t('ar', n))).toEqual(['zero 0', 'one 1', 'two 2', 'few 5', 'many 11', 'other 100']);
    expect(t('ja', 1)).toBe('other 1');
  });
});

describe('the language context', () => {
  function wrapper(initial: { preference: string; language: string }) {
    return ({ children }: { children: ReactNode }) => (
      <LanguageProvider initialPreference={initial.preference} initialLanguage={initial.language} systemLanguage="en">
        {children}
      </LanguageProvider>
    );
  }

  it('switches, stores the preference and reports right-to-left languages', async () => {
    const backend = fakeBackend({ settings_set: true });
    const { result } = renderHook(() => useLanguage(), { wrapper: wrapper({ preference: 'system', language: 'en' }) });
    let outcome: unknown;
    await act(async () => {
      outcome = await result.current.changeLanguage('ar');
    });
    expect(outcome).toEqual({ success: true, loadedLang: 'ar', appliedPreference: 'ar' });
    expect(backend.calls).toEqual([{ command: 'settings_set', args: { key: 'language', value: 'ar' } }]);
    expect(result.current.currentLanguage).toBe('ar');
    expect(result.current.isRTL).toBe(true);
    expect(document.documentElement.dir).toBe('ltr');

    await act(async () => {
      outcome = await result.current.changeLanguage('ar');
    });
    expect(outcome).toEqual({ success: true, loadedLang: 'ar' });
    expect(backend.calls).toHaveLength(1);
  });

  it('reports a failed save with its message', async () => {
    fakeBackend({ settings_set: new Error('settings are read-only') });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { result } = renderHook(() => useLanguage(), { wrapper: wrapper({ preference: 'en', language: 'en' }) });
    let outcome: unknown;
    await act(async () => {
      outcome = await result.current.changeLanguage('fr');
    });
    expect(outcome).toEqual({ success: false, loadedLang: 'en', saveError: 'settings are read-only' });
    expect(result.current.error).toBe('settings are read-only');
    expect(result.current.isLoading).toBe(false);
  });

  it('is an error outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    function Orphan() {
      useLanguage();
      return null;
    }
    expect(() => render(<Orphan />)).toThrow('useLanguage must be used within a LanguageProvider');
  });
});
