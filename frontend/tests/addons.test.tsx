import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, useLocation, useNavigate } from 'react-router-dom';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { i18n } from '../src/i18n';
import { AddonsView } from '../src/pages/Addons/Addons';
import {
  buildEntries,
  compareAddonListEntries,
  getInstalledAddonCounts,
  mergeAddonsWithCloudMetadata,
  withoutDevelopmentPacks,
  type CloudPackRecord,
  type LibraryItem,
  type LibraryPair,
  type SortOrder,
} from '../src/pages/Addons/model';
import type { AddonInfo, AddonPair } from '../src/stores/library';
import { fakeBackend, type Reply } from './backend';

const HOUR = 3_600_000;
const BASE = Date.parse('2026-03-01T00:00:00.000Z');

function pack(name: string, type: string, extra: Partial<LibraryItem> & { hoursAgo?: number } = {}): LibraryItem {
  const { hoursAgo = 1, ...rest } = extra;
  return {
    name,
    uuid: `${name}-uuid`,
    type,
    path: `/games/${type}/${name}`,
    size: 100,
    lastModified: new Date(BASE - hoursAgo * HOUR),
    description: '',
    version: [1, 0, 0],
    dependencies: [],
    ...rest,
  };
}

const pairOf = (name: string, extra: { rp?: Partial<LibraryItem>; bp?: Partial<LibraryItem>; hoursAgo?: number } = {}): LibraryPair => {
  const resourcePack = pack(`${name} RP`, 'resource', { hoursAgo: extra.hoursAgo, ...extra.rp });
  const behaviorPack = pack(name, 'behavior', { hoursAgo: extra.hoursAgo, dependencies: [{ uuid: resourcePack.uuid, version: [1, 0, 0] }], ...extra.bp });
  return { name, resourcePack, behaviorPack };
};

const cloudRecord = (name: string, type: string, extra: Partial<CloudPackRecord> = {}): CloudPackRecord => ({
  name,
  description: '',
  uuid: `${name}-uuid`,
  version: [2, 0, 0],
  type,
  updatedAt: '2026-02-01T00:00:00.000Z',
  ...extra,
});

beforeEach(async () => {
  await i18n.changeLanguage('en');
});

describe('merging the installed packs with the account’s pack records', () => {
  it('adds a card only for records with no installed pack of the same type and UUID', () => {
    const single = pack('Crisp', 'resource');
    const pair = pairOf('Mobs');
    const merged = mergeAddonsWithCloudMetadata([single], [pair], [
      cloudRecord('Crisp', 'resource'),
      cloudRecord('Mobs', 'behavior'),
      // Same UUID as an installed pack, but another type: never matched.
      { ...cloudRecord('Crisp', 'skin'), name: 'Crisp skins' },
      cloudRecord('Elsewhere', 'resource', { version: 'x', manifestVersion: [], dependencies: [{ uuid: '  ' }, { uuid: 'dep', version: 'y' }, null] }),
    ]);
    expect(merged.addonPairs.map((p) => p.name)).toEqual(['Mobs']);
    expect(merged.addons.map((a) => a.name).sort()).toEqual(['Crisp', 'Crisp skins', 'Elsewhere']);
    expect(merged.addons.find((a) => a.name === 'Elsewhere')).toMatchObject({
      path: 'cloud://resource/Elsewhere-uuid',
      version: [1, 0, 0],
      manifestVersion: [1],
      dependencies: [{ uuid: 'dep', version: [1, 0, 0] }],
      size: 0,
      isCloudOnly: true,
      isDevelopment: false,
      iconPath: null,
      cloudUpdatedAt: '2026-02-01T00:00:00.000Z',
    });
  });

  it('pairs a synced behaviour pack with the installed resource pack it needs; the counts hold installed packs only', () => {
    const rp = pack('Ores', 'resource');
    const merged = mergeAddonsWithCloudMetadata([rp, pack('Lone', 'behavior')], [], [
      cloudRecord('Ores logic', 'behavior', { dependencies: [{ uuid: rp.uuid, version: [1, 0, 0] }] }),
      cloudRecord('Only cloud', 'resource'),
    ]);
    expect(merged.addonPairs).toHaveLength(1);
    expect(merged.addonPairs[0]).toMatchObject({ name: 'Ores logic', resourcePack: { name: 'Ores' }, behaviorPack: { isCloudOnly: true } });
    expect(getInstalledAddonCounts(merged.addons, merged.addonPairs)).toEqual({ all: 2, addon: 1, resource: 1, behavior: 1 });
  });

  it('without development packs a pair with one of them goes as a whole', () => {
    const grouping = { addons: [pack('Wip', 'resource', { isDevelopment: true }), pack('Done', 'resource')], addonPairs: [pairOf('Half', { bp: { isDevelopment: true } }), pairOf('Whole')] };
    const shown = withoutDevelopmentPacks(grouping);
    expect(shown.addons.map((a) => a.name)).toEqual(['Done']);
    expect(shown.addonPairs.map((p) => p.name)).toEqual(['Whole']);
    expect(getInstalledAddonCounts(shown.addons, shown.addonPairs)).toEqual({ all: 2, addon: 1, resource: 2, behavior: 1 });
  });
});

