import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { SelectDropdown } from '../../../components/SelectDropdown';
import { ToggleSwitch } from '../../../components/ToggleSwitch';
import { errorText } from '../../../lib/errors';
import {
  SKIN_EDITOR_AUTOSAVE_DELAYS,
  SKIN_EDITOR_CANVAS_THEMES,
  SKIN_EDITOR_GRID_COLORS,
  SKIN_EDITOR_GRID_STYLES,
  SKIN_EDITOR_HISTORY_LIMITS,
  SKIN_EDITOR_PREVIEW_BACKGROUNDS,
  SKIN_EDITOR_RECENT_SKINS_LIMITS,
  SKIN_EDITOR_VIEWS,
  SettingSaveError,
  skinEditorPreferences,
  useSkinEditorPreferences,
  type RecentListKind,
  type SkinEditorPreference,
  type SkinEditorPreferences,
} from '../../../stores/skinEditorPreferences';
import type { AddToast } from '../../../stores/toasts';
import { AppearanceSwitch, SettingRow, SettingsSection, SettingsSubsection } from '../parts';

interface Counts {
  skins: number;
  colors: number;
}

export function SkinEditorTab({ addToast }: { addToast: AddToast }) {
  const { t } = useTranslation();
  const prefs = useSkinEditorPreferences();
  const [ready, setReady] = useState(false);
  const [busy, setBusy] = useState(false);
  const [counts, setCounts] = useState<Counts>({ skins: 0, colors: 0 });

  useEffect(() => {
    let alive = true;
    Promise.all([skinEditorPreferences.load(), window.api.getSettings()]).then(
      ([, settings]: [unknown, Record<string, unknown> | null]) => {
        if (!alive) return;
        const length = (value: unknown) => (Array.isArray(value) ? value.length : 0);
        setCounts({ skins: length(settings?.skinEditorRecentSkins), colors: length(settings?.skinEditorRecentColors) });
        setReady(true);
      },
      (error: unknown) => {
        if (alive) addToast('error', t('toast.failedLoadSettings', { error: errorText(error) }));
      },
    );
    return () => {
      alive = false;
    };
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  // A failed save names its reason; a refusal has none to give.
  const failed = (error: unknown) => {
    const reason = error instanceof SettingSaveError ? error.reason : undefined;
    addToast('error', reason === undefined ? t('settings.skinEditor.saveFailed') : t('toast.settingSaveFailedWithError', { error: errorText(reason) }));
  };

  const set = <P extends SkinEditorPreference>(preference: P) => (value: SkinEditorPreferences[P]) => {
    skinEditorPreferences.set(preference, value).catch(failed);
  };

  const clear = async (kind: RecentListKind) => {
    setBusy(true);
    try {
      await skinEditorPreferences.clearRecentList(kind);
      setCounts((current) => ({ ...current, [kind]: 0 }));
      addToast('success', t(kind === 'skins' ? 'settings.skinEditor.recentSkinsCleared' : 'settings.skinEditor.recentColorsCleared'));
    } catch (error) {
      failed(error);
    } finally {
      setBusy(false);
    }
  };

  const reset = async () => {
    setBusy(true);
    try {
      await skinEditorPreferences.reset();
      addToast('success', t('settings.skinEditor.resetDone'));
    } catch (error) {
      failed(error);
    } finally {
      setBusy(false);
    }
  };

  const disabled = !ready || busy;
  const options = <V extends string | number>(values: readonly V[], group: string) =>
    values.map((value) => ({ value, label: t(`settings.skinEditor.${group}.${value}`) }));

  return (
    <SettingsSection title={t('settings.skinEditor.title')} description={t('settings.skinEditor.description')}>
      <div aria-busy={!ready}>
      <SettingsSubsection title={t('settings.skinEditor.canvasSection')}>
        <SettingRow label={t('settings.skinEditor.defaultView')} description={t('settings.skinEditor.defaultViewDesc')}>
          <AppearanceSwitch
            ariaLabel={t('settings.skinEditor.defaultView')}
            value={prefs.defaultView}
            disabled={disabled}
            options={options(SKIN_EDITOR_VIEWS, 'defaultViewOptions')}
            onChange={set('defaultView')}
          />
        </SettingRow>
        <SettingRow label={t('settings.skinEditor.showGrid')} description={t('settings.skinEditor.showGridDesc')}>
          <ToggleSwitch
            checked={prefs.showGrid}
            disabled={disabled}
            title={t('settings.skinEditor.showGrid')}
            onChange={(event) => set('showGrid')(event.target.checked)}
          />
        </SettingRow>
        <SettingRow label={t('settings.skinEditor.gridColor')}>
          <AppearanceSwitch
            ariaLabel={t('settings.skinEditor.gridColor')}
            value={prefs.gridColor}
            disabled={disabled}
            options={options(SKIN_EDITOR_GRID_COLORS, 'gridColorOptions')}
            onChange={set('gridColor')}
          />
        </SettingRow>
        <SettingRow label={t('settings.skinEditor.gridStyle')}>
          <AppearanceSwitch
            ariaLabel={t('settings.skinEditor.gridStyle')}
            value={prefs.gridStyle}
            disabled={disabled}
            options={options(SKIN_EDITOR_GRID_STYLES, 'gridStyleOptions')}
            onChange={set('gridStyle')}
          />
        </SettingRow>
        <SettingRow label={t('settings.skinEditor.canvasTheme')} description={t('settings.skinEditor.canvasThemeDesc')}>
          <AppearanceSwitch
            ariaLabel={t('settings.skinEditor.canvasTheme')}
            value={prefs.canvasTheme}
            disabled={disabled}
            options={options(SKIN_EDITOR_CANVAS_THEMES, 'canvasThemeOptions')}
            onChange={set('canvasTheme')}
          />
        </SettingRow>
        <SettingRow label={t('settings.skinEditor.previewBackground')}>
          <AppearanceSwitch
            ariaLabel={t('settings.skinEditor.previewBackground')}
            value={prefs.previewBackground}
            disabled={disabled}
            options={options(SKIN_EDITOR_PREVIEW_BACKGROUNDS, 'previewBackgroundOptions')}
            onChange={set('previewBackground')}
          />
        </SettingRow>
      </SettingsSubsection>

      <SettingsSubsection title={t('settings.skinEditor.editingSection')}>
        <SettingRow label={t('settings.skinEditor.historyLimit')} description={t('settings.skinEditor.historyLimitDesc')}>
          <SelectDropdown<number>
            ariaLabel={t('settings.skinEditor.historyLimit')}
            width="200px"
            value={prefs.historyLimit}
            disabled={disabled}
            options={SKIN_EDITOR_HISTORY_LIMITS.map((value) => ({ value, label: t('settings.skinEditor.historySteps', { count: value }) }))}
            onChange={(value) => set('historyLimit')(value as SkinEditorPreferences['historyLimit'])}
          />
        </SettingRow>
        <SettingRow label={t('settings.skinEditor.autosaveDelay')} description={t('settings.skinEditor.autosaveDelayDesc')}>
          <SelectDropdown<string>
            ariaLabel={t('settings.skinEditor.autosaveDelay')}
            width="200px"
            value={prefs.autosaveDelay}
            disabled={disabled}
            options={options(SKIN_EDITOR_AUTOSAVE_DELAYS, 'autosaveDelayOptions')}
            onChange={(value) => set('autosaveDelay')(value as SkinEditorPreferences['autosaveDelay'])}
          />
        </SettingRow>
      </SettingsSubsection>

      <SettingsSubsection title={t('settings.skinEditor.recentSection')}>
        <SettingRow label={t('settings.skinEditor.recentSkinsLimit')} description={t('settings.skinEditor.recentSkinsLimitDesc')}>
          <SelectDropdown<number>
            ariaLabel={t('settings.skinEditor.recentSkinsLimit')}
            width="200px"
            value={prefs.recentSkinsLimit}
            disabled={disabled}
            options={SKIN_EDITOR_RECENT_SKINS_LIMITS.map((value) => ({ value, label: t('settings.skinEditor.recentSkinsCount', { count: value }) }))}
            onChange={(value) => set('recentSkinsLimit')(value as SkinEditorPreferences['recentSkinsLimit'])}
          />
        </SettingRow>
        <SettingRow label={t('settings.skinEditor.clearRecent')} description={t('settings.skinEditor.clearRecentDesc')}>
          <button type="button" className="btn btn--secondary btn--sm" disabled={disabled || counts.skins === 0} onClick={() => void clear('skins')}>
            {t('settings.skinEditor.clearRecentSkins')}
          </button>
          <button type="button" className="btn btn--secondary btn--sm" disabled={disabled || counts.colors === 0} onClick={() => void clear('colors')}>
            {t('settings.skinEditor.clearRecentColors')}
          </button>
        </SettingRow>
        <SettingRow label={t('settings.skinEditor.reset')} description={t('settings.skinEditor.resetDesc')}>
          <button type="button" className="btn btn--secondary btn--sm" disabled={disabled} onClick={() => void reset()}>
            {t('settings.skinEditor.resetButton')}
          </button>
        </SettingRow>
      </SettingsSubsection>
      </div>
    </SettingsSection>
  );
}
