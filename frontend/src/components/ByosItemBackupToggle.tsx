// "Include in Cloud Backup" for one pack, add-on or world of a detail panel, with the item's backup
// state and a way to its version history in the Recovery Center.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { errorText } from '../lib/errors';
import { formatDate, formatRelativeTime } from '../lib/format';
import { typeTicked } from '../pages/Settings/cloud/picker';
import { BYOS_SETTING_KEYS, isSelectedConnected, normalizeByosSettings, type ByosSettings, type ByosStatus } from '../stores/backup';
import { backupPathKey, getBackupCandidates, type BackupCandidate } from '../stores/backupCandidates';
import type { AddToast } from '../stores/toasts';
import { Icon } from './Icon';
import { ToggleSwitch } from './ToggleSwitch';

import './ByosItemBackupToggle.css';

export interface ItemBackupState {
  rootPath?: string;
  scopeKey?: string;
  lastBackedUpAt?: string | null;
  upToDate?: boolean;
}

// Included means every item is: chosen in "selected" scope; else not skipped, and switched on
// one by one or of a ticked type.
export function itemsIncluded(items: readonly BackupCandidate[], settings: ByosSettings): boolean {
  return (
    items.length > 0 &&
    items.every((item) => {
      const key = item.scopeKey ?? '';
      if (settings.itemScope === 'selected') return settings.selectedItems.includes(key);
      return !settings.excludedItems.includes(key) && (settings.includedItems.includes(key) || typeTicked(item, settings));
    })
  );
}

export type ToggleWrite = { field: 'selectedItems' | 'excludedItems' | 'includedItems'; value: string[] };

// The writes of one switch, in order.
export function toggleWrites(items: readonly BackupCandidate[], settings: ByosSettings, on: boolean): ToggleWrite[] {
  const keys = items.map((item) => item.scopeKey ?? '').filter((key) => key.length > 0);
  const without = (list: readonly string[], drop: readonly string[]) => list.filter((key) => !drop.includes(key));
  const withKeys = (list: readonly string[], add: readonly string[]) => [...list, ...add.filter((key) => !list.includes(key))];
  if (settings.itemScope === 'selected') {
    return [{ field: 'selectedItems', value: on ? withKeys(settings.selectedItems, keys) : without(settings.selectedItems, keys) }];
  }
  if (!on) {
    return [
      { field: 'excludedItems', value: withKeys(settings.excludedItems, keys) },
      { field: 'includedItems', value: without(settings.includedItems, keys) },
    ];
  }
  const untickedKeys = items.filter((item) => !typeTicked(item, settings)).map((item) => item.scopeKey ?? '').filter((key) => key.length > 0);
  return [
    { field: 'excludedItems', value: without(settings.excludedItems, keys) },
    { field: 'includedItems', value: withKeys(settings.includedItems, untickedKeys) },
  ];
}

export type StatusLine = { kind: 'never' } | { kind: 'backedUp' | 'outdated'; at: string } | null;

export function statusLine(states: readonly ItemBackupState[] | null, included: boolean): StatusLine {
  if (!states || states.length === 0) return null;
  const times = states.map((state) => state.lastBackedUpAt).filter((at): at is string => typeof at === 'string' && at.length > 0);
  if (times.length === 0) return included ? { kind: 'never' } : null;
  const oldest = times.reduce((a, b) => (Date.parse(b) < Date.parse(a) ? b : a));
  const current = times.length === states.length && states.every((state) => state.upToDate === true);
  return { kind: current ? 'backedUp' : 'outdated', at: oldest };
}

export interface VersionHistoryItem {
  itemType: string;
  uuid: string;
  rootPath: string;
}

interface ToggleProps {
  rootPaths: readonly string[];
  item: VersionHistoryItem | null;
  addToast: AddToast;
}

interface Loaded {
  items: BackupCandidate[];
  settings: ByosSettings;
  states: ItemBackupState[] | null;
}

const T = 'settings.cloud.byos.toggle.';

