// The Recovery Center's state and calls: the saved items and their versions, the preview of the
// shown version, restores with a conflict policy or item by item, and exports. It rides on the
// backup section's store: its request guard, its status and its connection resets.
import { errorText } from '../../../lib/errors';
import { stripFormatting } from '../../../lib/minecraftText';
import { connectionUsable, isSelectedConnected, type ByosSectionStore } from '../../../stores/backup';
import { backupPathKey, getBackupCandidates, type BackupCandidate } from '../../../stores/backupCandidates';

export interface SnapshotSummary {
  snapshotId: string;
  createdAt: string;
  type?: string;
  fileCount?: number;
  itemCount?: number;
  changedFiles?: number;
  totalSizeBytes?: number;
}

export interface ItemHistory {
  itemKey: string;
  itemType: string;
  name: string;
  uuid: string;
  versionCount: number;
  latestSnapshotId?: string | null;
  latestVersionAt?: string | null;
  totalSizeBytes?: number;
  iconPath?: string;
}

export interface ItemVersion {
  itemKey: string;
  snapshotId: string;
  createdAt: string;
  type?: string;
  fileCount?: number;
  changedFiles?: number;
  totalSizeBytes?: number;
}

export interface RestoreTarget {
  targetPath: string;
  itemKey: string;
  itemName: string;
}

export interface RestorePreview {
  success: boolean;
  message?: string;
  snapshotId?: string;
  totalFiles?: number;
  pendingRestoreCount: number;
  conflictCount: number;
  missingCount: number;
  inSyncCount: number;
  conflicts: RestoreTarget[];
  actionableItemKeys?: string[];
  items: Array<{ itemKey?: string; [field: string]: unknown }>;
}

export interface RestoreResult {
  success?: boolean;
  message?: string;
  restored?: number;
  skipped?: number;
  failed?: number;
  conflicts?: RestoreTarget[];
  requiresResolution?: boolean;
  // The items left out and why, each in a sentence.
  failures?: { itemKey: string; itemName: string; reason: string }[];
}

// A library item the dialog was opened for ("Version history" of a detail panel).
export interface RecoveryTarget {
  itemType?: string;
  uuid?: string;
  rootPath?: string;
}

export type ItemKind = 'world' | 'resource' | 'behavior' | 'skin';
export type Choice = 'restore_copy' | 'overwrite' | 'skip';
export type Policy = 'safe' | 'skip' | 'custom' | 'overwrite';
export type Category = 'all' | ItemKind;
export type SortOrder = 'recent' | 'name' | 'versions';
export type PreviewStatus = 'conflict' | 'not_on_device' | 'newer_in_cloud' | 'in_sync';

export const POLICIES: readonly Policy[] = ['safe', 'skip', 'custom', 'overwrite'];
export const CATEGORIES: readonly Category[] = ['all', 'world', 'resource', 'behavior', 'skin'];
export const SORT_ORDERS: readonly SortOrder[] = ['recent', 'name', 'versions'];
export const PREVIEW_DELAY_MS = 180;

const KINDS = new Set<string>(['world', 'resource', 'behavior', 'skin']);

export const CHOICE_VALUES: Readonly<Record<Choice, string>> = {
  restore_copy: 'restore_as_copy',
  overwrite: 'use_cloud',
  skip: 'keep_local',
};

export const plainName = (name: string | null | undefined): string => stripFormatting(name ?? '');

// The kind of a conflicting item: its saved item's, else its key's prefix, else a world.
export function conflictKind(itemKey: string, histories: readonly ItemHistory[]): ItemKind {
  const saved = histories.find((history) => history.itemKey === itemKey);
  if (saved && KINDS.has(saved.itemType)) return saved.itemType as ItemKind;
  const colon = itemKey.indexOf(':');
  const prefix = colon >= 0 ? itemKey.slice(0, colon) : '';
  return KINDS.has(prefix) ? (prefix as ItemKind) : 'world';
}

// A world starts on the new copy, which leaves the local world untouched; everything else on skip.
export function defaultChoice(itemKey: string, histories: readonly ItemHistory[]): Choice {
  return conflictKind(itemKey, histories) === 'world' ? 'restore_copy' : 'skip';
}

