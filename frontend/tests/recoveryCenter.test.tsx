import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { applyLanguagePreference, i18n } from '../src/i18n';
import { BackupSection } from '../src/pages/Settings/cloud/BackupSection';
import {
  defaultChoice,
  resolutionsForPolicy,
  resolutionsFromChoices,
  snapshotFor,
  type ItemHistory,
  type RestoreTarget,
} from '../src/pages/Settings/cloud/recovery';
import { ByosSectionStore, type ByosStatus } from '../src/stores/backup';
import { resetBackupCandidateCaches } from '../src/stores/backupCandidates';
import { fakeBackend, type Reply } from './backend';

const CONNECTIONS_OFF = {
  google_drive: { provider: 'google_drive', connected: false },
  dropbox: { provider: 'dropbox', connected: false },
};

const healthy: ByosStatus = {
  connectionState: 'ready',
  connection_key: 'acct-1',
  enabled: true,
  supabaseAuthenticated: true,
  selectedProvider: 'google_drive',
  activeProvider: 'google_drive',
  running: false,
  lastError: null,
  lastBackupAt: new Date(Date.now() - 3_600_000).toISOString(),
  snapshotCount: 2,
  scheduleMode: 'daily',
  restoreSuggestionPending: false,
  connections: { ...CONNECTIONS_OFF, google_drive: { provider: 'google_drive', connected: true, accountEmail: 'sam@example.com' } },
};
const notConnected: ByosStatus = { ...healthy, activeProvider: null, connection_key: null, snapshotCount: 0, lastBackupAt: null, connections: CONNECTIONS_OFF };

const WORLD: ItemHistory = {
  itemKey: 'world:w1',
  itemType: 'world',
  name: '§aMy World',
  uuid: 'w1',
  versionCount: 2,
  latestSnapshotId: 's2',
  latestVersionAt: '2026-03-20T10:00:00.000Z',
};
const PACK: ItemHistory = {
  itemKey: 'resource:p1',
  itemType: 'resource',
  name: 'Pack',
  uuid: 'p1',
  versionCount: 1,
  latestSnapshotId: 's1',
  latestVersionAt: '2026-03-19T10:00:00.000Z',
};
const SNAPSHOTS = [
  { snapshotId: 's2', createdAt: '2026-03-20T10:00:00.000Z', type: 'incremental', fileCount: 3, itemCount: 1, changedFiles: 1, totalSizeBytes: 10 },
  { snapshotId: 's1', createdAt: '2026-03-19T10:00:00.000Z', type: 'full', fileCount: 4, itemCount: 2, changedFiles: 4, totalSizeBytes: 20 },
];
const VERSIONS: Record<string, unknown[]> = {
  'world:w1': [
    { itemKey: 'world:w1', snapshotId: 's2', createdAt: '2026-03-20T10:00:00.000Z', type: 'incremental', fileCount: 2, changedFiles: 1, totalSizeBytes: 5 },
    { itemKey: 'world:w1', snapshotId: 's1', createdAt: '2026-03-19T10:00:00.000Z', type: 'full', fileCount: 2, changedFiles: 2, totalSizeBytes: 5 },
  ],
  'resource:p1': [{ itemKey: 'resource:p1', snapshotId: 's1', createdAt: '2026-03-19T10:00:00.000Z', type: 'full', fileCount: 2, changedFiles: 2, totalSizeBytes: 5 }],
};

interface Counts {
  missing?: number;
  conflicts?: RestoreTarget[];
  inSync?: number;
}

function preview(snapshotId: string, keys: string[], { missing = 0, conflicts = [], inSync = 0 }: Counts = {}) {
  const pending = missing + conflicts.length;
  return {
    success: true,
    message: 'Restore preview ready.',
    snapshotId,
    totalFiles: pending + inSync,
    pendingRestoreCount: pending,
    conflictCount: conflicts.length,
    missingCount: missing,
    inSyncCount: inSync,
    conflicts,
    actionableItemKeys: pending > 0 ? keys : [],
    actionableFileKeys: [],
    items: keys.map((itemKey) => ({ itemKey })),
  };
}

const inSyncPreview = (args: Record<string, unknown>) => preview(args.snapshotId as string, args.itemKeys as string[], { inSync: 2 });

