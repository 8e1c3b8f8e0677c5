import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { i18n } from '../src/i18n';
import { LanguageProvider } from '../src/i18n/LanguageProvider';
import { AppLayout } from '../src/shell/AppLayout';
import { skinEditorPreferences } from '../src/stores/skinEditorPreferences';
import { INSTALL_HISTORY_KEY, getInstallHistory, reloadInstallHistory } from '../src/stores/installHistory';
import { clearToasts } from '../src/stores/toasts';
import { fakeBackend, type Reply } from './backend';

const STORED = {
  minecraftPath: '',
  minecraftPathOverrides: [],
  theme: 'dark',
  uiThemeVariant: 'bedrock',
  uiThemeAccent: 'green',
  uiThemeAccentClassic: 'purple',
  uiThemeAccentWorkshop: 'brown',
  uiScale: 100,
  emberCompanion: true,
  language: 'en',
  deleteSourceAfterInstall: false,
  downgradeBehavior: 'ask',
  installHistoryLimit: 50,
  autoDownloadUpdates: true,
  cloudSyncEnabled: true,
  cloudSyncProfiles: true,
  cloudSyncPacks: true,
  cloudSyncTrigger: 'modification',
  skinEditorDefaultView: '2d',
  lastSeenChangelogVersion: '2.2.1',
};

function renderSettings(replies: Record<string, Reply>, entry: string | { pathname: string; state?: unknown } = '/settings') {
  const backend = fakeBackend({
    settings_get: STORED,
    auth_get_state: { configured: true, authenticated: true, profile: { username: 'alex' } },
    cloud_sync_status: { queueLength: 0, enabled: true },
    ...replies,
  });
  render(
    <LanguageProvider initialPreference="en" initialLanguage="en" systemLanguage="en">
      <MemoryRouter initialEntries={[entry]}>
        <AppLayout />
      </MemoryRouter>
    </LanguageProvider>,
  );
  return backend;
}

const setCalls = (backend: ReturnType<typeof fakeBackend>) => backend.calls.filter((c) => c.command === 'settings_set').map((c) => c.args);
const row = (label: string) => screen.getByText(label, { selector: '.setting-row__label' }).closest('.setting-row') as HTMLElement;
const radio = (group: string, name: string) => within(screen.getByRole('radiogroup', { name: group })).getByRole('radio', { name });

async function openTab(name: string) {
  fireEvent.click(await screen.findByRole('tab', { name }));
  // The stored values are read before the controls take input.
  await waitFor(() => expect(document.querySelector('.settings-page [aria-busy="true"]')).toBeNull());
}

async function choose(label: string, option: string) {
  // Some rows appear only once their section's own replies have arrived.
  await screen.findByText(label, { selector: '.setting-row__label' });
  fireEvent.click(within(row(label)).getByRole('button', { name: label }));
  fireEvent.click(await screen.findByRole('option', { name: option }));
}

beforeEach(async () => {
  await i18n.changeLanguage('en');
  localStorage.clear();
  skinEditorPreferences.resetForTests();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  act(() => clearToasts());
  vi.useRealTimers();
  vi.restoreAllMocks();
});

interface ControlCase {
  name: string;
  tab: string;
  change: () => Promise<void> | void;
  key: string;
  value: unknown;
  shows: () => boolean; // whether the control shows the new value
  refusal?: RegExp;
}

