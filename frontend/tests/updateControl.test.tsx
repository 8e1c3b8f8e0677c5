import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { i18n } from '../src/i18n';
import { LINKS } from '../src/lib/links';
import { INITIAL_GENERAL } from '../src/pages/Settings/model';
import { UpdatesTab } from '../src/pages/Settings/tabs/UpdatesTab';
import { TitleBar } from '../src/shell/TitleBar';
import { JUST_UPDATED_MS } from '../src/shell/updateControl';
import { fakeBackend, type Reply } from './backend';

// The title bar, and with `settings` the Updates tab of Settings beside it. `commands` leaves out
// the one status question of the mount.
function renderTitleBar(replies: Record<string, Reply> = {}, settings = false) {
  const backend = fakeBackend({ shell_open_external: null, updater_status: { status: 'idle' }, ...replies });
  render(
    <MemoryRouter>
      <TitleBar byosStatus={null} />
      {settings ? (
        <UpdatesTab general={{ ...INITIAL_GENERAL }} loading={false} writeGeneral={vi.fn()} setGeneral={vi.fn()} addToast={vi.fn()} />
      ) : null}
    </MemoryRouter>,
  );
  return { ...backend, commands: () => backend.commands().filter((c) => c !== 'updater_status') };
}

const control = () => document.querySelector('.titlebar__updater') as HTMLElement;
const statusText = () => document.querySelector('.titlebar__status') as HTMLElement;
const button = () => document.querySelector('.titlebar__updater > .titlebar__update-btn') as HTMLButtonElement;
const opened = (calls: Array<{ command: string; args: Record<string, unknown> }>) =>
  calls.filter((c) => c.command === 'shell_open_external').map((c) => c.args.url);

