// The Cloud Backup section of the cloud tab: set-up, health, connection, what to back up, schedule
// and provider. The section's state and every call it makes live in its store.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router-dom';

import { ConfirmDialog } from '../../../components/ConfirmDialog';
import { SelectDropdown } from '../../../components/SelectDropdown';
import { ToggleSwitch } from '../../../components/ToggleSwitch';
import { formatSize } from '../../../lib/format';
import {
  BYOS_PROVIDERS,
  SCHEDULE_MODES,
  connectionUsable,
  currentProvider,
  isSelectedConnected,
  retentionOptions,
  type ByosSectionState,
  type ByosSectionStore,
  type CategoryField,
  type OfferedProvider,
  type ScheduleMode,
} from '../../../stores/backup';
import { providerDisplayNameKey } from '../../../lib/provider';
import { NotAvailable, SettingRow } from '../parts';
import { HealthPanel } from './HealthPanel';
import { ItemPicker } from './ItemPicker';
import { RecoveryCenter } from './RecoveryCenter';
import { RecoveryStore, type RecoveryTarget } from './recovery';
import { useByosSection } from './useByosSection';

import './backup.css';

const B = 'settings.cloud.byos.';

const NOTICE_STATES = new Set(['resolving', 'unavailable', 'migration_conflict', 'legacy_owner_required', 'disconnect_pending']);

const SCHEDULE_LABELS: Record<ScheduleMode, string> = {
  manual_only: 'manualOnly',
  daily: 'daily',
  weekly: 'weekly',
  startup_only: 'startupOnly',
};

const DAYS = ['sunday', 'monday', 'tuesday', 'wednesday', 'thursday', 'friday', 'saturday'];

const CATEGORIES: Array<[CategoryField, string]> = [
  ['includeWorlds', 'worlds'],
  ['includeResourcePacks', 'resourcePacks'],
  ['includeBehaviorPacks', 'behaviorPacks'],
  ['includeSkins', 'skins'],
  ['includeDevPacks', 'includeDevPacks'],
];

function Saved({ field, state }: { field: string; state: ByosSectionState }) {
  const { t } = useTranslation();
  return state.savedField === field ? <span className="byos-saved">{t(`${B}saved`)}</span> : null;
}

function Label({ text, field, state }: { text: string; field: string; state: ByosSectionState }) {
  return (
    <>
      {text}
      <Saved field={field} state={state} />
    </>
  );
}

function AccountNotice({ store, state }: { store: ByosSectionStore; state: ByosSectionState }) {
  const { t } = useTranslation();
  const connectionState = state.status?.connectionState ?? '';
  if (!state.signedIn || !NOTICE_STATES.has(connectionState)) return null;
  const busy = state.actionBusy;
  return (
    <div className={connectionState === 'resolving' ? 'byos-notice byos-notice--info' : 'byos-notice'} role="status">
      <span className="byos-notice__text">{t(`${B}account.${connectionState}`)}</span>
      <div className="byos-notice__actions">
        {connectionState === 'migration_conflict' || connectionState === 'legacy_owner_required' ? (
          <button type="button" className="btn btn--primary btn--sm" disabled={busy} onClick={() => void store.resolveMigration('use_account')}>
            {t(`${B}account.useAccount`)}
          </button>
        ) : null}
        {connectionState === 'legacy_owner_required' ? (
          <button type="button" className="btn btn--secondary btn--sm" disabled={busy} onClick={() => void store.resolveMigration('associate')}>
            {t(`${B}account.associate`)}
          </button>
        ) : null}
        {connectionState === 'migration_conflict' ? (
          <button type="button" className="btn btn--secondary btn--sm" disabled={busy} onClick={() => store.openDialog({ kind: 'replaceAccount' })}>
            {t(`${B}account.replace`)}
          </button>
        ) : null}
        {connectionState === 'disconnect_pending' ? (
          <button type="button" className="btn btn--secondary btn--sm" disabled={busy} onClick={() => void store.retryDisconnect()}>
            {t(`${B}account.retryDisconnect`)}
          </button>
        ) : null}
      </div>
    </div>
  );
}

