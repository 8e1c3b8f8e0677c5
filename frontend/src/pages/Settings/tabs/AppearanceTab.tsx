import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../../components/Icon';
import { SelectDropdown } from '../../../components/SelectDropdown';
import { ToggleSwitch } from '../../../components/ToggleSwitch';
import {
  ACCENTS,
  ACCENT_SETTING_KEYS,
  THEME_ACCENT_EVENT,
  THEME_VARIANT_EVENT,
  accentSwatches,
  applyAccent,
  type Accent,
  type ThemeVariant,
} from '../../../themes/theme';
import { watchHolidaySeason } from '../../../ember/watchers';
import { errorText } from '../../../lib/errors';
import { UI_SCALES, type GeneralSettings } from '../model';
import { AppearanceSwitch, SettingRow, SettingsSection } from '../parts';
import type { SettingsTabProps } from '../model';

const VARIANTS: readonly ThemeVariant[] = ['workshop', 'classic', 'bedrock'];
const SCALE_NAMES: Record<number, string> = { 90: 'compact', 100: 'default', 110: 'comfortable' };

const accentKey = (variant: ThemeVariant) => ACCENT_SETTING_KEYS[variant] as 'uiThemeAccent' | 'uiThemeAccentClassic' | 'uiThemeAccentWorkshop';

function announce(name: string, detail: unknown) {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}

// Shows the look of a theme and accent at once, before the setting is stored.
function showLook(variant: ThemeVariant, accent: Accent) {
  announce(THEME_VARIANT_EVENT, variant);
  applyAccent(accent);
  announce(THEME_ACCENT_EVENT, accent);
}

