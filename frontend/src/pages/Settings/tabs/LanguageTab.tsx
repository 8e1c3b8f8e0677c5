import { useTranslation } from 'react-i18next';

import { Icon } from '../../../components/Icon';
import { i18n, SYSTEM_PREFERENCE, supportedLanguages } from '../../../i18n';
import { useLanguage } from '../../../i18n/LanguageProvider';
import { errorText } from '../../../lib/errors';
import type { AddToast } from '../../../stores/toasts';
import { SettingsSection } from '../parts';

export function LanguageTab({ addToast }: { addToast: AddToast }) {
  const { t } = useTranslation();
  const { currentLanguagePreference, systemLanguage, changeLanguage, isLoading } = useLanguage();
  const system = supportedLanguages.find((l) => l.code === systemLanguage) ?? supportedLanguages[0];

  const options = [
    { code: SYSTEM_PREFERENCE, nativeName: system.nativeName, englishName: t('settings.language.systemOption') },
    ...supportedLanguages.map((l) => ({ code: l.code, nativeName: l.nativeName, englishName: l.englishName })),
  ];

  const choose = async (code: string) => {
    if (code === currentLanguagePreference || isLoading) return;
    const result = await changeLanguage(code);
    if (!result.success) {
      // A switch that fell back to English carries the preference it stored; a failed one does
      // not, and a failed save says why.
      if (result.saveError !== undefined) addToast('error', t('toast.settingSaveFailedWithError', { error: errorText(result.saveError) }));
      else addToast('error', t(result.appliedPreference ? 'settings.language.fallbackMessage' : 'settings.language.failedChange'));
      return;
    }
    // Told in the language just chosen: this render's `t` still speaks the previous one.
    const told = i18n.getFixedT(result.loadedLang);
    const name =
      code === SYSTEM_PREFERENCE ? `${told('settings.language.systemOption')} (${system.nativeName})` : supportedLanguages.find((l) => l.code === code)?.nativeName ?? code;
    addToast('success', told('toast.languageChanged', { language: name }));
  };

  return (
    <SettingsSection title={t('settings.language.title')} description={t('settings.language.description')}>
      <div className="language-list" role="radiogroup" aria-label={t('settings.language.title')}>
        {options.map((option) => {
          const active = option.code === currentLanguagePreference;
          return (
            <button
              key={option.code}
              type="button"
              role="radio"
              aria-checked={active}
              disabled={isLoading}
              className={active ? 'language-option language-option--active' : 'language-option'}
              onClick={() => void choose(option.code)}
            >
              <span className="language-option__text">
                <span className="language-option__native">{option.nativeName}</span>
                <span className="language-option__english">{option.englishName}</span>
              </span>
              {active ? <Icon name="check" size={16} className="language-option__check" /> : null}
            </button>
          );
        })}
      </div>
      <p className="settings-section__footnote">{t('settings.language.note')}</p>
    </SettingsSection>
  );
}