describe('the entries of the grid', () => {
  const cloud = { ...pack('Aaa cloud', 'resource', { hoursAgo: 1000, size: 0 }), isCloudOnly: true };
  const items = [pack('Beta', 'resource', { hoursAgo: 5, size: 10 }), pack('Zed', 'behavior', { hoursAgo: 2, size: 30 }), cloud];
  const pairs = [pairOf('Mid', { hoursAgo: 3, rp: { description: 'Polished Stone blocks', size: 5 }, bp: { size: 1 } })];
  const names = (sort: SortOrder, tab: 'all' | 'resource' = 'all', search = '') =>
    buildEntries(items, pairs, tab, search, sort).map((e) => (e.kind === 'pair' ? `pair:${e.pair.name}` : e.pack.name));

  it.each<[SortOrder, string[]]>([
    ['date-desc', ['Zed', 'pair:Mid', 'Beta', 'Aaa cloud']],
    ['date-asc', ['Beta', 'pair:Mid', 'Zed', 'Aaa cloud']],
    ['size-desc', ['Zed', 'Beta', 'pair:Mid', 'Aaa cloud']],
    ['size-asc', ['pair:Mid', 'Beta', 'Zed', 'Aaa cloud']],
    ['alpha-asc', ['Beta', 'pair:Mid', 'Zed', 'Aaa cloud']],
    ['alpha-desc', ['Zed', 'pair:Mid', 'Beta', 'Aaa cloud']],
  ])('%s keeps cloud-only entries last', (sort, expected) => {
    expect(names(sort)).toEqual(expected);
  });

  it('a date that does not read leaves two entries in their order', () => {
    const undated = { kind: 'pack' as const, pack: pack('X', 'resource', { lastModified: 'not a date' }) };
    const dated = { kind: 'pack' as const, pack: pack('Y', 'resource') };
    expect(compareAddonListEntries(undated, dated, 'date-desc')).toBe(0);
  });

  it('finds a pair by its resource pack’s description; a pack tab lists a pair’s pack as its own card', () => {
    expect(names('date-desc', 'all', 'stone')).toEqual(['pair:Mid']);
    expect(names('alpha-asc', 'resource')).toEqual(['Beta', 'Mid RP', 'Aaa cloud']);
  });
});

// ---- the page ----

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function Location() {
  const location = useLocation();
  const navigate = useNavigate();
  return (
    <>
      <div data-testid="location">{`${location.pathname} ${JSON.stringify(location.state ?? null)}`}</div>
      <button type="button" onClick={() => navigate(-1)}>
        history back
      </button>
      <button type="button" onClick={() => navigate(1)}>
        history forward
      </button>
    </>
  );
}

interface PageSetup {
  addons?: LibraryItem[];
  addonPairs?: LibraryPair[];
  worlds?: LibraryItem[];
  replies?: Record<string, Reply>;
  loading?: boolean;
  loadError?: boolean;
  entries?: Array<string | { pathname: string; state: unknown }>;
}

