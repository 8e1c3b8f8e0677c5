import { useTranslation } from 'react-i18next';

import { SelectDropdown } from '../../../components/SelectDropdown';
import { ToggleSwitch } from '../../../components/ToggleSwitch';
import { setInstallHistoryLimit } from '../../../stores/installHistory';
import { HISTORY_LIMITS } from '../model';
import { SettingRow, SettingsSection } from '../parts';
import type { SettingsTabProps } from '../model';

export function InstallationTab({ general, loading, writeGeneral }: SettingsTabProps) {
  const { t } = useTranslation();

  const chooseHistoryLimit = (value: string) => {
    const limit = Number.parseInt(value, 10);
    if (!Number.isFinite(limit) || limit <= 0) return;
    // The log is cut first, so it never holds more than the limit the user sees.
    setInstallHistoryLimit(limit);
    void writeGeneral('installHistoryLimit', limit);
  };

  return (
    <SettingsSection title={t('settings.installation.title')} description={t('settings.installation.description')}>
      <SettingRow label={t('settings.installation.moveSourceToTrash.label')} description={t('settings.installation.moveSourceToTrash.description')}>
        <ToggleSwitch
          checked={general.deleteSourceAfterInstall}
          disabled={loading}
          title={t('settings.installation.moveSourceToTrash.label')}
          onChange={(event) => void writeGeneral('deleteSourceAfterInstall', event.target.checked)}
        />
      </SettingRow>
      <SettingRow label={t('settings.installation.downgradeBehavior')} description={t('settings.installation.downgradeBehaviorDesc')}>
        <SelectDropdown<'ask' | 'allow'>
          ariaLabel={t('settings.installation.downgradeBehavior')}
          width="220px"
          value={general.downgradeBehavior}
          disabled={loading}
          options={(['ask', 'allow'] as const).map((value) => ({ value, label: t(`settings.installation.downgradeBehaviorOptions.${value}`) }))}
          onChange={(value) => void writeGeneral('downgradeBehavior', value)}
        />
      </SettingRow>
      <SettingRow label={t('settings.installation.historyRetention')} description={t('settings.installation.historyRetentionDesc')}>
        <SelectDropdown<string>
          ariaLabel={t('settings.installation.historyRetention')}
          width="220px"
          value={String(general.installHistoryLimit)}
          disabled={loading}
          options={HISTORY_LIMITS.map((limit) => ({ value: String(limit), label: t(`settings.installation.historyRetentionOptions.${limit}`) }))}
          renderValue={(option) => (
            <span className="select-dropdown__label">
              {option?.label ?? t('settings.installation.historyRetentionCustom', { count: general.installHistoryLimit })}
            </span>
          )}
          onChange={chooseHistoryLimit}
        />
      </SettingRow>
    </SettingsSection>
  );
}