export function AppearanceTab({ general, loading, writeGeneral, setGeneral, addToast }: SettingsTabProps) {
  const { t } = useTranslation();
  const holiday = watchHolidaySeason();
  const [savingScale, setSavingScale] = useState(false);
  const [scaleError, setScaleError] = useState<string | null>(null);
  const variant = general.uiThemeVariant;
  const accent = general[accentKey(variant)];
  const swatches = accentSwatches(variant);

  const chooseVariant = (next: ThemeVariant) => {
    if (next === variant) return;
    const nextAccent = general[accentKey(next)];
    showLook(next, nextAccent);
    void writeGeneral('uiThemeVariant', next, {
      successToast: t('toast.themeSwitched', { variant: t(`settings.appearance.${next}`) }),
      onRevert: () => showLook(variant, accent),
    });
  };

  const chooseAccent = (next: Accent) => {
    if (next === accent) return;
    applyAccent(next);
    announce(THEME_ACCENT_EVENT, next);
    void writeGeneral(accentKey(variant), next, {
      successToast: t('toast.accentSwitched', { accent: t(`settings.appearance.accentOptions.${next}`) }),
      onRevert: () => {
        applyAccent(accent);
        announce(THEME_ACCENT_EVENT, accent);
      },
    });
  };

  const chooseMode = (mode: string) => {
    void writeGeneral('theme', mode, {
      successToast: t('toast.themeSwitched', { variant: t(`settings.appearance.colorModeOptions.${mode}`) }),
    });
  };

  const chooseScale = async (scale: number) => {
    if (savingScale || scale === general.uiScale) return;
    setSavingScale(true);
    setScaleError(null);
    // A refusal has no reason to give; a failed save does (a full disk, say).
    const failed = (error?: unknown) => {
      setScaleError(t('settings.appearance.interfaceSizeError'));
      addToast('error', error === undefined ? t('settings.appearance.interfaceSizeError') : t('toast.settingSaveFailedWithError', { error: errorText(error) }));
    };
    try {
      if ((await window.api.setSetting('uiScale', scale)) === true) setGeneral({ uiScale: scale });
      else failed();
    } catch (error) {
      failed(error);
    } finally {
      setSavingScale(false);
    }
  };

  const toggle = (key: 'emberCompanion' | 'holidayDecorations', eventName: string) => (checked: boolean) => {
    announce(eventName, checked);
    void writeGeneral(key, checked as GeneralSettings[typeof key], { onRevert: () => announce(eventName, !checked) });
  };

  return (
    <>
      <SettingsSection title={t('settings.appearance.title')} description={t('settings.appearance.description')}>
        <SettingRow label={t('settings.appearance.interfaceStyle')} description={t('settings.appearance.interfaceStyleDesc')}>
          <AppearanceSwitch
            ariaLabel={t('settings.appearance.interfaceStyle')}
            value={variant}
            disabled={loading}
            options={VARIANTS.map((v) => ({ value: v, label: t(`settings.appearance.${v}`) }))}
            onChange={chooseVariant}
          />
        </SettingRow>
        <SettingRow label={t('settings.appearance.accentColor')} description={t('settings.appearance.accentColorDesc')}>
          <div className="accent-swatches" role="radiogroup" aria-label={t('settings.appearance.accentColor')}>
            {ACCENTS.map((name) => (
              <button
                key={name}
                type="button"
                role="radio"
                aria-checked={name === accent}
                aria-label={t(`settings.appearance.accentOptions.${name}`)}
                title={t(`settings.appearance.accentOptions.${name}`)}
                disabled={loading}
                className={name === accent ? 'accent-swatch accent-swatch--active' : 'accent-swatch'}
                style={{ background: swatches[name] }}
                onClick={() => chooseAccent(name)}
              />
            ))}
          </div>
        </SettingRow>
        <SettingRow label={t('settings.appearance.colorMode')} description={t('settings.appearance.colorModeDesc')}>
          <AppearanceSwitch
            ariaLabel={t('settings.appearance.colorMode')}
            value={general.theme}
            disabled={loading}
            options={(['system', 'dark', 'light'] as const).map((mode) => ({
              value: mode,
              label: t(`settings.appearance.colorModeOptions.${mode}`),
              icon: (
                <Icon
                  name={mode === 'system' ? 'monitor' : mode === 'dark' ? 'moon' : 'sun'}
                  size={14}
                  className={general.theme === mode ? `icon-active-${mode}` : undefined}
                />
              ),
            }))}
            onChange={chooseMode}
          />
        </SettingRow>
        <SettingRow
          label={t('settings.appearance.interfaceSize')}
          description={t('settings.appearance.interfaceSizeDesc')}
          error={scaleError}
        >
          <SelectDropdown<number>
            ariaLabel={t('settings.appearance.interfaceSize')}
            width="200px"
            value={general.uiScale}
            disabled={loading || savingScale}
            options={UI_SCALES.map((scale) => ({
              value: scale,
              label: `${t(`settings.appearance.interfaceSizeNames.${SCALE_NAMES[scale]}`)} (${scale}%)`,
            }))}
            onChange={(scale) => void chooseScale(scale)}
          />
          <button
            type="button"
            className="btn btn--ghost btn--sm"
            disabled={loading || savingScale || general.uiScale === 100}
            title={t('settings.appearance.interfaceSizeReset')}
            onClick={() => void chooseScale(100)}
          >
            <Icon name="rotateCcw" size={14} />
            {t('settings.appearance.interfaceSizeReset')}
          </button>
        </SettingRow>
        {variant === 'bedrock' ? (
          <SettingRow label={t('settings.appearance.emberCompanion')} description={t('settings.appearance.emberCompanionDesc')}>
            <ToggleSwitch
              checked={general.emberCompanion}
              disabled={loading}
              title={t('settings.appearance.emberCompanion')}
              onChange={(event) => toggle('emberCompanion', 'ember-companion-changed')(event.target.checked)}
            />
          </SettingRow>
        ) : null}
        {holiday ? (
          <SettingRow label={t('settings.appearance.holidayDecorations')} description={t('settings.appearance.holidayDecorationsDesc')}>
            <ToggleSwitch
              checked={general.holidayDecorations}
              disabled={loading}
              title={t('settings.appearance.holidayDecorations')}
              onChange={(event) => toggle('holidayDecorations', 'holiday-decorations-changed')(event.target.checked)}
            />
          </SettingRow>
        ) : null}
      </SettingsSection>
    </>
  );
}
