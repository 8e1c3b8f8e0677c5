// A dialog that picks installed resource and behaviour packs, singly or as add-on pairs, and
// hands them back as pack references. Pages load it on demand, together with its stylesheet.
import { useMemo, useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { localFileIconUrl } from '../lib/localFile';
import { suppressTextSelection } from '../lib/rangeSelect';
import type { AddonInfo, AddonPair } from '../stores/library';
import { EmptyState } from './EmptyState';
import { Icon } from './Icon';
import { MinecraftText } from './MinecraftText';
import { Modal } from './Modal';
import {
  addedCount,
  pickedPacks,
  pickerRows,
  rowState,
  selectShownRange,
  toggleRow,
  type PickerRow,
  type PickerTab,
  type ProfilePackRef,
} from './packPicker';
import { SearchBar } from './SearchBar';

import './PackPickerModal.css';

export * from './packPicker';

export interface PackPickerModalProps {
  title: string;
  // The confirm button's text for the number of packs the selection adds.
  getConfirmLabel: (added: number) => string;
  addons: readonly AddonInfo[];
  addonPairs: readonly AddonPair[];
  // Pack uuids selected when the dialog opens.
  alreadySelected: Iterable<string>;
  onConfirm: (packs: ProfilePackRef[]) => void;
  onCancel: () => void;
}

const TABS: ReadonlyArray<{ value: PickerTab; label: string }> = [
  { value: 'all', label: 'tabs.all' },
  { value: 'addon', label: 'tabs.addons' },
  { value: 'resource', label: 'type.resource' },
  { value: 'behavior', label: 'type.behavior' },
];

function PackIcon({ pack, className }: { pack: AddonInfo; className: string }) {
  return (
    <span className={className} aria-hidden="true">
      {pack.iconPath ? <img src={localFileIconUrl(pack.iconPath)} alt="" draggable={false} /> : <span>{pack.type === 'behavior' ? '⚙️' : '🎨'}</span>}
    </span>
  );
}

function RowCheck({ state }: { state: 'checked' | 'partial' | 'unchecked' }) {
  return (
    <span className={`pack-picker__check pack-picker__check--${state}`} aria-hidden="true">
      {state === 'checked' ? <Icon name="check" size={12} /> : state === 'partial' ? <span className="pack-picker__check-dash" /> : null}
    </span>
  );
}

export default function PackPickerModal({ title, getConfirmLabel, addons, addonPairs, alreadySelected, onConfirm, onCancel }: PackPickerModalProps) {
  const { t } = useTranslation();
  const [initial] = useState(() => new Set(alreadySelected));
  const [selection, setSelection] = useState<Set<string>>(() => new Set(initial));
  const [search, setSearch] = useState('');
  const [tab, setTab] = useState<PickerTab>('all');
  const [anchor, setAnchor] = useState<string | null>(null);

  const rows = useMemo(() => pickerRows(addons, addonPairs, tab, search, initial), [addons, addonPairs, tab, search, initial]);
  const nothingInstalled = addons.length === 0 && addonPairs.length === 0;

  const onRowClick = (event: MouseEvent, row: PickerRow) => {
    if (event.shiftKey) {
      const ranged = selectShownRange(selection, rows, anchor, row);
      if (ranged) {
        setSelection(ranged);
        return;
      }
    }
    setAnchor(row.key);
    setSelection(toggleRow(selection, row));
  };

  const typeLine = (pack: AddonInfo) => {
    const kind = t(pack.type === 'behavior' ? 'type.behaviorPack' : 'type.resourcePack');
    return pack.isDevelopment ? `${kind} · ${t('packType.dev')}` : kind;
  };

  return (
    <Modal
      title={title}
      width={520}
      dialogClassName="pack-picker"
      bodyClassName="pack-picker__body"
      onClose={onCancel}
      actions={
        <>
          <button type="button" className="btn btn--secondary" onClick={onCancel}>
            {t('common.cancel')}
          </button>
          <button type="button" className="btn btn--primary" onClick={() => onConfirm(pickedPacks(addons, addonPairs, selection))}>
            {getConfirmLabel(addedCount(selection, initial))}
          </button>
        </>
      }
    >
      <div className="tabs pack-picker__tabs" role="tablist">
        {TABS.map(({ value, label }) => (
          <button
            key={value}
            type="button"
            role="tab"
            aria-selected={tab === value}
            className={tab === value ? 'tab tab--sm tab--active' : 'tab tab--sm'}
            onClick={() => setTab(value)}
          >
            {t(label)}
          </button>
        ))}
      </div>
      <SearchBar value={search} onChange={setSearch} placeholder={t('search.packs')} size="sm" autoFocus />
      <div className="pack-picker__count">{t('packPicker.selectionCount', { checked: selection.size, shown: rows.length })}</div>
      <div className="pack-picker__list" role="listbox" aria-multiselectable="true">
        {rows.length === 0 ? (
          <div className="pack-picker__empty">
            {nothingInstalled ? (
              <EmptyState type="addon" title={t('empty.noPacksFound')} description={t('empty.noPacksFoundDesc')} />
            ) : (
              <EmptyState type="search" title={t('empty.noPacksMatch')} description={t('empty.tryAdjustingFilters')} />
            )}
          </div>
        ) : (
          rows.map((row) => {
            const state = rowState(row, selection);
            const selected = state === 'checked';
            return (
              <button
                key={row.key}
                type="button"
                role="option"
                aria-selected={selected}
                aria-checked={state === 'partial' ? 'mixed' : selected}
                className={`pack-picker__row${selected ? ' pack-picker__row--selected' : ''}${row.kind === 'pair' ? ' pack-picker__row--pair' : ''}`}
                onMouseDown={suppressTextSelection}
                onClick={(event) => onRowClick(event, row)}
              >
                <RowCheck state={state} />
                {row.kind === 'pair' ? (
                  <span className="pack-picker__icon pack-picker__icon--dual">
                    <PackIcon pack={row.pair.resourcePack} className="pack-picker__dual-icon pack-picker__dual-icon--rp" />
                    <PackIcon pack={row.pair.behaviorPack} className="pack-picker__dual-icon pack-picker__dual-icon--bp" />
                  </span>
                ) : (
                  <PackIcon pack={row.pack} className="pack-picker__icon" />
                )}
                <span className="pack-picker__info">
                  <MinecraftText className="pack-picker__name" text={row.kind === 'pair' ? (row.pair.name as string) : row.pack.name} />
                  <span className="pack-picker__meta">
                    {row.kind === 'pair'
                      ? t(row.pair.resourcePack.isDevelopment ? 'packType.addonDev' : 'packType.addonRpBp')
                      : typeLine(row.pack)}
                  </span>
                </span>
                <span className={`pack-picker__badge pack-picker__badge--${row.kind === 'pair' ? 'addon' : row.pack.type}`}>
                  {row.kind === 'pair' ? t('badge.addon') : t(row.pack.type === 'behavior' ? 'badge.behaviorPackShort' : 'badge.resourcePackShort')}
                </span>
              </button>
            );
          })
        )}
      </div>
    </Modal>
  );
}