function SetupPanel({ store, state }: { store: ByosSectionStore; state: ByosSectionState }) {
  const { t } = useTranslation();
  const status = state.status;
  const disabled = !state.signedIn || state.actionBusy || !status || !connectionUsable(status) || status.running === true;
  return (
    <div className="byos-setup">
      <h3 className="byos-setup__title">{t(`${B}setup.title`)}</h3>
      <p className="byos-setup__desc">{t(`${B}setup.desc`)}</p>
      <ol className="byos-setup__steps">
        <li>{t(`${B}setup.step1`)}</li>
        <li>{t(`${B}setup.step2`)}</li>
        <li>{t(`${B}setup.step3`)}</li>
      </ol>
      <div className="byos-setup__cards">
        {BYOS_PROVIDERS.map((provider) => {
          const name = t(providerDisplayNameKey(provider));
          return (
            <button
              key={provider}
              type="button"
              className="byos-provider-card"
              disabled={disabled}
              aria-label={name}
              onClick={() => void store.connectFromCard(provider)}
            >
              <span className="byos-provider-card__name">{name}</span>
              <span className="byos-provider-card__hint">
                {state.connectingProvider === provider ? t('modal.openingSignIn', { provider: name }) : t(`${B}setup.connectHint`)}
              </span>
            </button>
          );
        })}
      </div>
      <p className="byos-setup__note">{t(`${B}account.description`)}</p>
    </div>
  );
}

function ConnectionRow({ store, state }: { store: ByosSectionStore; state: ByosSectionState }) {
  const { t } = useTranslation();
  const status = state.status;
  const provider = t(providerDisplayNameKey(status?.selectedProvider));
  const email = status?.connections?.[status.selectedProvider ?? '']?.accountEmail;
  const storage =
    state.storageBytes !== null
      ? t(`${B}storageUsed`, { bytes: formatSize(state.storageBytes, t), updating: state.storageLoading ? '...' : '' })
      : state.storageLoading
        ? t(`${B}storageCalculating`)
        : t(`${B}storageUnavailable`);
  return (
    <SettingRow
      label={t(`${B}connection`)}
      description={
        <>
          <span className="byos-line">{typeof email === 'string' && email.length > 0 ? t(`${B}connectedWithEmail`, { provider, email }) : t(`${B}connected`, { provider })}</span>
          <span className="byos-line">{storage}</span>
        </>
      }
    >
      <button
        type="button"
        className="btn btn--secondary btn--sm"
        disabled={state.actionBusy || status?.running === true}
        onClick={() => store.openDialog({ kind: 'disconnect', deleteRemote: false })}
      >
        {t('common.disconnect')}
      </button>
    </SettingRow>
  );
}