export function ByosItemBackupToggle({ rootPaths, item, addToast }: ToggleProps) {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [writing, setWriting] = useState(false);
  const pathsKey = rootPaths.join('\n');
  const runningRef = useRef(false);
  const generation = useRef(0);

  useEffect(() => {
    const current = ++generation.current;
    const alive = () => generation.current === current;
    setLoaded(null);
    const paths = pathsKey.length > 0 ? pathsKey.split('\n') : [];
    if (paths.length === 0) return;
    const wanted = new Set(paths.map(backupPathKey));

    const loadStates = () =>
      (window.api.getByosItemBackupStates(paths) as Promise<unknown>).then(
        (rows) => (Array.isArray(rows) ? (rows as ItemBackupState[]) : null),
        () => null,
      );

    void (async () => {
      let status: ByosStatus | null;
      try {
        status = (await window.api.getByosStatus()) as ByosStatus | null;
      } catch {
        return;
      }
      if (!alive() || !status || status.enabled !== true || !isSelectedConnected(status)) return;
      runningRef.current = status.running === true;
      try {
        const [raw, candidates, states] = await Promise.all([window.api.getSettings(), getBackupCandidates(), loadStates()]);
        if (!alive()) return;
        const items = (Array.isArray(candidates) ? candidates : []).filter(
          (candidate) => typeof candidate.rootPath === 'string' && wanted.has(backupPathKey(candidate.rootPath)),
        );
        if (items.length > 0) setLoaded({ items, settings: normalizeByosSettings(raw as Record<string, unknown> | null), states });
      } catch {
        // Without the settings or the candidates the switch stays hidden.
      }
    })();

    const stop = window.api.onByosStatusChanged((status: ByosStatus) => {
      if (!alive() || !status || typeof status !== 'object') return;
      if (status.enabled !== true || !isSelectedConnected(status)) {
        setLoaded(null);
        return;
      }
      const ended = runningRef.current && status.running !== true;
      runningRef.current = status.running === true;
      if (ended) void loadStates().then((states) => alive() && setLoaded((was) => (was ? { ...was, states } : was)));
    });
    return () => {
      generation.current += 1;
      stop();
    };
  }, [pathsKey]);

  if (!loaded) return null;
  const included = itemsIncluded(loaded.items, loaded.settings);
  const line = statusLine(loaded.states, included);

  const toggle = async (on: boolean) => {
    const current = generation.current;
    setWriting(true);
    let settings = loaded.settings;
    let refused: unknown = null;
    for (const write of toggleWrites(loaded.items, settings, on)) {
      let stored = false;
      try {
        stored = (await window.api.setSetting(BYOS_SETTING_KEYS[write.field], write.value)) === true;
      } catch (error) {
        refused = error;
      }
      if (!stored) {
        refused ??= true;
        break;
      }
      settings = { ...settings, [write.field]: write.value };
    }
    if (refused !== null) {
      // Show what is stored, not what was asked for.
      try {
        settings = normalizeByosSettings((await window.api.getSettings()) as Record<string, unknown> | null);
      } catch {
        // Keep what is known to have been written.
      }
      addToast('error', refused === true ? t(`${T}saveFailed`) : `${t(`${T}saveFailed`)} ${errorText(refused)}`);
    }
    if (generation.current === current) {
      setLoaded((was) => (was ? { ...was, settings } : was));
      setWriting(false);
    }
  };

  const when = line && line.kind !== 'never' ? formatRelativeTime(line.at, t, i18n.language) : '';
  return (
    <div className="byos-item-toggle">
      <div className="byos-item-toggle__row">
        <div className="byos-item-toggle__text">
          <span className="byos-item-toggle__title">{t(`${T}title`)}</span>
          <span className="byos-item-toggle__hint">{t(`${T}hint`)}</span>
          {line ? (
            <span className="byos-item-toggle__status" title={line.kind !== 'never' ? formatDate(line.at, true, i18n.language) : undefined}>
              {line.kind === 'never' ? t(`${T}never`) : t(`${T}${line.kind}`, { when })}
            </span>
          ) : null}
        </div>
        <ToggleSwitch checked={included} disabled={writing} title={t(`${T}title`)} onChange={(event) => void toggle(event.target.checked)} />
      </div>
      {item ? (
        <button
          type="button"
          className="btn btn--secondary btn--sm byos-item-toggle__history"
          title={t(`${T}versionHistoryHint`)}
          onClick={() => navigate('/settings', { state: { tab: 'cloud', byosRecoveryItem: item } })}
        >
          <Icon name="clock" size={14} />
          {t(`${T}versionHistory`)}
        </button>
      ) : null}
    </div>
  );
}
