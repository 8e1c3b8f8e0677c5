import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { i18n } from '../src/i18n';
import { BackupSection } from '../src/pages/Settings/cloud/BackupSection';
import { ByosSectionStore, SCHEDULE_ECHO_MS, nextBackup, normalizeByosSettings, retentionOptions, type ByosStatus } from '../src/stores/backup';
import { resetBackupCandidateCaches } from '../src/stores/backupCandidates';
import { fakeBackend, type Reply } from './backend';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
// Friday 20 March 2026, noon local time.
const NOW = new Date(2026, 2, 20, 12, 0, 0).getTime();
const ago = (ms: number) => new Date(NOW - ms).toISOString();

const CONNECTIONS_OFF = {
  google_drive: { provider: 'google_drive', connected: false, accountEmail: null, expiresAt: null },
  dropbox: { provider: 'dropbox', connected: false, accountEmail: null, expiresAt: null },
  onedrive: { provider: 'onedrive', connected: false, accountEmail: null, expiresAt: null },
};

// Signed in, backups on, Google Drive connected, backed up an hour ago.
const healthy: ByosStatus = {
  connectionState: 'ready',
  connection_key: 'acct-1:1',
  enabled: true,
  supabaseAuthenticated: true,
  selectedProvider: 'google_drive',
  activeProvider: 'google_drive',
  connected: true,
  running: false,
  pausedReason: null,
  lastError: null,
  lastBackupAt: ago(HOUR),
  retryNextAt: null,
  snapshotCount: 3,
  latestRemoteBackupAt: null,
  remoteProtectedItemCount: 5,
  scheduleMode: 'daily',
  dailyTime: '02:00',
  weeklyDay: 0,
  weeklyTime: '02:00',
  restoreSuggestionPending: false,
  currentProgress: null,
  backupStorageBytes: null,
  connections: { ...CONNECTIONS_OFF, google_drive: { provider: 'google_drive', connected: true, accountEmail: 'sam@example.com', expiresAt: null } },
};

const notConnected: ByosStatus = {
  ...healthy,
  connection_key: null,
  activeProvider: null,
  connected: false,
  lastBackupAt: null,
  snapshotCount: 0,
  connections: CONNECTIONS_OFF,
};

const SETTINGS = { byosEnabled: true, byosProvider: 'google_drive', byosScheduleMode: 'daily', byosDailyTime: '02:00' };

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const stores: ByosSectionStore[] = [];

function mount(replies: Record<string, Reply> = {}, options: { signedIn?: boolean; now?: () => number; render?: boolean } = {}) {
  const backend = fakeBackend({
    settings_get: SETTINGS,
    settings_set: true,
    minecraft_status: 'not_running',
    byos_status: healthy,
    byos_storage_usage: { message: 'No cloud storage is connected.', success: false },
    ...replies,
  });
  const toasts: Array<[string, string]> = [];
  const store = new ByosSectionStore(backend.api, { toast: (type, text) => toasts.push([type, text]), t: (key, o) => i18n.t(key, o) as string, now: options.now });
  stores.push(store);
  store.setSignedIn(options.signedIn ?? true);
  store.start();
  if (options.render !== false) {
    render(
      <MemoryRouter>
        <BackupSection store={store} />
      </MemoryRouter>,
    );
  }
  const calls = (command: string) => backend.calls.filter((c) => c.command === command).map((c) => c.args);
  return { ...backend, store, toasts, calls };
}

const settled = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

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

