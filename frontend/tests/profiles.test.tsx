import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { i18n } from '../src/i18n';
import { effectiveIconSeed, seedFromText } from '../src/lib/generatedIcon';
import { ProfilesView } from '../src/pages/Profiles/Profiles';
import { packsNeedingMissing, type AddonProfile } from '../src/pages/Profiles/model';
import type { AddonInfo, AddonPair } from '../src/stores/library';
import { fakeBackend, type Reply } from './backend';

beforeEach(() => {
  void i18n.changeLanguage('en');
  // jsdom draws nothing; the icons are checked by their seed.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});

const pack = (name: string, type: 'resource' | 'behavior', uuid: string): AddonInfo => ({ name, type, uuid, path: `/game/${uuid}`, version: [1, 0, 0] });
const CRISP = pack('Crisp Textures', 'resource', 'crisp');
const SMART = pack('Smarter Villagers', 'behavior', 'smart');
const WORLD: AddonInfo = { name: 'Island', type: 'world', uuid: 'island', path: '/game/minecraftWorlds/island' };

function profile(id: string, name: string, extra: Partial<AddonProfile> = {}): AddonProfile {
  return { id, name, description: '', packs: [], createdAt: '2025-03-01T09:15:27.042Z', updatedAt: '2025-03-02T10:00:00.000Z', ...extra };
}

function renderPage(stored: AddonProfile[], replies: Record<string, Reply> = {}, addons: AddonInfo[] = [CRISP, SMART]) {
  let list = stored;
  const backend = fakeBackend({ profiles_list: () => list, ...replies });
  const toasts: Array<[string, string]> = [];
  const addToast = (type: string, message: unknown) => {
    toasts.push([type, String(message)]);
    return String(toasts.length);
  };
  const pairs: AddonPair[] = [];
  const view = render(
    <ProfilesView
      addToast={addToast as never}
      addons={addons}
      addonPairs={pairs}
      worlds={[WORLD]}
      addonsLoaded
      ensureAddonsLoaded={vi.fn(async () => undefined)}
      refreshWorlds={vi.fn()}
      currentPacks={() => ({ addons, addonPairs: pairs })}
    />,
  );
  return { ...backend, ...view, toasts, setList: (next: AddonProfile[]) => (list = next) };
}

const callsOf = (calls: Array<{ command: string; args: Record<string, unknown> }>, command: string) => calls.filter((c) => c.command === command);
const nameField = () => screen.getByPlaceholderText('e.g. Survival Overhaul, PvP Setup...');

describe('the profile list', () => {
  it('keeps the unsaved new profile on top whatever the search, and says why a list is empty', async () => {
    renderPage([profile('a', 'Alpha'), profile('b', 'Beta')]);
    await screen.findByText('Alpha');
    expect(screen.getByText('2', { selector: '.profiles-sidebar__count' })).toBeInTheDocument();
    expect(screen.getAllByText('0 packs · Mar 2, 2025')).toHaveLength(2);

    fireEvent.change(screen.getByPlaceholderText('Search profiles...'), { target: { value: 'zzz' } });
    expect(screen.getByText('No profiles match')).toBeInTheDocument();

    fireEvent.click(screen.getAllByRole('button', { name: 'New' })[0]);
    expect(screen.queryByText('No profiles match')).not.toBeInTheDocument();
    const newCard = document.querySelector('.profile-card--new') as HTMLElement;
    expect(newCard).toHaveTextContent('NewUnsaved');
    fireEvent.change(nameField(), { target: { value: 'Fresh' } });
    expect(newCard).toHaveTextContent('FreshUnsaved');
    // The count stays the number of stored profiles.
    expect(screen.getByText('2', { selector: '.profiles-sidebar__count' })).toBeInTheDocument();
  });

  it('reloads on "profiles:changed" without touching the edits, and reports a failed reload', async () => {
    const page = renderPage([profile('a', 'Alpha')]);
    fireEvent.click(await screen.findByText('Alpha'));
    fireEvent.change(nameField(), { target: { value: 'Alpha edited' } });

    page.setList([profile('a', 'Alpha'), profile('c', 'Synced in')]);
    act(() => page.emit('profiles:changed'));
    await screen.findByText('Synced in');
    expect(nameField()).toHaveValue('Alpha edited');
    expect(screen.getByText('(unsaved)')).toBeInTheDocument();

    page.setReply('profiles_list', new Error('disk gone'));
    act(() => page.emit('profiles:changed'));
    await waitFor(() => expect(page.toasts).toContainEqual(['error', 'Failed to refresh profiles: disk gone']));
    expect(screen.getByText('Synced in')).toBeInTheDocument();
  });
});

describe('saving', () => {
  it('sends all four update keys, with the seed drawn from the id when the profile has none', async () => {
    const stored = profile('abc', 'Old', { packs: [{ uuid: 'crisp', name: 'Crisp Textures', type: 'resource', version: [1, 0, 0] }] });
    const page = renderPage([stored], { profiles_update: (args: Record<string, unknown>) => ({ ...stored, ...(args.updates as object) }) });
    fireEvent.click(await screen.findByText('Old'));
    const icon = document.querySelector('.profiles-icon-setting canvas') as HTMLElement;
    expect(icon.dataset.seed).toBe(String(seedFromText('abc')));
    fireEvent.change(nameField(), { target: { value: '  New name  ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(page.toasts).toContainEqual(['success', 'Profile "New name" saved']));
    expect(callsOf(page.calls, 'profiles_update')[0].args).toEqual({
      id: 'abc',
      updates: { name: 'New name', description: '', packs: stored.packs, iconSeed: 440920331 },
    });
    expect(effectiveIconSeed(undefined, 'abc')).toBe(440920331);
  });

  it('drops a missing pack when the picker is confirmed', async () => {
    const stored = profile('p', 'Mixed', {
      iconSeed: 7,
      packs: [
        { uuid: 'gone', name: 'Gone Pack', type: 'resource', version: [1, 0, 0] },
        { uuid: 'crisp', name: 'Crisp Textures', type: 'resource', version: [1, 0, 0] },
      ],
    });
    const page = renderPage([stored], { profiles_update: (args: Record<string, unknown>) => ({ ...stored, ...(args.updates as object) }) });
    fireEvent.click(await screen.findByText('Mixed'));
    expect(document.querySelector('.profiles-pack-item--missing')).toHaveTextContent('Gone Pack');
    fireEvent.click(screen.getByRole('button', { name: 'Edit Packs' }));
    const picker = await screen.findByRole('dialog', { name: 'Add Packs to Profile' });
    fireEvent.click(within(picker).getByRole('button', { name: 'Update Selection' }));
    await waitFor(() => expect(document.querySelector('.profiles-pack-item--missing')).toBeNull());
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(callsOf(page.calls, 'profiles_update')).toHaveLength(1));
    const updates = callsOf(page.calls, 'profiles_update')[0].args.updates as { packs: Array<{ uuid: string }>; iconSeed: number };
    expect(updates.packs.map((p) => p.uuid)).toEqual(['crisp']);
    expect(updates.iconSeed).toBe(7);
  });

  it('treats a delete of a profile that is already gone as done', async () => {
    const page = renderPage([profile('a', 'Alpha'), profile('b', 'Beta')], { profiles_delete: false });
    fireEvent.click(await screen.findByText('Alpha'));
    fireEvent.click(within(document.querySelector('.profiles-danger-zone') as HTMLElement).getByRole('button', { name: 'Delete' }));
    fireEvent.click(within(screen.getByRole('dialog', { name: 'Delete Profile' })).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(page.toasts).toContainEqual(['success', 'Profile "Alpha" deleted']));
    expect(screen.queryByText('Alpha')).not.toBeInTheDocument();
    expect(screen.getByText('No profile selected')).toBeInTheDocument();
  });
});

describe('applying', () => {
  it('applies an installed profile directly and shows a refused apply as an error', async () => {
    const stored = profile('a', 'Alpha', { packs: [{ uuid: 'crisp', name: 'Crisp Textures', type: 'resource', version: [1, 0, 0] }] });
    const page = renderPage([stored], { profiles_apply: { success: false, message: 'World folder not found' } });
    fireEvent.click(await screen.findByText('Alpha'));
    fireEvent.click(screen.getByRole('button', { name: 'Apply to World' }));
    const dialog = screen.getByRole('dialog', { name: 'Apply Profile to World' });
    // The dialog fills in once the worlds are listed.
    const apply = await within(dialog).findByRole('button', { name: 'Apply Profile' });
    expect(dialog).toHaveTextContent('1 resource pack and 0 behavior packs will be applied.');
    fireEvent.click(apply);
    await waitFor(() => expect(page.toasts).toContainEqual(['error', 'World folder not found']));
    expect(callsOf(page.calls, 'profiles_apply')[0].args).toEqual({ profile: stored, worldPath: WORLD.path });
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('applies nothing while the edited name is blank, and keeps the dialog open', async () => {
    const page = renderPage([profile('a', 'Alpha')]);
    fireEvent.click(await screen.findByText('Alpha'));
    fireEvent.change(nameField(), { target: { value: '   ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Apply to World' }));
    fireEvent.click(await within(screen.getByRole('dialog', { name: 'Apply Profile to World' })).findByRole('button', { name: 'Apply Profile' }));
    await waitFor(() => expect(page.toasts).toContainEqual(['error', 'Profile name is required']));
    expect(page.commands()).not.toContain('profiles_update');
    expect(page.commands()).not.toContain('profiles_apply');
    expect(screen.getByRole('dialog', { name: 'Apply Profile to World' })).toBeInTheDocument();
    expect(within(screen.getByRole('dialog')).getByRole('button', { name: 'Apply Profile' })).toBeEnabled();
  });
});

describe('packs that need a pack that is not installed', () => {
  const pack = (name: string, type: string, uuid: string, dependsOn: string[] = []): AddonInfo => ({
    name,
    type,
    uuid,
    path: `/g/${name}`,
    dependencies: dependsOn.map((dep) => ({ uuid: dep, version: [1, 0, 0] })),
  });
  const ref = (item: AddonInfo) => ({ uuid: item.uuid, name: item.name, type: item.type, version: [1, 0, 0] });
  const alone = pack('Alone RP', 'resource', 'r-1', ['b-missing']);
  const paired = { resourcePack: pack('Pair RP', 'resource', 'r-2', ['B-2']), behaviorPack: pack('Pair BP', 'behavior', 'b-2') };
  const plain = pack('Plain RP', 'resource', 'r-3');
  it.each<[string, AddonInfo[], AddonPair[], AddonInfo, boolean]>([
    ['its companion is not installed', [alone, plain], [], alone, true],
    ['its companion is installed (letter case aside)', [plain], [paired], paired.resourcePack, false],
    ['it needs nothing', [alone, plain], [], plain, false],
  ])('named when %s', (_, addons, pairs, item, named) => {
    expect(packsNeedingMissing([ref(item)], addons, pairs)).toEqual(named ? [ref(item)] : []);
  });
  it('leaves out a pack that is itself not installed: the list of missing packs names it', () => {
    expect(packsNeedingMissing([ref(alone)], [plain], [])).toEqual([]);
  });
});