export function defaultChoices(conflicts: readonly RestoreTarget[], histories: readonly ItemHistory[]): Record<string, Choice> {
  const choices: Record<string, Choice> = {};
  for (const conflict of conflicts) choices[conflict.itemKey] ??= defaultChoice(conflict.itemKey, histories);
  return choices;
}

// Each answer goes under the conflict's item key and under its target path.
export function resolutionsFromChoices(
  conflicts: readonly RestoreTarget[],
  choices: Readonly<Record<string, Choice>>,
  histories: readonly ItemHistory[],
): Record<string, string> {
  const resolutions: Record<string, string> = {};
  for (const conflict of conflicts) {
    const value = CHOICE_VALUES[choices[conflict.itemKey] ?? defaultChoice(conflict.itemKey, histories)];
    resolutions[conflict.itemKey] = value;
    resolutions[conflict.targetPath] = value;
  }
  return resolutions;
}

// The answers of a policy other than "custom", and whether it forces the overwrite.
export function resolutionsForPolicy(
  policy: Exclude<Policy, 'custom'>,
  conflicts: readonly RestoreTarget[],
  histories: readonly ItemHistory[],
): { resolutions: Record<string, string>; forceOverwrite: boolean } {
  const resolutions: Record<string, string> = {};
  for (const conflict of conflicts) {
    let value: string;
    if (policy === 'overwrite') value = 'use_cloud';
    else if (policy === 'skip') value = 'keep_local';
    else value = histories.find((history) => history.itemKey === conflict.itemKey)?.itemType === 'world' ? 'restore_as_copy' : 'keep_local';
    resolutions[conflict.itemKey] = value;
    resolutions[conflict.targetPath] = value;
  }
  return { resolutions, forceOverwrite: policy === 'overwrite' };
}

export function previewStatus(preview: RestorePreview): PreviewStatus {
  if (preview.conflictCount > 0) return 'conflict';
  if (preview.missingCount > 0 && preview.inSyncCount === 0) return 'not_on_device';
  if (preview.pendingRestoreCount > 0 || preview.missingCount > 0) return 'newer_in_cloud';
  return 'in_sync';
}

const nothingToDo = (preview: RestorePreview) => preview.pendingRestoreCount === 0 && preview.missingCount === 0 && preview.conflictCount === 0;

// For ticked items: the first snapshot of the list that is the latest of any of them.
export function snapshotFor(snapshots: readonly SnapshotSummary[], histories: readonly ItemHistory[], keys: readonly string[] | null): string | null {
  if (keys) {
    const latest = new Set(histories.filter((history) => keys.includes(history.itemKey)).map((history) => history.latestSnapshotId));
    const match = snapshots.find((snapshot) => latest.has(snapshot.snapshotId));
    if (match) return match.snapshotId;
  }
  return snapshots[0]?.snapshotId ?? null;
}

const timeOf = (text: string | null | undefined) => {
  const ms = text ? Date.parse(text) : Number.NaN;
  return Number.isNaN(ms) ? 0 : ms;
};

export function shownHistories(histories: readonly ItemHistory[], category: Category, search: string, sort: SortOrder): ItemHistory[] {
  const needle = search.trim().toLowerCase();
  const rows = histories.filter(
    (history) =>
      (category === 'all' || history.itemType === category) &&
      (needle === '' || plainName(history.name).toLowerCase().includes(needle) || (history.uuid ?? '').toLowerCase().includes(needle)),
  );
  if (sort === 'recent') {
    // Missing dates last; the sort is stable, so equal dates keep the listing's order.
    rows.sort((a, b) => {
      const ta = timeOf(a.latestVersionAt);
      const tb = timeOf(b.latestVersionAt);
      if (ta === 0 || tb === 0) return ta === 0 && tb === 0 ? 0 : ta === 0 ? 1 : -1;
      return tb - ta;
    });
  } else if (sort === 'name') {
    rows.sort((a, b) => plainName(a.name).localeCompare(plainName(b.name), undefined, { numeric: true, sensitivity: 'base' }));
  } else {
    rows.sort((a, b) => (b.versionCount ?? 0) - (a.versionCount ?? 0));
  }
  return rows;
}

