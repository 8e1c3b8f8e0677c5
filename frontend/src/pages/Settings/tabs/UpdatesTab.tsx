import { useTranslation } from 'react-i18next';

import { ToggleSwitch } from '../../../components/ToggleSwitch';
import { localizeServiceText } from '../../../lib/errors';
import { updateButtonLabel, updateStatusText, useUpdateControl } from '../../../shell/updateControl';
import { SettingRow, SettingsSection } from '../parts';
import type { SettingsTabProps } from '../model';

export function UpdatesTab({ general, loading, writeGeneral }: SettingsTabProps) {
  const { t } = useTranslation();
  // The title bar's control: the same state and the same action.
  const update = useUpdateControl();
  const failure = update.status.status === 'error' && !update.justUpdated ? localizeServiceText(update.status.error ?? '', t) : undefined;
  return (
    <SettingsSection title={t('settings.updates.title')} description={t('settings.updates.description')}>
      <SettingRow label={<span className="settings-updates__status">{updateStatusText(update.status, update.justUpdated, t)}</span>} description={failure}>
        <button type="button" className="btn btn--secondary btn--sm settings-updates__action" disabled={!update.buttonEnabled} onClick={update.act}>
          {updateButtonLabel(update.status, update.justUpdated, t)}
        </button>
      </SettingRow>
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
