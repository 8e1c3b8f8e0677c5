// The Recovery Center: the saved items and their versions, restore with a conflict policy or item
// by item, and export of one version. Its state and calls live in RecoveryStore.
import { useEffect, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon, type IconName } from '../../../components/Icon';
import { MinecraftText } from '../../../components/MinecraftText';
import { Modal } from '../../../components/Modal';
import { localizeServiceText } from '../../../lib/errors';
import { isLeftOutReport } from '../../../lib/leftOut';
import { formatRelativeTime } from '../../../lib/format';
import { localFileIconUrl } from '../../../lib/localFile';
import type { ByosSectionStore } from '../../../stores/backup';
import { useByosSection } from './useByosSection';
import {
  CATEGORIES,
  POLICIES,
  SORT_ORDERS,
  conflictKind,
  plainName,
  previewStatus,
  type Category,
  type Choice,
  type ConflictState,
  type ConfirmState,
  type ItemHistory,
  type ItemKind,
  type RecoveryState,
  type RecoveryStore,
  type SortOrder,
} from './recovery';

const R = 'settings.cloud.byos.recovery.';

const CATEGORY_KEYS: Record<Category, string> = {
  all: 'filterAll',
  world: 'filterWorlds',
  resource: 'filterResourcePacks',
  behavior: 'filterBehaviorPacks',
  skin: 'filterSkins',
};

const SORT_KEYS: Record<SortOrder, string> = { recent: 'sortRecent', name: 'sortName', versions: 'sortVersions' };

const TYPE_KEYS: Record<ItemKind, string> = {
  world: 'itemTypeWorld',
  resource: 'itemTypeResource',
  behavior: 'itemTypeBehavior',
  skin: 'itemTypeSkin',
};

const GLYPHS: Record<ItemKind, IconName> = { world: 'globe', resource: 'image', behavior: 'code', skin: 'user' };

const kindOf = (type: string): ItemKind => (type === 'resource' || type === 'behavior' || type === 'skin' ? type : 'world');

const STATUS_TITLES = { conflict: 'statusModifiedLocally', not_on_device: 'statusNotOnDevice', newer_in_cloud: 'statusNewerInCloud', in_sync: 'statusInSync' } as const;

export function useRecovery(recovery: RecoveryStore): RecoveryState {
  return useSyncExternalStore(recovery.subscribe, recovery.getSnapshot);
}

function ItemIcon({ history }: { history: ItemHistory }) {
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [history.iconPath]);
  if (history.iconPath && !failed) {
    return <img className="recovery-row__icon" src={localFileIconUrl(history.iconPath)} alt="" onError={() => setFailed(true)} />;
  }
  return (
    <span className="recovery-row__icon recovery-row__icon--glyph">
      <Icon name={GLYPHS[kindOf(history.itemType)]} size={16} />
    </span>
  );
}