export interface ConfirmState {
  preview: RestorePreview;
  snapshotId: string;
  // The keys sent; ticked is null for "Restore everything".
  keys: string[];
  ticked: string[] | null;
  policy: Policy;
  loading: boolean;
}

export interface ConflictState {
  conflicts: RestoreTarget[];
  pendingKeys: string[] | null;
  pendingSnapshotId: string | null;
  choices: Record<string, Choice>;
}

export interface RecoveryState {
  open: boolean;
  initialLoading: boolean;
  refreshing: boolean;
  snapshots: SnapshotSummary[];
  histories: ItemHistory[];
  versions: ItemVersion[];
  versionsKey: string | null;
  selectedKey: string | null;
  selectedSnapshotId: string | null;
  // The preview held, with the item and version it is for.
  preview: { itemKey: string; snapshotId: string; preview: RestorePreview } | null;
  loadingVersions: boolean;
  loadingPreview: boolean;
  restoreKeys: string[];
  category: Category;
  search: string;
  sort: SortOrder;
  confirm: ConfirmState | null;
  conflict: ConflictState | null;
  preparing: boolean;
  restoreBusy: boolean;
  restoringKeys: string[];
  exportBusy: boolean;
  target: RecoveryTarget | null;
}

const INITIAL: RecoveryState = {
  open: false,
  initialLoading: false,
  refreshing: false,
  snapshots: [],
  histories: [],
  versions: [],
  versionsKey: null,
  selectedKey: null,
  selectedSnapshotId: null,
  preview: null,
  loadingVersions: false,
  loadingPreview: false,
  restoreKeys: [],
  category: 'all',
  search: '',
  sort: 'recent',
  confirm: null,
  conflict: null,
  preparing: false,
  restoreBusy: false,
  restoringKeys: [],
  exportBusy: false,
  target: null,
};

type Translate = (key: string, options?: Record<string, unknown>) => string;
type ToastType = 'success' | 'error' | 'warning' | 'info';

export interface RecoveryOptions {
  toast: (type: ToastType, text: string) => void;
  t: Translate;
}

const R = 'settings.cloud.byos.recovery.';

const listOf = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

function asPreview(value: unknown): RestorePreview {
  const raw = (value && typeof value === 'object' ? value : {}) as Partial<RestorePreview>;
  const count = (n: unknown) => (typeof n === 'number' && Number.isFinite(n) ? n : 0);
  return {
    ...raw,
    success: raw.success === true,
    pendingRestoreCount: count(raw.pendingRestoreCount),
    conflictCount: count(raw.conflictCount),
    missingCount: count(raw.missingCount),
    inSyncCount: count(raw.inSyncCount),
    conflicts: listOf<RestoreTarget>(raw.conflicts),
    items: listOf<{ itemKey?: string }>(raw.items),
  };
}

export class RecoveryStore {
  private state: RecoveryState = INITIAL;
  private readonly listeners = new Set<() => void>();
  private previewTimer: ReturnType<typeof setTimeout> | null = null;
  // The token this store last put into the section's recovery slot; a connection reset replaces it.
  private token: object | null = null;
  private stopSection: (() => void) | null = null;
  private reloadRun = 0;
  // The newest versions and preview requests: whichever came last clears the loading flag when it
  // ends, also when the guard drops its reply.
  private versionsRun = 0;
  private previewRun = 0;

  constructor(
    private readonly section: ByosSectionStore,
    private readonly options: RecoveryOptions,
  ) {}

  getSnapshot = (): RecoveryState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(patch: Partial<RecoveryState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener();
  }

  private get t(): Translate {
    return this.options.t;
  }

  private toast(type: ToastType, text: string): void {
    this.options.toast(type, text);
  }

  private get api() {
    return window.api;
  }