describe('settings normalisation', () => {
  it.each<[string, Record<string, unknown>, Partial<ReturnType<typeof normalizeByosSettings>>]>([
    ['OneDrive is not offered', { byosProvider: 'onedrive' }, { provider: 'google_drive' }],
    ['a number is no provider', { byosProvider: 5 }, { provider: 'google_drive' }],
    ['Dropbox stays', { byosProvider: 'dropbox' }, { provider: 'dropbox' }],
    ['an unknown schedule', { byosScheduleMode: 'hourly' }, { scheduleMode: 'daily' }],
    ['a fractional weekday', { byosWeeklyDay: 6.9 }, { weeklyDay: 6 }],
    ['a negative weekday', { byosWeeklyDay: -3 }, { weeklyDay: 0 }],
    ['a weekday as text', { byosWeeklyDay: '2' }, { weeklyDay: 0 }],
    ['too few backup points', { byosSnapshotRetentionCount: 0 }, { retentionCount: 1 }],
    ['too many backup points', { byosSnapshotRetentionCount: 40 }, { retentionCount: 15 }],
    ['no backup points stored', {}, { retentionCount: 10, enabled: false, scheduleMode: 'daily', dailyTime: '02:00', itemScope: 'all' }],
    ['a non-boolean switch', { byosEnabled: 'yes', byosIncludeSkins: 0 }, { enabled: false, includeSkins: true }],
    ['item lists keep non-empty texts', { byosExcludedItems: ['', 3, 'world:a'], byosSelectedItems: 'world:a' }, { excludedItems: ['world:a'], selectedItems: [] }],
  ])('%s', (_, stored, expected) => {
    expect(normalizeByosSettings(stored)).toMatchObject(expected);
  });

  it('offers a stored count outside the usual ones first', async () => {
    expect(retentionOptions(7)).toEqual([7, 5, 10, 15]);
    expect(retentionOptions(10)).toEqual([5, 10, 15]);
    mount({ settings_get: { ...SETTINGS, byosSnapshotRetentionCount: 7 } });
    fireEvent.click(await screen.findByRole('button', { name: 'Saved Backup Points' }));
    const options = screen.getAllByRole('option').map((option) => option.textContent);
    expect(options).toEqual(['7 backup points', '5 backup points (Minimal cloud storage)', '10 backup points (Recommended)', '15 backup points (Maximum history)']);
  });
});

describe('the stale-response guard and status application', () => {
  it('drops a status reply that a newer request overtook', async () => {
    const first = deferred<ByosStatus>();
    const second = deferred<ByosStatus>();
    const replies = [first, second];
    const { store } = mount({ byos_status: () => replies.shift()?.promise ?? healthy }, { render: false });
    // The first request is the store's own start; the second one overtakes it.
    const newer = store.loadStatus();
    second.resolve({ ...healthy, snapshotCount: 9 });
    await newer;
    first.resolve({ ...healthy, snapshotCount: 1 });
    await settled();
    expect(store.getSnapshot().status?.snapshotCount).toBe(9);
  });

  it('drops what was asked before the section closed, also once it opens again', async () => {
    const late = deferred<ByosStatus>();
    const statuses: Array<ByosStatus | Promise<ByosStatus>> = [late.promise, { ...healthy, snapshotCount: 7 }];
    const { store } = mount({ byos_status: () => statuses.shift() ?? healthy }, { render: false });
    store.stop();
    store.start();
    await settled();
    late.resolve({ ...healthy, snapshotCount: 1 });
    await settled();
    expect(store.getSnapshot().status?.snapshotCount).toBe(7);
  });

  it('a new connection key alone drops the Recovery Center data, the storage figure and late storage replies', async () => {
    const usage = deferred<unknown>();
    const usages = [usage.promise];
    const { store, calls } = mount(
      { byos_status: { ...healthy, backupStorageBytes: 2048 }, byos_storage_usage: () => usages.shift() ?? new Promise(() => undefined) },
      { render: false },
    );
    await settled();
    expect(store.getSnapshot().storageBytes).toBe(2048);
    store.setRecovery({ histories: ['world:a'] });
    act(() => store.applyStatus({ ...healthy, connection_key: 'acct-1:2' }));
    expect(store.getSnapshot().recovery).toBeNull();
    expect(store.getSnapshot().storageBytes).toBeNull();
    // The usage asked for before the change answers late: it belongs to the old connection.
    usage.resolve({ bytesUsed: 99, calculatedAt: 'x', message: 'ok', provider: 'google_drive', success: true });
    await settled();
    // The new connection asked again; only the old answer has come.
    expect(calls('byos_storage_usage')).toHaveLength(2);
    expect(store.getSnapshot().storageBytes).toBeNull();
  });

  it.each([
    [SCHEDULE_ECHO_MS - 100, 'weekly'],
    [SCHEDULE_ECHO_MS + 100, 'daily'],
  ])('an old schedule mode echoed %i ms after the change leaves the select at %s', async (after, shown) => {
    let clock = NOW;
    // Only the first status answers; the refresh after the write stays pending.
    const statuses = [healthy];
    const { store } = mount({ byos_status: () => statuses.shift() ?? new Promise(() => undefined) }, { now: () => clock });
    await screen.findByRole('button', { name: 'Schedule' });
    await act(() => store.setScheduleMode('weekly'));
    clock += after;
    act(() => store.applyStatus(healthy));
    expect(store.getSnapshot().settings.scheduleMode).toBe(shown);
    expect(screen.getByRole('button', { name: 'Schedule' })).toHaveTextContent(shown === 'weekly' ? 'Weekly' : 'Daily');
  });

  it('keeps the time being typed when a status arrives', async () => {
    const { store } = mount();
    const input = (await screen.findByLabelText(/Daily Backup Time/)) as HTMLInputElement;
    fireEvent.change(input, { target: { value: '07:30' } });
    act(() => store.applyStatus({ ...healthy, dailyTime: '03:00' }));
    expect(input.value).toBe('07:30');
  });
});

