// The cloud tab: cloud sync of profiles and pack metadata, cloud backups, and the account. Each
// part shows its controls once its part of the back end answers, and a plain "not available"
// note while the back end says it is not in this build.
import { useEffect, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { Icon } from '../../../components/Icon';
import { SelectDropdown } from '../../../components/SelectDropdown';
import { ToggleSwitch } from '../../../components/ToggleSwitch';
import { errorText, isNotAvailable } from '../../../lib/errors';
import { formatDate } from '../../../lib/format';
import { ByosSectionStore } from '../../../stores/backup';
import { BackupSection } from '../cloud/BackupSection';
import { SYNC_TRIGGERS } from '../model';
import { NotAvailable, SettingRow, SettingsSection } from '../parts';
import type { SettingsTabProps } from '../model';

export const SYNC_POLL_MS = 30_000;

interface AuthState {
  configured?: boolean;
  authenticated?: boolean;
  profile?: { username?: string | null; displayName?: string | null; email?: string | null } | null;
}

interface SyncStatus {
  queueLength?: number;
  lastPullAt?: string | null;
  lastPushAt?: string | null;
  enabled?: boolean;
}

// undefined: not answered yet; null: not part of this build.
type Remote<T> = T | null | undefined;

const TRIGGER_LABELS: Record<string, string> = {
  modification: 'onEachEdit',
  startup_only: 'onStartupOnly',
  '15m': 'every15m',
  '30m': 'every30m',
  '1h': 'every1h',
  '2h': 'every2h',
};

function useCloudState(addToast: SettingsTabProps['addToast']) {
  const { t } = useTranslation();
  const [auth, setAuth] = useState<Remote<AuthState>>(undefined);
  const [sync, setSync] = useState<Remote<SyncStatus>>(undefined);

  useEffect(() => {
    let alive = true;
    const failed = (error: unknown, unavailable: () => void) => {
      if (!alive) return;
      if (isNotAvailable(error)) unavailable();
      else addToast('error', t('toast.failedLoadSettings', { error: errorText(error) }));
    };
    window.api.getCloudAuthState().then(
      (state: AuthState | null) => alive && setAuth(state ?? {}),
      (error: unknown) => failed(error, () => setAuth(null)),
    );
    const unsubscribeAuth = window.api.onAuthStateChanged((state: AuthState | null) => setAuth(state ?? {}));
    const unsubscribeSync = window.api.onCloudSyncStatusChanged((status: SyncStatus | null) => setSync(status ?? {}));

    // The sync status is asked at once, every 30 s while the page is visible, and on every return.
    let first = true;
    const poll = () => {
      window.api.getCloudSyncStatus().then(
        (status: SyncStatus | null) => alive && setSync(status ?? {}),
        (error: unknown) => {
          if (first) failed(error, () => setSync(null));
          else if (alive && isNotAvailable(error)) setSync(null);
        },
      );
      first = false;
    };
    poll();
    const timer = setInterval(() => {
      if (document.visibilityState === 'visible') poll();
    }, SYNC_POLL_MS);
    const onVisible = () => {
      if (document.visibilityState === 'visible') poll();
    };
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      alive = false;
      clearInterval(timer);
      document.removeEventListener('visibilitychange', onVisible);
      unsubscribeAuth();
      unsubscribeSync();
    };
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  return { auth, sync };
}

// One backup section store per mounted tab: it follows the events while mounted and drops late replies after.
function useBackupSectionStore(addToast: SettingsTabProps['addToast']): ByosSectionStore {
  const { i18n } = useTranslation();
  const [store] = useState(() => new ByosSectionStore(window.api, { toast: (type, text) => addToast(type, text), t: (key, options) => i18n.t(key, options) as string }));
  useEffect(() => {
    store.start();
    return () => store.stop();
  }, [store]);
  return store;
}

function SyncSection({ general, loading, writeGeneral, addToast, signedIn, status }: SettingsTabProps & { signedIn: boolean; status: SyncStatus | undefined }) {
  const { t, i18n } = useTranslation();
  const onOff = (value: boolean) => t(value ? 'common.enabled' : 'common.disabled');
  // The write helper reports refused writes; this is the one success line per action.
  const toast = (text: string) => addToast('success', text);

  // Switching on writes both categories even when they are on already: the back end starts a
  // pull and flush for each saved category.
  const setMain = async (value: boolean) => {
    if (!(await writeGeneral('cloudSyncEnabled', value))) return;
    if (value) {
      if (!(await writeGeneral('cloudSyncProfiles', true, { always: true }))) return;
      if (!(await writeGeneral('cloudSyncPacks', true, { always: true }))) return;
    }
    toast(t('toast.cloudSyncToggled', { status: onOff(value) }));
  };

  const setCategory = async (key: 'cloudSyncProfiles' | 'cloudSyncPacks', value: boolean) => {
    if (!(await writeGeneral(key, value))) return;
    const other = key === 'cloudSyncProfiles' ? general.cloudSyncPacks : general.cloudSyncProfiles;
    if (!value && !other) {
      if (await writeGeneral('cloudSyncEnabled', false)) toast(t('toast.cloudSyncDisabledAllOff'));
      return;
    }
    toast(t(key === 'cloudSyncProfiles' ? 'toast.profileSyncToggled' : 'toast.packSyncToggled', { status: onOff(value) }));
  };

  const setTrigger = (value: string) => {
    if (value === general.cloudSyncTrigger) return;
    void writeGeneral('cloudSyncTrigger', value, { successToast: t('toast.syncFrequencySet', { val: value }) });
  };

  if (loading) {
    return <SettingRow label={t('settings.cloud.sync')} description={t('common.loading')} />;
  }

  const queued = status?.queueLength ?? 0;
  return (
    <>
      <SettingRow
        label={t('settings.cloud.sync')}
        description={
          <>
            {t('settings.cloud.syncDesc')}
            {signedIn && status ? (
              <span className="cloud-sync-status">
                <span className="cloud-sync-status__dot" style={{ background: status.enabled ? '#10b981' : 'var(--text-muted)' }} />
                {t(status.enabled ? 'settings.cloud.statusOnline' : 'settings.cloud.statusDisabled')}
                {queued > 0 ? <span className="cloud-sync-status__queue">{t('settings.cloud.uploading', { count: queued })}</span> : null}
                {status.lastPullAt ? <span>{t('settings.cloud.lastSynced', { date: formatDate(status.lastPullAt, true, i18n.language) })}</span> : null}
              </span>
            ) : null}
          </>
        }
      >
        <ToggleSwitch
          checked={signedIn && general.cloudSyncEnabled}
          disabled={!signedIn}
          title={signedIn ? t('settings.cloud.sync') : t('settings.cloud.signInToEnable')}
          onChange={(event) => void setMain(event.target.checked)}
        />
      </SettingRow>
      {signedIn && general.cloudSyncEnabled ? (
        <>
          <SettingRow label={t('settings.cloud.syncProfiles')} description={t('settings.cloud.syncProfilesDesc')}>
            <ToggleSwitch
              checked={general.cloudSyncProfiles}
              title={t('settings.cloud.syncProfiles')}
              onChange={(event) => void setCategory('cloudSyncProfiles', event.target.checked)}
            />
          </SettingRow>
          <SettingRow label={t('settings.cloud.syncPacks')} description={t('settings.cloud.syncPacksDesc')}>
            <ToggleSwitch checked={general.cloudSyncPacks} title={t('settings.cloud.syncPacks')} onChange={(event) => void setCategory('cloudSyncPacks', event.target.checked)} />
          </SettingRow>
          <SettingRow label={t('settings.cloud.syncFrequency')} description={t('settings.cloud.syncFrequencyDesc')}>
            <SelectDropdown<string>
              ariaLabel={t('settings.cloud.syncFrequency')}
              width="220px"
              value={(SYNC_TRIGGERS as readonly string[]).includes(general.cloudSyncTrigger) ? general.cloudSyncTrigger : 'modification'}
              options={SYNC_TRIGGERS.map((value) => ({ value, label: t(`settings.cloud.syncTrigger.${TRIGGER_LABELS[value]}`) }))}
              onChange={setTrigger}
            />
          </SettingRow>
        </>
      ) : null}
    </>
  );
}

export function CloudTab(props: SettingsTabProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { auth, sync } = useCloudState(props.addToast);
  const signedIn = auth?.authenticated === true;
  const backup = useBackupSectionStore(props.addToast);
  // The sync controls wait for the backup section's own start as well.
  const backupInitialised = useSyncExternalStore(backup.subscribe, () => backup.initialised);
  const authReady = !props.loading && auth !== undefined;
  const ready = authReady && backupInitialised;
  useEffect(() => backup.setSignedIn(signedIn), [backup, signedIn]);
  const gated = ready && auth !== null && !signedIn;

  const profile = auth?.profile;
  const accountName = profile?.displayName || profile?.username || profile?.email || '';

  return (
    <div className={gated ? 'cloud-gate cloud-gate--active' : 'cloud-gate'}>
      <div className="cloud-gate__content" aria-hidden={gated || undefined} inert={gated || undefined}>
        <SettingsSection title={t('settings.cloud.syncMetadataTitle')}>
          {sync === null ? (
            <NotAvailable title={t('settings.cloud.syncUnavailableTitle')} description={t('settings.notAvailableInBuild')} />
          ) : (
            <SyncSection {...props} loading={!ready} signedIn={signedIn} status={sync} />
          )}
        </SettingsSection>

        <SettingsSection title={t('settings.cloud.byos.title')} description={t('settings.cloud.byos.description')}>
          <BackupSection store={backup} />
        </SettingsSection>

        <SettingsSection title={t('settings.cloud.accountTitle')}>
          {auth === null ? (
            <NotAvailable title={t('settings.cloud.accountUnavailableTitle')} description={t('settings.notAvailableInBuild')} />
          ) : (
            <SettingRow
              label={signedIn ? t('settings.cloud.signedInAs', { name: accountName }) : t('settings.cloud.notSignedIn')}
              description={t('settings.cloud.accountDesc')}
            >
              <button type="button" className="btn btn--secondary btn--sm" disabled={auth === undefined} onClick={() => navigate('/profile')}>
                {signedIn ? t('settings.cloud.manageAccount') : t('settings.cloud.gate.signInButton')}
              </button>
            </SettingRow>
          )}
        </SettingsSection>
      </div>
      {gated ? (
        <div className="cloud-gate__overlay">
          <div className="cloud-gate__panel" role="dialog" aria-labelledby="cloud-gate-title">
            <Icon name="cloud" size={28} />
            <h2 className="cloud-gate__title" id="cloud-gate-title">
              {t('settings.cloud.gate.title')}
            </h2>
            <p className="cloud-gate__description">{t('settings.cloud.gate.description')}</p>
            <button type="button" className="btn btn--primary" onClick={() => navigate('/profile')}>
              {t('settings.cloud.gate.signInButton')}
            </button>
          </div>
        </div>
      ) : null}
    </div>
  );
}