  start(): void {
    if (this.stopSection) return;
    this.section.setRecoveryHooks({
      afterBackup: (snapshotId) => {
        if (this.state.open) void this.reload({ quiet: true, preferredKey: this.state.selectedKey, preferredSnapshot: snapshotId ?? undefined });
      },
      afterStatusChange: () => {
        if (this.state.open && this.section.getSnapshot().status?.running !== true) void this.reload({ quiet: true });
      },
    });
    this.stopSection = this.section.subscribe(() => {
      // The section dropped the dialog's data (a connection change): forget the lists and conflicts.
      if (this.token !== null && this.section.getSnapshot().recovery !== this.token) this.dropData();
    });
  }

  stop(): void {
    this.stopSection?.();
    this.stopSection = null;
    this.section.setRecoveryHooks(null);
    if (this.previewTimer) clearTimeout(this.previewTimer);
    this.previewTimer = null;
  }

  private dropData(): void {
    this.token = null;
    if (this.previewTimer) clearTimeout(this.previewTimer);
    this.previewTimer = null;
    this.set({
      snapshots: [],
      histories: [],
      versions: [],
      versionsKey: null,
      selectedKey: null,
      selectedSnapshotId: null,
      preview: null,
      restoreKeys: [],
      confirm: null,
      conflict: null,
      loadingVersions: false,
      loadingPreview: false,
      preparing: false,
      restoreBusy: false,
      restoringKeys: [],
      exportBusy: false,
      refreshing: false,
      initialLoading: false,
    });
  }

  private keepData(): void {
    if (this.token === null || this.section.getSnapshot().recovery !== this.token) {
      this.token = {};
      this.section.setRecovery(this.token);
    }
  }

  // -- Readiness -----------------------------------------------------------------------------

  ready(): boolean {
    const { signedIn, settings, status, actionBusy } = this.section.getSnapshot();
    return signedIn && settings.enabled && connectionUsable(status) && isSelectedConnected(status) && !actionBusy;
  }

  private get running(): boolean {
    return this.section.getSnapshot().status?.running === true;
  }

  get gameRunning(): boolean {
    return this.section.getSnapshot().minecraftRunning;
  }

  private get listsLoading(): boolean {
    return this.state.initialLoading || this.state.refreshing;
  }

  // The preview of the shown item and version, when one is held for exactly them.
  shownPreview(): RestorePreview | null {
    const { preview, selectedKey, selectedSnapshotId } = this.state;
    return preview && preview.itemKey === selectedKey && preview.snapshotId === selectedSnapshotId ? preview.preview : null;
  }

  canRestoreShown(): boolean {
    const { selectedKey, selectedSnapshotId, loadingVersions, loadingPreview, restoreBusy, preparing } = this.state;
    const preview = this.shownPreview();
    return (
      selectedKey !== null &&
      selectedSnapshotId !== null &&
      !this.listsLoading &&
      !loadingVersions &&
      !loadingPreview &&
      !preparing &&
      preview !== null &&
      !nothingToDo(preview) &&
      (preview.actionableItemKeys ?? []).includes(selectedKey) &&
      !restoreBusy &&
      !this.running &&
      this.ready() &&
      !this.gameRunning
    );
  }

  canExport(): boolean {
    const { exportBusy, restoreBusy, selectedKey } = this.state;
    return selectedKey !== null && this.ready() && !this.listsLoading && !exportBusy && !restoreBusy && !this.running;
  }

  canRestoreMany(): boolean {
    const { restoreBusy, preparing, histories, snapshots } = this.state;
    return this.ready() && !this.listsLoading && !restoreBusy && !preparing && !this.running && !this.gameRunning && histories.length > 0 && snapshots.length > 0;
  }

  // -- Opening and lists ---------------------------------------------------------------------

  open(target: RecoveryTarget | null = null): void {
    if (!isSelectedConnected(this.section.getSnapshot().status)) return;
    const patch: Partial<RecoveryState> = { open: true, initialLoading: true };
    if (target) Object.assign(patch, { target, category: 'all', search: '', restoreKeys: [] });
    this.set(patch);
    void this.reload({ quiet: true, force: true });
  }