const CONTROLS: ControlCase[] = [
  { name: 'interface style', tab: 'Appearance', change: () => void fireEvent.click(radio('Interface Style', 'Classic')), key: 'uiThemeVariant', value: 'classic', shows: () => radio('Interface Style', 'Classic').getAttribute('aria-checked') === 'true' },
  { name: 'accent colour', tab: 'Appearance', change: () => void fireEvent.click(radio('Accent Color', 'Blue')), key: 'uiThemeAccent', value: 'blue', shows: () => radio('Accent Color', 'Blue').getAttribute('aria-checked') === 'true' },
  { name: 'colour mode', tab: 'Appearance', change: () => void fireEvent.click(radio('Color Mode', 'Light')), key: 'theme', value: 'light', shows: () => radio('Color Mode', 'Light').getAttribute('aria-checked') === 'true' },
  { name: 'companion', tab: 'Appearance', change: () => void fireEvent.click(within(row('Ember the cat')).getByRole('checkbox')), key: 'emberCompanion', value: false, shows: () => !(within(row('Ember the cat')).getByRole('checkbox') as HTMLInputElement).checked },
  { name: 'recycle sources', tab: 'Installation', change: () => void fireEvent.click(within(row('Move installed files to the Recycle Bin')).getByRole('checkbox')), key: 'deleteSourceAfterInstall', value: true, shows: () => (within(row('Move installed files to the Recycle Bin')).getByRole('checkbox') as HTMLInputElement).checked },
  { name: 'older versions', tab: 'Installation', change: () => choose('Older Versions', 'Always allow'), key: 'downgradeBehavior', value: 'allow', shows: () => within(row('Older Versions')).queryByText('Always allow') !== null },
  { name: 'installation log', tab: 'Installation', change: () => choose('Installation Log', '100 entries'), key: 'installHistoryLimit', value: 100, shows: () => within(row('Installation Log')).queryByText('100 entries') !== null },
  { name: 'automatic downloads', tab: 'Updates', change: () => void fireEvent.click(within(row('Download Updates Automatically')).getByRole('checkbox')), key: 'autoDownloadUpdates', value: false, shows: () => !(within(row('Download Updates Automatically')).getByRole('checkbox') as HTMLInputElement).checked },
  { name: 'skin editor view', tab: 'Skin Editor', change: () => void fireEvent.click(radio('Default View', 'Model')), key: 'skinEditorDefaultView', value: '3d', shows: () => radio('Default View', 'Model').getAttribute('aria-checked') === 'true', refusal: /Could not save the skin editor setting/ },
  { name: 'sync frequency', tab: 'Cloud', change: () => choose('Sync Frequency', 'Every 1 Hour'), key: 'cloudSyncTrigger', value: '1h', shows: () => within(row('Sync Frequency')).queryByText('Every 1 Hour') !== null },
];

describe('each control writes its one key', () => {
  it.each(CONTROLS)('$name', async ({ tab, change, key, value, shows }) => {
    const backend = renderSettings({ settings_set: true });
    await openTab(tab);
    await act(async () => void (await change()));
    await waitFor(() => expect(setCalls(backend)).toEqual([{ key, value }]));
    expect(shows()).toBe(true);
    expect(screen.queryByText(/could not be saved/)).toBeNull();
  });

  it.each(CONTROLS)('$name: a refused write shows an error and puts the old value back', async ({ tab, change, key, value, shows, refusal }) => {
    const backend = renderSettings({ settings_set: false });
    await openTab(tab);
    await act(async () => void (await change()));
    await waitFor(() => expect(setCalls(backend)).toEqual([{ key, value }]));
    await waitFor(() => expect(shows()).toBe(false));
    expect(await screen.findByText(refusal ?? /could not be saved/i)).toBeInTheDocument();
  });
});

describe('a save that fails on a full disk', () => {
  const FULL_DISK = 'cannot replace /home/alex/.local/share/com.tessaline.app/config.json: No space left on device (os error 28)';
  const toldWhy = () => screen.findByText(`The setting could not be saved: ${FULL_DISK}`, { selector: '.toast__message' });

  it.each(CONTROLS)('$name: says why and puts the old value back', async ({ tab, change, key, value, shows }) => {
    const backend = renderSettings({ settings_set: new Error(FULL_DISK) });
    await openTab(tab);
    await act(async () => void (await change()));
    await waitFor(() => expect(setCalls(backend)).toEqual([{ key, value }]));
    expect(await toldWhy()).toBeInTheDocument();
    expect(shows()).toBe(false);
  });

  it('the interface size says why and keeps the size', async () => {
    renderSettings({ settings_set: new Error(FULL_DISK) });
    await openTab('Appearance');
    await act(async () => choose('Interface Size', 'Comfortable (110%)'));
    expect(await toldWhy()).toBeInTheDocument();
    expect(within(row('Interface Size')).getByText('Default (100%)')).toBeInTheDocument();
  });

  it('the language says why and stays as it was', async () => {
    renderSettings({ settings_set: new Error(FULL_DISK) });
    await openTab('Language');
    fireEvent.click(screen.getByRole('radio', { name: /Deutsch/ }));
    expect(await toldWhy()).toBeInTheDocument();
    expect(i18n.language).toBe('en');
  });

  it('clearing a recent list says why', async () => {
    renderSettings({ settings_set: new Error(FULL_DISK), settings_get: { ...STORED, skinEditorRecentColors: ['#112233'] } });
    await openTab('Skin Editor');
    fireEvent.click(await screen.findByRole('button', { name: 'Clear colors' }));
    expect(await toldWhy()).toBeInTheDocument();
  });
});