function WhatToBackUp({ store, state }: { store: ByosSectionStore; state: ByosSectionState }) {
  const { t } = useTranslation();
  const { settings } = state;
  const scope = 'settings.cloud.byos.itemScope.';
  const selected = settings.itemScope === 'selected';
  return (
    <div className="byos-block">
      <h3 className="byos-block__title">{t(`${B}whatToBackup`)}</h3>
      <p className="byos-block__desc">{t(`${B}whatToBackupDesc`)}</p>
      <SettingRow
        label={<Label text={t(`${scope}modeLabel`)} field="itemScope" state={state} />}
        description={t(selected ? `${scope}chosenDesc` : `${scope}everythingDesc`)}
      >
        <SelectDropdown<'all' | 'selected'>
          ariaLabel={t(`${scope}modeLabel`)}
          width="260px"
          value={settings.itemScope}
          disabled={state.actionBusy}
          options={[
            { value: 'all', label: t(`${scope}everything`) },
            { value: 'selected', label: t(`${scope}chosen`) },
          ]}
          onChange={(value) => void store.setItemScope(value)}
        />
      </SettingRow>
      {selected ? (
        <SettingRow
          label={<Label text={t(`${scope}chosenTitle`)} field="selectedItems" state={state} />}
          description={settings.selectedItems.length > 0 ? t(`${scope}chosenCount`, { count: settings.selectedItems.length }) : t(`${scope}chosenNone`)}
        >
          <button type="button" className="btn btn--secondary btn--sm" onClick={() => store.openDialog({ kind: 'picker', mode: 'choose' })}>
            {t(`${scope}chooseItems`)}
          </button>
        </SettingRow>
      ) : (
        <SettingRow
          label={<Label text={t(`${scope}skippedTitle`)} field="excludedItems" state={state} />}
          description={
            <>
              <span className="byos-line">
                {settings.excludedItems.length > 0 ? t(`${scope}skippedCount`, { count: settings.excludedItems.length }) : t(`${scope}skippedNone`)}
              </span>
              {settings.includedItems.length > 0 ? <span className="byos-line">{t(`${scope}includedCount`, { count: settings.includedItems.length })}</span> : null}
            </>
          }
        >
          <button type="button" className="btn btn--secondary btn--sm" onClick={() => store.openDialog({ kind: 'picker', mode: 'skip' })}>
            {t(`${scope}chooseSkipped`)}
          </button>
        </SettingRow>
      )}
      <SettingRow label={t(`${scope}typesLabel`)} description={t(selected ? `${scope}typesLockedNote` : `${B}scopeKeepNote`)} alignStart>
        <div className="byos-types">
          {CATEGORIES.map(([field, key]) => (
            <label key={field} className="byos-types__item">
              <input
                type="checkbox"
                className="checkbox-custom"
                checked={settings[field]}
                disabled={selected || state.actionBusy}
                onChange={(event) => void store.setCategory(field, event.target.checked)}
              />
              <span>{t(`${B}scope.${key}`)}</span>
              <Saved field={field} state={state} />
            </label>
          ))}
        </div>
      </SettingRow>
      <p className="byos-block__note">{t(`${scope}localNote`)}</p>
    </div>
  );
}

function TimeField({ store, state, field, label }: { store: ByosSectionStore; state: ByosSectionState; field: 'dailyTime' | 'weeklyTime'; label: string }) {
  const id = `byos-${field}`;
  return (
    <SettingRow label={<Label text={label} field={field} state={state} />} htmlFor={id}>
      <input
        id={id}
        type="time"
        className="input byos-time"
        value={state.drafts[field] ?? state.settings[field]}
        onChange={(event) => store.setDraft(field, event.target.value)}
        onBlur={() => void store.commitTime(field)}
      />
    </SettingRow>
  );
}