  close(): void {
    if (this.previewTimer) clearTimeout(this.previewTimer);
    this.previewTimer = null;
    this.set({
      open: false,
      initialLoading: false,
      selectedKey: null,
      selectedSnapshotId: null,
      versions: [],
      versionsKey: null,
      preview: null,
      restoreKeys: [],
      confirm: null,
      conflict: null,
      target: null,
    });
  }

  async reload(options: { quiet?: boolean; preferredKey?: string | null; preferredSnapshot?: string; force?: boolean } = {}): Promise<void> {
    if (!this.state.open || (this.state.refreshing && !options.force)) return;
    const current = this.section.guard.begin('snapshots');
    const run = ++this.reloadRun;
    const target = this.state.target;
    this.set({ refreshing: true });
    try {
      const candidates: Promise<BackupCandidate[]> =
        target?.rootPath ? getBackupCandidates().then((list) => listOf<BackupCandidate>(list), () => []) : Promise.resolve([]);
      const [snapshotsReply, historiesReply, candidateList] = await Promise.all([this.api.listByosSnapshots(), this.api.listByosItemHistories(), candidates]);
      if (!current()) return;
      const snapshots = listOf<SnapshotSummary>(snapshotsReply);
      const histories = listOf<ItemHistory>(historiesReply);
      const has = (key: string | null | undefined): key is string => typeof key === 'string' && histories.some((history) => history.itemKey === key);

      let key: string | null = null;
      if (target) {
        const path = target.rootPath ? backupPathKey(target.rootPath) : null;
        const candidate = path !== null ? candidateList.find((c) => typeof c.rootPath === 'string' && backupPathKey(c.rootPath) === path && has(c.scopeKey)) : undefined;
        if (candidate) key = candidate.scopeKey as string;
        else {
          const same = histories.filter((history) => history.itemType === target.itemType && history.uuid === target.uuid);
          if (same.length === 1) key = same[0].itemKey;
        }
      }
      let preferredSnapshot = options.preferredSnapshot;
      if (key === null) {
        if (options.preferredKey !== undefined) key = has(options.preferredKey) ? options.preferredKey : null;
        else key = has(this.state.selectedKey) ? this.state.selectedKey : (histories[0]?.itemKey ?? null);
        if (preferredSnapshot === undefined && !target && key === this.state.selectedKey) preferredSnapshot = this.state.selectedSnapshotId ?? undefined;
      }

      let versions: ItemVersion[] = [];
      let snapshotId: string | null = null;
      if (key !== null) {
        const fetched = await this.fetchVersions(key);
        if (!current() || fetched === null) return;
        versions = fetched;
        snapshotId = versions.some((version) => version.snapshotId === preferredSnapshot) ? (preferredSnapshot as string) : (versions[0]?.snapshotId ?? null);
      }
      this.keepData();
      const ticked = this.state.restoreKeys.filter((ticket) => histories.some((history) => history.itemKey === ticket));
      this.set({ snapshots, histories, versions, versionsKey: key, selectedKey: key, selectedSnapshotId: snapshotId, target: null, restoreKeys: ticked });
      if (key !== null && snapshotId !== null) void this.fetchPreview(key, snapshotId);
    } catch (error) {
      if (!current()) return;
      this.set({ target: null });
      if (!options.quiet) this.toast('error', this.t(`${R}loadFailed`, { error: errorText(error) }));
    } finally {
      // Only one reload runs at a time; a forced one takes over the flag.
      if (run === this.reloadRun) this.set({ refreshing: false, initialLoading: false });
    }
  }

  async selectItem(key: string): Promise<void> {
    if (key === this.state.selectedKey && this.state.versionsKey === key) return;
    if (this.previewTimer) clearTimeout(this.previewTimer);
    this.previewTimer = null;
    this.set({ selectedKey: key, selectedSnapshotId: null, versions: [], versionsKey: null });
    try {
      const versions = await this.fetchVersions(key);
      if (versions === null) return;
      const snapshotId = versions[0]?.snapshotId ?? null;
      this.set({ versions, versionsKey: key, selectedSnapshotId: snapshotId });
      if (snapshotId !== null) void this.fetchPreview(key, snapshotId);
    } catch (error) {
      this.toast('error', this.t(`${R}loadFailed`, { error: errorText(error) }));
    }
  }

