import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { i18n } from '../src/i18n';
import { AppLayout } from '../src/shell/AppLayout';
import { BackupStore, backupAttention, classifyBackupHealth, type ByosStatus } from '../src/stores/backup';
import { clearToasts } from '../src/stores/toasts';
import { fakeBackend, type Reply } from './backend';

const DAY = 86_400_000;
const NOW = Date.parse('2026-03-20T12:00:00.000Z');
const ago = (days: number) => new Date(NOW - days * DAY).toISOString();

// Signed in, backups on, connected to Google Drive, backed up an hour ago.
const healthy: ByosStatus = {
  supabaseAuthenticated: true,
  enabled: true,
  selectedProvider: 'google_drive',
  connections: { google_drive: { connected: true }, dropbox: { connected: false } },
  scheduleMode: 'daily',
  lastBackupAt: ago(1 / 24),
  snapshotCount: 3,
};

describe('backup health, first match wins', () => {
  it.each<[string, Partial<ByosStatus>, string]>([
    ['running beats everything', { running: true, pausedReason: 'reauth_required', lastError: 'x' }, 'running'],
    ['a connection to renew', { connectionState: 'reconnect_required', enabled: false }, 'reconnect'],
    ['paused for sign-in', { pausedReason: 'reauth_required', connections: {} }, 'reconnect'],
    ['the chosen provider is not connected', { selectedProvider: 'dropbox', lastError: 'x' }, 'notConnected'],
    ['backups off', { enabled: false, pausedReason: 'quota_exceeded' }, 'off'],
    ['storage full', { pausedReason: 'quota_exceeded', restoreSuggestionPending: true }, 'quota'],
    ['backups waiting to be restored', { restoreSuggestionPending: true, lastError: 'x' }, 'restoreAvailable'],
    ['the last run failed', { lastError: 'timeout', lastBackupAt: ago(40) }, 'failing'],
    ['never backed up', { lastBackupAt: null, latestRemoteBackupAt: 'not a date', snapshotCount: 0 }, 'firstBackup'],
    ['daily, 4 days old', { lastBackupAt: ago(4) }, 'stale'],
    ['daily, 3 days old', { lastBackupAt: ago(3) }, 'protected'],
    ['weekly, 16 days old', { scheduleMode: 'weekly', lastBackupAt: ago(16) }, 'stale'],
    ['weekly, 14 days old', { scheduleMode: 'weekly', lastBackupAt: ago(14) }, 'protected'],
    ['start-up only, 15 days old', { scheduleMode: 'startup_only', lastBackupAt: ago(15) }, 'stale'],
    ['manual, 29 days old', { scheduleMode: 'manual_only', lastBackupAt: ago(29) }, 'protected'],
    ['manual, 31 days old', { scheduleMode: 'manual_only', lastBackupAt: ago(31) }, 'stale'],
    ['the newer of local and remote counts', { lastBackupAt: ago(10), latestRemoteBackupAt: ago(1) }, 'protected'],
    ['no time but snapshots exist', { lastBackupAt: null, snapshotCount: 2 }, 'protected'],
  ])('%s', (_, change, kind) => {
    expect(classifyBackupHealth({ ...healthy, ...change }, NOW)).toBe(kind);
  });

  it('asks for attention only of a signed-in user with backups on, and only for what must be fixed', () => {
    expect(backupAttention({ ...healthy, lastError: 'timeout' }, NOW)).toEqual({ kind: 'failing', provider: 'google_drive' });
    expect(backupAttention({ ...healthy, pausedReason: 'quota_exceeded' }, NOW)).toEqual({ kind: 'quota', provider: 'google_drive' });
    expect(backupAttention({ ...healthy, supabaseAuthenticated: false, lastError: 'timeout' }, NOW)).toBeNull();
    expect(backupAttention({ ...healthy, enabled: false, pausedReason: 'reauth_required' }, NOW)).toBeNull();
    expect(backupAttention({ ...healthy, lastBackupAt: ago(4) }, NOW)).toBeNull(); // stale is shown, not alarmed
    expect(backupAttention({ ...healthy, selectedProvider: 'dropbox' }, NOW)).toBeNull();
  });
});

describe('the restore prompt', () => {
  const offer: ByosStatus = { supabaseAuthenticated: true, onboardingPromptPending: true, onboardingPromptProvider: 'dropbox', connections: { dropbox: { connected: false } } };

  it('is offered by the first read and by events, and withdrawn only by an event', async () => {
    const backend = fakeBackend({ byos_status: offer });
    const store = new BackupStore(backend.api);
    store.start();
    await act(async () => undefined);
    expect(store.getSnapshot().restorePrompt).toBe('dropbox');

    backend.emit('byos:status-changed', { ...offer, onboardingPromptProvider: null });
    expect(store.getSnapshot().restorePrompt).toBe('dropbox'); // pending without a provider: unchanged
    backend.emit('byos:status-changed', { ...offer, connections: { dropbox: { connected: true } } });
    expect(store.getSnapshot().restorePrompt).toBe('dropbox'); // connected: unchanged
    backend.emit('byos:status-changed', { ...offer, onboardingPromptPending: false });
    expect(store.getSnapshot().restorePrompt).toBeNull();
    backend.emit('byos:status-changed', { ...offer, supabaseAuthenticated: false });
    expect(store.getSnapshot().restorePrompt).toBeNull();
    store.stop();
  });
});

function Path() {
  return <div data-testid="path">{useLocation().pathname}</div>;
}