function ScheduleAndHistory({ store, state }: { store: ByosSectionStore; state: ByosSectionState }) {
  const { t } = useTranslation();
  const { settings } = state;
  const s = `${B}schedule.`;
  const retentionSpan =
    settings.scheduleMode === 'daily'
      ? t(`${B}retentionSpan.days`, { count: settings.retentionCount })
      : settings.scheduleMode === 'weekly'
        ? t(`${B}retentionSpan.weeks`, { count: settings.retentionCount })
        : t(`${B}retentionSpan.untimed`);
  const retentionLabel = (count: number) =>
    count === 5 || count === 10 || count === 15 ? t(`${B}retentionOptions.${count}`) : t(`${B}retentionOptionsCustom`, { count });
  return (
    <div className="byos-block">
      <h3 className="byos-block__title">{t(`${s}title`)}</h3>
      <p className="byos-block__desc">{t(`${s}desc`)}</p>
      {settings.enabled ? (
        <>
          <SettingRow label={<Label text={t(`${s}label`)} field="scheduleMode" state={state} />}>
            <SelectDropdown<ScheduleMode>
              ariaLabel={t(`${s}label`)}
              width="220px"
              value={settings.scheduleMode}
              options={SCHEDULE_MODES.map((mode) => ({ value: mode, label: t(`${s}${SCHEDULE_LABELS[mode]}`) }))}
              onChange={(mode) => void store.setScheduleMode(mode)}
            />
          </SettingRow>
          {settings.scheduleMode === 'daily' ? <TimeField store={store} state={state} field="dailyTime" label={t(`${s}dailyBackupTime`)} /> : null}
          {settings.scheduleMode === 'weekly' ? (
            <>
              <SettingRow label={<Label text={t(`${s}weeklyBackupDay`)} field="weeklyDay" state={state} />}>
                <SelectDropdown<number>
                  ariaLabel={t(`${s}weeklyBackupDay`)}
                  width="220px"
                  value={settings.weeklyDay}
                  options={DAYS.map((day, index) => ({ value: index, label: t(`days.${day}`) }))}
                  onChange={(day) => void store.setWeeklyDay(day)}
                />
              </SettingRow>
              <TimeField store={store} state={state} field="weeklyTime" label={t(`${s}weeklyBackupTime`)} />
            </>
          ) : null}
          <SettingRow label={<Label text={t(`${B}backupVersions`)} field="retentionCount" state={state} />} description={retentionSpan}>
            <SelectDropdown<number>
              ariaLabel={t(`${B}backupVersions`)}
              width="300px"
              value={settings.retentionCount}
              options={retentionOptions(settings.retentionCount).map((count) => ({ value: count, label: retentionLabel(count) }))}
              onChange={(count) => void store.setRetention(count)}
            />
          </SettingRow>
        </>
      ) : null}
      <SettingRow label={<Label text={t(`${B}storageProvider`)} field="provider" state={state} />} description={t(`${B}switchProviderDesc`)}>
        <SelectDropdown<OfferedProvider>
          ariaLabel={t(`${B}storageProvider`)}
          width="220px"
          value={settings.provider}
          options={BYOS_PROVIDERS.map((provider) => ({ value: provider, label: t(providerDisplayNameKey(provider)) }))}
          onChange={(provider) => void store.selectProvider(provider)}
        />
      </SettingRow>
      <SettingRow label={<Label text={t(`${B}enableByos`)} field="enabled" state={state} />} description={t(`${B}turnOffDesc`)}>
        <ToggleSwitch checked={settings.enabled} disabled={state.actionBusy} title={t(`${B}enableByos`)} onChange={(event) => void store.setEnabled(event.target.checked)} />
      </SettingRow>
    </div>
  );
}

function DeleteRemoteBox({ provider, checked, onChange }: { provider: string; checked: boolean; onChange: (value: boolean) => void }) {
  const { t } = useTranslation();
  return (
    <label className="byos-delete">
      <input type="checkbox" className="checkbox-custom" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      <span>{t('modal.switchProviderDeleteRemote', { provider })}</span>
    </label>
  );
}

function Dialogs({ store, state }: { store: ByosSectionStore; state: ByosSectionState }) {
  const { t } = useTranslation();
  const dialog = state.dialog;
  if (!dialog) return null;
  const close = () => store.openDialog(null);
  const current = t(providerDisplayNameKey(state.status?.selectedProvider));
  if (dialog.kind === 'switch') {
    const next = t(providerDisplayNameKey(dialog.provider));
    const from = currentProvider(state.status);
    const old = t(providerDisplayNameKey(from));
    const connected = state.status?.connections?.[from]?.connected === true;
    return (
      <ConfirmDialog
        title={t('modal.switchProvider', { provider: next })}
        body={
          <>
            <p>{t('modal.switchProviderDesc', { oldProvider: old, newProvider: next })}</p>
            {connected ? <DeleteRemoteBox provider={old} checked={dialog.deleteRemote} onChange={(deleteRemote) => store.openDialog({ ...dialog, deleteRemote })} /> : null}
          </>
        }
        confirmLabel={t('modal.switchProviderConfirm')}
        confirmVariant={dialog.deleteRemote ? 'danger' : 'primary'}
        busy={state.actionBusy}
        onConfirm={() => void store.confirmSwitch()}
        onCancel={close}
      />
    );
  }
  if (dialog.kind === 'disconnect') {
    return (
      <ConfirmDialog
        title={t('modal.disconnectProvider', { provider: current })}
        body={
          <>
            <p>{t('modal.disconnectProviderDesc', { provider: current })}</p>
            <DeleteRemoteBox provider={current} checked={dialog.deleteRemote} onChange={(deleteRemote) => store.openDialog({ ...dialog, deleteRemote })} />
          </>
        }
        confirmLabel={t('common.disconnect')}
        confirmVariant={dialog.deleteRemote ? 'danger' : 'primary'}
        busy={state.actionBusy}
        onConfirm={() => void store.disconnect(dialog.deleteRemote)}
        onCancel={close}
      />
    );
  }
  if (dialog.kind === 'replaceAccount') {
    return (
      <ConfirmDialog
        title={t(`${B}account.replace`)}
        body={<p>{t(`${B}account.replaceConfirm`)}</p>}
        confirmLabel={t(`${B}account.replace`)}
        busy={state.actionBusy}
        onConfirm={() => void store.resolveMigration('replace_account')}
        onCancel={close}
      />
    );
  }
  return <ItemPicker store={store} settings={state.settings} mode={dialog.mode} busy={state.actionBusy} />;
}