  // The item's versions, or null when a newer request or a connection change overtook this one
  // (its failure too is then no longer news).
  private async fetchVersions(key: string): Promise<ItemVersion[] | null> {
    const current = this.section.guard.begin('versions');
    const run = ++this.versionsRun;
    this.set({ loadingVersions: true });
    try {
      const versions = listOf<ItemVersion>(await this.api.listByosItemVersions(key));
      return current() ? versions : null;
    } catch (error) {
      if (current()) throw error;
      return null;
    } finally {
      if (run === this.versionsRun) this.set({ loadingVersions: false });
    }
  }

  // A version choice waits a moment, so that quick clicks fetch only the last one's preview.
  selectVersion(snapshotId: string): void {
    const key = this.state.selectedKey;
    if (key === null) return;
    this.set({ selectedSnapshotId: snapshotId });
    if (this.previewTimer) clearTimeout(this.previewTimer);
    this.previewTimer = setTimeout(() => {
      this.previewTimer = null;
      if (!this.state.open || this.state.selectedKey !== key || this.state.selectedSnapshotId !== snapshotId) return;
      if (this.state.preview?.itemKey === key && this.state.preview.snapshotId === snapshotId) return;
      void this.fetchPreview(key, snapshotId);
    }, PREVIEW_DELAY_MS);
  }

  private async fetchPreview(itemKey: string, snapshotId: string): Promise<void> {
    const current = this.section.guard.begin('preview');
    const run = ++this.previewRun;
    this.set({ loadingPreview: true });
    try {
      const preview = asPreview(await this.api.previewByosRestoreVersion(itemKey, snapshotId));
      if (current()) this.set({ preview: preview.success ? { itemKey, snapshotId, preview } : null });
    } catch {
      if (current()) this.set({ preview: null });
    } finally {
      if (run === this.previewRun) this.set({ loadingPreview: false });
    }
  }

  // -- List controls -------------------------------------------------------------------------

  setCategory(category: Category): void {
    this.set({ category });
    this.followFilter();
  }

  setSearch(search: string): void {
    this.set({ search });
    this.followFilter();
  }

  setSort(sort: SortOrder): void {
    this.set({ sort });
  }

  shown(): ItemHistory[] {
    const { histories, category, search, sort } = this.state;
    return shownHistories(histories, category, search, sort);
  }

  // A filter that hides the shown item shows the first item of the filtered list instead.
  private followFilter(): void {
    const shown = this.shown();
    if (shown.length > 0 && !shown.some((history) => history.itemKey === this.state.selectedKey)) void this.selectItem(shown[0].itemKey);
  }

  toggleKey(key: string, ticked: boolean): void {
    const keys = this.state.restoreKeys.filter((k) => k !== key);
    this.set({ restoreKeys: ticked ? [...keys, key] : keys });
  }

  tickShown(ticked: boolean): void {
    const shown = this.shown().map((history) => history.itemKey);
    const rest = this.state.restoreKeys.filter((key) => !shown.includes(key));
    this.set({ restoreKeys: ticked ? [...rest, ...shown] : rest });
  }

  // -- Restores ------------------------------------------------------------------------------

  private openConflicts(conflicts: RestoreTarget[], pendingKeys: string[] | null, pendingSnapshotId: string | null): void {
    this.set({ confirm: null, conflict: { conflicts, pendingKeys, pendingSnapshotId, choices: defaultChoices(conflicts, this.state.histories) } });
  }

  async restoreShown(): Promise<void> {
    const { selectedKey: key, selectedSnapshotId: snapshotId } = this.state;
    if (snapshotId === null) return this.toast('warning', this.t(`${R}selectVersion`));
    if (key === null) return this.toast('warning', this.t(`${R}selectItemFirst`));
    if (this.gameRunning) return this.toast('warning', this.t(`${R}minecraftBlocksRestore`));
    const current = this.section.guard.begin('restore');
    this.set({ preparing: true });
    try {
      const preview = asPreview(await this.api.previewByosRestoreVersion(key, snapshotId));
      if (!current()) return;
      this.set({ preparing: false });
      if (!preview.success || !preview.snapshotId) return this.toast('error', preview.message ?? '');
      if (preview.conflicts.length > 0) return this.openConflicts(preview.conflicts, [key], preview.snapshotId);
      this.toast('info', this.t(`${R}started`));
      await this.runRestore(preview.snapshotId, [key], {}, false);
    } catch (error) {
      if (!current()) return;
      this.set({ preparing: false });
      this.toast('error', this.t('toast.errorWithText', { error: errorText(error) }));
    }
  }

