import { afterEach, expect, it, vi } from 'vitest';

// The French table cannot be fetched (a broken or missing file).
vi.mock('../src/locales/fr', () => {
  throw new Error('Failed to fetch dynamically imported module');
});

import { applyLanguagePreference, i18n } from '../src/i18n';

afterEach(() => vi.restoreAllMocks());

it('falls back to English when a table cannot be loaded, keeping a "system" preference', async () => {
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  expect(await applyLanguagePreference('fr')).toEqual({ success: false, loadedLang: 'en', appliedPreference: 'en' });
  expect(i18n.language).toBe('en');
  expect(i18n.t('common.cancel')).toBe('Cancel');
  expect(warn).toHaveBeenCalledWith('Translation file for fr not found, falling back to English');

  vi.spyOn(navigator, 'language', 'get').mockReturnValue('fr-CA');
  expect(await applyLanguagePreference('system')).toEqual({ success: false, loadedLang: 'en', appliedPreference: 'system' });
});