describe('appearance', () => {
  it('shows a refused interface size under the control and keeps the size', async () => {
    const backend = renderSettings({ settings_set: false });
    await openTab('Appearance');
    await act(async () => choose('Interface Size', 'Comfortable (110%)'));
    await waitFor(() => expect(setCalls(backend)).toEqual([{ key: 'uiScale', value: 110 }]));
    expect(await within(row('Interface Size')).findByRole('alert')).toHaveTextContent('The interface size could not be changed.');
    expect(within(row('Interface Size')).getByText('Default (100%)')).toBeInTheDocument();
  });

  it('announces the new look before the write and the old one again when it is refused', async () => {
    const seen: string[] = [];
    const listener = (event: Event) => seen.push(`${event.type}:${(event as CustomEvent).detail}`);
    window.addEventListener('ui-theme-variant-changed', listener);
    window.addEventListener('ui-theme-accent-changed', listener);
    renderSettings({ settings_set: false });
    await openTab('Appearance');
    await act(async () => void fireEvent.click(radio('Interface Style', 'Classic')));
    await screen.findByText(/could not be saved/i);
    expect(seen).toEqual([
      'ui-theme-variant-changed:classic',
      'ui-theme-accent-changed:violet', // the stored "purple" reads as violet
      'ui-theme-variant-changed:bedrock',
      'ui-theme-accent-changed:green',
    ]);
    window.removeEventListener('ui-theme-variant-changed', listener);
    window.removeEventListener('ui-theme-accent-changed', listener);
  });

  it('cuts the installation log before it stores a shorter length', async () => {
    const entries = Array.from({ length: 30 }, (_, i) => ({ id: `entry-${i}`, timestamp: i, file: { status: 'success' } }));
    localStorage.setItem(INSTALL_HISTORY_KEY, JSON.stringify({ version: 1, logEntries: entries, installedPackCount: 30, expandedKeys: ['entry-29'], reportState: {}, iconSaved: ['entry-1:pack'] }));
    reloadInstallHistory();
    renderSettings({ settings_set: true });
    await openTab('Installation');
    await act(async () => choose('Installation Log', '10 entries'));
    const history = getInstallHistory();
    expect(history.logEntries.map((e) => e.id)).toEqual(entries.slice(0, 10).map((e) => e.id));
    expect(history.expandedKeys).toEqual([]);
    expect(history.iconSaved).toEqual(['entry-1:pack']);
  });
});

describe('the remembered tab', () => {
  it.each([
    ['about', 'About'],
    ['ABOUT', 'Appearance'],
    ['nowhere', 'Appearance'],
  ])('a stored %s opens %s', async (stored, tab) => {
    localStorage.setItem('settings:last-tab', stored);
    renderSettings({});
    expect(await screen.findByRole('tab', { name: tab, selected: true })).toBeInTheDocument();
  });

  it('remembers a chosen tab, but not one a navigation asked for', async () => {
    localStorage.setItem('settings:last-tab', 'language');
    renderSettings({}, { pathname: '/settings', state: { tab: 'cloud' } });
    expect(await screen.findByRole('tab', { name: 'Cloud', selected: true })).toBeInTheDocument();
    expect(localStorage.getItem('settings:last-tab')).toBe('language');
    fireEvent.click(screen.getByRole('tab', { name: 'Updates' }));
    expect(localStorage.getItem('settings:last-tab')).toBe('updates');
  });
});