  // "Restore everything" (ticked null) or the ticked items: preview, then the policy window.
  async restoreMany(everything: boolean): Promise<void> {
    const { histories, snapshots } = this.state;
    if (histories.length === 0) return this.toast('warning', this.t(`${R}noSavedItemsYet`));
    if (this.gameRunning) return this.toast('warning', this.t(`${R}minecraftBlocksRestore`));
    const ticked = everything ? null : [...this.state.restoreKeys];
    const keys = ticked ?? histories.map((history) => history.itemKey);
    const snapshotId = snapshotFor(snapshots, histories, ticked);
    if (snapshotId === null) return this.toast('warning', this.t(`${R}selectVersion`));
    const current = this.section.guard.begin('restore');
    this.set({ preparing: true });
    try {
      const preview = asPreview(await this.api.previewByosRestore(snapshotId, keys));
      if (!current()) return;
      this.set({ preparing: false });
      if (!preview.success || !preview.snapshotId) return this.toast('error', preview.message ?? '');
      if (nothingToDo(preview)) return this.toast('info', this.t(`${R}everythingInSync`));
      this.set({ confirm: { preview, snapshotId: preview.snapshotId, keys, ticked, policy: 'safe', loading: false } });
    } catch (error) {
      if (!current()) return;
      this.set({ preparing: false });
      this.toast('error', this.t('toast.errorWithText', { error: errorText(error) }));
    }
  }

  async changeConfirmSnapshot(snapshotId: string): Promise<void> {
    const confirm = this.state.confirm;
    if (!confirm || snapshotId === confirm.snapshotId) return;
    const current = this.section.guard.begin('restore');
    this.set({ confirm: { ...confirm, snapshotId, loading: true } });
    try {
      const preview = asPreview(await this.api.previewByosRestore(snapshotId, confirm.keys));
      if (!current() || !this.state.confirm) return;
      if (!preview.success || !preview.snapshotId) {
        this.set({ confirm: { ...this.state.confirm, loading: false } });
        return this.toast('error', preview.message ?? '');
      }
      if (nothingToDo(preview)) this.toast('info', this.t(`${R}everythingInSync`));
      this.set({ confirm: { ...this.state.confirm, preview, snapshotId: preview.snapshotId, loading: false } });
    } catch (error) {
      if (!current() || !this.state.confirm) return;
      this.set({ confirm: { ...this.state.confirm, loading: false } });
      this.toast('error', this.t('toast.errorWithText', { error: errorText(error) }));
    }
  }

  setPolicy(policy: Policy): void {
    if (this.state.confirm) this.set({ confirm: { ...this.state.confirm, policy } });
  }

  cancelConfirm(): void {
    this.set({ confirm: null });
  }

  canProceed(): boolean {
    const confirm = this.state.confirm;
    return confirm !== null && !confirm.loading && !this.state.restoreBusy && !this.gameRunning && !nothingToDo(confirm.preview);
  }

  async proceed(): Promise<void> {
    const confirm = this.state.confirm;
    if (!confirm || !this.canProceed()) return;
    if (confirm.policy === 'custom') return this.openConflicts(confirm.preview.conflicts, confirm.keys, confirm.snapshotId);
    const { resolutions, forceOverwrite } = resolutionsForPolicy(confirm.policy, confirm.preview.conflicts, this.state.histories);
    this.set({ confirm: null });
    this.toast('info', this.t(`${R}started`));
    await this.runRestore(confirm.snapshotId, confirm.keys, resolutions, forceOverwrite);
  }

  setChoice(itemKey: string, choice: Choice): void {
    const conflict = this.state.conflict;
    if (conflict) this.set({ conflict: { ...conflict, choices: { ...conflict.choices, [itemKey]: choice } } });
  }

