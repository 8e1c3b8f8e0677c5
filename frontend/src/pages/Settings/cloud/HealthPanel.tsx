// The health of the backups: one state with its tone, title and description, the facts about the
// last and next backup, the progress of a running job, and the action the state calls for.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../../components/Icon';
import { localizeServiceText } from '../../../lib/errors';
import { isLeftOutReport } from '../../../lib/leftOut';
import { formatRelativeTime } from '../../../lib/format';
import { providerDisplayNameKey } from '../../../lib/provider';
import {
  HEALTH_TONES,
  classifyBackupHealth,
  hasBackupScope,
  isSelectedConnected,
  lastBackupTime,
  missingScopeKey,
  nextBackup,
  progressView,
  whenText,
  type ByosSectionState,
  type ByosSectionStore,
  type ByosStatus,
} from '../../../stores/backup';

export const HEALTH_CLOCK_MS = 60_000;

// The panel's clock, moved on every minute so that relative times and the next backup stay true.
function useMinuteClock(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), HEALTH_CLOCK_MS);
    return () => clearInterval(timer);
  }, []);
  return now;
}

interface HealthPanelProps {
  store: ByosSectionStore;
  state: ByosSectionState;
  status: ByosStatus;
  onRestore: () => void;
}

// Restore is offered once something is known to be saved: here or by another device.
function backupsKnown(status: ByosStatus): boolean {
  return (status.snapshotCount ?? 0) > 0 || lastBackupTime(status) !== null || (status.remoteProtectedItemCount ?? 0) > 0;
}