function dateTime(text: string, locale: string): string {
  const ms = Date.parse(text);
  return Number.isNaN(ms) ? text : new Date(ms).toLocaleString(locale, { year: 'numeric', month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' });
}

function ItemList({ recovery, state }: { recovery: RecoveryStore; state: RecoveryState }) {
  const { t, i18n } = useTranslation();
  const shown = recovery.shown();
  const ticked = new Set(state.restoreKeys);
  const allTicked = shown.length > 0 && shown.every((history) => ticked.has(history.itemKey));
  return (
    <div className="recovery-list">
      <div className="recovery-list__controls">
        <div className="recovery-search">
          <Icon name="search" size={14} />
          <input
            type="search"
            className="input"
            placeholder={t(`${R}searchPlaceholder`)}
            aria-label={t(`${R}searchPlaceholder`)}
            value={state.search}
            onChange={(event) => recovery.setSearch(event.target.value)}
          />
          {state.search.length > 0 ? (
            <button type="button" className="btn btn--ghost btn--sm" aria-label={t(`${R}clearSearch`)} title={t(`${R}clearSearch`)} onClick={() => recovery.setSearch('')}>
              <Icon name="x" size={12} />
            </button>
          ) : null}
        </div>
        <div className="recovery-tabs" role="tablist">
          {CATEGORIES.map((category) => (
            <button
              key={category}
              type="button"
              role="tab"
              aria-selected={state.category === category}
              className={state.category === category ? 'recovery-tab recovery-tab--active' : 'recovery-tab'}
              onClick={() => recovery.setCategory(category)}
            >
              {t(`${R}${CATEGORY_KEYS[category]}`)}
            </button>
          ))}
        </div>
        <select className="input recovery-sort" aria-label={t(`${R}sortLabel`)} value={state.sort} onChange={(event) => recovery.setSort(event.target.value as SortOrder)}>
          {SORT_ORDERS.map((sort) => (
            <option key={sort} value={sort}>
              {t(`${R}${SORT_KEYS[sort]}`)}
            </option>
          ))}
        </select>
      </div>
      <div className="recovery-list__header">
        <label className="recovery-list__all">
          <input
            type="checkbox"
            className="checkbox-custom"
            aria-label={t(`${R}selectAllShown`)}
            checked={allTicked}
            disabled={shown.length === 0}
            onChange={(event) => recovery.tickShown(event.target.checked)}
          />
          <span>{t(`${R}savedItems`)}</span>
        </label>
        {state.restoreKeys.length > 0 ? <span>{t(`${R}selectedCount`, { count: state.restoreKeys.length })}</span> : null}
        <span>{t(`${R}itemCount`, { count: shown.length })}</span>
      </div>
      {state.histories.length > 0 && shown.length === 0 ? <p className="recovery-empty">{t(`${R}noMatchingItems`)}</p> : null}
      <ul className="recovery-rows" aria-label={t(`${R}savedItems`)}>
        {shown.map((history) => {
          const name = plainName(history.name);
          const kind = kindOf(history.itemType);
          const selected = history.itemKey === state.selectedKey;
          return (
            <li key={history.itemKey} className={selected ? 'recovery-row recovery-row--selected' : 'recovery-row'} data-item-key={history.itemKey}>
              <input
                type="checkbox"
                className="checkbox-custom"
                aria-label={t(`${R}selectItem`, { name })}
                checked={ticked.has(history.itemKey)}
                onChange={(event) => recovery.toggleKey(history.itemKey, event.target.checked)}
              />
              <button type="button" className="recovery-row__main" aria-pressed={selected} onClick={() => void recovery.selectItem(history.itemKey)}>
                <ItemIcon history={history} />
                <span className="recovery-row__text">
                  <MinecraftText text={history.name} className="recovery-row__name" />
                  <span className="recovery-row__meta">
                    <span className="recovery-badge">{t(`${R}${TYPE_KEYS[kind]}`)}</span>
                    <span>{t(`${R}versionCount`, { count: history.versionCount ?? 0 })}</span>
                    {history.latestVersionAt ? <span>{dateTime(history.latestVersionAt, i18n.language)}</span> : null}
                  </span>
                </span>
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}

function DetailPane({ recovery, state }: { recovery: RecoveryStore; state: RecoveryState }) {
  const { t, i18n } = useTranslation();
  const history = state.histories.find((h) => h.itemKey === state.selectedKey);
  if (!history) return <div className="recovery-detail recovery-detail--empty">{t(`${R}noItemSelected`)}</div>;
  const kind = kindOf(history.itemType);
  const preview = recovery.shownPreview();
  const status = preview ? previewStatus(preview) : null;
  const restoring = state.restoreBusy && state.restoringKeys.includes(history.itemKey);
  const restoreLabel = restoring ? t(`${R}inProgress`) : state.preparing ? t(`${R}preparing`) : t(`${R}restoreToMinecraft`);
  const gameRunning = recovery.gameRunning;
  return (
    <div className="recovery-detail">
      <div className="recovery-detail__header">
        <MinecraftText text={history.name} className="recovery-detail__name" />
        <span className="recovery-badge">{t(`${R}${TYPE_KEYS[kind]}`)}</span>
        {history.latestVersionAt ? <span className="recovery-detail__last">{t(`${R}lastBackup`, { date: dateTime(history.latestVersionAt, i18n.language) })}</span> : null}
      </div>
      <h4 className="recovery-detail__title">{t(`${R}versionTimeline`)}</h4>
      <ul className="recovery-versions" aria-label={t(`${R}versionTimeline`)}>
        {state.versions.map((version, index) => {
          const selected = version.snapshotId === state.selectedSnapshotId;
          return (
            <li key={version.snapshotId}>
              <button
                type="button"
                className={selected ? 'recovery-version recovery-version--selected' : 'recovery-version'}
                aria-pressed={selected}
                data-snapshot-id={version.snapshotId}
                onClick={() => recovery.selectVersion(version.snapshotId)}
              >
                <span className="recovery-version__when">{formatRelativeTime(version.createdAt, t, i18n.language)}</span>
                {index === 0 ? <span className="recovery-badge recovery-badge--latest">{t(`${R}latestVersion`)}</span> : null}
                <span className="recovery-version__date">{dateTime(version.createdAt, i18n.language)}</span>
                <span className="recovery-version__changed">{t(`${R}changedFilesCount`, { count: version.changedFiles ?? 0 })}</span>
              </button>
            </li>
          );
        })}
      </ul>
      {status ? (
        <div className={`recovery-status recovery-status--${status}`} role="status" data-status={status}>
          <strong>{t(`${R}${STATUS_TITLES[status]}`)}</strong>
          <span>
            {status === 'conflict'
              ? t(kind === 'world' ? `${R}descModifiedLocallyWorld` : `${R}descModifiedLocallyItem`)
              : status === 'not_on_device'
                ? t(`${R}descNotOnDevice`)
                : status === 'newer_in_cloud'
                  ? t(`${R}descNewerInCloud`)
                  : t(`${R}descInSync`)}
          </span>
        </div>
      ) : null}
      <div className="recovery-detail__actions">
        <button
          type="button"
          className="btn btn--primary"
          disabled={!recovery.canRestoreShown()}
          title={gameRunning ? t(`${R}minecraftBlocksRestore`) : undefined}
          onClick={() => void recovery.restoreShown()}
        >
          {restoreLabel}
        </button>
        <button type="button" className="btn btn--secondary" disabled={!recovery.canExport()} onClick={() => void recovery.exportShown()}>
          {t(kind === 'world' ? `${R}exportAsWorld` : `${R}exportAsPack`)}
        </button>
      </div>
    </div>
  );
}

function ConfirmDialog({ recovery, state, confirm }: { recovery: RecoveryStore; state: RecoveryState; confirm: ConfirmState }) {
  const { t, i18n } = useTranslation();
  const C = `${R}confirm.`;
  const { preview } = confirm;
  const snapshot = state.snapshots.find((s) => s.snapshotId === confirm.snapshotId);
  const when = snapshot
    ? (() => {
        const ms = Date.parse(snapshot.createdAt);
        return Number.isNaN(ms)
          ? snapshot.snapshotId
          : new Date(ms).toLocaleString(i18n.language, { weekday: 'long', year: 'numeric', month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit' });
      })()
    : confirm.snapshotId;
  const previewKeys = new Set(preview.items.map((item) => item.itemKey));
  const notInSnapshot = confirm.ticked ? confirm.ticked.filter((key) => !previewKeys.has(key)).length : 0;
  const gameRunning = recovery.gameRunning;
  return (
    <Modal
      title={confirm.ticked ? t(`${C}restoreSelectedTitle`, { count: confirm.ticked.length }) : t(`${C}recoverAllTitle`)}
      width={560}
      dialogStyle={{ maxWidth: '92vw' }}
      busy={state.restoreBusy}
      onClose={() => recovery.cancelConfirm()}
      actions={
        <>
          <button type="button" className="btn btn--secondary" onClick={() => recovery.cancelConfirm()}>
            {t('common.cancel')}
          </button>
          <button type="button" className="btn btn--primary" disabled={!recovery.canProceed()} onClick={() => void recovery.proceed()}>
            {t(`${C}proceed`)}
          </button>
        </>
      }
    >
      <div className="recovery-confirm">
        <p>
          {t(`${C}restoringFrom`)} <strong>{when}</strong>
        </p>
        <select
          className="input"
          aria-label={t(`${C}snapshotLabel`)}
          value={confirm.snapshotId}
          disabled={confirm.loading || state.restoreBusy || state.snapshots.length <= 1}
          onChange={(event) => void recovery.changeConfirmSnapshot(event.target.value)}
        >
          {state.snapshots.map((s) => (
            <option key={s.snapshotId} value={s.snapshotId}>
              {`${dateTime(s.createdAt, i18n.language)} · ${t(`${C}changedFiles`, { count: s.changedFiles ?? 0 })}`}
            </option>
          ))}
        </select>
        {gameRunning ? <div className="recovery-banner recovery-banner--warning">{t(`${R}minecraftBlocksRestore`)}</div> : null}
        {notInSnapshot > 0 ? <div className="recovery-banner recovery-banner--warning">{t(`${C}selectedNotInSnapshot`, { count: notInSnapshot })}</div> : null}
        <p>{t(`${C}restoreFromSummary`)}</p>
        <dl className="recovery-stats">
          <div>
            <dt>{t(`${C}statInSync`)}</dt>
            <dd>{preview.inSyncCount}</dd>
          </div>
          <div>
            <dt>{t(`${C}statToRestore`)}</dt>
            <dd>{preview.missingCount}</dd>
          </div>
          <div>
            <dt>{t(`${C}statConflicts`)}</dt>
            <dd>{preview.conflictCount}</dd>
          </div>
        </dl>
        {preview.conflictCount === 0 ? (
          // The pending count holds the missing ones too: each is counted once, as restored or updated.
          <p>{t(`${C}noConflicts`, { missing: preview.missingCount, pending: preview.pendingRestoreCount - preview.missingCount })}</p>
        ) : (
          <>
            <p>{t(`${C}hasConflicts`, { count: preview.conflictCount })}</p>
            <fieldset className="recovery-policies">
              <legend>{t(`${C}policyTitle`)}</legend>
              {POLICIES.map((policy) => {
                const name = `policy${policy[0].toUpperCase()}${policy.slice(1)}`;
                return (
                  <label key={policy} className="recovery-choice">
                    <input type="radio" name="recovery-policy" checked={confirm.policy === policy} onChange={() => recovery.setPolicy(policy)} />
                    <span>
                      <strong>{t(`${C}${name}`)}</strong>
                      <span className="recovery-choice__desc">{t(`${C}${name}Desc`)}</span>
                    </span>
                  </label>
                );
              })}
            </fieldset>
          </>
        )}
      </div>
    </Modal>
  );
}

const CHOICE_LABELS: Record<ItemKind, Partial<Record<Choice, string>>> = {
  world: { restore_copy: 'restoreAsCopy', overwrite: 'overwriteLocal', skip: 'skip' },
  resource: { overwrite: 'overwriteLocalPack', skip: 'skipPack' },
  behavior: { overwrite: 'overwriteLocalPack', skip: 'skipPack' },
  skin: { overwrite: 'overwriteLocalSkin', skip: 'skipSkin' },
};

function ConflictDialog({ recovery, state, conflict }: { recovery: RecoveryStore; state: RecoveryState; conflict: ConflictState }) {
  const { t } = useTranslation();
  const K = `${R}conflicts.`;
  // Grouped by item key, in order of first appearance.
  const groups: Array<{ itemKey: string; name: string; kind: ItemKind; count: number }> = [];
  for (const item of conflict.conflicts) {
    const group = groups.find((g) => g.itemKey === item.itemKey);
    if (group) {
      group.count += 1;
      continue;
    }
    const kind = conflictKind(item.itemKey, state.histories);
    const saved = state.histories.find((h) => h.itemKey === item.itemKey);
    const name = plainName(item.itemName) || plainName(saved?.name) || t(`${R}${TYPE_KEYS[kind]}`);
    groups.push({ itemKey: item.itemKey, name, kind, count: 1 });
  }
  return (
    <Modal
      title={t(`${K}title`)}
      width={620}
      dialogStyle={{ maxWidth: '92vw' }}
      busy={state.restoreBusy}
      onClose={() => recovery.cancelConflicts()}
      actions={
        <>
          <button type="button" className="btn btn--secondary" onClick={() => recovery.cancelConflicts()}>
            {t('common.cancel')}
          </button>
          <button type="button" className="btn btn--primary" disabled={state.restoreBusy} onClick={() => void recovery.applyConflicts()}>
            {t(`${K}apply`)}
          </button>
        </>
      }
    >
      <p>{t(`${K}desc`)}</p>
      {groups.map((group) => (
        <fieldset key={group.itemKey} className="recovery-conflict" data-item-key={group.itemKey}>
          <legend>
            <strong>{group.name}</strong> <span className="recovery-conflict__count">{t(`${K}filesCount`, { count: group.count })}</span>
          </legend>
          {(['restore_copy', 'overwrite', 'skip'] as const).map((choice) => {
            const label = CHOICE_LABELS[group.kind][choice];
            if (!label) return null;
            return (
              <label key={choice} className="recovery-choice">
                <input
                  type="radio"
                  name={`recovery-choice-${group.itemKey}`}
                  checked={conflict.choices[group.itemKey] === choice}
                  onChange={() => recovery.setChoice(group.itemKey, choice)}
                />
                <span>
                  <strong>{t(`${K}${label}`)}</strong>
                  <span className="recovery-choice__desc">{t(`${K}${label}Desc`)}</span>
                </span>
              </label>
            );
          })}
        </fieldset>
      ))}
    </Modal>
  );
}

export function RecoveryCenter({ store, recovery }: { store: ByosSectionStore; recovery: RecoveryStore }) {
  const { t } = useTranslation();
  const state = useRecovery(recovery);
  const section = useByosSection(store);
  if (!state.open) return null;
  const gameRunning = section.minecraftRunning;
  // What the last backup could not save, so that a missing item is not taken for a saved one.
  const lastError = section.status?.lastError;
  const lastBackupProblem = isLeftOutReport(section.status?.lastRunMessage)
    ? section.status.lastRunMessage
    : typeof lastError === 'string' && lastError.length > 0
      ? lastError
      : null;
  const canMany = recovery.canRestoreMany();
  const empty = !state.initialLoading && (state.snapshots.length === 0 || state.histories.length === 0);
  return (
    <>
      <Modal
        title={
          <span className="recovery-title">
            {t(`${R}title`)}
            <button type="button" className="btn btn--ghost btn--sm" disabled={state.refreshing} onClick={() => void recovery.reload({ quiet: false })}>
              <Icon name="refresh" size={14} />
              {t(`${R}refreshList`)}
            </button>
          </span>
        }
        width={980}
        dialogClassName="recovery-dialog"
        dialogStyle={{ maxWidth: '96vw' }}
        onClose={() => recovery.close()}
        actions={
          <button type="button" className="btn btn--secondary" onClick={() => recovery.close()}>
            {t('common.close')}
          </button>
        }
      >
        <div className="recovery-toolbar">
          <button type="button" className="btn btn--primary btn--sm" disabled={!canMany} title={t(`${R}restoreEverythingDesc`)} onClick={() => void recovery.restoreMany(true)}>
            {t(`${R}restoreEverything`)}
          </button>
          {state.restoreKeys.length > 0 ? (
            <button type="button" className="btn btn--secondary btn--sm" disabled={!canMany} onClick={() => void recovery.restoreMany(false)}>
              {t(`${R}restoreSelected`, { count: state.restoreKeys.length })}
            </button>
          ) : null}
        </div>
        {gameRunning ? <div className="recovery-banner recovery-banner--warning" role="alert">{t(`${R}minecraftBlocksRestore`)}</div> : null}
        {lastBackupProblem ? (
          <div className="recovery-banner recovery-banner--warning recovery-banner--lines" role="status" data-testid="recovery-last-backup-problem">
            {localizeServiceText(lastBackupProblem, t)}
          </div>
        ) : null}
        {section.status?.restoreSuggestionPending === true && !gameRunning && state.histories.length > 0 ? (
          <div className="recovery-banner recovery-banner--info">
            <span>{t(`${R}missingContentBanner`)}</span>
            <button type="button" className="btn btn--primary btn--sm" disabled={!canMany} onClick={() => void recovery.restoreMany(true)}>
              {t(`${R}restoreEverything`)}
            </button>
          </div>
        ) : null}
        {state.initialLoading ? (
          <p className="recovery-empty">{t('common.loading')}</p>
        ) : empty ? (
          <p className="recovery-empty">{t(`${R}noSavedItems`)}</p>
        ) : (
          <div className="recovery-body">
            <ItemList recovery={recovery} state={state} />
            <DetailPane recovery={recovery} state={state} />
          </div>
        )}
      </Modal>
      {state.confirm ? <ConfirmDialog recovery={recovery} state={state} confirm={state.confirm} /> : null}
      {state.conflict ? <ConflictDialog recovery={recovery} state={state} conflict={state.conflict} /> : null}
    </>
  );
}