function renderShell(replies: Record<string, Reply>) {
  const backend = fakeBackend(replies);
  render(
    <MemoryRouter initialEntries={['/']}>
      <AppLayout />
      <Path />
    </MemoryRouter>,
  );
  return backend;
}

describe('attention in the shell', () => {
  beforeEach(async () => {
    await i18n.changeLanguage('en');
  });
  afterEach(() => {
    act(() => clearToasts());
    vi.restoreAllMocks();
  });

  it('drives the sidebar mark and the Dashboard banner from the backup status', async () => {
    const backend = renderShell({ byos_status: { ...healthy, lastError: 'Upload timed out' }, settings_get: { lastSeenChangelogVersion: '2.2.1' } });
    const banner = await screen.findByRole('alert');
    expect(banner).toHaveTextContent("The last backup didn't finish");
    expect(banner).toHaveTextContent('Your content may not be backed up until this is fixed.');
    expect(within(document.querySelector('.sidebar')!).getByRole('status', { name: 'Cloud Backup needs attention' })).toBeInTheDocument();

    act(() => backend.emit('byos:status-changed', { ...healthy, pausedReason: 'quota_exceeded', selectedProvider: 'google_drive' }));
    expect(screen.getByRole('alert')).toHaveTextContent('Your Google Drive storage is full');

    act(() => backend.emit('byos:status-changed', healthy));
    expect(document.querySelector('.byos-attention-banner')).toBeNull();
    expect(document.querySelector('.sidebar__link-dot')).toBeNull();

    act(() => backend.emit('byos:status-changed', { ...healthy, connectionState: 'reconnect_required' }));
    expect(screen.getByRole('alert')).toHaveTextContent('Reconnect Google Drive to keep backing up');
    fireEvent.click(within(screen.getByRole('alert')).getByRole('button', { name: 'Open backup settings' }));
    expect(screen.getByTestId('path')).toHaveTextContent('/settings');
  });
});

describe('the restore prompt dialog', () => {
  const offer: ByosStatus = { supabaseAuthenticated: true, onboardingPromptPending: true, onboardingPromptProvider: 'dropbox', connections: { dropbox: { connected: false } } };

  beforeEach(async () => {
    await i18n.changeLanguage('en');
    localStorage.clear();
  });
  afterEach(() => {
    act(() => clearToasts());
    vi.restoreAllMocks();
  });

  it('connects the provider, keeps the dialog on a failed result, and opens recovery on success', async () => {
    const backend = renderShell({
      settings_get: { lastSeenChangelogVersion: '2.2.1' },
      settings_set: true,
      byos_status: offer,
      byos_start_connect: { success: true, authUrl: 'https://www.dropbox.com/oauth2/authorize?x=1', message: '' },
      shell_open_external: null,
    });
    const dialog = await screen.findByRole('dialog', { name: 'Restore your cloud backups on this device' });
    expect(within(dialog).getByText('Dropbox', { selector: 'strong' })).toBeInTheDocument();
    const restore = within(dialog).getByRole('button', { name: 'Restore from Dropbox' });

    await act(async () => void fireEvent.click(restore));
    expect(backend.calls.filter((c) => c.command !== 'settings_get' && c.command !== 'byos_status').map((c) => [c.command, c.args])).toEqual(
      expect.arrayContaining([
        ['settings_set', { key: 'byosEnabled', value: true }],
        ['settings_set', { key: 'byosProvider', value: 'dropbox' }],
        ['byos_start_connect', { provider: 'dropbox' }],
        ['shell_open_external', { url: 'https://www.dropbox.com/oauth2/authorize?x=1' }],
      ]),
    );
    expect(within(dialog).getByRole('button', { name: 'Opening Dropbox sign-in...' })).toBeDisabled();

    // A connection check withdraws the prompt and the account's settings offer it again while the
    // sign-in is open in the browser: the prompt shown again still waits for it.
    act(() => backend.emit('byos:status-changed', { ...offer, onboardingPromptPending: false, onboardingPromptProvider: null }));
    expect(screen.queryByRole('dialog', { name: 'Restore your cloud backups on this device' })).toBeNull();
    act(() => backend.emit('byos:status-changed', offer));
    const shownAgain = screen.getByRole('dialog', { name: 'Restore your cloud backups on this device' });
    expect(within(shownAgain).getByRole('button', { name: 'Opening Dropbox sign-in...' })).toBeDisabled();

    act(() => backend.emit('byos:connect-result', { success: false, message: 'The sign-in was cancelled.' }));
    expect(await screen.findByText('The sign-in was cancelled.')).toBeInTheDocument();
    expect(within(shownAgain).getByRole('button', { name: 'Restore from Dropbox' })).toBeEnabled();

    await act(async () => void fireEvent.click(within(shownAgain).getByRole('button', { name: 'Restore from Dropbox' })));
    act(() => backend.emit('byos:connect-result', { success: true, message: 'Dropbox connected to your account.' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Restore your cloud backups on this device' })).toBeNull());
    expect(screen.getByTestId('path')).toHaveTextContent('/settings');
    expect(localStorage.getItem('settings:last-tab')).toBe('cloud');
    expect(await screen.findByRole('tab', { name: 'Cloud', selected: true })).toBeInTheDocument();
  });

  it('"No, never" withdraws the prompt for good', async () => {
    const backend = renderShell({ settings_get: { lastSeenChangelogVersion: '2.2.1' }, byos_status: offer, byos_dismiss_onboarding_forever: null });
    const dialog = await screen.findByRole('dialog', { name: 'Restore your cloud backups on this device' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'No, never' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(backend.commands()).toContain('byos_dismiss_onboarding_forever');
  });
});