function renderPage({ addons = [], addonPairs = [], worlds = [], replies = {}, loading = false, loadError = false, entries = ['/addons'] }: PageSetup = {}) {
  const backend = fakeBackend({ addons_global_resource_packs: [], cloud_sync_list_pack_metadata: [], ...replies });
  const toasts: Array<[string, string]> = [];
  const refreshAddons = vi.fn();
  const ensureWorldsLoaded = vi.fn();
  const addToast = (type: string, message: unknown) => {
    toasts.push([type, String(message)]);
    return String(toasts.length);
  };
  const view = render(
    <MemoryRouter initialEntries={entries as never} initialIndex={entries.length - 1}>
      <AddonsView
        addons={addons as AddonInfo[]}
        addonPairs={addonPairs as AddonPair[]}
        loading={loading}
        loadError={loadError}
        refreshAddons={refreshAddons}
        worlds={worlds as AddonInfo[]}
        worldsLoaded
        ensureWorldsLoaded={ensureWorldsLoaded}
        addToast={addToast as never}
      />
      <Location />
    </MemoryRouter>,
  );
  return { ...backend, ...view, toasts, refreshAddons };
}

const card = (name: string) => screen.getByRole('article', { name });
const panel = () => screen.getByRole('dialog', { name: /./ });
const minecraftFigure = () => within(panel()).getByText('Minecraft').closest('.detail-stat') as HTMLElement;

