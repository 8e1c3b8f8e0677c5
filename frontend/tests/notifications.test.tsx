import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { ToastStack } from '../src/components/ToastStack';
import { i18n } from '../src/i18n';
import { AppLayout } from '../src/shell/AppLayout';
import { runReminderCheck, showBackupFailedToast } from '../src/shell/notifications';
import { DAY_MS, majorVersionOf, pickEngagementReminder, shouldShowWhatsNew } from '../src/shell/reminders';
import { addToast, clearToasts, pushToast } from '../src/stores/toasts';
import { fakeBackend, type Reply } from './backend';

beforeEach(() => i18n.changeLanguage('en'));
afterEach(() => {
  act(() => clearToasts());
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function Path() {
  return <div data-testid="path">{useLocation().pathname}</div>;
}

describe('the notification stack', () => {
  it('stacks notifications newest last, without merging repeats, each gone after 4 s', () => {
    vi.useFakeTimers();
    fakeBackend({});
    render(<ToastStack />);
    act(() => void addToast('info', 'Saved'));
    act(() => vi.advanceTimersByTime(1000));
    act(() => void addToast('info', 'Saved'));
    act(() => void addToast('error', 'Broken'));
    expect(screen.getAllByText(/Saved|Broken/).map((n) => n.textContent)).toEqual(['Saved', 'Saved', 'Broken']);
    expect(document.querySelectorAll('.toast__progress')[0]).toHaveStyle({ animationDuration: '4000ms' });

    act(() => vi.advanceTimersByTime(3000));
    expect(screen.getAllByText(/Saved|Broken/).map((n) => n.textContent)).toEqual(['Saved', 'Broken']);
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByText(/Saved|Broken/)).toBeNull();
  });

  it('runs the bar of a notification without a time-out of its own over 4 s, and keeps the notification', () => {
    vi.useFakeTimers();
    fakeBackend({});
    render(<ToastStack />);
    act(() => void pushToast('success', 'Cloud sync is on'));
    expect(document.querySelector('.toast__progress')).toHaveStyle({ animationDuration: '4000ms' });
    act(() => vi.advanceTimersByTime(60_000));
    expect(screen.getByText('Cloud sync is on')).toBeInTheDocument();
  });

  it('keeps a failed-backup notice 12 s and lets its action open the backup settings', () => {
    vi.useFakeTimers();
    fakeBackend({});
    const navigate = vi.fn();
    render(<ToastStack />);
    act(() => void showBackupFailedToast({ message: 'Upload timed out.', provider: 'dropbox', pausedReason: 'sync_error' }, navigate));
    expect(screen.getByText('Cloud backup failed')).toBeInTheDocument();
    expect(screen.getByText(/^A scheduled backup failed: Upload timed out\. We'll retry/)).toBeInTheDocument();
    expect(document.querySelector('.toast__progress')).toHaveStyle({ animationDuration: '12000ms' });
    act(() => vi.advanceTimersByTime(11_999));
    expect(screen.getByText('Cloud backup failed')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Open backup settings' }));
    expect(navigate).toHaveBeenCalledWith('/settings', { state: { tab: 'cloud' } });
    expect(screen.queryByText('Cloud backup failed')).toBeNull();
  });

  it.each([
    [{ provider: 'dropbox', pausedReason: 'reauth_required' }, 'Your Dropbox connection expired'],
    [{ provider: 'google_drive', pausedReason: 'quota_exceeded' }, 'Your Google Drive storage is full'],
    [{ pausedReason: 'quota_exceeded', message: 'Quota.' }, 'A scheduled backup failed: Quota.'],
  ])('words a backup failure by its cause: %o', (report, text) => {
    fakeBackend({});
    render(<ToastStack />);
    act(() => void showBackupFailedToast(report, vi.fn()));
    expect(document.querySelector('.toast-reminder__body')!.textContent).toContain(text);
  });
});

describe('engagement reminders', () => {
  const NOW = Date.parse('2026-05-10T12:00:00.000Z');
  const ago = (days: number) => new Date(NOW - days * DAY_MS).toISOString();
  const seen = { engagementReminderFirstSeenAt: ago(60) };

  it.each<[string, boolean, boolean, Record<string, unknown>, string | null]>([
    ['nothing before the first-seen time is a minute old', false, true, { engagementReminderFirstSeenAt: new Date(NOW - 59_000).toISOString() }, null],
    ['nothing without a first-seen time', false, true, {}, null],
    ['sign-in first when signed out', false, true, seen, 'sign_in'],
    ['feedback, signed in, last reminder 3 days ago, feedback 31 days ago', true, true, { ...seen, engagementReminderLastShownAt: ago(3), engagementReminderFeedbackLastShownAt: ago(31) }, 'feedback'],
    ['the same a day after the last reminder: nothing', true, true, { ...seen, engagementReminderLastShownAt: ago(1), engagementReminderFeedbackLastShownAt: ago(31) }, null],
    ['the community chat when feedback is not possible', true, false, seen, 'discord'],
    ['never the chat again once its link was followed', true, false, { ...seen, engagementReminderDiscordClickedAt: ago(100) }, null],
    ['the chat every 15 days at most', true, false, { ...seen, engagementReminderDiscordLastShownAt: ago(14) }, null],
    ['an unreadable stamp counts as none', false, false, { ...seen, engagementReminderLastShownAt: 'yesterday', engagementReminderSignInLastShownAt: '' }, 'sign_in'],
  ])('%s', (_, authenticated, canSubmit, settings, expected) => {
    expect(pickEngagementReminder(NOW, authenticated, canSubmit, settings)).toBe(expected);
  });

  it('stores the first-seen time on the first check and shows nothing yet', async () => {
    const backend = fakeBackend({ settings_get: {}, settings_set: true, auth_get_state: { authenticated: false }, feedback_get_status: { canSubmit: true } });
    await expect(runReminderCheck(vi.fn(), () => NOW)).resolves.toBeNull();
    expect(backend.calls.filter((c) => c.command === 'settings_set').map((c) => c.args)).toEqual([
      { key: 'engagementReminderFirstSeenAt', value: new Date(NOW).toISOString() },
    ]);
  });

  it('shows a due reminder for 12 s and stamps both keys with one time', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const backend = fakeBackend({ settings_get: seen, settings_set: true, auth_get_state: { authenticated: true }, feedback_get_status: new Error('offline') });
    const navigate = vi.fn();
    render(<ToastStack />);
    await act(async () => void (await runReminderCheck(navigate, () => NOW)));
    expect(screen.getByText('Discord Community')).toBeInTheDocument();
    expect(document.querySelector('.toast__progress')).toHaveStyle({ animationDuration: '12000ms' });
    const stamps = backend.calls.filter((c) => c.command === 'settings_set').map((c) => c.args);
    expect(stamps.map((s) => s.key)).toEqual(['engagementReminderLastShownAt', 'engagementReminderDiscordLastShownAt']);
    expect(stamps[0].value).toBe(stamps[1].value);
  });
});

describe("the What's-new dialog", () => {
  it.each<[unknown, boolean]>([
    [undefined, true],
    ['  ', true],
    ['1.9.4', true],
    ['2.0.0', false],
    ['2.9', false],
    ['beta', true],
    [2, true],
  ])('last seen %o → %s', (lastSeen, shown) => {
    expect(shouldShowWhatsNew('2.2.1', lastSeen)).toBe(shown);
  });

  it('never opens for a build without a leading number, and reads only a number followed by a point or the end', () => {
    expect(shouldShowWhatsNew('dev-build', undefined)).toBe(false);
    expect([majorVersionOf(' 12.1 '), majorVersionOf('3'), majorVersionOf('3a.1'), majorVersionOf(null)]).toEqual([12, 3, null, null]);
  });
});

describe('notifications of the shell', () => {
  function renderShell(replies: Record<string, Reply>) {
    const backend = fakeBackend(replies);
    render(
      <MemoryRouter initialEntries={['/install']}>
        <AppLayout />
        <Path />
      </MemoryRouter>,
    );
    return backend;
  }

  it('announces cloud sync after a sign-in, not before the first account answer', async () => {
    let answer!: (value: unknown) => void;
    const backend = renderShell({ settings_get: { lastSeenChangelogVersion: '2.2.1' }, auth_get_state: () => new Promise((r) => (answer = r)) });
    act(() => backend.emit('auth:state-changed', { authenticated: true }));
    expect(screen.queryByText('Cloud Sync feature is now enabled.')).toBeNull();
    await act(async () => answer({ authenticated: true }));
    act(() => backend.emit('auth:state-changed', { authenticated: false }));
    act(() => backend.emit('auth:state-changed', { authenticated: true }));
    expect(screen.getByText('Cloud Sync feature is now enabled.')).toBeInTheDocument();
    expect(document.querySelector('.toast__progress')).toHaveStyle({ animationDuration: '12000ms' });
    fireEvent.click(screen.getByRole('button', { name: 'Control sync settings' }));
    expect(screen.getByTestId('path')).toHaveTextContent('/settings');
    expect(screen.queryByText('Cloud Sync feature is now enabled.')).toBeNull();
  });

  it('lets the cloud sync notice go by itself like the other notices of the shell', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const backend = renderShell({ settings_get: { lastSeenChangelogVersion: '2.2.1' }, auth_get_state: { authenticated: false } });
    await act(async () => undefined);
    act(() => backend.emit('auth:state-changed', { authenticated: true }));
    expect(screen.getByText('Cloud Sync feature is now enabled.')).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(12_000));
    expect(screen.queryByText('Cloud Sync feature is now enabled.')).toBeNull();
  });

  it("opens What's new 2.5 s after start for an older major version, and stores the version", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const backend = renderShell({ settings_get: { lastSeenChangelogVersion: '1.9.4' }, settings_set: true });
    await act(async () => undefined); // the settings answer
    await act(async () => vi.advanceTimersByTime(2400));
    expect(screen.queryByRole('dialog')).toBeNull();
    await act(async () => vi.advanceTimersByTime(200));
    const dialog = screen.getByRole('dialog', { name: /What's new in Tessaline 2/ });
    expect(backend.calls.find((c) => c.command === 'settings_set')?.args).toEqual({ key: 'lastSeenChangelogVersion', value: '2.2.1' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('a scheduled backup failure reported by the back end shows its notice', async () => {
    const backend = renderShell({ settings_get: { lastSeenChangelogVersion: '2.2.1' } });
    act(() => backend.emit('byos:backup-failed', { message: 'No space.', provider: 'google_drive', pausedReason: 'quota_exceeded' }));
    expect(await screen.findByText('Cloud backup failed')).toBeInTheDocument();
    expect(screen.getByText(/Your Google Drive storage is full, so the scheduled backup couldn't be saved/)).toBeInTheDocument();
  });
});
