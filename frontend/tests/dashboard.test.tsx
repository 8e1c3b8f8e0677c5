import { fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { beforeEach, describe, expect, it } from 'vitest';

import { i18n } from '../src/i18n';
import { DashboardView } from '../src/pages/Dashboard/Dashboard';
import { buildDashboardModel, storageSegments } from '../src/pages/Dashboard/model';
import type { AddonInfo, AddonPair } from '../src/stores/library';
import { fakeBackend } from './backend';

const HOUR = 3_600_000;
const BASE = Date.parse('2026-03-01T00:00:00.000Z');

const pack = (uuid: string, type: string, hoursAgo: number, size = 1024): AddonInfo => ({
  name: uuid,
  uuid,
  type,
  path: `/games/${type}/${uuid}`,
  size,
  lastModified: new Date(BASE - hoursAgo * HOUR),
});
const pair = (n: number, hoursAgo: number): AddonPair => ({ resourcePack: pack(`rp${n}`, 'resource', hoursAgo), behaviorPack: pack(`bp${n}`, 'behavior', hoursAgo + 1) });

describe('what the Dashboard derives from the library', () => {
  it('counts pairs and worlds in the summary, and every pack in the type cards', () => {
    const model = buildDashboardModel([pack('a', 'resource', 1), pack('b', 'skin', 2)], [pair(1, 3), pair(2, 4), pair(3, 5)], [1, 2, 3, 4].map((n) => pack(`w${n}`, 'world', n)));
    expect(model.summaryCount).toBe(7);
    expect(model.counts).toEqual({ addons: 3, resourcePacks: 4, behaviorPacks: 3, worlds: 4 });
    expect(model.totalSize).toBe(12 * 1024);
  });

  it('takes 8 recent items from the 8 newest packs and the first 4 worlds of the list', () => {
    const packs = Array.from({ length: 20 }, (_, i) => pack(`p${i}`, 'resource', 10 + i));
    // The fifth world is the newest item of all but lies beyond the first four of the list.
    const worlds = [pack('w1', 'world', 12.5), pack('w2', 'world', 100), pack('w3', 'world', 200), pack('w4', 'world', 300), pack('w5', 'world', 0)];
    const model = buildDashboardModel(packs, [], worlds);
    expect(model.recent.map((r) => r.name)).toEqual(['p0', 'p1', 'p2', 'w1', 'p3', 'p4', 'p5', 'p6']);
    expect(model.recent[0]).toMatchObject({ id: 'p0/games/resource/p0', isDev: false });
  });

  it('draws a bar segment only from half a per cent, and lists every type with a size', () => {
    const model = buildDashboardModel([pack('r', 'resource', 1, 997), pack('s', 'skin', 1, 3)], [], []);
    expect(storageSegments(model.storage, model.storageTotal).map((s) => s.type)).toEqual(['resource']);
    expect(model.storage).toEqual({ resource: 997, behavior: 0, skin: 3, world: 0 });
  });
});

function Path() {
  const location = useLocation();
  return <div data-testid="path">{`${location.pathname} ${JSON.stringify(location.state ?? null)}`}</div>;
}

function renderDashboard(addons: AddonInfo[], addonPairs: AddonPair[], worlds: AddonInfo[]) {
  fakeBackend({});
  return render(
    <MemoryRouter>
      <DashboardView addons={addons} addonPairs={addonPairs} worlds={worlds} loading={false} worldsLoading={false} byosAttention={null} />
      <Path />
    </MemoryRouter>,
  );
}

describe('the Dashboard page', () => {
  beforeEach(() => i18n.changeLanguage('en'));

  it('shows the counts and the recent items, and opens what is clicked where it lives', () => {
    const world = pack('Sky Island', 'world', 1, 5 * 1024 * 1024);
    const lone = { ...pack('§aGlow Pack', 'resource', 2), isDevelopment: true };
    renderDashboard([lone], [pair(1, 3)], [world]);

    expect(screen.getByText(/You have 2 items totaling/)).toHaveTextContent('You have 2 items totaling 5.0 MB');
    const stat = (label: string) => screen.getByText(label).closest('.dashboard__stat-card')!.querySelector('.dashboard__stat-value')!.textContent;
    expect([stat('Addons'), stat('Resource Packs'), stat('Behavior Packs'), stat('Worlds')]).toEqual(['1', '2', '1', '1']);

    const rows = screen.getAllByTitle('Click to view details');
    expect(rows.map((row) => row.querySelector('.dashboard__recent-name')!.textContent)).toEqual(['Sky Island', 'Glow Pack', 'rp1', 'bp1']);
    expect(within(rows[1]).getByText('DEV')).toBeInTheDocument();
    expect(within(rows[0]).getByText('World')).toBeInTheDocument();

    fireEvent.click(rows[0]);
    expect(screen.getByTestId('path').textContent).toMatch(/^\/worlds \{"selectWorld":\{"name":"Sky Island"/);
    fireEvent.click(rows[3]);
    expect(screen.getByTestId('path').textContent).toMatch(/^\/addons \{"selectPair":\{"resourcePack":\{"name":"rp1"/);
    fireEvent.click(rows[1]);
    expect(screen.getByTestId('path').textContent).toMatch(/^\/addons \{"selectAddon":\{"name":"§aGlow Pack"/);
  });

  it('invites the user to install something when the library is empty', () => {
    renderDashboard([], [], []);
    expect(screen.getByRole('heading', { name: 'No items yet' })).toBeInTheDocument();
    expect(document.querySelector('.dashboard__storage-segment')).toBeNull();
    expect(screen.getByText(/You have 0 items/)).toHaveTextContent('You have 0 items totaling 0 B');
  });
});

describe('the Dashboard in the shell', () => {
  it('follows the library: a change in the game folder reaches the counts and the recent list', async () => {
    const { AppLayout } = await import('../src/shell/AppLayout');
    const grouped = (pairs: number) => ({ addons: [], addonPairs: Array.from({ length: pairs }, (_, i) => pair(i, i)) });
    const backend = fakeBackend({
      settings_get: { lastSeenChangelogVersion: '2.2.1' },
      addons_get_cached: null,
      addons_scan_grouped: grouped(1),
      worlds_get_cached: null,
      worlds_scan: [pack('Home', 'world', 0)],
      library_refresh_addons: null,
    });
    render(
      <MemoryRouter>
        <AppLayout />
      </MemoryRouter>,
    );
    await screen.findByText('Recently Modified');
    const stat = (label: string) =>
      within(document.querySelector('.dashboard__stats') as HTMLElement).getByText(label).closest('.dashboard__stat-card')!.querySelector('.dashboard__stat-value')!.textContent;
    expect([stat('Addons'), stat('Worlds')]).toEqual(['1', '1']);
    expect(screen.getAllByTitle('Click to view details')).toHaveLength(3);

    backend.setReply('addons_scan_grouped', grouped(3));
    backend.emit('addons-updated');
    await screen.findByText(/You have 4 items/);
    expect(stat('Addons')).toBe('3');
    expect(screen.getAllByTitle('Click to view details')).toHaveLength(7);
    expect(backend.commands()).toContain('library_refresh_addons');
  });
});