describe('game directories', () => {
  const SHARED = '/appdata/Minecraft Bedrock/Users/Shared/games/com.mojang';
  const USER = '/appdata/Minecraft Bedrock/Users/42/games/com.mojang';

  // A back end whose scanned list follows the stored overrides, as the real one does.
  function folders(accept = true) {
    const stored: Record<string, unknown> = { ...STORED };
    return {
      stored,
      replies: {
        settings_get: () => stored,
        settings_set: ({ key, value }: Record<string, unknown>) => {
          if (!accept) return false;
          stored[key as string] = value;
          return true;
        },
        minecraft_get_scanned_paths: () => ((stored.minecraftPathOverrides as string[]).length > 0 ? stored.minecraftPathOverrides : [SHARED, USER]),
        dialog_open_folders: ['/games/extra', USER],
        dialog_open_directory: '/games/chosen',
        library_refresh_addons: null,
        library_refresh_worlds: null,
      },
    };
  }

  const listed = () => screen.getAllByRole('textbox').map((box) => (box as HTMLInputElement).value);
  const confirmDialog = async () => within(await screen.findByRole('dialog'));

  it('adds, changes, removes and resets the folders, and the library follows', async () => {
    const { stored, replies } = folders();
    const backend = renderSettings(replies);
    await openTab('Directories');
    await waitFor(() => expect(listed()).toEqual([SHARED, USER]));
    expect(screen.getByText('Primary')).toBeInTheDocument();
    expect(screen.getAllByText('Profile')).toHaveLength(1);

    // Adding keeps the detected folders and skips one already listed.
    fireEvent.click(screen.getByRole('button', { name: 'Add folders' }));
    await waitFor(() => expect(listed()).toEqual([SHARED, USER, '/games/extra']));
    expect(stored.minecraftPathOverrides).toEqual([SHARED, USER, '/games/extra']);
    expect(await screen.findByText('Game folders added: 1')).toBeInTheDocument();
    expect(backend.commands()).toContain('library_refresh_worlds');

    // Changing the primary folder writes the list and the primary folder, and refreshes the add-ons.
    fireEvent.click(screen.getAllByRole('button', { name: 'Change' })[0]);
    fireEvent.click((await confirmDialog()).getByRole('button', { name: 'Choose folder' }));
    await waitFor(() => expect(listed()).toEqual(['/games/chosen', USER, '/games/extra']));
    expect(stored.minecraftPath).toBe('/games/chosen');
    expect(backend.commands().filter((c) => c === 'library_refresh_addons')).toHaveLength(1);

    // Removing the second folder.
    fireEvent.click(screen.getByRole('button', { name: `Remove ${USER}` }));
    fireEvent.click((await confirmDialog()).getByRole('button', { name: 'Remove' }));
    await waitFor(() => expect(listed()).toEqual(['/games/chosen', '/games/extra']));
    expect(stored.minecraftPath).toBe('/games/chosen');

    // Reset: both keys back to their defaults, the detected folders return, both lists refresh.
    const refreshesBefore = backend.commands().length;
    fireEvent.click(screen.getByRole('button', { name: 'Reset to default' }));
    await waitFor(() => expect(listed()).toEqual([SHARED, USER]));
    expect([stored.minecraftPath, stored.minecraftPathOverrides]).toEqual(['', []]);
    expect(await screen.findByText('Game folders reset to the default')).toBeInTheDocument();
    expect(backend.commands().slice(refreshesBefore)).toEqual(expect.arrayContaining(['library_refresh_addons', 'library_refresh_worlds']));
  });

  it('a refused write says so, shows no success and leaves the list as the back end has it', async () => {
    const { replies } = folders(false);
    const backend = renderSettings(replies);
    await openTab('Directories');
    await waitFor(() => expect(listed()).toEqual([SHARED, USER]));
    fireEvent.click(screen.getByRole('button', { name: 'Add folders' }));
    expect(await screen.findByText(/could not be saved/i)).toBeInTheDocument();
    expect(screen.queryByText(/Game folders added/)).toBeNull();
    expect(listed()).toEqual([SHARED, USER]);
    expect(backend.commands()).not.toContain('library_refresh_worlds');
  });

  it('shows a plain note while the back end has no game folders to offer', async () => {
    renderSettings({});
    await openTab('Directories');
    expect(await screen.findByText('Game folders are not available')).toBeInTheDocument();
    expect(screen.queryByText(/Failed to load game folders/)).toBeNull();
  });
});