function LocationProbe() {
  const location = useLocation();
  return <div data-testid="location">{`${location.pathname}${location.search}`}</div>;
}

const stores: ByosSectionStore[] = [];

function mount(replies: Record<string, Reply> = {}, options: { entries?: unknown[] } = {}) {
  const backend = fakeBackend({
    settings_get: { byosEnabled: true, byosProvider: 'google_drive', byosScheduleMode: 'daily' },
    settings_set: true,
    minecraft_status: 'not_running',
    byos_status: healthy,
    byos_storage_usage: { success: true, bytesUsed: 100 },
    byos_list_snapshots: SNAPSHOTS,
    byos_list_item_histories: [WORLD, PACK],
    byos_list_item_versions: (args: Record<string, unknown>) => VERSIONS[args.itemKey as string] ?? [],
    byos_preview_restore: inSyncPreview,
    byos_list_backup_candidates: [],
    ...replies,
  });
  const toasts: Array<[string, string]> = [];
  const store = new ByosSectionStore(backend.api, { toast: (type, text) => toasts.push([type, text]), t: (key, o) => i18n.t(key, o) as string });
  stores.push(store);
  store.setSignedIn(true);
  store.start();
  render(
    <MemoryRouter initialEntries={(options.entries ?? ['/settings']) as never}>
      <BackupSection store={store} />
      <LocationProbe />
    </MemoryRouter>,
  );
  const calls = (command: string) => backend.calls.filter((c) => c.command === command).map((c) => c.args);
  return { ...backend, store, toasts, calls };
}

const settled = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

async function openCenter() {
  fireEvent.click(await screen.findByRole('button', { name: 'Restore from backup' }));
  const dialog = await screen.findByRole('dialog', { name: /Recovery Center/ });
  await within(dialog).findByRole('button', { name: /Export as .mcworld/ });
  await settled();
  return dialog;
}

const row = (name: string) => screen.getByRole('button', { name: new RegExp(name) });