describe('the health panel', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(NOW);
  });

  const title = () => document.querySelector('.byos-health__title')?.textContent;
  const desc = () => document.querySelector('.byos-health__desc')?.textContent;
  const fact = (label: string) => screen.getByText(label, { selector: 'dt' }).nextElementSibling?.textContent;

  it.each<[string, Partial<ByosStatus>, string, string?]>([
    ['daily, last backup 4 days ago', { lastBackupAt: ago(4 * DAY) }, 'Your last backup was 4d ago'],
    ['weekly, 14 days ago', { scheduleMode: 'weekly', lastBackupAt: ago(14 * DAY) }, 'Your content is backed up'],
    ['weekly, 16 days ago', { scheduleMode: 'weekly', lastBackupAt: ago(16 * DAY) }, 'Your last backup was Mar 4'],
    ['the later of local and remote counts', { lastBackupAt: ago(10 * DAY), latestRemoteBackupAt: ago(DAY) }, 'Your content is backed up', 'Last backup 1d ago, saved in Google Drive.'],
    ['an unreadable time is ignored', { lastBackupAt: 'soon', latestRemoteBackupAt: ago(2 * DAY) }, 'Your content is backed up', 'Last backup 2d ago, saved in Google Drive.'],
    ['59 seconds', { scheduleMode: 'manual_only', lastBackupAt: ago(59_000) }, 'Your content is backed up', 'Last backup Just now, saved in Google Drive.'],
    ['59 minutes', { scheduleMode: 'manual_only', lastBackupAt: ago(59 * MINUTE) }, 'Your content is backed up', 'Last backup 59m ago, saved in Google Drive.'],
    ['23 hours', { scheduleMode: 'manual_only', lastBackupAt: ago(23 * HOUR) }, 'Your content is backed up', 'Last backup 23h ago, saved in Google Drive.'],
    ['6 days', { scheduleMode: 'manual_only', lastBackupAt: ago(6 * DAY) }, 'Your content is backed up', 'Last backup 6d ago, saved in Google Drive.'],
    ['7 days', { scheduleMode: 'manual_only', lastBackupAt: ago(7 * DAY) }, 'Your content is backed up', 'Last backup Mar 13, saved in Google Drive.'],
    ['storage full', { pausedReason: 'quota_exceeded', lastError: 'full' }, 'Your Google Drive storage is full'],
    ['a failed run', { lastError: 'HTTP 500' }, "The last backup didn't finish", 'Reason: HTTP 500'],
    ['never backed up', { lastBackupAt: null, snapshotCount: 0 }, 'Ready for your first backup'],
    ['a run with more done than planned', { running: true, currentProgress: { operation: 'backup', stage: 'uploading', completed: 12, total: 10, percent: 40 } }, 'Uploading changed files', 'Uploading files: 10 of 10'],
    ['a run without progress', { running: true }, 'Working on your backup', 'Please keep the app open for a moment.'],
  ])('%s', async (_, change, expectedTitle, expectedDesc) => {
    mount({ byos_status: { ...healthy, ...change } });
    await waitFor(() => expect(title()).toBe(expectedTitle));
    if (expectedDesc) expect(desc()).toBe(expectedDesc);
  });

  it('moves its bar with the progress events inside a large item', async () => {
    const running = { ...healthy, running: true, currentProgress: { operation: 'backup', stage: 'syncing', completed: 0, total: 4, percent: 0 } };
    const { emit } = mount({ byos_status: running });
    const bar = await screen.findByRole('progressbar');
    expect(bar).toHaveAttribute('aria-valuenow', '0');
    act(() => emit('byos:progress', { operation: 'backup', stage: 'syncing', completed: 0, total: 4, percent: 12, itemBytes: 48 << 20, itemTotalBytes: 100 << 20 }));
    expect(screen.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '12');
  });

  it('shows a retry earlier than the schedule as the next backup and under the failure', async () => {
    const retry = new Date(2026, 2, 20, 14, 5).toISOString();
    mount({ byos_status: { ...healthy, lastError: 'HTTP 500', retryNextAt: retry } });
    await waitFor(() => expect(fact('Next backup')).toBe('Retry today at 14:05'));
    expect(screen.getByText("We'll try again today at 14:05.")).toBeInTheDocument();
    expect(fact('Items in backup')).toBe('5');
    expect(fact('Backup points')).toBe('3');
  });

  it.each<[string, Record<string, unknown>, string | null, string]>([
    ['daily after its time runs tomorrow', { scheduleMode: 'daily', dailyTime: '02:00' }, null, new Date(2026, 2, 21, 2, 0).toISOString()],
    ['daily before its time runs today', { scheduleMode: 'daily', dailyTime: '13:30' }, null, new Date(2026, 2, 20, 13, 30).toISOString()],
    ['weekly on its weekday after its time runs a week later', { scheduleMode: 'weekly', weeklyDay: 5, weeklyTime: '09:00' }, null, new Date(2026, 2, 27, 9, 0).toISOString()],
    ['weekly before its weekday', { scheduleMode: 'weekly', weeklyDay: 0, weeklyTime: '7:05' }, null, new Date(2026, 2, 22, 7, 5).toISOString()],
    ['a time without two minute digits reads as 02:00', { scheduleMode: 'daily', dailyTime: '13:5' }, null, new Date(2026, 2, 21, 2, 0).toISOString()],
    ['hours and minutes are clamped', { scheduleMode: 'daily', dailyTime: '25:70' }, null, new Date(2026, 2, 20, 23, 59).toISOString()],
    ['a retry later than the schedule waits', { scheduleMode: 'daily', dailyTime: '13:00' }, new Date(2026, 2, 20, 14, 0).toISOString(), new Date(2026, 2, 20, 13, 0).toISOString()],
  ])('next backup: %s', (_, schedule, retry, expected) => {
    const next = nextBackup({ scheduleMode: 'daily', dailyTime: '02:00', weeklyDay: 0, weeklyTime: '02:00', ...schedule }, retry, NOW);
    expect('at' in next ? next.at.toISOString() : next.kind).toBe(expected);
  });

  it('moves its clock on every minute', async () => {
    vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval'] });
    vi.setSystemTime(NOW);
    mount({ byos_status: { ...healthy, scheduleMode: 'manual_only', lastBackupAt: ago(30_000) } });
    await waitFor(() => expect(desc()).toBe('Last backup Just now, saved in Google Drive.'));
    act(() => vi.advanceTimersByTime(MINUTE));
    expect(desc()).toBe('Last backup 1m ago, saved in Google Drive.');
  });
});