describe('the detail panel', () => {
  it('shows the highest game version of a pair, its subpacks newest-listed first, and the worlds that use it', async () => {
    const pair = pairOf('Mobs', {
      rp: {
        subpacks: [
          { folder_name: 'low', name: 'Low', memory_tier: 0 },
          { folder_name: 'high', name: 'High\nwith shaders', memory_tier: 3 },
        ],
      },
    });
    const world = pack('Island', 'world', { activePacks: [{ packId: pair.behaviorPack.uuid }] });
    const details: Record<string, unknown> = {
      [pair.resourcePack.path]: { minEngineVersion: [1, 20, 0], formatVersion: 2, modules: [{ type: 'resources', version: [1, 0, 0] }] },
      [pair.behaviorPack.path]: { minEngineVersion: [1, 20, 10], authors: ['Ann', 'Bo'], modules: [{ type: 'data' }] },
    };
    renderPage({ addonPairs: [pair], worlds: [world, pack('Empty', 'world')], replies: { addons_pack_details: (args: Record<string, unknown>) => details[args.packPath as string] } });

    fireEvent.click(card('Mobs'));
    await waitFor(() => expect(minecraftFigure()).toHaveTextContent('1.20.10 or newer'));
    expect(within(panel()).getByRole('heading', { name: 'Used in 1 World' })).toBeInTheDocument();
    expect(within(panel()).getByRole('button', { name: /Island/ })).toBeInTheDocument();

    fireEvent.click(within(panel()).getByRole('button', { name: /RP · Subpacks \(2\)/ }));
    const rows = panel().querySelectorAll('.detail-panel__subpack-item');
    expect([...rows].map((row) => row.querySelector('.detail-panel__subpack-name')?.textContent)).toEqual(['High', 'Low']);
    expect([...rows].map((row) => row.querySelectorAll('.detail-panel__subpack-tier-dot').length)).toEqual([3, 1]);

    fireEvent.click(within(panel()).getByRole('button', { name: 'Technical Details' }));
    expect(within(panel()).getByText('resources 1.0.0')).toBeInTheDocument();
    expect(within(panel()).getByText('Ann, Bo')).toBeInTheDocument();
  });

  it('drops a details reply that arrives after the panel moved on, and shows "-" when the details fail', async () => {
    const a = pack('Alpha', 'resource');
    const b = pack('Bravo', 'resource');
    const replies = new Map<string, Array<ReturnType<typeof deferred<unknown>>>>();
    const detailsFor = ({ packPath }: Record<string, unknown>) => {
      const next = deferred<unknown>();
      replies.set(packPath as string, [...(replies.get(packPath as string) ?? []), next]);
      return next.promise;
    };
    renderPage({ addons: [a, b], replies: { addons_pack_details: detailsFor } });

    fireEvent.click(card('Alpha'));
    fireEvent.click(card('Bravo'));
    fireEvent.click(card('Alpha'));
    const [first, second] = replies.get(a.path)!;
    await act(async () => second.resolve({ minEngineVersion: [1, 21, 0] }));
    await act(async () => first.resolve({ minEngineVersion: [9, 9, 9] }));
    await act(async () => replies.get(b.path)![0].resolve({ minEngineVersion: [8, 8, 8] }));
    expect(minecraftFigure()).toHaveTextContent('1.21.0 or newer');

    fireEvent.click(card('Bravo'));
    await act(async () => replies.get(b.path)![1].reject('unreadable manifest'));
    expect(within(panel()).getByRole('heading', { name: 'Bravo' })).toBeInTheDocument();
    expect(minecraftFigure()).toHaveTextContent(/^-/);
  });

  it('a pack opened through a navigation state opens once; going back and forth does not open it again', async () => {
    const a = pack('Alpha', 'resource');
    renderPage({ addons: [a], entries: ['/worlds', { pathname: '/addons', state: { selectAddon: a } }], replies: { addons_pack_details: {} } });
    expect(await screen.findByRole('dialog', { name: 'Alpha' })).toBeInTheDocument();
    expect(screen.getByTestId('location')).toHaveTextContent('/addons {}');

    fireEvent.click(within(panel()).getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    fireEvent.click(screen.getByRole('button', { name: 'history back' }));
    fireEvent.click(screen.getByRole('button', { name: 'history forward' }));
    expect(screen.getByTestId('location')).toHaveTextContent('/addons {}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});

describe('selection and bulk actions', () => {
  const selectCards = (...names: string[]) => {
    fireEvent.click(screen.getByRole('button', { name: 'Select' }));
    for (const name of names) fireEvent.click(card(name));
  };
  const bar = () => screen.getByRole('toolbar');

  it('removes a selection after asking: a path the back end could not remove fails its entry, the others go', async () => {
    const pair = pairOf('Mobs');
    const otherPair = pairOf('Boats');
    const single = pack('Crisp', 'resource');
    const cloudOnly = cloudRecord('Synced', 'resource');
    const cloudSkin = cloudRecord('Skins', 'skin');
    const { calls, toasts, refreshAddons } = renderPage({
      addons: [single],
      addonPairs: [pair, otherPair],
      replies: {
        cloud_sync_list_pack_metadata: [cloudOnly, cloudSkin],
        cloud_sync_dismiss_pack_metadata: { success: true, message: '' },
        addons_bulk_remove: (args: Record<string, unknown>) => ({ removedPaths: (args.addonPaths as string[]).filter((p) => p !== pair.behaviorPack.path), failedPaths: [pair.behaviorPack.path] }),
      },
    });
    await screen.findByRole('article', { name: 'Synced' });
    selectCards('Mobs', 'Boats', 'Crisp', 'Synced', 'Skins');
    expect(within(bar()).getByText('5 selected')).toBeInTheDocument();

    fireEvent.click(within(bar()).getByRole('button', { name: /Delete \(5\)/ }));
    const dialog = screen.getByRole('dialog', { name: 'Remove 5 Addons' });
    expect(calls.map((c) => c.command)).not.toContain('addons_bulk_remove');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Remove All' }));

    await waitFor(() => expect(toasts).toEqual([
      ['success', 'Removed 3 addons'],
      ['error', 'Failed to remove 2 addons'],
    ]));
    const removal = calls.filter((c) => c.command === 'addons_bulk_remove');
    expect(removal).toHaveLength(1);
    expect(removal[0].args.addonPaths).toEqual([single.path, pair.resourcePack.path, pair.behaviorPack.path, otherPair.resourcePack.path, otherPair.behaviorPack.path]);
    expect(calls.filter((c) => c.command === 'cloud_sync_dismiss_pack_metadata').map((c) => c.args.packs)).toEqual([[{ uuid: cloudOnly.uuid, type: 'resource' }]]);
    expect(refreshAddons).toHaveBeenCalled();
    expect(screen.queryByRole('toolbar')).not.toBeInTheDocument();
  });

  it('a removal that fails as a whole counts every entry as failed', async () => {
    const { toasts } = renderPage({ addons: [pack('Crisp', 'resource'), pack('Leaves', 'behavior')], replies: { addons_bulk_remove: new Error('trash unavailable') } });
    selectCards('Crisp', 'Leaves');
    fireEvent.click(within(bar()).getByRole('button', { name: /Delete \(2\)/ }));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Remove All' }));
    await waitFor(() => expect(toasts).toEqual([['error', 'Failed to remove 2 addons']]));
  });

  it('exporting only cloud-only entries warns and stays in selection mode', async () => {
    const { calls, toasts } = renderPage({ replies: { cloud_sync_list_pack_metadata: [cloudRecord('Synced', 'resource')] } });
    await screen.findByRole('article', { name: 'Synced' });
    selectCards('Synced');
    fireEvent.click(within(bar()).getByRole('button', { name: /Export \(1\)/ }));
    expect(toasts).toEqual([['warning', 'Cloud-only entries cannot be exported because they are not installed locally.']]);
    expect(calls.map((c) => c.command)).not.toContain('addons_bulk_export');
    expect(within(bar()).getByText('1 selected')).toBeInTheDocument();
  });

  it('Select All and Deselect All act on the page shown; shift-click adds the range across pages', () => {
    const packs = Array.from({ length: 120 }, (_, i) => pack(`Pack ${String(i + 1).padStart(3, '0')}`, 'resource', { hoursAgo: i + 1 }));
    renderPage({ addons: packs });
    const pager = screen.getByRole('navigation', { name: 'Addons' });
    expect(pager).toHaveTextContent('Showing 1–100 of 120');
    fireEvent.click(screen.getByRole('button', { name: 'Select' }));

    fireEvent.click(card('Pack 098'));
    fireEvent.click(within(pager).getByRole('button', { name: '2' }));
    expect(pager).toHaveTextContent('Showing 101–120 of 120');
    fireEvent.click(card('Pack 103'), { shiftKey: true });
    expect(within(bar()).getByText('6 selected')).toBeInTheDocument();

    fireEvent.click(within(bar()).getByRole('button', { name: 'Select All' }));
    expect(within(bar()).getByText('23 selected')).toBeInTheDocument();
    fireEvent.click(within(bar()).getByRole('button', { name: 'Deselect All' }));
    expect(within(bar()).getByText('3 selected')).toBeInTheDocument();
    fireEvent.click(within(pager).getByRole('button', { name: /Prev/ }));
    expect(screen.getAllByRole('article').filter((el) => el.getAttribute('aria-selected') === 'true').map((el) => el.getAttribute('aria-label'))).toEqual([
      'Pack 098',
      'Pack 099',
      'Pack 100',
    ]);
    // A hundred cards render on every click: generous on a busy machine.
  }, 60_000);

  it('Dismiss on a partly installed pair drops the synced record and moves the installed pack to the trash without asking', async () => {
    const rp = pack('Ores', 'resource');
    const { calls, toasts } = renderPage({
      addons: [rp],
      replies: {
        cloud_sync_list_pack_metadata: [cloudRecord('Ores logic', 'behavior', { dependencies: [{ uuid: rp.uuid, version: [1, 0, 0] }] })],
        cloud_sync_dismiss_pack_metadata: { success: true, message: '' },
        addons_remove: { success: true, message: '' },
      },
    });
    const pairCard = await screen.findByRole('article', { name: 'Ores logic' });
    expect(pairCard).toHaveTextContent('partially installed');
    fireEvent.click(within(pairCard).getByRole('button', { name: 'Dismiss' }));
    await waitFor(() => expect(toasts).toHaveLength(2));
    expect(toasts).toEqual([
      ['success', 'Dismissed 1 cloud metadata entry for "Ores logic"'],
      ['success', 'Removed local pack for "Ores logic"'],
    ]);
    expect(calls.find((c) => c.command === 'addons_remove')?.args).toEqual({ addonPath: rp.path });
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});

describe('the body of the page', () => {
  it.each<[{ loadError?: boolean }, string]>([
    [{ loadError: true }, "Couldn't load your addons"],
    [{}, 'No addons found'],
  ])('with no entries and %o shows %s', async (props, heading) => {
    const { refreshAddons } = renderPage(props);
    expect(screen.getByRole('heading', { name: heading })).toBeInTheDocument();
    if (props.loadError) {
      fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
      expect(refreshAddons).toHaveBeenCalledTimes(1);
    }
  });
});