beforeEach(async () => {
  await i18n.changeLanguage('en');
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('title bar update control', () => {
  it('asks once for the status when it mounts: an update downloaded before the page loaded shows', async () => {
    const { calls } = renderTitleBar({ updater_status: { status: 'downloaded', version: '2.3.0' } });
    expect(await screen.findByText('Ready to install v2.3.0')).toBe(statusText());
    expect(button()).toHaveTextContent('Restart to install');
    expect(control()).toHaveClass('update-ready');
    expect(calls.filter((c) => c.command === 'updater_status')).toHaveLength(1);
  });

  it('an event or a click before the answer is newer than the answer', async () => {
    let answer: (value: unknown) => void = () => undefined;
    const { emit } = renderTitleBar({ updater_status: () => new Promise((resolve) => (answer = resolve)) });
    act(() => emit('updater:status', { status: 'downloaded', version: '2.3.0' }));
    await act(async () => answer({ status: 'not-available', version: '2.2.1' }));
    expect(statusText()).toHaveTextContent('Ready to install v2.3.0');

    cleanup();
    const later = renderTitleBar({ updater_status: () => new Promise((resolve) => (answer = resolve)), updater_check: null });
    fireEvent.click(button());
    await act(async () => answer({ status: 'available', version: '2.3.0' }));
    expect(statusText()).toHaveTextContent('Checking for updates…');
    expect(later.commands()).toEqual(['updater_check']);
  });

  it('an unanswered status question leaves "Up to date" and a working check', async () => {
    const { commands } = renderTitleBar({ updater_status: new Error('Updater unavailable'), updater_check: null });
    await act(async () => undefined);
    expect(statusText()).toHaveTextContent('Up to date');
    fireEvent.click(button());
    expect(commands()).toEqual(['updater_check']);
    await act(async () => undefined);
  });

  it('Settings → Updates shows the same state and acts on it like the title bar', async () => {
    const { emit, calls, commands } = renderTitleBar({ updater_status: { status: 'downloaded', version: '2.3.0' }, updater_check: null }, true);
    const settingsButton = () => document.querySelector('.settings-updates__action') as HTMLButtonElement;
    await screen.findByText('Ready to install v2.3.0', { selector: '.settings-updates__status' });
    expect(statusText()).toHaveTextContent('Ready to install v2.3.0');
    expect(settingsButton()).toHaveTextContent('Restart to install');
    expect(calls.filter((c) => c.command === 'updater_status')).toHaveLength(1);

    act(() => emit('updater:status', { status: 'not-available', version: '2.2.1' }));
    fireEvent.click(settingsButton());
    expect(commands()).toEqual(['updater_check']);
    expect(statusText()).toHaveTextContent('Checking for updates…');
    expect(button()).toBeDisabled();
    expect(settingsButton()).toBeDisabled();
    await act(async () => undefined);
  });

  it('shows each status with its button and style class', () => {
    const { emit } = renderTitleBar();
    expect(statusText()).toHaveTextContent('Up to date');
    expect(button()).toHaveTextContent('Check for updates');

    const cases: Array<[unknown, string, string, string]> = [
      [{ status: 'checking' }, 'Checking for updates…', 'Check for updates', 'checking'],
      [{ status: 'available', version: '2.3.0', releaseNotes: 'n' }, 'Update available (v2.3.0)', 'Download update', 'update-available'],
      [{ status: 'available' }, 'Update available (v)', 'Download update', 'update-available'],
      [{ status: 'downloading' }, 'Downloading 0%', 'Downloading 0%', 'downloading'],
      [{ status: 'downloaded', version: '2.3.0' }, 'Ready to install v2.3.0', 'Restart to install', 'update-ready'],
      [{ status: 'not-available', version: '2.2.1' }, 'Up to date', 'Check for updates', ''],
      [{ status: 'idle' }, 'Up to date', 'Check for updates', ''],
    ];
    for (const [payload, text, label, cls] of cases) {
      act(() => emit('updater:status', payload));
      expect(statusText()).toHaveTextContent(text);
      expect(button()).toHaveTextContent(label);
      expect(control().className.trim()).toBe(cls ? `titlebar__updater ${cls}` : 'titlebar__updater');
    }
  });

  it('"update-pending" shows the completed update for 120 s, then up to date', () => {
    vi.useFakeTimers();
    const { emit } = renderTitleBar();
    act(() => emit('updater:status', { status: 'update-pending', version: '2.2.1' }));
    expect(statusText()).toHaveTextContent('Update complete!');
    expect(button()).toHaveTextContent('View Changelog');
    expect(button()).toBeEnabled();
    expect(statusText()).not.toHaveAttribute('role', 'button');
    expect(control()).toHaveClass('update-pending');

    act(() => vi.advanceTimersByTime(JUST_UPDATED_MS - 1));
    expect(statusText()).toHaveTextContent('Update complete!');
    act(() => vi.advanceTimersByTime(1));
    expect(statusText()).toHaveTextContent('Up to date');
    expect(button()).toHaveTextContent('Check for updates');
    expect(control()).not.toHaveClass('update-pending');
  });

  it('a second "update-pending" restarts the 120 s', () => {
    vi.useFakeTimers();
    const { emit } = renderTitleBar();
    act(() => emit('updater:status', { status: 'update-pending', version: '2.2.1' }));
    act(() => vi.advanceTimersByTime(100_000));
    act(() => emit('updater:status', { status: 'update-pending', version: '2.2.1' }));
    act(() => vi.advanceTimersByTime(100_000));
    expect(statusText()).toHaveTextContent('Update complete!');
    act(() => vi.advanceTimersByTime(20_000));
    expect(statusText()).toHaveTextContent('Up to date');
  });

  it('a click while just updated opens the changelog and shows up to date at once', async () => {
    vi.useFakeTimers();
    const { emit, calls, commands } = renderTitleBar();
    act(() => emit('updater:status', { status: 'update-pending', version: '2.2.1' }));
    fireEvent.click(button());
    expect(opened(calls)).toEqual([LINKS.changelog]);
    expect(statusText()).toHaveTextContent('Up to date');
    expect(button()).toHaveTextContent('Check for updates');
    // The cancelled timer does nothing later.
    act(() => emit('updater:status', { status: 'available', version: '2.3.0' }));
    act(() => vi.advanceTimersByTime(JUST_UPDATED_MS));
    expect(statusText()).toHaveTextContent('Update available (v2.3.0)');
    expect(commands()).not.toContain('updater_check');
  });

  it('two quick clicks on "Check for updates" run one check', async () => {
    let finish: (value: unknown) => void = () => undefined;
    const { commands } = renderTitleBar({ updater_check: () => new Promise((resolve) => (finish = resolve)) });
    fireEvent.click(button());
    fireEvent.click(button());
    fireEvent.click(statusText());
    expect(statusText()).toHaveTextContent('Checking for updates…');
    expect(button()).toBeDisabled();
    expect(commands().filter((c) => c === 'updater_check')).toHaveLength(1);
    await act(async () => finish(null));
  });

  it('while a command runs, a new status shows the control inactive; once it returns, a click acts on that status', async () => {
    let finish: (value: unknown) => void = () => undefined;
    const { emit, commands } = renderTitleBar({ updater_check: () => new Promise((resolve) => (finish = resolve)), updater_install: true });
    fireEvent.click(button());
    // The check finds a release fetched earlier: its news comes before the check's own answer.
    act(() => emit('updater:status', { status: 'available', version: '2.3.0' }));
    act(() => emit('updater:status', { status: 'downloaded', version: '2.3.0' }));
    expect(statusText()).toHaveTextContent('Ready to install v2.3.0');
    expect(button()).toHaveTextContent('Restart to install');
    expect(button()).toBeDisabled();
    expect(statusText()).not.toHaveAttribute('role', 'button');
    fireEvent.click(button());
    fireEvent.click(statusText());
    expect(commands()).toEqual(['updater_check']);

    await act(async () => finish(null));
    expect(button()).toBeEnabled();
    fireEvent.click(button());
    fireEvent.click(screen.getByRole('button', { name: 'Install now' }));
    expect(commands()).toEqual(['updater_check', 'updater_install']);
    expect(button()).toBeDisabled();
    await act(async () => undefined);
  });

  it('asks before it installs, with the release notes: later keeps the update, now installs it', async () => {
    const { emit, commands } = renderTitleBar({ updater_install: true });
    act(() => emit('updater:status', { status: 'available', version: '2.3.0', releaseNotes: 'Faster installs\nA new skin editor' }));
    act(() => emit('updater:status', { status: 'downloaded', version: '2.3.0' }));
    // The keyboard's way in, which used to restart at once.
    fireEvent.keyDown(statusText(), { key: 'Enter' });
    const dialog = screen.getByRole('dialog', { name: 'Install Tessaline v2.3.0?' });
    expect(dialog).toHaveTextContent('Faster installs');
    expect(dialog).toHaveTextContent('A new skin editor');
    expect(dialog).toHaveTextContent('If you choose Later, the update is installed when you close Tessaline.');
    expect(commands()).toEqual([]);

    fireEvent.click(screen.getByRole('button', { name: 'Later' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(statusText()).toHaveTextContent('Ready to install v2.3.0');
    expect(commands()).toEqual([]);

    fireEvent.click(button());
    fireEvent.click(screen.getByRole('button', { name: 'Install now' }));
    expect(commands()).toEqual(['updater_install']);
    expect(screen.getByRole('button', { name: 'Installing…' })).toBeDisabled();
    await act(async () => undefined);
  });

  it('without notes it points to them; a status that is no longer "downloaded" ends the question', async () => {
    const { emit, calls, commands } = renderTitleBar();
    act(() => emit('updater:status', { status: 'downloaded', version: '2.3.0' }));
    fireEvent.click(button());
    const dialog = screen.getByRole('dialog');
    expect(dialog).toHaveTextContent('The notes for this release are on the website.');
    fireEvent.click(screen.getByRole('button', { name: 'View Changelog' }));
    expect(opened(calls)).toEqual([LINKS.changelog]);
    act(() => emit('updater:status', { status: 'checking' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(commands()).toEqual(['shell_open_external']);
  });

  it('runs download from "available" and install from "downloaded"', async () => {
    const { emit, commands } = renderTitleBar({ updater_download: null, updater_install: true });
    act(() => emit('updater:status', { status: 'available', version: '2.3.0' }));
    fireEvent.click(statusText());
    expect(statusText()).toHaveTextContent('Downloading 0%');
    expect(commands()).toContain('updater_download');
    await act(async () => undefined);

    act(() => emit('updater:status', { status: 'downloaded', version: '2.3.0' }));
    fireEvent.click(button());
    fireEvent.click(screen.getByRole('button', { name: 'Install now' }));
    expect(commands()).toContain('updater_install');
    await act(async () => undefined);
  });

  it('a failed install of a named release offers to download it again, a failed check only to check', async () => {
    const { emit, commands } = renderTitleBar({ updater_download: null, updater_check: null });
    act(() => emit('updater:status', { status: 'error', error: 'Could not reach the release host' }));
    expect(button()).toHaveTextContent('Check for updates');

    act(() => emit('updater:status', { status: 'error', version: '2.3.0', error: 'This update could not be installed: disk full' }));
    expect(statusText()).toHaveTextContent('Update failed');
    expect(statusText()).toHaveAttribute('title', 'This update could not be installed: disk full');
    expect(screen.getByRole('alert')).toBeInTheDocument();
    expect(button()).toHaveTextContent('Download again');
    fireEvent.click(button());
    expect(statusText()).toHaveTextContent('Downloading 0%');
    expect(commands()).toEqual(['updater_download']);
    await act(async () => undefined);
  });

  it('a failed command shows nothing of its own and frees the control', async () => {
    const { commands } = renderTitleBar({ updater_check: new Error('Updater unavailable') });
    fireEvent.click(button());
    await act(async () => undefined);
    // Only the back end's status event changes the text.
    expect(statusText()).toHaveTextContent('Checking for updates…');
    expect(document.querySelector('.update-popover')).toBeNull();
    expect(commands()).toEqual(['updater_check']);
  });

  it('at 42.6 % shows 43 beside a button at 0, both inactive', () => {
    const { emit, commands } = renderTitleBar();
    act(() => emit('updater:status', { status: 'downloading', progress: 42.6 }));
    expect(statusText()).toHaveTextContent('Downloading 43%');
    expect(button()).toHaveTextContent('Downloading 0%');
    expect(button()).toBeDisabled();
    expect(statusText()).not.toHaveAttribute('role', 'button');
    fireEvent.click(statusText());
    fireEvent.click(button());
    expect(commands()).toEqual([]);
  });

  it('an error shows its text as tooltip and the banner; "Dismiss" holds until another status', () => {
    const { emit, calls } = renderTitleBar();
    act(() => emit('updater:status', { status: 'error', error: 'Pending update file is empty' }));
    expect(statusText()).toHaveTextContent('Update failed');
    expect(statusText()).toHaveAttribute('title', 'Pending update file is empty');
    expect(control()).toHaveClass('update-error');
    expect(screen.getByRole('alert')).toHaveTextContent(/couldn't check for or install updates/);

    fireEvent.click(screen.getByRole('button', { name: 'Open website' }));
    expect(opened(calls)).toEqual([LINKS.website]);

    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(screen.queryByRole('alert')).toBeNull();
    act(() => emit('updater:status', { status: 'error', error: 'again' }));
    act(() => emit('updater:status', { status: 'error', error: 'and again' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(statusText()).toHaveAttribute('title', 'and again');

    act(() => emit('updater:status', { status: 'checking' }));
    expect(statusText()).not.toHaveAttribute('title');
    act(() => emit('updater:status', { status: 'error', error: 'once more' }));
    expect(screen.getByRole('alert')).toBeInTheDocument();
  });
});
