// The question before an update is installed: installing restarts the program, so the user
// reads what the release brings and chooses now or later (later installs it when the program
// ends).
import { useTranslation } from 'react-i18next';

import { ConfirmDialog } from '../components/ConfirmDialog';
import { LINKS } from '../lib/links';
import type { UpdateControl } from './updateControl';

export function UpdateInstallDialog({ update }: { update: UpdateControl }) {
  const { t } = useTranslation();
  if (!update.confirming) return null;
  const version = update.status.version ?? '';
  return (
    <ConfirmDialog
      title={t('updater.install.title', { version })}
      width={520}
      busy={update.installing}
      confirmVariant="primary"
      confirmLabel={update.installing ? t('updater.install.installing') : t('updater.install.now')}
      cancelLabel={t('updater.install.later')}
      onConfirm={update.installNow}
      onCancel={update.installLater}
      body={
        <div className="update-install">
          <p className="update-install__lead">{t('updater.install.restartNote')}</p>
          <h3 className="update-install__heading">{t('updater.install.notesHeading')}</h3>
          {update.releaseNotes ? (
            <div className="update-install__notes" dir="auto" tabIndex={0}>
              {update.releaseNotes}
            </div>
          ) : (
            <p className="update-install__notes-missing">
              {t('updater.install.notesElsewhere')}{' '}
              <button type="button" className="btn btn--ghost btn--sm" onClick={() => void window.api.openExternal(LINKS.changelog).catch(() => undefined)}>
                {t('updater.viewChangelog')}
              </button>
            </p>
          )}
          <p className="update-install__later">{t('updater.install.laterNote')}</p>
        </div>
      }
    />
  );
}
