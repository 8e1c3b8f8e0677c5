import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { ByosItemBackupToggle, statusLine } from '../src/components/ByosItemBackupToggle';
import { i18n } from '../src/i18n';
import type { ByosStatus } from '../src/stores/backup';
import { resetBackupCandidateCaches } from '../src/stores/backupCandidates';
import { fakeBackend, type Reply } from './backend';

const connected: ByosStatus = {
  enabled: true,
  running: false,
  selectedProvider: 'google_drive',
  connections: { google_drive: { provider: 'google_drive', connected: true } },
};

const WORLD = { scopeKey: 'world:w1', itemType: 'world', name: 'My World', rootPath: '/g/minecraftWorlds/w1', isDevelopment: false };
const RP = { scopeKey: 'resource:r1', itemType: 'resource', name: 'RP', rootPath: '/g/resource_packs/r', isDevelopment: false };
const BP = { scopeKey: 'behavior:b1', itemType: 'behavior', name: 'BP', rootPath: '/g/behavior_packs/b', isDevelopment: false };

function Probe() {
  const location = useLocation();
  return <div data-testid="location" data-state={JSON.stringify(location.state)}>{location.pathname}</div>;
}

const toasts: Array<[string, string]> = [];

function mount(paths: string[], replies: Record<string, Reply> = {}) {
  const backend = fakeBackend({
    byos_status: connected,
    settings_get: {},
    settings_set: true,
    byos_list_backup_candidates: [WORLD, RP, BP],
    byos_item_backup_states: [],
    ...replies,
  });
  render(
    <MemoryRouter>
      <ByosItemBackupToggle rootPaths={paths} item={{ itemType: 'world', uuid: 'w1', rootPath: paths[0] ?? '' }} addToast={(type, text) => String(toasts.push([type, String(text)]))} />
      <Probe />
    </MemoryRouter>,
  );
  const writes = () => backend.calls.filter((c) => c.command === 'settings_set').map((c) => c.args);
  return { ...backend, writes };
}

const settled = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
const theSwitch = () => screen.getByRole('checkbox') as HTMLInputElement;

beforeEach(async () => {
  await i18n.changeLanguage('en');
  toasts.length = 0;
});
afterEach(() => {
  resetBackupCandidateCaches();
  vi.restoreAllMocks();
});

describe('when the toggle shows', () => {
  it.each<[string, string[], Record<string, Reply>]>([
    ['backups are off', [WORLD.rootPath], { byos_status: { ...connected, enabled: false } }],
    ['the provider is not connected', [WORLD.rootPath], { byos_status: { ...connected, connections: { google_drive: { connected: false } } } }],
    ['no candidate has the path', ['/g/minecraftWorlds/other'], {}],
    ['the path differs in letter case', ['/g/minecraftworlds/w1'], {}],
  ])('stays hidden when %s', async (_, paths, replies) => {
    mount(paths, replies);
    await settled();
    await settled();
    expect(screen.queryByRole('checkbox')).toBeNull();
    expect(screen.queryByRole('button', { name: /Version history/ })).toBeNull();
  });

  it('shows for a path written with a trailing "/" and opens the version history on the item', async () => {
    mount([`${WORLD.rootPath}/`]);
    fireEvent.click(await screen.findByRole('button', { name: /Version history/ }));
    expect(screen.getByTestId('location')).toHaveTextContent('/settings');
    expect(JSON.parse(screen.getByTestId('location').dataset.state ?? 'null')).toEqual({
      tab: 'cloud',
      byosRecoveryItem: { itemType: 'world', uuid: 'w1', rootPath: `${WORLD.rootPath}/` },
    });
  });
});

