import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';

import {
  applyLanguagePreference,
  i18n,
  isRtlLanguage,
  setDocumentLanguage,
  supportedLanguages,
  type SupportedLanguage,
  type SwitchResult,
} from './index';

export interface LanguageContextValue {
  currentLanguage: string;
  currentLanguagePreference: string;
  systemLanguage: string;
  supportedLanguages: readonly SupportedLanguage[];
  // `saveError`: what the back end said when it could not save the choice (a full disk, say).
  changeLanguage: (preference: string) => Promise<Partial<SwitchResult> & { success: boolean; loadedLang: string; saveError?: unknown }>;
  isLoading: boolean;
  isRTL: boolean;
  error: string | null;
}

const LanguageContext = createContext<LanguageContextValue | null>(null);

export interface LanguageProviderProps {
  initialPreference: string;
  initialLanguage: string;
  systemLanguage: string;
  children: ReactNode;
}

export function LanguageProvider({ initialPreference, initialLanguage, systemLanguage, children }: LanguageProviderProps) {
  const [preference, setPreference] = useState(initialPreference);
  const [language, setLanguage] = useState(initialLanguage);
  const [isLoading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const preferenceRef = useRef(preference);
  preferenceRef.current = preference;
  const languageRef = useRef(language);
  languageRef.current = language;

  useEffect(() => {
    const onChanged = (code: string) => setLanguage(code);
    i18n.on('languageChanged', onChanged);
    return () => i18n.off('languageChanged', onChanged);
  }, []);

  useEffect(() => setDocumentLanguage(language), [language]);

  const changeLanguage = useCallback(async (next: string) => {
    if (next === preferenceRef.current) return { success: true, loadedLang: languageRef.current };
    setLoading(true);
    setError(null);
    const previous = preferenceRef.current;
    let saveError: unknown;
    try {
      const result = await applyLanguagePreference(next);
      // A preference the back end did not store is not kept on screen either.
      let stored: unknown;
      try {
        stored = await window.api.setSetting('language', result.appliedPreference);
      } catch (caught) {
        saveError = caught;
        await applyLanguagePreference(previous);
        throw caught;
      }
      if (stored === false) {
        await applyLanguagePreference(previous);
        throw new Error(i18n.t('settings.language.failedChange'));
      }
      setPreference(result.appliedPreference);
      setLanguage(result.loadedLang);
      if (!result.success) setError(i18n.t('settings.language.fallbackMessage'));
      return result;
    } catch (caught) {
      const message = caught instanceof Error ? caught.message : typeof caught === 'string' ? caught : '';
      setError(message || i18n.t('settings.language.failedChange'));
      console.error('Failed to change language:', caught);
      return saveError === undefined ? { success: false, loadedLang: languageRef.current } : { success: false, loadedLang: languageRef.current, saveError };
    } finally {
      setLoading(false);
    }
  }, []);

  const value = useMemo<LanguageContextValue>(
    () => ({
      currentLanguage: language,
      currentLanguagePreference: preference,
      systemLanguage,
      supportedLanguages,
      changeLanguage,
      isLoading,
      isRTL: isRtlLanguage(language),
      error,
    }),
    [language, preference, systemLanguage, changeLanguage, isLoading, error],
  );

  return <LanguageContext.Provider value={value}>{children}</LanguageContext.Provider>;
}

export function useLanguage(): LanguageContextValue {
  const value = useContext(LanguageContext);
  if (!value) throw new Error('useLanguage must be used within a LanguageProvider');
  return value;
}