export function HealthPanel({ store, state, status, onRestore }: HealthPanelProps) {
  const { t, i18n } = useTranslation();
  const now = useMinuteClock();
  const { settings } = state;
  const kind = classifyBackupHealth(status, now);
  const provider = t(providerDisplayNameKey(status.selectedProvider));
  const last = lastBackupTime(status);
  const lastText = last !== null ? formatRelativeTime(last, t, i18n.language, now) : null;
  const connected = isSelectedConnected(status);
  const base = 'settings.cloud.byos.health.';

  let title: string;
  let description: string | null;
  let percent: number | null = null;
  if (kind === 'running') {
    const progress = progressView(status.currentProgress, t);
    title = progress.headline;
    description = progress.detail;
    percent = progress.percent;
  } else if (kind === 'stale') {
    title = t(`${base}stale.title`, { time: lastText ?? '' });
    description = t(`${base}stale.desc`, { provider });
  } else if (kind === 'protected') {
    title = t(`${base}protected.title`, { provider });
    description = lastText !== null ? t(`${base}protected.desc`, { time: lastText, provider }) : t(`${base}protected.descNoDate`, { provider });
  } else if (kind === 'failing') {
    title = t(`${base}failing.title`, { provider });
    description = t(`${base}failing.desc`, { error: localizeServiceText(status.lastError ?? '', t) });
  } else {
    title = t(`${base}${kind}.title`, { provider });
    description = t(`${base}${kind}.desc`, { provider });
  }

  const next = nextBackup(settings, status.retryNextAt, now);
  const nextText =
    next.kind === 'retry'
      ? t(`${base}retryAt`, { when: whenText(next.at, now, t, i18n.language) })
      : next.kind === 'scheduled'
        ? whenText(next.at, now, t, i18n.language)
        : t(next.kind === 'startup' ? `${base}nextStartup` : `${base}nextManual`);
  const retryPending = (() => {
    const at = Date.parse(status.retryNextAt ?? '');
    return Number.isFinite(at) && at > now ? new Date(at) : null;
  })();
  const showFacts = connected && settings.enabled && kind !== 'firstBackup' && kind !== 'running';
  // A completed backup that left items or files out names them, as its notice did.
  const leftOut = kind !== 'running' && isLeftOutReport(status.lastRunMessage) ? localizeServiceText(status.lastRunMessage, t) : null;
  const items = status.remoteProtectedItemCount ?? status.lastCommittedItemCount ?? 0;

  const canBackUp = store.canBackUpNow();
  const backupTooltip = state.minecraftRunning
    ? t(`${base}minecraftBlocksBackup`)
    : !hasBackupScope(settings)
      ? t(missingScopeKey(settings))
      : undefined;
  const backupButton = (primary: boolean, label: string) => (
    <button
      type="button"
      className={primary ? 'btn btn--primary btn--sm' : 'btn btn--secondary btn--sm'}
      disabled={!canBackUp}
      title={backupTooltip}
      onClick={() => void store.backupNow()}
    >
      {label}
    </button>
  );

  const restoreButton = (
    <button
      type="button"
      className="btn btn--secondary btn--sm"
      disabled={!(connected && settings.enabled && backupsKnown(status))}
      onClick={onRestore}
    >
      {t('settings.cloud.byos.recovery.restoreFromBackup')}
    </button>
  );

  let actions: React.ReactNode = null;
  if (kind === 'reconnect') {
    actions = (
      <button type="button" className="btn btn--primary btn--sm" disabled={state.actionBusy} onClick={() => void store.reconnect()}>
        {t('settings.cloud.byos.account.reconnect', { provider })}
      </button>
    );
  } else if (kind === 'off') {
    actions = (
      <button type="button" className="btn btn--primary btn--sm" disabled={state.actionBusy} onClick={() => void store.setEnabled(true)}>
        {t(`${base}turnOn`)}
      </button>
    );
  } else if (kind === 'restoreAvailable') {
    actions = (
      <>
        {restoreButton}
        <button type="button" className="btn btn--secondary btn--sm" onClick={() => void store.dismissRestoreSuggestion()}>
          {t('settings.cloud.byos.dismiss')}
        </button>
      </>
    );
  } else if (kind === 'firstBackup') {
    actions = backupButton(true, t(`${base}startFirstBackup`));
  } else if (kind !== 'running') {
    actions = (
      <>
        {backupButton(kind !== 'protected', t('settings.cloud.byos.backupNow'))}
        {restoreButton}
      </>
    );
  }

  return (
    <div className={`byos-health byos-health--${HEALTH_TONES[kind]}`} data-health={kind}>
      <div className="byos-health__main">
        <span className="byos-health__icon">
          <Icon name={kind === 'protected' ? 'shield' : kind === 'running' ? 'refresh' : 'cloud'} size={20} />
        </span>
        <div className="byos-health__text">
          <div className="byos-health__title">{title}</div>
          {description ? <div className="byos-health__desc">{description}</div> : null}
        </div>
        {actions ? <div className="byos-health__actions">{actions}</div> : null}
      </div>
      {percent !== null ? (
        <div className="byos-progress" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
          <div className="byos-progress__bar" style={{ width: `${percent}%` }} />
        </div>
      ) : null}
      {showFacts ? (
        <dl className="byos-facts">
          <div className="byos-facts__item">
            <dt>{t(`${base}factLast`)}</dt>
            <dd>{lastText ?? t(`${base}never`)}</dd>
          </div>
          <div className="byos-facts__item">
            <dt>{t(`${base}factNext`)}</dt>
            <dd>{nextText}</dd>
          </div>
          <div className="byos-facts__item">
            <dt>{t(`${base}factItems`)}</dt>
            <dd>{items}</dd>
          </div>
          <div className="byos-facts__item">
            <dt>{t(`${base}factPoints`)}</dt>
            <dd>{status.snapshotCount ?? 0}</dd>
          </div>
        </dl>
      ) : null}
      {leftOut ? (
        <div className="byos-health__note byos-health__left-out" role="status">
          {leftOut}
        </div>
      ) : null}
      {showFacts && next.kind === 'scheduled' ? <div className="byos-health__note">{t(`${base}catchUpNote`)}</div> : null}
      {kind === 'failing' && retryPending ? (
        <div className="byos-health__note">{t(`${base}failing.retry`, { when: whenText(retryPending, now, t, i18n.language) })}</div>
      ) : null}
      {state.minecraftRunning ? <div className="byos-health__note">{t(`${base}minecraftOpen`)}</div> : null}
    </div>
  );
}
