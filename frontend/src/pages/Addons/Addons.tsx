// The Add-ons page: installed packs of the current game folder as cards (pairs as one add-on,
// synced packs not installed here as cloud-only cards), filtered by tab and search, sorted and
// paged, with a detail panel and single and bulk removal, dismissal and export.
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router-dom';

import { BulkActionBar } from '../../components/BulkActionBar';
import { ConfirmDialog } from '../../components/ConfirmDialog';
import { EmptyState } from '../../components/EmptyState';
import { Icon, type IconName } from '../../components/Icon';
import { Pagination } from '../../components/Pagination';
import { missingDependencies } from '../../components/packPicker';
import { SearchBar } from '../../components/SearchBar';
import { SelectDropdown } from '../../components/SelectDropdown';
import { ToggleSwitch } from '../../components/ToggleSwitch';
import { errorText } from '../../lib/errors';
import { formatSize } from '../../lib/format';
import { stripFormatting } from '../../lib/minecraftText';
import { selectRange, suppressTextSelection, unionSet } from '../../lib/rangeSelect';
import { useLibrary, type AddonInfo, type AddonPair } from '../../stores/library';
import type { AddToast } from '../../stores/toasts';
import type { PageProps } from '../types';
import { AddonDetailPanel, type DetailTarget } from './AddonDetailPanel';
import { PackCard, PairCard, SkeletonCard } from './AddonCard';
import {
  PAGE_SIZE,
  PANEL_CLOSE_MS,
  SKELETON_CARDS,
  buildEntries,
  entryKey,
  getInstalledAddonCounts,
  isPackType,
  mergeAddonsWithCloudMetadata,
  pageCount,
  pageOf,
  totalLibrarySize,
  withoutDevelopmentPacks,
  type AddonsTab,
  type CloudPackRecord,
  type LibraryItem,
  type LibraryPair,
  type ListEntry,
  type SortOrder,
} from './model';
import { PeekInsideModal } from './PeekInsideModal';

import './addons.css';
import { librarySortGroups } from '../../lib/libraryList';

export { compareAddonListEntries, getInstalledAddonCounts, getPackKey, isCloudOnlyAddonPair, mergeAddonsWithCloudMetadata } from './model';

const TABS: ReadonlyArray<{ tab: AddonsTab; label: string; search: string }> = [
  { tab: 'all', label: 'tabs.all', search: 'search.addonsAll' },
  { tab: 'addon', label: 'tabs.addons', search: 'search.addonsTab' },
  { tab: 'resource', label: 'tabs.resourcePacks', search: 'search.resourcePacks' },
  { tab: 'behavior', label: 'tabs.behaviorPacks', search: 'search.behaviorPacks' },
];

const SORT_SHORT: Record<SortOrder, string> = {
  'date-desc': 'sort.newest',
  'date-asc': 'sort.oldest',
  'size-desc': 'sort.largest',
  'size-asc': 'sort.smallest',
  'alpha-asc': 'sort.aToZ',
  'alpha-desc': 'sort.zToA',
};

type DismissPack = { uuid: string; type: string };
type CommandReply = { success?: boolean; message?: string } | null | undefined;

export interface AddonsViewProps {
  addons: AddonInfo[];
  addonPairs: AddonPair[];
  loading: boolean;
  loadError: boolean;
  refreshAddons: () => unknown;
  worlds: AddonInfo[];
  worldsLoaded: boolean;
  ensureWorldsLoaded: () => unknown;
  addToast: AddToast;
}

const emptySet = () => new Set<string>();

