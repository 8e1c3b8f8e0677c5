import { useTranslation } from 'react-i18next';

import { ToggleSwitch } from '../../../components/ToggleSwitch';
import { SettingRow, SettingsSection } from '../parts';
import type { SettingsTabProps } from '../model';

export function UpdatesTab({ general, loading, writeGeneral }: SettingsTabProps) {
  const { t } = useTranslation();
  return (
    <SettingsSection title={t('settings.updates.title')} description={t('settings.updates.description')}>
      <SettingRow label={t('settings.updates.autoDownload')} description={t('settings.updates.autoDownloadDesc')}>
        <ToggleSwitch
          checked={general.autoDownloadUpdates}
          disabled={loading}
          title={t('settings.updates.autoDownload')}
          label={general.autoDownloadUpdates ? t('settings.updates.autoDownloadOpts.on') : t('settings.updates.autoDownloadOpts.off')}
          onChange={(event) => void writeGeneral('autoDownloadUpdates', event.target.checked)}
        />
      </SettingRow>
    </SettingsSection>
  );
}