beforeEach(async () => {
  await i18n.changeLanguage('en');
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  for (const store of stores.splice(0)) store.stop();
  resetBackupCandidateCaches();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('conflict answers and policies', () => {
  const histories = [WORLD, PACK, { ...PACK, itemKey: 'skin:s1', itemType: 'skin', name: 'Skin' }];
  const conflicts: RestoreTarget[] = [
    { targetPath: '/g/minecraftWorlds/w1/level.dat', itemKey: 'world:w1', itemName: 'My World' },
    { targetPath: '/g/resource_packs/p1/manifest.json', itemKey: 'resource:p1', itemName: 'Pack' },
  ];

  it.each([
    ['a saved world', 'world:w1', 'restore_copy'],
    ['a saved pack', 'resource:p1', 'skip'],
    ['a saved skin', 'skin:s1', 'skip'],
    ['an unsaved skin key', 'skin:x', 'skip'],
    ['an unsaved key without a type', 'x', 'restore_copy'],
  ])('%s starts on %s', (_, key, choice) => {
    expect(defaultChoice(key, histories)).toBe(choice);
  });

  it.each([
    ['safe', { 'world:w1': 'restore_as_copy', 'resource:p1': 'keep_local' }, false],
    ['skip', { 'world:w1': 'keep_local', 'resource:p1': 'keep_local' }, false],
    ['overwrite', { 'world:w1': 'use_cloud', 'resource:p1': 'use_cloud' }, true],
  ] as const)('policy %s answers under item key and target path', (policy, byKey, force) => {
    const { resolutions, forceOverwrite } = resolutionsForPolicy(policy, conflicts, histories);
    expect(forceOverwrite).toBe(force);
    expect(resolutions).toEqual({
      'world:w1': byKey['world:w1'],
      '/g/minecraftWorlds/w1/level.dat': byKey['world:w1'],
      'resource:p1': byKey['resource:p1'],
      '/g/resource_packs/p1/manifest.json': byKey['resource:p1'],
    });
  });

  it('turns resolver choices into the restore answers, defaults for items left alone', () => {
    expect(resolutionsFromChoices(conflicts, { 'resource:p1': 'overwrite' }, histories)).toEqual({
      'world:w1': 'restore_as_copy',
      '/g/minecraftWorlds/w1/level.dat': 'restore_as_copy',
      'resource:p1': 'use_cloud',
      '/g/resource_packs/p1/manifest.json': 'use_cloud',
    });
  });

  it('picks the first listed snapshot that is the latest of any ticked item', () => {
    expect(snapshotFor(SNAPSHOTS, [WORLD, PACK], ['resource:p1'])).toBe('s1');
    expect(snapshotFor(SNAPSHOTS, [WORLD, PACK], ['resource:p1', 'world:w1'])).toBe('s2');
    expect(snapshotFor(SNAPSHOTS, [WORLD, PACK], null)).toBe('s2');
    expect(snapshotFor([], [WORLD], null)).toBeNull();
  });
});

describe('the dialog', () => {
  it('lists the saved items without formatting codes and previews the latest version', async () => {
    const { calls } = mount();
    const dialog = await openCenter();
    expect(within(dialog).getByRole('list', { name: 'Saved items' })).toHaveTextContent('My World');
    expect(within(dialog).getByRole('list', { name: 'Saved items' })).not.toHaveTextContent('§');
    expect(within(dialog).getByText('Everything is in sync', { selector: 'strong' })).toBeInTheDocument();
    expect(calls('byos_preview_restore')).toEqual([{ snapshotId: 's2', itemKeys: ['world:w1'] }]);
    // Only in-sync files: nothing to restore.
    expect(within(dialog).getByRole('button', { name: 'Restore to Minecraft' })).toBeDisabled();
  });

  it('says which items the last backup left out and why, in the interface language', async () => {
    const lastRunMessage = 'Backup completed, but 1 item(s) were left out:\n- There is not enough free space in the temporary folder to package Large.';
    mount({ byos_status: { ...healthy, lastRunMessage } });
    const dialog = await openCenter();
    expect(within(dialog).getByTestId('recovery-last-backup-problem')).toHaveTextContent(
      'Backup completed, but 1 item was left out: • There is not enough free space in the temporary folder to package Large.',
    );
    await act(async () => {
      expect((await applyLanguagePreference('de')).success).toBe(true);
    });
    expect(within(dialog).getByTestId('recovery-last-backup-problem')).toHaveTextContent(
      'Sicherung abgeschlossen, aber 1 Element wurde ausgelassen: • Im temporären Ordner ist nicht genug Platz frei, um Large zu verpacken.',
    );
  });

  it.each<[string, Counts, string]>([
    ['a conflict', { conflicts: [{ targetPath: '/w/level.dat', itemKey: 'world:w1', itemName: 'My World' }], inSync: 3 }, 'Modified locally'],
    ['missing files only', { missing: 2 }, 'Not currently installed'],
    ['missing beside in-sync files', { missing: 1, inSync: 1 }, 'Newer version in cloud'],
  ])('shows the status card for %s', async (_, counts, title) => {
    mount({ byos_preview_restore: (args: Record<string, unknown>) => preview(args.snapshotId as string, args.itemKeys as string[], counts) });
    const dialog = await openCenter();
    expect(within(dialog).getByText(title, { selector: 'strong' })).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Restore to Minecraft' })).toBeEnabled();
  });

  it.each([
    ['a backup or restore runs', { byos_status: { ...healthy, running: true } }, false],
    ['the game runs', { minecraft_status: 'running' }, true],
  ])('keeps "Restore to Minecraft" disabled while %s', async (_, replies, banner) => {
    mount(
      { ...replies, byos_preview_restore: (args: Record<string, unknown>) => preview(args.snapshotId as string, args.itemKeys as string[], { missing: 2 }) },
      { entries: ['/settings?byosRecovery=1'] },
    );
    const dialog = await screen.findByRole('dialog', { name: /Recovery Center/ });
    await within(dialog).findByText('Not currently installed', { selector: 'strong' });
    expect(within(dialog).getByRole('button', { name: 'Restore to Minecraft' })).toBeDisabled();
    expect(within(dialog).queryByText('Close Minecraft to restore. Restoring while the game is open could damage your worlds.') !== null).toBe(banner);
  });

  it('fetches one preview for three quick version clicks and none for the version already previewed', async () => {
    const { calls } = mount();
    const dialog = await openCenter();
    const before = calls('byos_preview_restore').length;
    vi.useFakeTimers();
    const versions = within(dialog).getByRole('list', { name: 'Backup Versions' });
    const [newest, older] = within(versions).getAllByRole('button');
    fireEvent.click(older);
    await act(async () => vi.advanceTimersByTime(60));
    fireEvent.click(newest);
    await act(async () => vi.advanceTimersByTime(60));
    fireEvent.click(older);
    await act(async () => vi.advanceTimersByTime(179));
    expect(calls('byos_preview_restore')).toHaveLength(before);
    await act(async () => vi.advanceTimersByTime(1));
    expect(calls('byos_preview_restore').slice(before)).toEqual([{ snapshotId: 's1', itemKeys: ['world:w1'] }]);

    // The older version's preview is held now: choosing it again asks nothing.
    fireEvent.click(newest);
    fireEvent.click(older);
    await act(async () => vi.advanceTimersByTime(500));
    expect(calls('byos_preview_restore')).toHaveLength(before + 1);
  });

  it('drops a preview reply for an earlier choice', async () => {
    const pending: Array<{ args: Record<string, unknown>; resolve: (value: unknown) => void }> = [];
    let hold = false;
    const { setReply } = mount();
    const dialog = await openCenter();
    hold = true;
    setReply('byos_preview_restore', (args: Record<string, unknown>) => (hold ? new Promise((resolve) => pending.push({ args, resolve })) : inSyncPreview(args)));
    vi.useFakeTimers();
    const [newest, older] = within(within(dialog).getByRole('list', { name: 'Backup Versions' })).getAllByRole('button');
    fireEvent.click(older);
    await act(async () => vi.advanceTimersByTime(200));
    fireEvent.click(newest);
    // The newest is held already; pick the older again after a pause to force a second fetch.
    fireEvent.click(older);
    await act(async () => vi.advanceTimersByTime(200));
    expect(pending).toHaveLength(2);
    await act(async () => pending[1].resolve(preview('s1', ['world:w1'], { missing: 3 })));
    await act(async () => pending[0].resolve(preview('s1', ['world:w1'], { inSync: 3 })));
    expect(within(dialog).getByText('Not currently installed', { selector: 'strong' })).toBeInTheDocument();
  });

  it('opens the resolver on a reply that asks for resolution, then sends the chosen answers with force', async () => {
    const conflicts: RestoreTarget[] = [
      { targetPath: '/g/minecraftWorlds/w1/level.dat', itemKey: 'world:w1', itemName: '§aMy World' },
      { targetPath: '/g/minecraftWorlds/w1/db/CURRENT', itemKey: 'world:w1', itemName: '§aMy World' },
    ];
    let restores = 0;
    const { calls, toasts } = mount({
      byos_preview_restore: (args: Record<string, unknown>) => preview(args.snapshotId as string, args.itemKeys as string[], { missing: 1, inSync: 1 }),
      byos_restore: () =>
        ++restores === 1
          ? { success: false, message: 'Resolve conflicts first.', restored: 0, skipped: 0, failed: 0, conflicts, requiresResolution: true }
          : { success: true, message: 'Restored.', restored: 2, skipped: 0, failed: 0 },
    });
    const dialog = await openCenter();
    await act(async () => void fireEvent.click(within(dialog).getByRole('button', { name: 'Restore to Minecraft' })));
    expect(calls('byos_restore')[0]).toEqual({ input: { snapshotId: 's2', itemKeys: ['world:w1'], conflictResolutions: {}, forceOverwrite: false } });
    const resolver = await screen.findByRole('dialog', { name: 'Resolve Restore Conflicts' });
    expect(toasts).toContainEqual(['warning', 'Resolve Restore Conflicts']);
    const groups = within(resolver).getAllByRole('group');
    expect(groups).toHaveLength(1);
    expect(groups[0]).toHaveTextContent('My World');
    expect(groups[0]).toHaveTextContent('2 conflicting files detected');
    expect(within(groups[0]).getByRole('radio', { name: /Restore as New Copy \(Safe Default\)/ })).toBeChecked();
    await act(async () => void fireEvent.click(within(resolver).getByRole('button', { name: 'Apply and Restore' })));
    expect(calls('byos_restore')[1]).toEqual({
      input: {
        snapshotId: 's2',
        itemKeys: ['world:w1'],
        conflictResolutions: {
          'world:w1': 'restore_as_copy',
          '/g/minecraftWorlds/w1/level.dat': 'restore_as_copy',
          '/g/minecraftWorlds/w1/db/CURRENT': 'restore_as_copy',
        },
        forceOverwrite: false,
      },
    });
    expect(toasts).toContainEqual([
      'success',
      'Restore complete. Worlds restored as copies appear in your world list with "(Restored" and the date after their name.',
    ]);
    expect(screen.queryByRole('dialog', { name: 'Resolve Restore Conflicts' })).toBeNull();
  });

  it('a pack starts on "Skip Pack"; Cancel forgets the pending restore', async () => {
    const conflicts: RestoreTarget[] = [{ targetPath: '/g/resource_packs/p1/manifest.json', itemKey: 'resource:p1', itemName: '' }];
    const { calls } = mount({
      byos_preview_restore: (args: Record<string, unknown>) => preview(args.snapshotId as string, args.itemKeys as string[], { conflicts }),
    });
    const dialog = await openCenter();
    await act(async () => void fireEvent.click(row('Pack')));
    await settled();
    await act(async () => void fireEvent.click(within(dialog).getByRole('button', { name: 'Restore to Minecraft' })));
    const resolver = await screen.findByRole('dialog', { name: 'Resolve Restore Conflicts' });
    expect(within(resolver).getByRole('group')).toHaveTextContent('Pack');
    expect(within(resolver).getByRole('radio', { name: /Skip Pack/ })).toBeChecked();
    expect(within(resolver).queryByRole('radio', { name: /New Copy/ })).toBeNull();
    fireEvent.click(within(resolver).getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog', { name: 'Resolve Restore Conflicts' })).toBeNull();
    expect(calls('byos_restore')).toHaveLength(0);
  });

  it.each<[string, unknown, [string, string]]>([
    ['a partial restore', { success: true, message: '', restored: 1, skipped: 0, failed: 1 }, ['warning', "Restore finished, but some files couldn't be restored. Try again, or restore those items one at a time."]],
    ['a refused restore', { success: false, message: 'A backup is running.', restored: 0, skipped: 0, failed: 0 }, ['warning', 'A backup is running.']],
    [
      'a restore that left items out',
      {
        success: false,
        message: 'Restore finished with 2 failures.',
        restored: 0,
        skipped: 0,
        failed: 2,
        failures: [
          { itemKey: 'world:w1', itemName: 'W1', reason: 'There is not enough free space in the game folder to restore W1.' },
          { itemKey: 'world:w2', itemName: 'W2', reason: 'The download of W2 did not pass its check.' },
        ],
      },
      ['warning', 'Restore finished with 2 failures. There is not enough free space in the game folder to restore W1. The download of W2 did not pass its check.'],
    ],
    ['a plain restore', { success: true, message: '', restored: 2, skipped: 0, failed: 0 }, ['success', 'Restore complete.']],
  ])('reports %s and reads the status again', async (_, reply, toast) => {
    const { calls, toasts } = mount({
      byos_preview_restore: (args: Record<string, unknown>) => preview(args.snapshotId as string, args.itemKeys as string[], { missing: 2 }),
      byos_restore: reply,
    });
    const dialog = await openCenter();
    const statusCalls = calls('byos_status').length;
    await act(async () => void fireEvent.click(within(dialog).getByRole('button', { name: 'Restore to Minecraft' })));
    await settled();
    expect(toasts).toContainEqual(['info', 'Recovery started']);
    expect(toasts).toContainEqual(toast);
    expect(calls('byos_status').length).toBeGreaterThan(statusCalls);
  });

  it.each<[string, Reply, [string, string] | null]>([
    ['a cancelled save dialog', { success: false, message: '' }, null],
    ['an empty success message', { success: true, message: '' }, ['success', 'Exported My World successfully']],
    ['a rejected call', new Error('disk full'), ['error', 'Failed to export: disk full']],
  ])('export: %s', async (_, reply, toast) => {
    const { calls, toasts } = mount({ byos_export_item_to_archive: reply });
    const dialog = await openCenter();
    await act(async () => void fireEvent.click(within(dialog).getByRole('button', { name: 'Export as .mcworld' })));
    await settled();
    expect(calls('byos_export_item_to_archive')).toEqual([{ itemKey: 'world:w1', snapshotId: 's2', destinationPath: null, suggestedName: 'My World' }]);
    const exportToasts = toasts.filter(([, text]) => /Export|disk/.test(text));
    expect(exportToasts).toEqual(toast ? [toast] : []);
  });

  it('restores ticked items from the newest snapshot that is the latest of either, naming those not in it', async () => {
    const { calls } = mount({
      byos_preview_restore: (args: Record<string, unknown>) => {
        const keys = args.itemKeys as string[];
        // s2 holds only the world.
        return args.snapshotId === 's2' && keys.length === 2 ? preview('s2', ['world:w1'], { missing: 1 }) : inSyncPreview(args);
      },
    });
    const dialog = await openCenter();
    fireEvent.click(within(dialog).getByRole('checkbox', { name: 'Select Pack' }));
    fireEvent.click(within(dialog).getByRole('checkbox', { name: 'Select My World' }));
    await act(async () => void fireEvent.click(within(dialog).getByRole('button', { name: 'Restore selected (2)' })));
    expect(calls('byos_preview_restore').at(-1)).toEqual({ snapshotId: 's2', itemKeys: ['resource:p1', 'world:w1'] });
    const confirm = await screen.findByRole('dialog', { name: 'Restore selected items (2)' });
    expect(confirm).toHaveTextContent(
      "1 selected item isn't in this backup point and won't be restored. Choose another backup point above, or restore it from its own version history.",
    );
    // The one missing item is counted once: restored, not also updated.
    expect(confirm).toHaveTextContent('This will restore 1 missing item(s) and update 0 item(s) from your backup.');
  });

  it('says "Everything is in sync" and asks nothing when a restore of everything has nothing to do', async () => {
    const { toasts } = mount();
    const dialog = await openCenter();
    await act(async () => void fireEvent.click(within(dialog).getByRole('button', { name: 'Restore everything' })));
    expect(toasts).toContainEqual(['info', 'Everything is in sync']);
    expect(screen.queryByRole('dialog', { name: 'Recover All Items' })).toBeNull();
  });

  it.each([
    ['Safe Mode (Recommended)', { 'world:w1': 'restore_as_copy', '/w/level.dat': 'restore_as_copy', 'resource:p1': 'keep_local', '/p/manifest.json': 'keep_local' }, false],
    ['Skip Conflicting Items', { 'world:w1': 'keep_local', '/w/level.dat': 'keep_local', 'resource:p1': 'keep_local', '/p/manifest.json': 'keep_local' }, false],
    ['Overwrite All Local Changes', { 'world:w1': 'use_cloud', '/w/level.dat': 'use_cloud', 'resource:p1': 'use_cloud', '/p/manifest.json': 'use_cloud' }, true],
  ])('restores everything with "%s"', async (policy, resolutions, force) => {
    const conflicts: RestoreTarget[] = [
      { targetPath: '/w/level.dat', itemKey: 'world:w1', itemName: 'My World' },
      { targetPath: '/p/manifest.json', itemKey: 'resource:p1', itemName: 'Pack' },
    ];
    const { calls } = mount({
      byos_preview_restore: (args: Record<string, unknown>) =>
        (args.itemKeys as string[]).length === 2 ? preview(args.snapshotId as string, args.itemKeys as string[], { conflicts }) : inSyncPreview(args),
      byos_restore: { success: true, message: '', restored: 1, skipped: 1, failed: 0 },
    });
    const dialog = await openCenter();
    await act(async () => void fireEvent.click(within(dialog).getByRole('button', { name: 'Restore everything' })));
    const confirm = await screen.findByRole('dialog', { name: 'Recover All Items' });
    expect(within(confirm).getByRole('radio', { name: /Safe Mode/ })).toBeChecked();
    fireEvent.click(within(confirm).getByRole('radio', { name: new RegExp(policy.replace(/[()]/g, '\\$&')) }));
    await act(async () => void fireEvent.click(within(confirm).getByRole('button', { name: 'Proceed with Recovery' })));
    expect(calls('byos_restore')).toEqual([{ input: { snapshotId: 's2', itemKeys: ['world:w1', 'resource:p1'], conflictResolutions: resolutions, forceOverwrite: force } }]);
  });

  it('"Review Each Item" hands the conflicts to the resolver, whose answers leave what is in sync alone', async () => {
    const conflicts: RestoreTarget[] = [{ targetPath: '/p/manifest.json', itemKey: 'resource:p1', itemName: 'Pack' }];
    const { calls } = mount({
      byos_preview_restore: (args: Record<string, unknown>) =>
        (args.itemKeys as string[]).length === 2 ? preview(args.snapshotId as string, args.itemKeys as string[], { conflicts }) : inSyncPreview(args),
      byos_restore: { success: true, message: '', restored: 1, skipped: 0, failed: 0 },
    });
    const dialog = await openCenter();
    await act(async () => void fireEvent.click(within(dialog).getByRole('button', { name: 'Restore everything' })));
    const confirm = await screen.findByRole('dialog', { name: 'Recover All Items' });
    fireEvent.click(within(confirm).getByRole('radio', { name: /Review Each Item/ }));
    await act(async () => void fireEvent.click(within(confirm).getByRole('button', { name: 'Proceed with Recovery' })));
    const resolver = await screen.findByRole('dialog', { name: 'Resolve Restore Conflicts' });
    fireEvent.click(within(resolver).getByRole('radio', { name: /Overwrite Local Pack/ }));
    await act(async () => void fireEvent.click(within(resolver).getByRole('button', { name: 'Apply and Restore' })));
    expect(calls('byos_restore')).toEqual([
      { input: { snapshotId: 's2', itemKeys: ['world:w1', 'resource:p1'], conflictResolutions: { 'resource:p1': 'use_cloud', '/p/manifest.json': 'use_cloud' }, forceOverwrite: false } },
    ]);
  });

  it('a failed refresh says so and keeps the lists', async () => {
    const { setReply, toasts } = mount();
    const dialog = await openCenter();
    setReply('byos_list_snapshots', new Error('Google Drive is unreachable'));
    await act(async () => void fireEvent.click(within(dialog).getByRole('button', { name: /Refresh list/ })));
    await settled();
    expect(toasts).toContainEqual(['error', 'Failed to load backup versions: Google Drive is unreachable']);
    expect(within(dialog).getByRole('list', { name: 'Saved items' })).toHaveTextContent('Pack');
  });

  it("a change of connection drops the lists and loads the new account's", async () => {
    const { emit, setReply } = mount();
    const dialog = await openCenter();
    setReply('byos_list_snapshots', []);
    setReply('byos_list_item_histories', []);
    act(() => emit('byos:status-changed', { ...healthy, connection_key: 'acct-2' }));
    expect(
      await within(dialog).findByText(
        'No backup versions are available yet. Run a backup first, then come back here to browse saved items or recover them later.',
      ),
    ).toBeInTheDocument();
    expect(within(dialog).queryByText('Pack')).toBeNull();
  });
  it('a click whose versions a refresh overtook still lets the item be restored', async () => {
    const held: Array<() => void> = [];
    let hold = false;
    const { setReply } = mount({
      byos_preview_restore: (args: Record<string, unknown>) => preview(args.snapshotId as string, args.itemKeys as string[], { missing: 1 }),
    });
    const dialog = await openCenter();
    setReply('byos_list_item_versions', (args: Record<string, unknown>) => {
      const versions = VERSIONS[args.itemKey as string] ?? [];
      return hold ? new Promise((resolve) => held.push(() => resolve(versions))) : versions;
    });
    hold = true;
    await act(async () => void fireEvent.click(row('Pack')));
    hold = false;
    // A refresh, as after a restore, asks for the shown item's versions again and is answered first.
    await act(async () => void fireEvent.click(within(dialog).getByRole('button', { name: /Refresh list/ })));
    await settled();
    await act(async () => held.forEach((release) => release()));
    await settled();
    expect(within(dialog).getByText('Not currently installed', { selector: 'strong' })).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Restore to Minecraft' })).toBeEnabled();
  });

  it('after a backup keeps the shown item and shows its new version', async () => {
    const { setReply, calls } = mount({ byos_backup_now: { success: true, message: 'Backup complete.', uploaded: 2, skipped: 0, failed: 0, snapshotId: 's3' } });
    const dialog = await openCenter();
    await act(async () => void fireEvent.click(row('Pack')));
    await settled();
    const s3 = { snapshotId: 's3', createdAt: '2026-03-21T10:00:00.000Z', type: 'incremental', fileCount: 2, itemCount: 2, changedFiles: 1, totalSizeBytes: 5 };
    setReply('byos_list_snapshots', [s3, ...SNAPSHOTS]);
    setReply('byos_list_item_versions', (args: Record<string, unknown>) => [{ ...s3, itemKey: args.itemKey }, ...(VERSIONS[args.itemKey as string] ?? [])]);
    setReply('byos_list_item_histories', [WORLD, { ...PACK, versionCount: 2, latestSnapshotId: 's3', latestVersionAt: s3.createdAt }]);
    await act(async () => void fireEvent.click(screen.getAllByRole('button', { name: /Backup Now/ })[0]));
    await waitFor(() => expect(calls('byos_preview_restore').at(-1)).toEqual({ snapshotId: 's3', itemKeys: ['resource:p1'] }));
    expect(within(dialog).getByRole('button', { name: /Pack/, pressed: true })).toBeInTheDocument();
    expect(within(within(dialog).getByRole('list', { name: 'Backup Versions' })).getAllByRole('button')).toHaveLength(2);
  });
});

describe('ways in', () => {
  it('keeps "?byosRecovery=1" while nothing is connected, then opens once and removes it', async () => {
    const { emit, calls } = mount({ byos_status: notConnected }, { entries: ['/settings?byosRecovery=1&x=2'] });
    await screen.findByText('Back up your worlds and packs');
    expect(screen.queryByRole('dialog', { name: /Recovery Center/ })).toBeNull();
    expect(screen.getByTestId('location')).toHaveTextContent('/settings?byosRecovery=1&x=2');
    act(() => emit('byos:status-changed', healthy));
    expect(await screen.findByRole('dialog', { name: /Recovery Center/ })).toBeInTheDocument();
    expect(screen.getByTestId('location')).toHaveTextContent(/^\/settings\?x=2$/);
    await settled();
    act(() => emit('byos:status-changed', { ...healthy, snapshotCount: 3 }));
    await settled();
    expect(calls('byos_list_snapshots').length).toBeGreaterThan(0);
    expect(screen.getAllByRole('dialog', { name: /Recovery Center/ })).toHaveLength(1);
  });

  const item = (rootPath: string, uuid: string, itemType = 'resource') => ({ pathname: '/settings', state: { tab: 'cloud', byosRecoveryItem: { itemType, uuid, rootPath } } });
  const TWIN = { ...PACK, itemKey: 'resource:p1@resource_packs/b', name: 'Twin' };

  it.each([
    ['the candidate with the same root path, even without a UUID match', item('/g/resource_packs//b/', 'other'), 'Twin'],
    ['the only history of that type and UUID', item('/g/elsewhere', 'w1', 'world'), 'My World'],
    ['the first history otherwise', item('/g/elsewhere', 'p1'), 'My World'],
  ])('a detail panel item selects %s', async (_, entry, selected) => {
    mount(
      {
        byos_list_item_histories: [WORLD, PACK, TWIN],
        byos_list_item_versions: (args: Record<string, unknown>) =>
          (VERSIONS[args.itemKey as string] ?? VERSIONS['resource:p1']).map((v) => ({ ...(v as object), itemKey: args.itemKey })),
        byos_list_backup_candidates: [
          { scopeKey: 'resource:p1@resource_packs/a', itemType: 'resource', name: 'Pack', rootPath: '/g/resource_packs/a' },
          { scopeKey: 'resource:p1@resource_packs/b', itemType: 'resource', name: 'Twin', rootPath: '/g/resource_packs/b' },
        ],
      },
      { entries: [entry] },
    );
    const dialog = await screen.findByRole('dialog', { name: /Recovery Center/ });
    await waitFor(() => expect(within(dialog).getByRole('button', { name: new RegExp(selected), pressed: true })).toBeInTheDocument());
  });
});