export function AddonsView({ addons, addonPairs, loading, loadError, refreshAddons, worlds, worldsLoaded, ensureWorldsLoaded, addToast }: AddonsViewProps) {
  const { t, i18n } = useTranslation();
  const location = useLocation();
  const navigate = useNavigate();

  const [tab, setTab] = useState<AddonsTab>('all');
  const [search, setSearch] = useState('');
  const deferredSearch = useDeferredValue(search);
  const [sort, setSort] = useState<SortOrder>('date-desc');
  const [page, setPage] = useState(1);
  const [showDev, setShowDev] = useState(true);
  const [cloud, setCloud] = useState<CloudPackRecord[]>([]);
  const [globalPacks, setGlobalPacks] = useState<ReadonlySet<string>>(emptySet);
  const [openTarget, setOpenTarget] = useState<DetailTarget | null>(null);
  const [closing, setClosing] = useState(false);
  const [packToConfirm, setPackToConfirm] = useState<LibraryItem | null>(null);
  const [pairToConfirm, setPairToConfirm] = useState<LibraryPair | null>(null);
  const [confirmBusy, setConfirmBusy] = useState(false);
  const [peekTarget, setPeekTarget] = useState<LibraryItem | null>(null);
  const [selectionMode, setSelectionMode] = useState(false);
  const [selectedPacks, setSelectedPacks] = useState<ReadonlySet<string>>(emptySet);
  const [selectedPairs, setSelectedPairs] = useState<ReadonlySet<string>>(emptySet);
  const [anchor, setAnchor] = useState<string | null>(null);
  const [bulkConfirm, setBulkConfirm] = useState(false);
  const [busy, setBusy] = useState(false);

  const scrollRef = useRef<HTMLDivElement>(null);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      if (closeTimer.current) clearTimeout(closeTimer.current);
    };
  }, []);

  // ---- what the account and the game folder add ----

  const loadCloud = useCallback(() => {
    window.api.getCloudPackMetadata().then(
      (list) => alive.current && setCloud(Array.isArray(list) ? (list as CloudPackRecord[]) : []),
      () => alive.current && setCloud([]),
    );
  }, []);

  useEffect(() => {
    window.api.getGlobalResourcePacks().then(
      (ids) => alive.current && setGlobalPacks(new Set(Array.isArray(ids) ? ids.filter((id): id is string => typeof id === 'string') : [])),
      (error) => console.error('Failed to load global resource packs:', error),
    );
    loadCloud();
    return window.api.onAuthStateChanged(() => loadCloud());
  }, [loadCloud]);

  // ---- the lists ----

  const merged = useMemo(
    () => mergeAddonsWithCloudMetadata(addons as LibraryItem[], addonPairs as LibraryPair[], cloud),
    [addons, addonPairs, cloud],
  );
  const { addons: items, addonPairs: pairs } = useMemo(() => (showDev ? merged : withoutDevelopmentPacks(merged)), [merged, showDev]);

  // The pair a pack belongs to, by its type and UUID.
  const pairOfPack = useMemo(() => {
    const map = new Map<string, LibraryPair>();
    for (const pair of pairs) {
      if (pair.resourcePack.uuid) map.set(`resource:${pair.resourcePack.uuid}`, pair);
      if (pair.behaviorPack.uuid) map.set(`behavior:${pair.behaviorPack.uuid}`, pair);
    }
    return map;
  }, [pairs]);
  const pairFor = (pack: LibraryItem) => (pack.uuid ? pairOfPack.get(`${pack.type}:${pack.uuid}`) : undefined);

  const counts = useMemo(() => getInstalledAddonCounts(items, pairs), [items, pairs]);
  const collator = useMemo(() => new Intl.Collator(i18n.language), [i18n.language]);
  const entries = useMemo(() => buildEntries(items, pairs, tab, deferredSearch, sort, collator.compare), [items, pairs, tab, deferredSearch, sort, collator]);
  const keys = useMemo(() => entries.map(entryKey), [entries]);
  const pages = pageCount(entries.length);
  const currentPage = Math.min(page, pages);
  const pageEntries = useMemo(() => pageOf(entries, currentPage), [entries, currentPage]);
  const totalSize = useMemo(() => totalLibrarySize(items, pairs), [items, pairs]);

  // A selected pack may be shown on its own or as part of a pair (on the pack tabs).
  const packByPath = useMemo(() => {
    const map = new Map<string, LibraryItem>();
    for (const item of items) map.set(item.path, item);
    for (const pair of pairs) {
      map.set(pair.resourcePack.path, pair.resourcePack);
      map.set(pair.behaviorPack.path, pair.behaviorPack);
    }
    return map;
  }, [items, pairs]);
  const pairByResourceUuid = (uuid: string) => pairs.find((pair) => pair.resourcePack.uuid === uuid);

  const scrollToTop = () => scrollRef.current?.scrollTo?.({ top: 0 });

  useEffect(() => {
    setPage(1);
    scrollToTop();
  }, [tab, deferredSearch]);

  useEffect(() => {
    scrollToTop();
  }, [currentPage]);

  // ---- the detail panel ----

  const cancelClosing = () => {
    if (closeTimer.current) clearTimeout(closeTimer.current);
    closeTimer.current = null;
    setClosing(false);
  };

  const openPanel = (target: DetailTarget) => {
    cancelClosing();
    setOpenTarget(target);
  };

  const dropPanel = () => {
    cancelClosing();
    setOpenTarget(null);
  };

  const closePanel = () => {
    if (closeTimer.current) return;
    setClosing(true);
    closeTimer.current = setTimeout(() => {
      closeTimer.current = null;
      setOpenTarget(null);
      setClosing(false);
    }, PANEL_CLOSE_MS);
  };

  // Another page asked for an entry to be shown; the request is used once.
  useEffect(() => {
    const state = location.state as { selectAddon?: LibraryItem; selectPair?: LibraryPair } | null;
    if (!state || (!state.selectAddon && !state.selectPair)) return;
    if (state.selectAddon) openPanel({ kind: 'pack', pack: state.selectAddon });
    else if (state.selectPair) openPanel({ kind: 'pair', pair: state.selectPair });
    navigate(location.pathname + location.search, { replace: true, state: {} });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [location.state]);

  useEffect(() => {
    if (openTarget && !worldsLoaded) void ensureWorldsLoaded();
  }, [openTarget !== null, worldsLoaded]); // eslint-disable-line react-hooks/exhaustive-deps

  // The open entry follows the lists (sizes arrive later), as long as it is still in them.
  const shownTarget = useMemo((): DetailTarget | null => {
    if (!openTarget) return null;
    if (openTarget.kind === 'pack') {
      const live = packByPath.get(openTarget.pack.path);
      return live ? { kind: 'pack', pack: live } : openTarget;
    }
    const live = pairs.find((pair) => pair.resourcePack.path === openTarget.pair.resourcePack.path && pair.behaviorPack.path === openTarget.pair.behaviorPack.path);
    return live ? { kind: 'pair', pair: live } : openTarget;
  }, [openTarget, packByPath, pairs]);

  // ---- notifications and commands ----

  const nameOf = (entry: { name: string }) => stripFormatting(entry.name);

  // Removes synced pack metadata; true when the back end says so.
  const dismiss = async (packs: DismissPack[], successText: string | null): Promise<boolean> => {
    try {
      const reply = (await window.api.dismissCloudPackMetadata(packs)) as CommandReply;
      if (reply?.success) {
        if (successText) addToast('success', successText);
        loadCloud();
        return true;
      }
      if (successText) addToast('error', reply?.message || t('toast.genericError'));
      return false;
    } catch (error) {
      if (successText) addToast('error', t('common.failedDismissCloudMetadata', { error: errorText(error) }));
      return false;
    }
  };

  const removeOrDismissPack = async (pack: LibraryItem) => {
    const name = nameOf(pack);
    if (pack.isCloudOnly) {
      if (!isPackType(pack.type)) {
        addToast('error', t('error.cloudOnlyDismiss'));
        return;
      }
      if (await dismiss([{ uuid: pack.uuid, type: pack.type }], t('toast.dismissedFromCloud', { name }))) {
        dropPanel();
        setPackToConfirm(null);
      }
      return;
    }
    try {
      const reply = (await window.api.removeAddon(pack.path)) as CommandReply;
      if (reply?.success) {
        addToast('success', t('toast.removedAddon', { name }));
        dropPanel();
        setPackToConfirm(null);
        void refreshAddons();
      } else {
        addToast('error', reply?.message || t('toast.genericError'));
      }
    } catch (error) {
      addToast('error', t('toast.failedRemoveAddon', { error: errorText(error) }));
    }
  };

  // Dismisses a pair's cloud-only packs and moves its installed ones to the trash; true when
  // everything went.
  const removeOrDismissPairPacks = async (pair: LibraryPair): Promise<boolean> => {
    const name = nameOf(pair);
    const packs = [pair.resourcePack, pair.behaviorPack];
    const toDismiss = packs.filter((pack) => pack.isCloudOnly && isPackType(pack.type)).map((pack) => ({ uuid: pack.uuid, type: pack.type }));
    const toRemove = packs.filter((pack) => !pack.isCloudOnly);
    let dismissed = true;
    if (toDismiss.length > 0) {
      const text = toDismiss.length === packs.length ? t('toast.dismissedCloudAddon', { name }) : t('toast.dismissedCloudMetadata', { count: toDismiss.length, name });
      dismissed = await dismiss(toDismiss, text);
    }
    const results = await Promise.all(
      toRemove.map((pack) =>
        window.api.removeAddon(pack.path).then(
          (reply) => (reply as CommandReply)?.success === true,
          () => false,
        ),
      ),
    );
    const removed = results.filter(Boolean).length;
    const failed = results.length - removed;
    if (toRemove.length > 0 && failed === 0) addToast('success', t('toast.removedLocalPack', { count: removed, name }));
    if (failed > 0) addToast('error', t('toast.failedRemoveLocalPack', { count: failed, name }));
    return dismissed && failed === 0;
  };

  const removePairFromDialog = async (pair: LibraryPair) => {
    try {
      const done = await removeOrDismissPairPacks(pair);
      if (!done) addToast('warning', t('toast.partiallyRemoved', { name: nameOf(pair) }));
      dropPanel();
      setPairToConfirm(null);
      void refreshAddons();
    } catch (error) {
      addToast('error', t('toast.failedRemoveAddon', { error: errorText(error) }));
    }
  };

  const dismissPairFromCard = (pair: LibraryPair) => {
    removeOrDismissPairPacks(pair).catch((error) => addToast('error', t('toast.failedRemoveAddon', { error: errorText(error) })));
  };

  const confirmWith = async (action: () => Promise<void>) => {
    setConfirmBusy(true);
    try {
      await action();
    } finally {
      if (alive.current) setConfirmBusy(false);
    }
  };

  const exportPack = async (pack: LibraryItem) => {
    try {
      const reply = (await window.api.exportAddon(pack)) as CommandReply;
      if (reply?.success) addToast('success', t('toast.exportedAddon', { name: nameOf(pack) }));
      else if (reply?.message) addToast('error', reply.message);
    } catch (error) {
      addToast('error', t('toast.failedExport', { error: errorText(error) }));
    }
  };

  const openFolder = (path: string) => {
    window.api.openPath(path).catch((error) => console.error('Failed to open folder:', error));
  };

  // ---- selection ----

  const leaveSelection = () => {
    setSelectionMode(false);
    setSelectedPacks(new Set());
    setSelectedPairs(new Set());
    setAnchor(null);
  };

  const toggleSelectionMode = () => {
    if (selectionMode) {
      leaveSelection();
      return;
    }
    dropPanel();
    setAnchor(null);
    setSelectionMode(true);
  };

  const isSelected = (entry: ListEntry) =>
    entry.kind === 'pair' ? selectedPairs.has(entry.pair.resourcePack.uuid) : selectedPacks.has(entry.pack.path);

  const addToSelection = (list: ListEntry[]) => {
    setSelectedPairs((was) => unionSet(was, list.flatMap((e) => (e.kind === 'pair' ? [e.pair.resourcePack.uuid] : []))));
    setSelectedPacks((was) => unionSet(was, list.flatMap((e) => (e.kind === 'pack' ? [e.pack.path] : []))));
  };

  const toggleOne = (entry: ListEntry) => {
    const toggle = (was: ReadonlySet<string>, id: string) => {
      const next = new Set(was);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    };
    if (entry.kind === 'pair') setSelectedPairs((was) => toggle(was, entry.pair.resourcePack.uuid));
    else setSelectedPacks((was) => toggle(was, entry.pack.path));
  };

  const selectByClick = (entry: ListEntry, shift: boolean) => {
    const key = entryKey(entry);
    if (shift && anchor !== null && keys.includes(anchor)) {
      const range = new Set(selectRange(keys, anchor, key));
      addToSelection(entries.filter((e) => range.has(entryKey(e))));
      return;
    }
    setAnchor(key);
    toggleOne(entry);
  };

  const onCardClick = (entry: ListEntry, event: MouseEvent | KeyboardEvent) => {
    if (selectionMode) {
      selectByClick(entry, event.shiftKey);
      return;
    }
    openPanel(entry.kind === 'pair' ? { kind: 'pair', pair: entry.pair } : { kind: 'pack', pack: entry.pack });
  };

  const totalSelected = selectedPacks.size + selectedPairs.size;
  const allOnPageSelected = pageEntries.length > 0 && pageEntries.every(isSelected);

  const onSelectAll = () => {
    if (!allOnPageSelected) {
      addToSelection(pageEntries);
      return;
    }
    const pagePairs = new Set(pageEntries.flatMap((e) => (e.kind === 'pair' ? [e.pair.resourcePack.uuid] : [])));
    const pagePacks = new Set(pageEntries.flatMap((e) => (e.kind === 'pack' ? [e.pack.path] : [])));
    setSelectedPairs((was) => new Set([...was].filter((id) => !pagePairs.has(id))));
    setSelectedPacks((was) => new Set([...was].filter((path) => !pagePacks.has(path))));
  };

  // ---- bulk actions ----

  const bulkExport = async () => {
    const list: LibraryItem[] = [];
    let skipped = 0;
    const take = (pack: LibraryItem) => (pack.isCloudOnly ? (skipped += 1) : list.push(pack));
    for (const path of selectedPacks) {
      const pack = packByPath.get(path);
      if (pack) take(pack);
    }
    for (const uuid of selectedPairs) {
      const pair = pairByResourceUuid(uuid);
      if (pair) [pair.resourcePack, pair.behaviorPack].forEach(take);
    }
    if (list.length === 0) {
      if (skipped > 0) addToast('warning', t('toast.cloudOnlyCannotExport'));
      return;
    }
    setBusy(true);
    try {
      const reply = (await window.api.bulkExportAddons(list)) as { success?: boolean; exported?: number; failed?: number } | null;
      if (reply?.success) {
        const exported = reply.exported ?? 0;
        const failed = reply.failed ?? 0;
        if (failed > 0) addToast('error', t('common.exportedFailed', { exported, failed }));
        else addToast('success', t('toast.exportedPacks', { count: exported }));
        if (skipped > 0) addToast('warning', t('toast.skippedCloudOnlyExport', { count: skipped }));
      }
    } catch (error) {
      addToast('error', t('toast.bulkExportFailed', { error: errorText(error) }));
    }
    if (!alive.current) return;
    setBusy(false);
    leaveSelection();
  };

  const bulkRemove = async () => {
    setBulkConfirm(false);
    setBusy(true);
    let removed = 0;
    let failed = 0;

    const localPaths: string[] = [];
    const packOutcomes = await Promise.all(
      [...selectedPacks].map(async (path) => {
        const pack = packByPath.get(path);
        if (!pack) return false;
        if (pack.isCloudOnly) return isPackType(pack.type) && (await dismiss([{ uuid: pack.uuid, type: pack.type }], null));
        localPaths.push(pack.path);
        return null;
      }),
    );
    for (const outcome of packOutcomes) {
      if (outcome === true) removed += 1;
      else if (outcome === false) failed += 1;
    }

    const pairTargets = await Promise.all(
      [...selectedPairs].map(async (uuid) => {
        const pair = pairByResourceUuid(uuid);
        if (!pair) return null;
        try {
          const packs = [pair.resourcePack, pair.behaviorPack];
          const toDismiss = packs.filter((pack) => pack.isCloudOnly && isPackType(pack.type)).map((pack) => ({ uuid: pack.uuid, type: pack.type }));
          const cloudOk = toDismiss.length === 0 || (await dismiss(toDismiss, null));
          return { cloudOk, paths: packs.filter((pack) => !pack.isCloudOnly).map((pack) => pack.path) };
        } catch {
          return null;
        }
      }),
    );

    const toRemove = [...localPaths, ...pairTargets.flatMap((target) => target?.paths ?? [])];
    let failedPaths = new Set<string>();
    if (toRemove.length > 0) {
      try {
        const reply = (await window.api.bulkRemoveAddons(toRemove)) as { failedPaths?: unknown } | null;
        failedPaths = new Set(Array.isArray(reply?.failedPaths) ? (reply!.failedPaths as string[]) : []);
      } catch {
        failedPaths = new Set(toRemove);
      }
    }
    for (const path of localPaths) {
      if (failedPaths.has(path)) failed += 1;
      else removed += 1;
    }
    for (const target of pairTargets) {
      if (target && target.cloudOk && !target.paths.some((path) => failedPaths.has(path))) removed += 1;
      else failed += 1;
    }

    if (removed > 0) addToast('success', t('toast.removedAddons', { count: removed }));
    if (failed > 0) addToast('error', t('toast.failedRemoveAddons', { count: failed }));
    if (!alive.current) return;
    setBusy(false);
    leaveSelection();
    loadCloud();
    void refreshAddons();
  };

  // ---- layout ----

  const tabInfo = TABS.find((entry) => entry.tab === tab)!;
  const sortGroups = librarySortGroups(t);

  const stats: Array<{ label: string; value: string | number; icon: IconName }> = [
    { label: t('stat.addons'), value: counts.addon, icon: 'addons' },
    { label: t('stat.resourcePacks'), value: counts.resource, icon: 'palette' },
    { label: t('stat.behaviorPacks'), value: counts.behavior, icon: 'gear' },
    { label: t('stat.totalSize'), value: formatSize(totalSize, t), icon: 'hardDrive' },
  ];

  const renderCard = (entry: ListEntry) => {
    const common = {
      selectable: selectionMode,
      selected: selectionMode && isSelected(entry),
      onClick: (event: MouseEvent | KeyboardEvent) => onCardClick(entry, event),
    };
    return entry.kind === 'pair' ? (
      <PairCard key={entryKey(entry)} pair={entry.pair} {...common} onDismiss={() => dismissPairFromCard(entry.pair)} />
    ) : (
      <PackCard key={entryKey(entry)} pack={entry.pack} linked={pairFor(entry.pack) !== undefined} {...common} onDismiss={() => void removeOrDismissPack(entry.pack)} />
    );
  };

  let body;
  if (loading) {
    body = (
      <div className="addon-grid skeleton-grid" aria-busy="true">
        {Array.from({ length: SKELETON_CARDS }, (_, i) => (
          <SkeletonCard key={i} />
        ))}
      </div>
    );
  } else if (loadError && entries.length === 0) {
    body = (
      <EmptyState
        type="error"
        title={t('empty.addonScanFailed')}
        description={t('empty.addonScanFailedDesc')}
        action={
          <button type="button" className="btn btn--primary" onClick={() => void refreshAddons()}>
            <Icon name="refresh" size={15} />
            {t('common.tryAgain')}
          </button>
        }
      />
    );
  } else if (entries.length === 0) {
    body = search ? (
      <EmptyState type="search" title={t('empty.noMatchingAddons')} description={t('empty.tryDifferentSearch')} />
    ) : (
      <EmptyState type="addon" title={t('empty.noAddonsFound')} description={t('empty.noAddonsFoundDesc')} />
    );
  } else {
    body = (
      <div className="addon-grid" onMouseDown={suppressTextSelection}>
        {pageEntries.map(renderCard)}
      </div>
    );
  }

  // The panel's inputs.
  const panelProps = (() => {
    if (!shownTarget) return null;
    const packs = shownTarget.kind === 'pack' ? [shownTarget.pack] : [shownTarget.pair.resourcePack, shownTarget.pair.behaviorPack];
    const uuids = new Set(packs.map((pack) => pack.uuid).filter(Boolean));
    const activeWorlds = (worlds as LibraryItem[]).filter((world) => Array.isArray(world.activePacks) && world.activePacks.some((ref) => ref && uuids.has(ref.packId)));
    let companion: LibraryItem | null = null;
    let isGlobalResource: boolean;
    if (shownTarget.kind === 'pack') {
      const { pack } = shownTarget;
      const pair = pairFor(pack);
      if (pair) companion = pack.type === 'resource' ? pair.behaviorPack : pair.resourcePack;
      isGlobalResource = pack.type === 'resource' && globalPacks.has(pack.uuid);
    } else {
      isGlobalResource = globalPacks.has(shownTarget.pair.resourcePack.uuid);
    }
    // Packs these need that are not installed: named as the account's synced records know them.
    const missingCompanions = packs
      .filter((pack) => !pack.isCloudOnly)
      .flatMap((pack) => missingDependencies(pack, addons, addonPairs))
      .map((uuid) => {
        const known = cloud.find((record) => typeof record.uuid === 'string' && record.uuid.toLowerCase() === uuid.toLowerCase());
        return typeof known?.name === 'string' && known.name.trim() !== '' ? known.name : uuid;
      });
    return { activeWorlds, companion, isGlobalResource, missingCompanions };
  })();

  const confirmPack = packToConfirm;
  const confirmPair = pairToConfirm;
  const pairCloud = confirmPair ? [confirmPair.resourcePack, confirmPair.behaviorPack].filter((pack) => pack.isCloudOnly).length : 0;

  return (
    <div className={`addons-page${selectionMode ? ' addons-page--selecting' : ''}`}>
      <header className="page-header addons-page__header">
        <div className="addons-page__heading">
          <h1 className="page-header__title">{t('page.addonsTitle')}</h1>
          <p className="page-header__subtitle">{t('page.addonsSubtitle')}</p>
        </div>
        <div className="addons-page__actions">
          <ToggleSwitch className="toggle-switch--dev" checked={showDev} onChange={(event) => setShowDev(event.target.checked)} label={t('toggle.devPacks')} />
          <button type="button" className="btn btn--secondary" disabled={loading || selectionMode} onClick={() => void refreshAddons()}>
            <Icon name="refresh" size={15} className={loading ? 'addons-page__spin' : undefined} />
            {t('common.refresh')}
          </button>
          <button
            type="button"
            className={selectionMode ? 'btn btn--primary' : 'btn btn--secondary'}
            title={selectionMode ? t('tooltip.exitSelectionMode') : t('tooltip.selectMultipleAddons')}
            onClick={toggleSelectionMode}
          >
            <Icon name={selectionMode ? 'x' : 'checkSquare'} size={15} />
            {selectionMode ? t('common.cancel') : t('common.select')}
          </button>
        </div>
      </header>

      <div className="addons-stats">
        {stats.map((stat, index) => (
          <div key={stat.label} className="addons-stats__group">
            {index > 0 ? <span className="addons-stats__divider" aria-hidden="true" /> : null}
            <div className="addons-stats__item">
              <span className="addons-stats__icon" aria-hidden="true">
                <Icon name={stat.icon} size={18} />
              </span>
              <span className="addons-stats__value">{stat.value}</span>
              <span className="addons-stats__label">{stat.label}</span>
            </div>
          </div>
        ))}
      </div>

      <div className="addons-toolbar">
        <div className="tabs" role="tablist">
          {TABS.map((entry) => (
            <button
              key={entry.tab}
              type="button"
              role="tab"
              aria-selected={tab === entry.tab}
              className={tab === entry.tab ? 'tab tab--active' : 'tab'}
              onClick={() => {
                dropPanel();
                setTab(entry.tab);
              }}
            >
              {t(entry.label)}
              <span className="tab__count">{counts[entry.tab]}</span>
            </button>
          ))}
        </div>
        <div className="addons-toolbar__controls">
          <SearchBar value={search} onChange={setSearch} placeholder={t(tabInfo.search)} size="sm" clearLabel={t('common.clear')} style={{ width: 260 }} />
          <SelectDropdown<SortOrder>
            value={sort}
            groups={sortGroups}
            onChange={setSort}
            menuAlign="right"
            width="190px"
            ariaLabel={t('sort.prefix').replace(/[\s:：]+$/, '')}
            renderValue={() => (
              <span className="select-dropdown__label">
                {t('sort.prefix')}
                {t(SORT_SHORT[sort])}
              </span>
            )}
          />
        </div>
      </div>

      <div className="addons-page__body" ref={scrollRef}>
        {body}
      </div>

      {!loading && entries.length > 0 ? (
        <Pagination page={currentPage} total={entries.length} pageSize={PAGE_SIZE} onChange={setPage} ariaLabel={t('page.addonsTitle')} />
      ) : null}

      {shownTarget && panelProps ? (
        <AddonDetailPanel
          target={shownTarget}
          closing={closing}
          onClose={closePanel}
          activeWorlds={panelProps.activeWorlds}
          onWorldClick={(world) => navigate('/worlds', { state: { selectWorld: world } })}
          isGlobalResource={panelProps.isGlobalResource}
          companion={panelProps.companion}
          missingCompanions={panelProps.missingCompanions}
          onPeek={setPeekTarget}
          onOpenFolder={openFolder}
          onExport={(pack) => void exportPack(pack)}
          onRequestDelete={() => (shownTarget.kind === 'pack' ? setPackToConfirm(shownTarget.pack) : setPairToConfirm(shownTarget.pair))}
          addToast={addToast}
        />
      ) : null}

      {confirmPack ? (
        <ConfirmDialog
          title={confirmPack.isCloudOnly ? t('modal.dismissCloudAddonTitle') : t('modal.removeAddonTitle')}
          body={confirmPack.isCloudOnly ? t('modal.dismissCloudAddonBody', { name: nameOf(confirmPack) }) : t('modal.removeAddonBody', { name: nameOf(confirmPack) })}
          confirmLabel={confirmPack.isCloudOnly ? t('common.dismiss') : t('common.delete')}
          busy={confirmBusy}
          onConfirm={() => void confirmWith(() => removeOrDismissPack(confirmPack))}
          onCancel={() => setPackToConfirm(null)}
        />
      ) : null}

      {confirmPair ? (
        <ConfirmDialog
          title={t('modal.removeAddonTitle')}
          body={
            pairCloud === 2
              ? t('modal.dismissBothCloudBody', { name: nameOf(confirmPair) })
              : pairCloud === 1
                ? t('modal.removeDismissMixedBody')
                : t('modal.removeBothLocalBody', { name: nameOf(confirmPair) })
          }
          confirmLabel={pairCloud === 2 ? t('button.dismissBoth') : pairCloud === 1 ? t('button.removeDismiss') : t('button.removeBoth')}
          busy={confirmBusy}
          onConfirm={() => void confirmWith(() => removePairFromDialog(confirmPair))}
          onCancel={() => setPairToConfirm(null)}
        />
      ) : null}

      {bulkConfirm ? (
        <ConfirmDialog
          title={t('modal.removeAddonsTitle', { count: totalSelected })}
          body={t('modal.bulkRemoveBody', { count: totalSelected })}
          confirmLabel={t('button.removeAll')}
          onConfirm={() => void bulkRemove()}
          onCancel={() => setBulkConfirm(false)}
        />
      ) : null}

      {peekTarget ? (
        <PeekInsideModal addonName={peekTarget.name} addonPath={peekTarget.path} packType={peekTarget.type} onClose={() => setPeekTarget(null)} />
      ) : null}

      {selectionMode ? (
        <BulkActionBar
          totalSelected={totalSelected}
          allOnPageSelected={allOnPageSelected}
          busy={busy}
          exportTitle={t('tooltip.exportSelected')}
          deleteTitle={t('tooltip.deleteSelected')}
          onSelectAll={onSelectAll}
          onExport={() => void bulkExport()}
          onDelete={() => setBulkConfirm(true)}
          onCancel={leaveSelection}
        />
      ) : null}
    </div>
  );
}

export default function AddonsPage({ addToast }: PageProps) {
  const library = useLibrary();
  const addons = useMemo(() => library.addons.filter((item) => item.type !== 'skin'), [library.addons]);
  return (
    <AddonsView
      addons={addons}
      addonPairs={library.addonPairs}
      // Until the first load has answered, there is nothing true to show.
      loading={library.loading || (!library.addonsLoaded && !library.loadError && !library.unavailable)}
      loadError={library.loadError}
      refreshAddons={library.refreshAddons}
      worlds={library.worlds}
      worldsLoaded={library.worldsLoaded}
      ensureWorldsLoaded={library.ensureWorldsLoaded}
      addToast={addToast}
    />
  );
}
