// What happens between the main script's first line and the first render: the look and the
// language are settled first, so the first frame already has them.
import { initLanguage, setDocumentLanguage } from '../i18n';
import { accentForVariant, applyAccent, applyThemeVariant, listenForThemeChanges, normalizeThemeVariant } from '../themes/theme';
import type { InitialLanguage } from './App';
import { installContextMenuGuard } from './contextMenu';

export async function prepareStart(): Promise<InitialLanguage> {
  installContextMenuGuard();
  setDocumentLanguage('en');
  applyThemeVariant('bedrock');
  applyAccent('green');
  listenForThemeChanges();

  let settings: Record<string, unknown>;
  try {
    settings = (await window.api.getSettings()) ?? {};
  } catch {
    applyThemeVariant('bedrock');
    applyAccent('green');
    return { preference: 'system', language: 'en', systemLanguage: 'en' };
  }

  const variant = normalizeThemeVariant(settings.uiThemeVariant);
  applyThemeVariant(variant);
  applyAccent(accentForVariant(settings, variant));

  const stored = typeof settings.language === 'string' ? settings.language : 'system';
  const result = await initLanguage(stored);
  if (result.appliedPreference !== stored) {
    try {
      await window.api.setSetting('language', result.appliedPreference);
    } catch (error) {
      console.warn('Storing the language preference failed', error);
    }
  }
  return { preference: result.appliedPreference, language: result.loadedLang, systemLanguage: result.systemLanguage };
}
