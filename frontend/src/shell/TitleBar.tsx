import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { version } from '../../package.json';
import logoUrl from '../assets/inapp-logo.png';
import { ConfirmDialog } from '../components/ConfirmDialog';
import { Icon } from '../components/Icon';
import { localizeServiceText } from '../lib/errors';
import type { ByosStatus } from './hooks';
import { UpdateInstallDialog } from './UpdateInstallDialog';
import { updateButtonLabel, updateStateClass, updateStatusText, useUpdateControl } from './updateControl';

// The desktop window moves when a press lands on an element carrying this attribute.
export const DRAG_REGION = { 'data-tessaline-drag-region': '' } as const;

export function TitleBar({ byosStatus }: { byosStatus: ByosStatus | null }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [confirmingExit, setConfirmingExit] = useState(false);
  const update = useUpdateControl();
  const updateClass = updateStateClass(update.status, update.justUpdated);
  const backupRunning = byosStatus?.running === true;

  const onClose = () => {
    if (backupRunning) setConfirmingExit(true);
    else window.api.closeWindow();
  };

  const progress = byosStatus?.currentProgress;
  const percent = typeof progress?.percent === 'number' ? Math.round(progress.percent) : null;
  const backupText =
    progress && percent !== null
      ? t(progress.operation === 'restore' ? 'titlebar.byosRestoring' : 'titlebar.byosBackingUp', { percent })
      : t('titlebar.byosWorking');

  return (
    <header className="titlebar" {...DRAG_REGION}>
      <div className="titlebar__title" {...DRAG_REGION}>
        <img className="titlebar__logo" src={logoUrl} alt={t('app.name')} draggable={false} {...DRAG_REGION} />
        <span {...DRAG_REGION}>{t('app.name')}</span>
      </div>
      <div className={updateClass ? `titlebar__updater ${updateClass}` : 'titlebar__updater'}>
        {backupRunning ? (
          <button
            type="button"
            className="titlebar__byos"
            title={t('settings.cloud.byos.progressDetail.keepAppOpen')}
            onClick={() => navigate('/settings', { state: { tab: 'cloud' } })}
          >
            <span className="titlebar__byos-dot" />
            {backupText}
          </button>
        ) : null}
        <span className="titlebar__version-info">
          <span className="titlebar__version">
            {t('meta.versionPrefix')}
            {version}
          </span>
          <span className="titlebar__status-anchor">
            <span
              className={update.statusClickable ? 'titlebar__status is-clickable' : 'titlebar__status'}
              title={update.status.status === 'error' && !update.justUpdated ? localizeServiceText(update.status.error ?? '', t) : undefined}
              role={update.statusClickable ? 'button' : undefined}
              tabIndex={update.statusClickable ? 0 : undefined}
              onClick={update.statusClickable ? update.act : undefined}
              onKeyDown={
                update.statusClickable
                  ? (event) => {
                      if (event.key === 'Enter' || event.key === ' ') {
                        event.preventDefault();
                        update.act();
                      }
                    }
                  : undefined
              }
            >
              {updateStatusText(update.status, update.justUpdated, t)}
            </span>
            {update.bannerShown ? (
              <div className="update-popover" role="alert">
                <div className="update-popover__text">{t('updater.failedBanner')}</div>
                <div className="update-popover__actions">
                  <button type="button" className="titlebar__update-btn" onClick={update.openWebsite}>
                    {t('updater.openWebsite')}
                  </button>
                  <button type="button" className="titlebar__update-btn" onClick={update.dismissBanner}>
                    {t('updater.dismiss')}
                  </button>
                </div>
              </div>
            ) : null}
          </span>
        </span>
        <button type="button" className="titlebar__update-btn" disabled={!update.buttonEnabled} onClick={update.act}>
          {updateButtonLabel(update.status, update.justUpdated, t)}
        </button>
      </div>
      <div className="titlebar__controls">
        <button type="button" className="titlebar__btn" title={t('tooltip.minimize')} aria-label={t('tooltip.minimize')} onClick={() => window.api.minimizeWindow()}>
          <Icon name="minimize" size={14} strokeWidth={1.6} />
        </button>
        <button type="button" className="titlebar__btn" title={t('tooltip.maximize')} aria-label={t('tooltip.maximize')} onClick={() => window.api.maximizeWindow()}>
          <Icon name="maximize" size={12} strokeWidth={1.8} />
        </button>
        <button type="button" className="titlebar__btn titlebar__btn--close" title={t('tooltip.close')} aria-label={t('tooltip.close')} onClick={onClose}>
          <Icon name="x" size={14} strokeWidth={1.6} />
        </button>
      </div>
      <UpdateInstallDialog update={update} />
      {confirmingExit ? (
        <ConfirmDialog
          title={t('modal.exitConfirmTitle')}
          body={t('modal.exitConfirmBody')}
          cancelLabel={t('modal.exitCancel')}
          confirmLabel={t('modal.exitForce')}
          onCancel={() => setConfirmingExit(false)}
          onConfirm={() => {
            setConfirmingExit(false);
            window.api.closeWindow();
          }}
        />
      ) : null}
    </header>
  );
}