describe('loading the status', () => {
  it('shows the set-up panel with its cards disabled when the first status fails', async () => {
    const { toasts } = mount({ byos_status: new Error('backup state unreadable') });
    expect(await screen.findByText('Back up your worlds and packs')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Google Drive' })).toBeDisabled();
    expect(toasts).toEqual([['error', 'Failed to fetch backup status: backup state unreadable']]);
  });

  it('shows a connect result and reads the status again', async () => {
    const { emit, toasts, calls } = mount({ byos_status: notConnected });
    await screen.findByText('Back up your worlds and packs');
    const before = calls('byos_status').length;
    act(() => emit('byos:connect-result', { success: false, message: 'Google Drive sign-in was cancelled.' }));
    expect(toasts).toEqual([['error', 'Google Drive sign-in was cancelled.']]);
    await waitFor(() => expect(calls('byos_status')).toHaveLength(before + 1));
  });
});

describe('connection actions', () => {
  it('asks a signed-out user to sign in and calls nothing', async () => {
    const { store, toasts, calls } = mount({ byos_status: notConnected }, { signedIn: false, render: false });
    await settled();
    await store.connectFromCard('google_drive');
    expect(toasts).toEqual([['error', 'Sign in to your cloud account before connecting a backup provider.']]);
    expect(calls('byos_start_connect')).toEqual([]);
  });

  it('refuses to connect or switch while a run is in progress', async () => {
    const { store, toasts, calls } = mount({ byos_status: { ...notConnected, running: true } }, { render: false });
    await settled();
    await store.connectFromCard('dropbox');
    await store.selectProvider('dropbox');
    expect(toasts.map(([, text]) => text)).toEqual([
      'A backup or restore is in progress. Wait for it to finish before switching providers.',
      'A backup or restore is in progress. Wait for it to finish before switching providers.',
    ]);
    expect(calls('byos_start_connect')).toEqual([]);
    expect(calls('settings_set')).toEqual([]);
  });

  it('shows the set-up panel with the offered providers and starts the sign-in in the browser', async () => {
    const { calls, toasts } = mount({
      byos_status: notConnected,
      byos_start_connect: { authUrl: 'http://127.0.0.1:9/auth', message: 'Opening Google Drive sign-in.', success: true },
      shell_open_external: null,
    });
    expect(await screen.findByText('Back up your worlds and packs')).toBeInTheDocument();
    for (const step of ['Connect your storage', 'Choose what to back up', 'Run your first backup']) expect(screen.getByText(step)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'OneDrive' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Google Drive' }));
    await waitFor(() => expect(calls('shell_open_external')).toEqual([{ url: 'http://127.0.0.1:9/auth' }]));
    expect(calls('byos_start_connect')).toEqual([{ provider: 'google_drive' }]);
    expect(screen.getByRole('button', { name: 'Google Drive' })).toHaveTextContent('Opening Google Drive sign-in...');
    expect(toasts).toContainEqual(['info', 'Continue sign-in with Google Drive in your browser.']);
  });

  it('turns the Dropbox card into a switch while Google Drive holds the connection', async () => {
    const status = { ...healthy, selectedProvider: 'dropbox' };
    const { calls } = mount({ byos_status: status, settings_get: { ...SETTINGS, byosProvider: 'dropbox' }, byos_switch_provider: { success: true, message: 'Switched to Dropbox.' } });
    fireEvent.click(await screen.findByRole('button', { name: 'Dropbox' }));
    const dialog = await screen.findByRole('dialog', { name: 'Switch to Dropbox' });
    const confirm = within(dialog).getByRole('button', { name: 'Switch provider' });
    expect(confirm).toHaveClass('btn--primary');
    fireEvent.click(within(dialog).getByRole('checkbox', { name: 'Also delete my Tessaline backups on Google Drive' }));
    expect(confirm).toHaveClass('btn--danger');
    fireEvent.click(confirm);
    await waitFor(() => expect(calls('byos_switch_provider')).toEqual([{ provider: 'dropbox', deleteRemote: true }]));
    expect(calls('byos_start_connect')).toEqual([]);
  });

  it('says why a disconnect failed', async () => {
    const { calls, toasts } = mount({ byos_disconnect: new Error('connection service unreachable') });
    fireEvent.click(await screen.findByRole('button', { name: 'Disconnect' }));
    const dialog = await screen.findByRole('dialog', { name: 'Disconnect Google Drive' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Disconnect' }));
    await waitFor(() => expect(toasts).toContainEqual(['error', 'Failed to disconnect provider: connection service unreachable']));
    expect(calls('byos_disconnect')).toEqual([{ deleteRemote: false }]);
  });

  it('settles a migration conflict after asking before it replaces the account connection', async () => {
    const { calls, toasts } = mount({ byos_status: { ...notConnected, connectionState: 'migration_conflict' }, byos_resolve_migration: { success: true, message: '' } });
    expect(await screen.findByText('This device has a different cloud connection. Choose which one to use.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Use account connection' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Replace account connection' }));
    const dialog = await screen.findByRole('dialog');
    expect(dialog).toHaveTextContent('Replace the connection on all devices with this device’s connection? Existing backups will be kept.');
    expect(calls('byos_resolve_migration')).toEqual([]);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Replace account connection' }));
    await waitFor(() => expect(calls('byos_resolve_migration')).toEqual([{ choice: 'replace_account' }]));
    await waitFor(() => expect(toasts).toContainEqual(['success', 'Your connection is saved securely to your account.']));
  });

  it.each<[string, string, Reply, string]>([
    ['a refused answer shows its message', 'legacy_owner_required', { success: false, message: 'Nothing to migrate.' }, 'Nothing to migrate.'],
    ['a failed call reads as the service being away', 'legacy_owner_required', new Error('timeout'), 'The connection service is unavailable. Your backups are safe; we will retry.'],
  ])('saves the device connection to the account: %s', async (_, state, reply, text) => {
    const { calls, toasts } = mount({ byos_status: { ...notConnected, connectionState: state }, byos_resolve_migration: reply });
    fireEvent.click(await screen.findByRole('button', { name: 'Save to this account' }));
    await waitFor(() => expect(calls('byos_resolve_migration')).toEqual([{ choice: 'associate' }]));
    await waitFor(() => expect(toasts).toContainEqual(['error', text]));
  });

  it('retries a pending disconnect at once with the delete choice last made', async () => {
    const { store, calls } = mount({ byos_status: { ...healthy, connectionState: 'disconnect_pending' }, byos_disconnect: { success: false, message: 'Offline.' } });
    fireEvent.click(await screen.findByRole('button', { name: 'Retry disconnect' }));
    await waitFor(() => expect(calls('byos_disconnect')).toEqual([{ deleteRemote: false }]));
    await act(() => store.disconnect(true));
    fireEvent.click(screen.getByRole('button', { name: 'Retry disconnect' }));
    await waitFor(() => expect(calls('byos_disconnect')).toEqual([{ deleteRemote: false }, { deleteRemote: true }, { deleteRemote: true }]));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('settings fields', () => {
  const writes = (calls: (command: string) => Array<Record<string, unknown>>) => calls('settings_set');

  it('writes a typed time once, on leaving the field, and only as HH:MM when it changed', async () => {
    const { store, calls } = mount();
    const input = (await screen.findByLabelText(/Daily Backup Time/)) as HTMLInputElement;
    act(() => store.setDraft('dailyTime', '7:5'));
    await act(() => store.commitTime('dailyTime'));
    fireEvent.change(input, { target: { value: '02:00' } });
    fireEvent.blur(input);
    fireEvent.change(input, { target: { value: '07:05' } });
    fireEvent.blur(input);
    fireEvent.blur(input);
    await waitFor(() => expect(writes(calls)).toEqual([{ key: 'byosDailyTime', value: '07:05' }]));
    expect(await screen.findByText('Saved')).toBeInTheDocument();
  });

  it('refuses to untick the only ticked type; development packs do not count', async () => {
    const { calls, toasts } = mount({
      settings_get: { ...SETTINGS, byosIncludeWorlds: false, byosIncludeResourcePacks: false, byosIncludeBehaviorPacks: false, byosIncludeSkins: true, byosIncludeDevPacks: true },
    });
    const skins = await screen.findByRole('checkbox', { name: 'Skins' });
    fireEvent.click(skins);
    expect(toasts).toEqual([['error', 'At least one backup category must remain selected']]);
    expect(skins).toBeChecked();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Include development packs' }));
    await waitFor(() => expect(writes(calls)).toEqual([{ key: 'byosIncludeDevPacks', value: false }]));
  });

  it.each<[string, Reply, string]>([
    ['answers false', false, 'The setting could not be saved, so the previous value is back.'],
    ['fails', new Error('disk full'), 'Error: disk full'],
  ])('puts the old value back when the write %s', async (_, reply, text) => {
    const { toasts } = mount({ settings_set: reply });
    const worlds = await screen.findByRole('checkbox', { name: 'Worlds' });
    fireEvent.click(worlds);
    await waitFor(() => expect(toasts).toEqual([['error', text]]));
    expect(worlds).toBeChecked();
  });

  it('never sends a provider outside the offered ones, and shows one read from the status as Google Drive', async () => {
    const { store, calls } = mount({ byos_status: { ...healthy, selectedProvider: 'onedrive' } }, { render: false });
    await settled();
    expect(store.getSnapshot().settings.provider).toBe('google_drive');
    expect(await store.writeSetting('provider', 'onedrive' as never)).toBe(false);
    expect(calls('settings_set')).toEqual([]);
  });

  it('writes the scope choice and says when it is not stored', async () => {
    const { toasts, calls } = mount({ settings_set: false });
    fireEvent.click(await screen.findByRole('button', { name: 'Items to back up' }));
    fireEvent.click(await screen.findByRole('option', { name: 'Back up only items I choose' }));
    await waitFor(() => expect(toasts).toEqual([['error', "The setting couldn't be saved."]]));
    expect(calls('settings_set')).toEqual([{ key: 'byosItemScope', value: 'selected' }]);
    expect(screen.getByRole('button', { name: 'Items to back up' })).toHaveTextContent('All items of the ticked types');
  });
});

describe('the item picker', () => {
  const candidates = [
    { scopeKey: 'world:w1', itemType: 'world', name: 'Castle', isDevelopment: false, iconPath: null, rootPath: '/g/minecraftWorlds/castle', sizeBytes: null },
    { scopeKey: 'resource:r1', itemType: 'resource', name: 'Ores RP', isDevelopment: false, iconPath: null, rootPath: '/g/resource_packs/ores', sizeBytes: null },
    { scopeKey: 'behavior:b1', itemType: 'behavior', name: 'Ores BP', isDevelopment: false, iconPath: null, rootPath: '/g/behavior_packs/ores', sizeBytes: null },
    { scopeKey: 'skin:s1', itemType: 'skin', name: 'Knight', isDevelopment: false, iconPath: null, rootPath: '/g/skin_packs/knight', sizeBytes: null },
  ];
  const pairs = { addons: [], addonPairs: [{ resourcePack: { path: '/g/resource_packs/ores/' }, behaviorPack: { path: '/g//behavior_packs/ores' } }] };
  const sized = (args: Record<string, unknown>) =>
    args.includeSizes ? candidates.map((c) => ({ ...c, sizeBytes: c.itemType === 'behavior' ? null : 2048 })) : candidates;

  async function openPicker(button: string) {
    fireEvent.click(await screen.findByRole('button', { name: button }));
    return screen.findByRole('dialog');
  }

  it('shows an add-on pair as one row, mixed when one pack is ticked, and a click sets both keys', async () => {
    const { calls } = mount({
      settings_get: { ...SETTINGS, byosExcludedItems: ['resource:r1', 'world:gone'], byosIncludeSkins: false },
      byos_list_backup_candidates: sized,
      addons_scan_grouped: pairs,
    });
    const dialog = await openPicker('Choose items to skip');
    const pair = await within(dialog).findByRole('checkbox', { name: 'Ores RP' });
    expect(pair).toBePartiallyChecked();
    // Skins are not ticked as a type, so the skin is not offered in skip mode.
    expect(within(dialog).queryByRole('checkbox', { name: 'Knight' })).toBeNull();
    // A size shows only when every item of the row has one.
    const castleRow = within(dialog).getByRole('checkbox', { name: 'Castle' }).closest('li') as HTMLElement;
    expect(castleRow).toHaveTextContent('2.0 KB');
    expect(pair.closest('li')).not.toHaveTextContent('KB');
    fireEvent.click(pair);
    expect(pair).toBeChecked();
    expect(within(dialog).getByText('Skipping 1 of 2')).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    // The skipped key of an item not shown stays; the scope is already "all".
    await waitFor(() => expect(calls('settings_set')).toEqual([{ key: 'byosExcludedItems', value: ['world:gone', 'resource:r1', 'behavior:b1'] }]));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('in choose mode asks for one ticked item first, then writes the list and the scope', async () => {
    const { calls } = mount({ byos_list_backup_candidates: sized, addons_scan_grouped: new Error('no library') });
    fireEvent.click(await screen.findByRole('button', { name: 'Items to back up' }));
    fireEvent.click(await screen.findByRole('option', { name: 'Back up only items I choose' }));
    const dialog = await openPicker('Choose items');
    expect(await within(dialog).findByText('Tick at least one item.')).toBeInTheDocument();
    expect(within(dialog).getByRole('button', { name: 'Save' })).toBeDisabled();
    // Without the library's pairs the two packs are rows of their own.
    fireEvent.click(within(dialog).getByRole('checkbox', { name: 'Knight' }));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() =>
      expect(calls('settings_set')).toEqual([
        { key: 'byosItemScope', value: 'selected' },
        { key: 'byosSelectedItems', value: ['skin:s1'] },
      ]),
    );
  });

  it('writes the scope after the list when the picker mode differs from it', async () => {
    const { store, calls } = mount({ settings_get: { ...SETTINGS, byosItemScope: 'selected' } }, { render: false });
    await settled();
    await store.savePicker('skip', ['world:w1']);
    expect(calls('settings_set')).toEqual([
      { key: 'byosExcludedItems', value: ['world:w1'] },
      { key: 'byosItemScope', value: 'all' },
    ]);
  });

  it('lists the items again once the library changed', async () => {
    const { calls, emit } = mount({ byos_list_backup_candidates: candidates, addons_scan_grouped: pairs });
    let dialog = await openPicker('Choose items to skip');
    await within(dialog).findByRole('checkbox', { name: 'Castle' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    dialog = await openPicker('Choose items to skip');
    await within(dialog).findByRole('checkbox', { name: 'Castle' });
    const lists = () => calls('byos_list_backup_candidates').filter((args) => args.includeSizes === false).length;
    expect(lists()).toBe(1);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    // The shell's library store drops the shared list on this event.
    const { LibraryStore } = await import('../src/stores/library');
    const library = new LibraryStore(window.api, () => '');
    library.start();
    emit('addons-updated');
    library.stop();
    dialog = await openPicker('Choose items to skip');
    await within(dialog).findByRole('checkbox', { name: 'Castle' });
    expect(lists()).toBe(2);
  });
});

describe('Backup Now', () => {
  it.each<[string, Reply, [string, string]]>([
    ['some files failed', { success: true, message: '', uploaded: 3, skipped: 0, failed: 2 }, ['warning', "Backup finished, but some files couldn't be uploaded. They'll be tried again next time."]],
    ['nothing was new', { success: true, message: '', uploaded: 0, skipped: 8, failed: 0 }, ['success', 'Nothing new to back up. Your backup is already up to date.']],
    ['it worked', { success: true, message: '', snapshotId: 's1', uploaded: 4, skipped: 0, failed: 0 }, ['success', 'Backup complete.']],
    ['it was refused', { success: false, message: 'Another operation is running.', uploaded: 0, skipped: 0, failed: 0 }, ['error', "Backup didn't run: Another operation is running."]],
    // Completed, with what was left out named: the report itself, which the card shows too.
    [
      'a file was left out',
      { success: true, message: 'Backup completed, but 1 file(s) were left out:\n- W/pipe (not a regular file)', uploaded: 1, skipped: 0, failed: 0 },
      ['warning', 'Backup completed, but 1 file(s) were left out:\n- W/pipe (not a regular file)'],
    ],
    [
      'an unreadable item was left out',
      { success: true, message: 'Backup completed, but 1 item(s) were left out:\n- C could not be read: gone', uploaded: 2, skipped: 0, failed: 1 },
      ['warning', 'Backup completed, but 1 item(s) were left out:\n- C could not be read: gone'],
    ],
  ])('%s', async (_, reply, toast) => {
    const { toasts, calls } = mount({ byos_backup_now: reply });
    fireEvent.click(await screen.findByRole('button', { name: 'Backup Now' }));
    await waitFor(() => expect(toasts).toEqual([toast]));
    expect(calls('byos_backup_now')).toHaveLength(1);
    // The status is read again after the run.
    await waitFor(() => expect(calls('byos_status').length).toBeGreaterThanOrEqual(2));
  });

  it.each<[string, ByosStatus, string]>([
    ['the storage is full', { ...healthy, pausedReason: 'quota_exceeded', lastError: 'Google Drive upload failed: HTTP 403: storageQuotaExceeded' }, "Your Google Drive storage is full\nThe last backup couldn't be saved. Free up space in Google Drive, back up fewer things, or keep fewer backup points, then try again."],
    ['the access is gone', { ...healthy, pausedReason: 'reauth_required', lastError: 'HTTP 401' }, 'Reconnect Google Drive to keep backing up\nAccess to your Google Drive account expired or was removed. Your existing backups are safe. Reconnect once and all your signed-in devices can use it again.'],
    ['the state cannot be saved', { ...healthy, lastError: 'This device could not save its backup state. Check that its data folder has free space, then try again.' }, "Backup didn't run: This device could not save its backup state. Check that its data folder has free space, then try again."],
  ])('a run that fails because %s says what the card says', async (_, after, text) => {
    const { setReply, toasts } = mount({ byos_backup_now: () => {
      setReply('byos_status', after);
      return { success: false, message: after.lastError, uploaded: 0, skipped: 0, failed: 1 };
    } });
    fireEvent.click(await screen.findByRole('button', { name: 'Backup Now' }));
    await waitFor(() => expect(toasts).toEqual([['error', text]]));
  });

  it.each<[string, Record<string, unknown>, string, [string, string]]>([
    ['the game runs', {}, 'running', ['warning', 'Close Minecraft to back up. Backing up while the game is open could save a half-written world.']],
    ['no item is chosen', { byosItemScope: 'selected' }, 'not_running', ['error', 'Choose at least one item to back up.']],
  ])('does not run while %s', async (_, settings, game, toast) => {
    const { store, toasts, calls } = mount({ settings_get: { ...SETTINGS, ...settings }, minecraft_status: game, byos_backup_now: { success: true } });
    const button = await screen.findByRole('button', { name: 'Backup Now' });
    await waitFor(() => expect(button).toBeDisabled());
    await act(() => store.backupNow());
    expect(toasts).toEqual([toast]);
    expect(calls('byos_backup_now')).toEqual([]);
  });
});