  cancelConflicts(): void {
    this.set({ conflict: null });
  }

  async applyConflicts(): Promise<void> {
    const conflict = this.state.conflict;
    if (!conflict) return;
    const snapshotId = conflict.pendingSnapshotId ?? this.state.selectedSnapshotId;
    const keys = conflict.pendingKeys ?? (this.state.selectedKey !== null ? [this.state.selectedKey] : null);
    if (snapshotId === null || keys === null) return this.toast('error', this.t(`${R}chooseVersion`));
    const resolutions = resolutionsFromChoices(conflict.conflicts, conflict.choices, this.state.histories);
    this.set({ conflict: null });
    // The answers cover the conflicts; what the preview found in sync stays untouched.
    await this.runRestore(snapshotId, keys, resolutions, false);
  }

  async runRestore(snapshotId: string, itemKeys: string[], conflictResolutions: Record<string, string>, forceOverwrite: boolean): Promise<boolean> {
    const current = this.section.guard.begin('restore');
    this.set({ restoreBusy: true, restoringKeys: itemKeys });
    try {
      const reply = (await this.api.restoreByosSnapshot({ snapshotId, itemKeys, conflictResolutions, forceOverwrite })) as RestoreResult | null;
      if (!current()) return false;
      const result = reply ?? {};
      const conflicts = listOf<RestoreTarget>(result.conflicts);
      if (result.requiresResolution === true && conflicts.length > 0) {
        this.openConflicts(conflicts, itemKeys, snapshotId);
        this.toast('warning', this.t(`${R}conflicts.title`));
        return false;
      }
      const failed = typeof result.failed === 'number' ? result.failed : 0;
      if (result.success === true && failed === 0) {
        const copies = Object.values(conflictResolutions).includes('restore_as_copy');
        this.toast('success', copies ? `${this.t(`${R}done`)} ${this.t(`${R}copyNote`)}` : this.t(`${R}done`));
      } else if (result.success === true) {
        this.toast('warning', this.t(`${R}partial`));
      } else {
        const reasons = listOf<{ reason?: unknown }>(result.failures).map((failure) => (typeof failure.reason === 'string' ? failure.reason : ''));
        this.toast('warning', [result.message ?? '', ...reasons].filter((text) => text.length > 0).join(' '));
      }
      this.set({ restoreKeys: [] });
      void this.section.loadStatus();
      // The shown version's comparison changed with the restore.
      const { selectedKey, selectedSnapshotId } = this.state;
      if (selectedKey !== null && selectedSnapshotId !== null) void this.fetchPreview(selectedKey, selectedSnapshotId);
      return true;
    } catch (error) {
      if (current()) this.toast('error', this.t('toast.errorWithText', { error: errorText(error) }));
      return false;
    } finally {
      if (current()) this.set({ restoreBusy: false, restoringKeys: [] });
    }
  }

  // -- Export --------------------------------------------------------------------------------

  async exportShown(): Promise<void> {
    const { selectedKey: key, selectedSnapshotId: snapshotId, histories } = this.state;
    if (key === null) return this.toast('warning', this.t(`${R}selectItemFirst`));
    const name = plainName(histories.find((history) => history.itemKey === key)?.name);
    const current = this.section.guard.begin('export');
    this.set({ exportBusy: true });
    try {
      const reply = (await this.api.exportByosItemToArchive(key, snapshotId, null, name.length > 0 ? name : null)) as { success?: boolean; message?: string } | null;
      if (!current()) return;
      const message = reply?.message ?? '';
      if (reply?.success === true) this.toast('success', message.length > 0 ? message : this.t(`${R}exportSuccess`, { name: name.length > 0 ? name : this.t(`${R}itemFallback`) }));
      // An empty message without success is a cancelled save dialog.
      else if (message.length > 0) this.toast('warning', message);
    } catch (error) {
      if (current()) this.toast('error', this.t(`${R}exportFailed`, { error: errorText(error) }));
    } finally {
      if (current()) this.set({ exportBusy: false });
    }
  }
}
