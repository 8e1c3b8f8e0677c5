// The item picker: tick the items to skip (skip mode) or the only items to back up (choose mode).
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Modal } from '../../../components/Modal';
import { errorText } from '../../../lib/errors';
import { formatSize } from '../../../lib/format';
import { localFileIconUrl } from '../../../lib/localFile';
import type { ByosSectionStore, ByosSettings } from '../../../stores/backup';
import { getBackupCandidateSizes, getBackupCandidates, type BackupCandidate } from '../../../stores/backupCandidates';
import type { AddonPair, GroupedAddons } from '../../../stores/library';
import { PICKER_FILTERS, buildPickerRows, pickerResult, rowMatches, rowSize, tickState, toggleRow, type PickerFilter, type PickerMode, type PickerRow } from './picker';

interface Loaded {
  candidates: BackupCandidate[];
  pairs: AddonPair[] | null;
  sizes: ReadonlyMap<string, number>;
}

const FILTER_KEYS: Record<PickerFilter, string> = {
  all: 'all',
  world: 'worlds',
  addon: 'addons',
  resource: 'resource',
  behavior: 'behavior',
  skin: 'skins',
};

const TYPE_KEYS: Record<string, string> = {
  world: 'type.world',
  resource: 'type.resourcePack',
  behavior: 'type.behaviorPack',
  skin: 'type.skin',
  addon: 'badge.addon',
};

function TickBox({ state, label, onChange }: { state: 'ticked' | 'clear' | 'mixed'; label: string; onChange: () => void }) {
  const ref = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => {
    if (ref.current) ref.current.indeterminate = state === 'mixed';
  }, [state]);
  return <input ref={ref} type="checkbox" className="byos-picker__tick" aria-label={label} checked={state === 'ticked'} onChange={onChange} />;
}

export function ItemPicker({ store, settings, mode, busy }: { store: ByosSectionStore; settings: ByosSettings; mode: PickerMode; busy: boolean }) {
  const { t } = useTranslation();
  const p = 'settings.cloud.byos.itemScope.picker.';
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [ticked, setTicked] = useState<Set<string>>(() => new Set());
  const [filter, setFilter] = useState<PickerFilter>('all');
  const [search, setSearch] = useState('');
  // Rows ticked when the list opened or the filter last changed come first, and stay put meanwhile.
  const [pinned, setPinned] = useState<Set<string>>(() => new Set());
  const previous = mode === 'skip' ? settings.excludedItems : settings.selectedItems;

  useEffect(() => {
    let alive = true;
    Promise.all([
      getBackupCandidates(),
      window.api.scanAddonsGrouped().then(
        (grouped: GroupedAddons | null) => grouped?.addonPairs ?? null,
        () => null,
      ),
      getBackupCandidateSizes().catch(() => new Map<string, number>()),
    ]).then(
      ([candidates, pairs, sizes]) => {
        if (!alive) return;
        const list = Array.isArray(candidates) ? candidates : [];
        const rows = buildPickerRows(list, pairs, settings, mode);
        const initial = new Set(rows.flatMap((row) => row.keys).filter((key) => previous.includes(key)));
        setTicked(initial);
        setPinned(new Set(rows.filter((row) => tickState(row, initial) !== 'clear').map((row) => row.id)));
        setLoaded({ candidates: list, pairs, sizes });
      },
      (error: unknown) => alive && setLoadError(errorText(error)),
    );
    return () => {
      alive = false;
    };
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  const rows = useMemo(() => (loaded ? buildPickerRows(loaded.candidates, loaded.pairs, settings, mode) : []), [loaded, settings, mode]);
  const shown = useMemo(
    () => rows.filter((row) => rowMatches(row, filter, search)).sort((a, b) => Number(pinned.has(b.id)) - Number(pinned.has(a.id))),
    [rows, filter, search, pinned],
  );
  const count = rows.filter((row) => tickState(row, ticked) !== 'clear').length;
  const total = rows.length;

  const changeFilter = (next: PickerFilter) => {
    setFilter(next);
    setPinned(new Set(rows.filter((row) => tickState(row, ticked) !== 'clear').map((row) => row.id)));
  };

  const footer =
    mode === 'skip'
      ? count > 0
        ? t(`${p}skipSummary`, { count, total })
        : t(`${p}skipNone`, { total })
      : count > 0
        ? t(`${p}summary`, { count, total })
        : t(`${p}needOne`);
  const canSave = loaded !== null && !busy && (mode === 'skip' || count > 0);

  const renderRow = (row: PickerRow) => {
    const state = tickState(row, ticked);
    const size = loaded ? rowSize(row, loaded.sizes) : null;
    return (
      <li key={row.id} className="byos-picker__row">
        <TickBox state={state} label={row.name} onChange={() => setTicked((current) => toggleRow(row, current))} />
        {row.iconPath ? <img className="byos-picker__icon" src={localFileIconUrl(row.iconPath)} alt="" /> : <span className="byos-picker__icon" />}
        <span className="byos-picker__name">{row.name}</span>
        <span className="byos-picker__badge">{t(TYPE_KEYS[row.kind])}</span>
        {row.development ? <span className="byos-picker__badge">{t(`${p}dev`)}</span> : null}
        {mode === 'skip' && state === 'ticked' ? <span className="byos-picker__badge byos-picker__badge--skipped">{t(`${p}skippedTag`)}</span> : null}
        {size !== null ? <span className="byos-picker__size">{formatSize(size, t)}</span> : null}
      </li>
    );
  };

  let body: React.ReactNode;
  if (loadError !== null) body = <p className="byos-picker__message">{t(`${p}loadFailed`, { error: loadError })}</p>;
  else if (!loaded) body = <p className="byos-picker__message">{t(`${p}loading`)}</p>;
  else if (rows.length === 0) body = <p className="byos-picker__message">{t(`${p}empty`)}</p>;
  else if (shown.length === 0) body = <p className="byos-picker__message">{t(`${p}noMatches`)}</p>;
  else body = <ul className="byos-picker__list">{shown.map(renderRow)}</ul>;

  return (
    <Modal
      title={t(mode === 'skip' ? `${p}titleSkip` : `${p}titleChoose`)}
      width={640}
      busy={busy}
      onClose={() => store.openDialog(null)}
      actions={
        <>
          <span className="byos-picker__footer">{footer}</span>
          <button type="button" className="btn btn--secondary" onClick={() => store.openDialog(null)}>
            {t('common.cancel')}
          </button>
          <button type="button" className="btn btn--primary" disabled={!canSave} onClick={() => void store.savePicker(mode, pickerResult(previous, rows, ticked))}>
            {t('common.save')}
          </button>
        </>
      }
    >
      <p className="byos-picker__intro">{t(mode === 'skip' ? `${p}descSkip` : `${p}descChoose`)}</p>
      <div className="byos-picker__tools">
        <div className="byos-picker__filters" role="group">
          {PICKER_FILTERS.map((value) => (
            <button
              key={value}
              type="button"
              className={filter === value ? 'btn btn--primary btn--sm' : 'btn btn--ghost btn--sm'}
              aria-pressed={filter === value}
              onClick={() => changeFilter(value)}
            >
              {t(`${p}filter.${FILTER_KEYS[value]}`)}
            </button>
          ))}
        </div>
        <input
          type="search"
          className="input byos-picker__search"
          placeholder={t(`${p}search`)}
          aria-label={t(`${p}search`)}
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
      </div>
      {body}
      {mode === 'skip' ? <p className="byos-picker__note">{t(`${p}keepNote`)}</p> : null}
    </Modal>
  );
}
