// The Worlds page: the worlds of the game folders as cards with search, sort and pages, bulk
// export and removal, a detail panel with the level.dat editor, and the new-world dialog.
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router-dom';

import { BulkActionBar } from '../../components/BulkActionBar';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import { EmptyState } from '../../components/EmptyState';
import { Icon } from '../../components/Icon';
import { Pagination } from '../../components/Pagination';
import { SearchBar } from '../../components/SearchBar';
import { SelectDropdown } from '../../components/SelectDropdown';
import { usePanelEscape } from '../../components/modalStack';
import { errorText } from '../../lib/errors';
import { formatSize } from '../../lib/format';
import { stripFormatting } from '../../lib/minecraftText';
import { selectRange, unionSet } from '../../lib/rangeSelect';
import { useLibrary } from '../../stores/library';
import type { PageProps } from '../types';
import { CreateWorldDialog } from './CreateWorldDialog';
import { PAGE_SIZE, escapeHtml, filterWorlds, pageCount, pageOf, sortWorlds, type SortOrder, type WorldItem } from './model';
import { useLevelSettings } from './useLevelSettings';
import { WorldCard } from './WorldCard';
import { WorldDetailPanel } from './WorldDetailPanel';

import './worlds.css';
import { librarySortGroups } from '../../lib/libraryList';

export const CLOSE_MS = 240;

const SORT_SHORT: Record<SortOrder, string> = {
  'date-desc': 'sort.newest',
  'date-asc': 'sort.oldest',
  'size-desc': 'sort.largest',
  'size-asc': 'sort.smallest',
  'alpha-asc': 'sort.aToZ',
  'alpha-desc': 'sort.zToA',
};

interface CommandReply {
  success?: boolean;
  message?: string;
}

function SkeletonGrid() {
  return (
    <div className="addon-grid" aria-busy="true">
      {Array.from({ length: 6 }, (_, i) => (
        <div key={i} className="skeleton-addon-card">
          <div className="skeleton-addon-card__header">
            <div className="skeleton skeleton-addon-card__icon" />
            <div className="skeleton-addon-card__info">
              <div className="skeleton skeleton-text" style={{ width: '70%' }} />
              <div className="skeleton skeleton-text skeleton-text--sm" style={{ width: '45%' }} />
            </div>
          </div>
          <div className="skeleton skeleton-text skeleton-addon-card__desc" style={{ width: '55%' }} />
          <div className="skeleton-addon-card__footer">
            <div className="skeleton skeleton-text skeleton-text--sm" style={{ width: 56 }} />
            <div className="skeleton skeleton-text skeleton-text--sm" style={{ width: 80 }} />
          </div>
        </div>
      ))}
    </div>
  );
}