describe('switching', () => {
  it.each<[string, string[], Record<string, unknown>, boolean, Array<[string, string[]]>]>([
    ['off in "all" scope', [WORLD.rootPath], { byosIncludedItems: ['world:w1', 'x'] }, false, [['byosExcludedItems', ['world:w1']], ['byosIncludedItems', ['x']]]],
    ['on for a ticked type', [WORLD.rootPath], { byosExcludedItems: ['world:w1', 'x'] }, true, [['byosExcludedItems', ['x']], ['byosIncludedItems', []]]],
    ['on for an unticked type', [WORLD.rootPath], { byosIncludeWorlds: false }, true, [['byosExcludedItems', []], ['byosIncludedItems', ['world:w1']]]],
    ['on in "selected" scope', [WORLD.rootPath], { byosItemScope: 'selected', byosSelectedItems: ['x'] }, true, [['byosSelectedItems', ['x', 'world:w1']]]],
    ['off in "selected" scope', [WORLD.rootPath], { byosItemScope: 'selected', byosSelectedItems: ['world:w1', 'x'] }, false, [['byosSelectedItems', ['x']]]],
    ['an add-on off', [RP.rootPath, BP.rootPath], {}, false, [['byosExcludedItems', ['resource:r1', 'behavior:b1']], ['byosIncludedItems', []]]],
  ])('%s writes the item lists in order', async (_, paths, stored, expectedOn, writes) => {
    const { writes: sent } = mount(paths, { settings_get: stored });
    await waitFor(() => expect(theSwitch().checked).toBe(!expectedOn));
    await act(async () => void fireEvent.click(theSwitch()));
    await waitFor(() => expect(sent()).toEqual(writes.map(([key, value]) => ({ key, value }))));
    expect(theSwitch().checked).toBe(expectedOn);
  });

  it('stops at a refused write, shows what is stored and says so', async () => {
    let writes = 0;
    const { writes: sent } = mount([WORLD.rootPath], {
      settings_get: () => (writes === 0 ? {} : { byosExcludedItems: ['world:w1'] }),
      settings_set: () => ++writes === 1,
    });
    await waitFor(() => expect(theSwitch().checked).toBe(true));
    await act(async () => void fireEvent.click(theSwitch()));
    await settled();
    // The first write (excluded) stored; the second was refused: the stored state says "off".
    expect(sent()).toHaveLength(2);
    expect(toasts).toContainEqual(['error', "The setting couldn't be saved."]);
    expect(theSwitch().checked).toBe(false);
    expect(theSwitch()).toBeEnabled();
  });
});

describe('the status line', () => {
  const now = Date.now();
  const at = (minutes: number) => new Date(now - minutes * 60_000).toISOString();
  it.each<[string, Array<{ lastBackedUpAt: string | null; upToDate: boolean }> | null, boolean, ReturnType<typeof statusLine>]>([
    ['no states came back', null, true, null],
    ['never backed up, included', [{ lastBackedUpAt: null, upToDate: false }], true, { kind: 'never' }],
    ['never backed up, excluded', [{ lastBackedUpAt: null, upToDate: false }], false, null],
    ['all current', [{ lastBackedUpAt: at(5), upToDate: true }, { lastBackedUpAt: at(50), upToDate: true }], true, { kind: 'backedUp', at: at(50) }],
    ['one changed', [{ lastBackedUpAt: at(5), upToDate: true }, { lastBackedUpAt: at(2880), upToDate: false }], true, { kind: 'outdated', at: at(2880) }],
    ['one never backed up', [{ lastBackedUpAt: at(5), upToDate: true }, { lastBackedUpAt: null, upToDate: false }], true, { kind: 'outdated', at: at(5) }],
  ])('%s', (_, states, included, expected) => {
    expect(statusLine(states, included)).toEqual(expected);
  });

  it('reads "Backed up 5m ago" and reloads the states when a run ends', async () => {
    let states = [{ rootPath: WORLD.rootPath, scopeKey: 'world:w1', lastBackedUpAt: new Date(Date.now() - 5 * 60_000).toISOString(), upToDate: true }];
    const { emit, calls } = mount([WORLD.rootPath], { byos_item_backup_states: () => states });
    expect(await screen.findByText('Backed up 5m ago')).toBeInTheDocument();
    states = [{ ...states[0], lastBackedUpAt: new Date(Date.now() - 2 * 86_400_000).toISOString(), upToDate: false }];
    act(() => emit('byos:status-changed', { ...connected, running: true }));
    await settled();
    expect(screen.getByText('Backed up 5m ago')).toBeInTheDocument();
    act(() => emit('byos:status-changed', connected));
    expect(await screen.findByText('Changes not backed up · last backup 2d ago')).toBeInTheDocument();
    expect(calls.filter((c) => c.command === 'byos_item_backup_states')).toHaveLength(2);
  });

  it('reads "Not backed up yet" for an included item without a backup', async () => {
    mount([WORLD.rootPath], { byos_item_backup_states: [{ rootPath: WORLD.rootPath, scopeKey: 'world:w1', lastBackedUpAt: null, upToDate: false }] });
    expect(await screen.findByText('Not backed up yet')).toBeInTheDocument();
  });
});