function asTarget(value: unknown): RecoveryTarget | null {
  if (!value || typeof value !== 'object') return null;
  const raw = value as Record<string, unknown>;
  const text = (field: string) => (typeof raw[field] === 'string' ? (raw[field] as string) : undefined);
  return { itemType: text('itemType') ?? text('type'), uuid: text('uuid'), rootPath: text('rootPath') ?? text('path') };
}

// The ways into the Recovery Center by address: "?byosRecovery=1" and the state that a detail
// panel's "Version history" sends. Each opens the dialog once, and only while connected; the
// query stays in the address until then.
function useRecoveryNavigation(store: ByosSectionStore, recovery: RecoveryStore): void {
  const location = useLocation();
  const navigate = useNavigate();
  const state = useByosSection(store);
  const connected = isSelectedConnected(state.status);
  const handled = useRef<string | null>(null);
  useEffect(() => {
    if (!connected || handled.current === location.key) return;
    const params = new URLSearchParams(location.search);
    const fromQuery = params.get('byosRecovery') === '1';
    const navState = (location.state ?? null) as Record<string, unknown> | null;
    const target = asTarget(navState?.byosRecoveryItem);
    if (!fromQuery && !target) return;
    // The address loses the request below, so a later mount does not open the dialog again.
    handled.current = location.key;
    recovery.open(target);
    params.delete('byosRecovery');
    const search = params.toString();
    const rest = { ...(navState ?? {}) };
    delete rest.byosRecoveryItem;
    navigate({ pathname: location.pathname, search: search ? `?${search}` : '' }, { replace: true, state: rest });
  }, [connected, location.key, location.search]); // eslint-disable-line react-hooks/exhaustive-deps
}

export function BackupSection({ store }: { store: ByosSectionStore }): ReactNode {
  const { t, i18n } = useTranslation();
  const state = useByosSection(store);
  const [recovery] = useState(
    () => new RecoveryStore(store, { toast: (type, text) => store.notify(type, text), t: (key, options) => i18n.t(key, options) as string }),
  );
  useEffect(() => {
    recovery.start();
    return () => recovery.stop();
  }, [recovery]);
  useRecoveryNavigation(store, recovery);
  if (!state.available) {
    return <NotAvailable title={t(`${B}unavailableTitle`)} description={t('settings.notAvailableInBuild')} />;
  }
  if (!state.settingsLoaded || !state.statusEnded) return <SettingRow label={t(`${B}title`)} description={t('common.loading')} />;
  const status = state.status;
  const connected = isSelectedConnected(status);
  const setup = !connected && status?.connectionState !== 'reconnect_required';
  return (
    <div className="byos-section">
      <AccountNotice store={store} state={state} />
      {setup || !status ? <SetupPanel store={store} state={state} /> : <HealthPanel store={store} state={state} status={status} onRestore={() => recovery.open()} />}
      {connected ? <ConnectionRow store={store} state={state} /> : null}
      {connected && state.settings.enabled ? <WhatToBackUp store={store} state={state} /> : null}
      {connected ? <ScheduleAndHistory store={store} state={state} /> : null}
      <Dialogs store={store} state={state} />
      <RecoveryCenter store={store} recovery={recovery} />
    </div>
  );
}