export default function WorldsPage({ addToast }: PageProps) {
  const { t, i18n } = useTranslation();
  const library = useLibrary();
  const worlds = library.worlds as WorldItem[];
  const loading = library.worldsLoading;
  const location = useLocation();
  const navigate = useNavigate();

  const [search, setSearch] = useState('');
  const deferredSearch = useDeferredValue(search);
  const [sort, setSort] = useState<SortOrder>('date-desc');
  const [page, setPage] = useState(1);
  const [selected, setSelected] = useState<WorldItem | null>(null);
  const [closing, setClosing] = useState(false);
  const [selectionMode, setSelectionMode] = useState(false);
  const [selectedPaths, setSelectedPaths] = useState<Set<string>>(() => new Set());
  const [anchor, setAnchor] = useState<string | null>(null);
  const [bulkBusy, setBulkBusy] = useState(false);
  const [bulkConfirm, setBulkConfirm] = useState(false);
  const [removeTarget, setRemoveTarget] = useState<WorldItem | null>(null);
  const [removing, setRemoving] = useState(false);
  const [createOpen, setCreateOpen] = useState(false);
  const gridRef = useRef<HTMLDivElement>(null);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const settings = useLevelSettings(selected, closing, addToast);

  const collator = useMemo(() => new Intl.Collator(i18n.language), [i18n.language]);
  const visible = useMemo(() => sortWorlds(filterWorlds(worlds, deferredSearch), sort, collator.compare), [worlds, deferredSearch, sort, collator]);
  const pages = pageCount(visible.length);
  const current = Math.min(page, pages);
  const shown = useMemo(() => pageOf(visible, current), [visible, current]);
  const totalSize = useMemo(() => worlds.reduce((sum, world) => sum + (typeof world.size === 'number' ? world.size : 0), 0), [worlds]);

  useEffect(() => setPage(1), [deferredSearch]);
  useEffect(() => {
    gridRef.current?.scrollTo?.({ top: 0 });
  }, [deferredSearch, current]);

  useEffect(() => () => {
    if (closeTimer.current) clearTimeout(closeTimer.current);
  }, []);

  // Other pages open a world here by naming it in the navigation state.
  useEffect(() => {
    const wanted = (location.state as { selectWorld?: WorldItem } | null)?.selectWorld;
    if (!wanted) return;
    setSelected(worlds.find((world) => world.path === wanted.path) ?? wanted);
    setClosing(false);
    navigate(location.pathname, { replace: true, state: null });
  }, [location.state, location.pathname, navigate, worlds]);

  const refresh = useCallback((forced: boolean) => library.refreshWorlds(forced), [library]);

  const [askLeave, setAskLeave] = useState(false);

  const closePanelNow = () => {
    if (!selected || closing) return;
    setClosing(true);
    closeTimer.current = setTimeout(() => {
      setSelected(null);
      setClosing(false);
    }, CLOSE_MS);
  };

  // Unsaved world settings are never dropped without asking.
  const closePanel = () => {
    if (!selected || closing) return;
    if (settings.unsaved) setAskLeave(true);
    else closePanelNow();
  };
  usePanelEscape(closePanel);

  const openWorld = (world: WorldItem) => {
    if (closeTimer.current) clearTimeout(closeTimer.current);
    setClosing(false);
    setSelected(world);
  };

  const toggleSelectionMode = () => {
    if (selectionMode) {
      setSelectionMode(false);
      setSelectedPaths(new Set());
      return;
    }
    if (closeTimer.current) clearTimeout(closeTimer.current);
    setSelected(null);
    setClosing(false);
    setSelectionMode(true);
  };

  const onCardClick = (event: MouseEvent, world: WorldItem) => {
    if (!selectionMode) {
      setAnchor(world.path);
      openWorld(world);
      return;
    }
    const order = visible.map((w) => w.path);
    if (event.shiftKey && anchor !== null && order.includes(anchor)) {
      setSelectedPaths((paths) => unionSet(paths, selectRange(order, anchor, world.path)));
      return;
    }
    setAnchor(world.path);
    setSelectedPaths((paths) => {
      const next = new Set(paths);
      if (next.has(world.path)) next.delete(world.path);
      else next.add(world.path);
      return next;
    });
  };

  const allOnPageSelected = shown.length > 0 && shown.every((world) => selectedPaths.has(world.path));
  const selectAllOnPage = () => {
    setSelectedPaths((paths) => {
      const next = new Set(paths);
      for (const world of shown) {
        if (allOnPageSelected) next.delete(world.path);
        else next.add(world.path);
      }
      return next;
    });
  };

  const endSelection = () => {
    setSelectionMode(false);
    setSelectedPaths(new Set());
  };

  const bulkExport = async () => {
    const chosen = worlds.filter((world) => selectedPaths.has(world.path));
    setBulkBusy(true);
    try {
      const reply = (await window.api.bulkExportWorlds(chosen)) as { success?: boolean; exported?: number; failed?: number } | null;
      if (reply?.success) {
        const failed = reply.failed ?? 0;
        if (failed > 0) addToast('error', t('common.exportedFailed', { exported: reply.exported ?? 0, failed }));
        else addToast('success', t('toast.exportedWorlds', { count: reply.exported ?? 0 }));
      }
    } catch (error) {
      addToast('error', t('toast.bulkExportFailed', { error: errorText(error) }));
    } finally {
      setBulkBusy(false);
      endSelection();
    }
  };

  const bulkRemove = async () => {
    setBulkConfirm(false);
    const paths = [...selectedPaths];
    setBulkBusy(true);
    try {
      const reply = (await window.api.bulkRemoveAddons(paths)) as { removed?: unknown; failed?: unknown } | null;
      const count = (value: unknown) => (Array.isArray(value) ? value.length : typeof value === 'number' ? value : 0);
      const removed = count(reply?.removed);
      const failed = count(reply?.failed);
      if (removed > 0) addToast('success', t('toast.removedWorlds', { count: removed }));
      if (failed > 0) addToast('error', t('toast.failedRemoveWorlds', { count: failed }));
    } catch {
      addToast('error', t('toast.failedRemoveWorlds', { count: paths.length }));
    } finally {
      setBulkBusy(false);
      endSelection();
      void refresh(true);
    }
  };

  const removeWorld = async () => {
    if (!removeTarget) return;
    setRemoving(true);
    const name = stripFormatting(removeTarget.name);
    try {
      const reply = (await window.api.removeAddon(removeTarget.path)) as CommandReply | null;
      if (reply?.success) {
        addToast('success', t('toast.removedWorld', { name }));
        setRemoveTarget(null);
        if (closeTimer.current) clearTimeout(closeTimer.current);
        setSelected(null);
        setClosing(false);
        void refresh(true);
      } else {
        addToast('error', reply?.message || t('toast.genericError'));
      }
    } catch (error) {
      addToast('error', t('toast.failedRemoveWorld', { error: errorText(error) }));
    } finally {
      setRemoving(false);
    }
  };

  const onPacksSaved = async () => {
    const path = selected?.path;
    const fresh = await refresh(true);
    const item = fresh?.find((world) => world.path === path);
    if (item) setSelected(item as WorldItem);
  };

  const sortGroups = librarySortGroups(t);

  const body = () => {
    if (loading && worlds.length === 0) return <SkeletonGrid />;
    if (visible.length === 0) {
      return deferredSearch ? (
        <EmptyState type="search" title={t('empty.noMatchingWorlds')} description={t('empty.tryDifferentSearch')} />
      ) : (
        <EmptyState type="world" title={t('empty.noWorldsFound')} description={t('empty.noWorldsFoundDesc')} />
      );
    }
    return (
      <>
        <div className="addon-grid">
          {shown.map((world) => (
            <WorldCard key={world.path} world={world} selectable={selectionMode} selected={selectedPaths.has(world.path)} onClick={onCardClick} />
          ))}
        </div>
        <Pagination page={current} total={visible.length} pageSize={PAGE_SIZE} onChange={setPage} ariaLabel={t('navigation.worlds')} />
      </>
    );
  };

  return (
    <div className="worlds-page">
      <header className="worlds-page__header">
        <div className="page-header">
          <h1 className="page-header__title">{t('page.worldsTitle')}</h1>
          <p className="page-header__subtitle">{t('page.worldsSubtitle')}</p>
        </div>
        <div className="worlds-page__actions">
          {!selectionMode ? (
            <button type="button" className="btn btn--primary" onClick={() => setCreateOpen(true)}>
              <Icon name="plus" size={15} />
              {t('button.createWorld')}
            </button>
          ) : null}
          <button type="button" className="btn btn--secondary" disabled={loading || selectionMode} onClick={() => void refresh(true)}>
            <Icon name="refresh" size={15} className={loading ? 'worlds-page__spin' : undefined} />
            {t('common.refresh')}
          </button>
          <button
            type="button"
            className={selectionMode ? 'btn btn--secondary worlds-page__select-btn--active' : 'btn btn--secondary'}
            title={selectionMode ? t('tooltip.exitSelectionModeWorlds') : t('tooltip.selectMultipleWorlds')}
            onClick={toggleSelectionMode}
          >
            <Icon name={selectionMode ? 'x' : 'check'} size={15} />
            {selectionMode ? t('common.cancel') : t('common.select')}
          </button>
        </div>
      </header>

      <div className="worlds-stats">
        <div className="worlds-stats__item">
          <Icon name="worlds" size={18} />
          <span className="worlds-stats__value">{worlds.length}</span>
          <span className="worlds-stats__label">{t('stat.worlds')}</span>
        </div>
        <span className="worlds-stats__divider" />
        <div className="worlds-stats__item">
          <Icon name="box" size={18} />
          <span className="worlds-stats__value">{formatSize(totalSize, t)}</span>
          <span className="worlds-stats__label">{t('stat.totalSize')}</span>
        </div>
      </div>

      <div className="worlds-page__toolbar">
        <SearchBar value={search} onChange={setSearch} placeholder={t('search.worlds')} clearLabel={t('common.clear')} style={{ flex: 1 }} />
        <SelectDropdown<SortOrder>
          value={sort}
          groups={sortGroups}
          onChange={setSort}
          menuAlign="right"
          width="200px"
          ariaLabel={t('sort.prefix').trim()}
          renderValue={() => (
            <span className="select-dropdown__label">
              {t('sort.prefix')}
              {t(SORT_SHORT[sort])}
            </span>
          )}
        />
      </div>

      <div className="worlds-page__content" ref={gridRef}>
        {body()}
      </div>

      {selected ? (
        <WorldDetailPanel
          key={selected.path}
          world={selected}
          closing={closing}
          settings={settings}
          addons={library.addons}
          addonPairs={library.addonPairs}
          ensureAddonsLoaded={library.ensureAddonsLoaded}
          addToast={addToast}
          onClose={closePanel}
          onRenamed={(name) => {
            setSelected((world) => (world ? { ...world, name } : world));
            void refresh(true);
          }}
          onPacksSaved={() => void onPacksSaved()}
          onRemove={() => setRemoveTarget(selected)}
        />
      ) : null}

      {selectionMode ? (
        <BulkActionBar
          totalSelected={selectedPaths.size}
          allOnPageSelected={allOnPageSelected}
          busy={bulkBusy}
          exportTitle={t('bulk.exportSelected')}
          deleteTitle={t('bulk.deleteSelected')}
          onSelectAll={selectAllOnPage}
          onExport={() => void bulkExport()}
          onDelete={() => setBulkConfirm(true)}
          onCancel={endSelection}
        />
      ) : null}

      {bulkConfirm ? (
        <ConfirmDialog
          title={t('modal.removeWorlds', { count: selectedPaths.size })}
          body={<p dangerouslySetInnerHTML={{ __html: t('modal.removeWorldsBody', { count: selectedPaths.size }) }} />}
          confirmLabel={t('button.removeAll')}
          onConfirm={() => void bulkRemove()}
          onCancel={() => setBulkConfirm(false)}
        />
      ) : null}

      {removeTarget ? (
        <ConfirmDialog
          title={t('modal.removeWorld')}
          body={<p dangerouslySetInnerHTML={{ __html: t('modal.removeWorldBody', { name: escapeHtml(stripFormatting(removeTarget.name)) }) }} />}
          confirmLabel={t('button.removeWorld')}
          busy={removing}
          onConfirm={() => void removeWorld()}
          onCancel={() => setRemoveTarget(null)}
        />
      ) : null}

      {askLeave ? (
        <ConfirmDialog
          title={t('status.unsavedChanges')}
          body={t('modal.leaveWorldUnsavedBody')}
          confirmLabel={t('modal.leaveWithoutSaving')}
          cancelLabel={t('modal.stayOnPage')}
          onConfirm={() => {
            setAskLeave(false);
            closePanelNow();
          }}
          onCancel={() => setAskLeave(false)}
        />
      ) : null}

      {createOpen ? (
        <CreateWorldDialog
          addToast={addToast}
          onClose={() => setCreateOpen(false)}
          onCreated={() => {
            setCreateOpen(false);
            void refresh(true);
          }}
        />
      ) : null}
    </div>
  );
}