describe('language', () => {
  it('keeps the current language when the choice is not stored', async () => {
    renderSettings({ settings_set: false });
    await openTab('Language');
    fireEvent.click(screen.getByRole('radio', { name: /Deutsch/ }));
    expect(await screen.findByText('Failed to change language')).toBeInTheDocument();
    expect(i18n.language).toBe('en');
    expect(screen.getByRole('radio', { name: /English English/ })).toHaveAttribute('aria-checked', 'true');
  });

  it('announces a stored change in the new language, with the language named in it', async () => {
    renderSettings({ settings_set: true });
    await openTab('Language');
    fireEvent.click(screen.getByRole('radio', { name: /Français/ }));
    expect(await screen.findByText('Langue changée en Français', { selector: '.toast__message' })).toBeInTheDocument();
    expect(i18n.language).toBe('fr');
  });
});

describe('the cloud tab', () => {
  it('shows plain notes for the parts this build does not have, without an error storm', async () => {
    const backend = renderSettings({ auth_get_state: undefined as unknown as Reply, cloud_sync_status: undefined as unknown as Reply });
    backend.setReply('auth_get_state', new Error('auth_get_state is not available: accounts are not part of this build yet'));
    backend.setReply('cloud_sync_status', new Error('cloud_sync_status is not available: cloud sync is not part of this build yet'));
    await openTab('Cloud');
    expect(await screen.findByText('Accounts are not available')).toBeInTheDocument();
    expect(screen.getByText('Cloud sync is not available')).toBeInTheDocument();
    expect(await screen.findByText('Cloud backup is not available')).toBeInTheDocument();
    expect(document.querySelectorAll('.toast')).toHaveLength(0);
  });

  it('covers the tab with a sign-in gate for a signed-out user', async () => {
    renderSettings({ auth_get_state: { configured: true, authenticated: false } });
    await openTab('Cloud');
    expect(await screen.findByRole('dialog', { name: 'Sign in to use Cloud' })).toBeInTheDocument();
    expect(document.querySelector('.cloud-gate__content')).toHaveAttribute('aria-hidden', 'true');
  });

  it('turning sync back on writes the switch and both categories, then confirms once', async () => {
    const backend = renderSettings({ settings_get: { ...STORED, cloudSyncEnabled: false, cloudSyncProfiles: false }, settings_set: true });
    await openTab('Cloud');
    await act(async () => void fireEvent.click(within(await waitFor(() => row('Cloud Sync'))).getByRole('checkbox')));
    // Both categories are written, also the one that was on: the back end acts on each write.
    await waitFor(() =>
      expect(setCalls(backend)).toEqual([
        { key: 'cloudSyncEnabled', value: true },
        { key: 'cloudSyncProfiles', value: true },
        { key: 'cloudSyncPacks', value: true },
      ]),
    );
    expect(await screen.findByText('Cloud sync Enabled')).toBeInTheDocument();
  });

  it('shows the sync section, the backup section and the account, in that order', async () => {
    renderSettings({});
    await openTab('Cloud');
    await screen.findByText('Sync Frequency', { selector: '.setting-row__label' });
    const titles = [...document.querySelectorAll('.settings-section__title')].map((node) => node.textContent);
    const sync = titles.indexOf('Cloud Sync (Metadata Only)');
    const backup = titles.findIndex((title) => title !== null && /backup/i.test(title));
    const account = titles.indexOf('Account');
    expect(sync).toBe(0);
    expect(backup).toBeGreaterThan(sync);
    expect(account).toBeGreaterThan(backup);
  });

  it('turning off the last category turns sync off and the category rows go', async () => {
    const backend = renderSettings({ settings_get: { ...STORED, cloudSyncPacks: false }, settings_set: true });
    await openTab('Cloud');
    await act(async () => void fireEvent.click(within(await waitFor(() => row('Sync Addon Profiles'))).getByRole('checkbox')));
    await waitFor(() =>
      expect(setCalls(backend)).toEqual([
        { key: 'cloudSyncProfiles', value: false },
        { key: 'cloudSyncEnabled', value: false },
      ]),
    );
    expect(await screen.findByText('Cloud sync disabled: all sync categories turned off')).toBeInTheDocument();
    expect(screen.queryByText('Sync Addon Profiles')).toBeNull();
    expect(screen.queryByText('Sync Frequency')).toBeNull();
  });

  it('a new frequency is written with its value, the current one not at all', async () => {
    const backend = renderSettings({ settings_set: true });
    await openTab('Cloud');
    await act(async () => void (await choose('Sync Frequency', 'On Each Edit')));
    await act(async () => void (await choose('Sync Frequency', 'Every 15 Minutes')));
    await waitFor(() => expect(setCalls(backend)).toEqual([{ key: 'cloudSyncTrigger', value: '15m' }]));
    expect(await screen.findByText('Cloud sync frequency set to 15m')).toBeInTheDocument();
  });

  it('a refused main switch puts the old value back and says so', async () => {
    const backend = renderSettings({ settings_set: false });
    await openTab('Cloud');
    const box = within(await waitFor(() => row('Cloud Sync'))).getByRole('checkbox');
    expect(box).toBeChecked();
    await act(async () => void fireEvent.click(box));
    await waitFor(() => expect(setCalls(backend)).toEqual([{ key: 'cloudSyncEnabled', value: false }]));
    await waitFor(() => expect(within(row('Cloud Sync')).getByRole('checkbox')).toBeChecked());
    expect(await screen.findByText(/could not be saved/i)).toBeInTheDocument();
    expect(screen.queryByText('Cloud sync Disabled')).toBeNull();
  });

  it.each([
    [1, 'Uploading 1 pending change'],
    [2, 'Uploading 2 pending changes'],
    [0, null],
  ])('the status line with %i queued changes', async (queueLength, upload) => {
    renderSettings({ cloud_sync_status: { queueLength, enabled: true, lastPullAt: null, lastPushAt: null } });
    await openTab('Cloud');
    expect(await screen.findByText('Cloud Status: Online')).toBeInTheDocument();
    if (upload) expect(screen.getByText(upload)).toBeInTheDocument();
    else expect(screen.queryByText(/^Uploading/)).toBeNull();
    expect(screen.queryByText(/^Last synced/)).toBeNull();
  });

  it('asks for the status every 30 s only while the page is visible, and once on its return', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    let visibility: DocumentVisibilityState = 'visible';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    const backend = renderSettings({ cloud_sync_status: { queueLength: 0, enabled: true, lastPullAt: '2025-03-01T09:15:27.042Z' } });
    await openTab('Cloud');
    expect(await screen.findByText(/^Last synced: /)).toBeInTheDocument();
    const statusCalls = () => backend.commands().filter((command) => command === 'cloud_sync_status').length;
    const before = statusCalls();

    visibility = 'hidden';
    act(() => vi.advanceTimersByTime(90_000));
    expect(statusCalls()).toBe(before);

    visibility = 'visible';
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    expect(statusCalls()).toBe(before + 1);
    act(() => vi.advanceTimersByTime(30_000));
    expect(statusCalls()).toBe(before + 2);
  });

  it('leaving the tab stops the polling and drops a late reply', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const backend = renderSettings({});
    await openTab('Cloud');
    expect(await screen.findByText('Cloud Status: Online')).toBeInTheDocument();
    let answer: (status: unknown) => void = () => undefined;
    backend.setReply('cloud_sync_status', () => new Promise((resolve) => (answer = resolve)));
    act(() => vi.advanceTimersByTime(30_000));
    const asked = backend.commands().filter((command) => command === 'cloud_sync_status').length;
    await openTab('Updates');
    await act(async () => answer({ queueLength: 5, enabled: true }));
    act(() => vi.advanceTimersByTime(120_000));
    expect(backend.commands().filter((command) => command === 'cloud_sync_status').length).toBe(asked);
    await openTab('Cloud');
    expect(screen.queryByText('Uploading 5 pending changes')).toBeNull();
  });
});

describe('the cloud tab and the backup section', () => {
  it('keeps the sync controls back until the backup section has its first status', async () => {
    let answer: (status: unknown) => void = () => undefined;
    renderSettings({ byos_status: () => new Promise((resolve) => (answer = resolve)) });
    await openTab('Cloud');
    expect(await screen.findByText('Cloud Sync')).toBeInTheDocument();
    expect(within(row('Cloud Sync')).queryByRole('checkbox')).toBeNull();
    await act(async () => answer({ connectionState: 'ready', enabled: false, supabaseAuthenticated: true, selectedProvider: 'google_drive', connections: {} }));
    expect(await within(row('Cloud Sync')).findByRole('checkbox')).toBeChecked();
    // Nothing is connected yet: the section offers the set-up.
    expect(screen.getByText('Back up your worlds and packs')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Dropbox' })).toBeEnabled();
  });
});
