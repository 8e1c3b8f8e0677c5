import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useState, type ReactNode } from 'react';
import { MemoryRouter } from 'react-router-dom';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import PackPickerModal from '../src/components/PackPickerModal';
import { addedCount, pickedPacks, pickerRows, rowState, selectShownRange, toggleRow } from '../src/components/packPicker';
import { i18n } from '../src/i18n';
import { CreateWorldDialog } from '../src/pages/Worlds/CreateWorldDialog';
import { gameVersionText, baseGameVersionText, inGameDay, inGameDuration, integerOf, seedText, setEntries, type NbtRoot } from '../src/pages/Worlds/levelDat';
import { LevelSettingsEditor, type Sections } from '../src/pages/Worlds/LevelSettingsEditor';
import { checkWorldName, packsToSave, worldDay } from '../src/pages/Worlds/model';
import { useLevelSettings } from '../src/pages/Worlds/useLevelSettings';
import { WorldCard } from '../src/pages/Worlds/WorldCard';
import { WorldDetailPanel } from '../src/pages/Worlds/WorldDetailPanel';
import type { AddonInfo, AddonPair } from '../src/stores/library';
import { fakeBackend } from './backend';

const root = (value: Record<string, { type: string; value: unknown }>): NbtRoot => ({ name: '', type: 'compound', value });

beforeEach(() => i18n.changeLanguage('en'));

describe('level.dat values as the panel shows them', () => {
  it.each([
    [[0, 12345], '12345'],
    [[0, -1], '4294967295'],
    [[-1, -1], '-1'],
    [[-2147483648, 0], '-9223372036854775808'],
  ])('shows the long seed %j as %s', (pair, text) => {
    expect(seedText(root({ RandomSeed: { type: 'long', value: pair } }))).toBe(text);
  });

  it.each([
    [1_728_000, 72, '1d'],
    [20, 0, '1s'],
    [0, 0, '0'],
    [20 * (86400 + 2 * 3600 + 3 * 60 + 4), 78, '1d 2h 3m 4s'],
  ])('reads Time %i as day %i and %s of play', (time, day, duration) => {
    expect(inGameDay(root({ Time: { type: 'long', value: [0, time] } }))).toBe(day);
    expect(inGameDuration(time)).toBe(duration);
  });

  it('gives no day without a Time entry, and counts card days from 24000 ticks', () => {
    expect(inGameDay(root({}))).toBeNull();
    expect([worldDay(23999), worldDay(24000), worldDay(undefined)]).toEqual([0, 1, 0]);
  });

  it('reads the game version from a list object and hides a base version of "*"', () => {
    expect(gameVersionText(root({ lastOpenedWithVersion: { type: 'list', value: { type: 'int', value: [1, 21, 50, 7, 0] } } }))).toBe('1.21.50');
    expect(baseGameVersionText(root({ baseGameVersion: { type: 'string', value: '*' } }))).toBeNull();
    expect(baseGameVersionText(root({ baseGameVersion: { type: 'string', value: ' 1.20.0 ' } }))).toBe('1.20.0');
  });

  it('writes a new or differently typed entry with the control type, and keeps byte or int', () => {
    const before = root({ firedamage: { type: 'short', value: 1 }, randomtickspeed: { type: 'byte', value: 3 } });
    const after = setEntries(before, ['falldamage', 'firedamage', 'randomtickspeed'], 0, 'byte');
    expect(after.value).toEqual({
      falldamage: { type: 'byte', value: 0 },
      firedamage: { type: 'byte', value: 0 },
      randomtickspeed: { type: 'byte', value: 0 },
    });
    expect(before.value.firedamage).toEqual({ type: 'short', value: 1 });
    expect(setEntries(before, ['SpawnX'], 5, 'int').value.SpawnX).toEqual({ type: 'int', value: 5 });
  });

  it('takes the integer part of a number field, 0 for no number, within 32 bits', () => {
    expect(['12.9', '-7', 'abc', '', '99999999999'].map(integerOf)).toEqual([12, -7, 0, 0, 2147483647]);
  });
});

describe('world names', () => {
  it.each([
    ['x'.repeat(51), { kind: 'invalid', messageKey: 'validation.worldNameLength' }],
    ['x'.repeat(50), { kind: 'rename', name: 'x'.repeat(50) }],
    ['My: World', { kind: 'invalid', messageKey: 'validation.worldNameChars' }],
    ['Tab\there', { kind: 'invalid', messageKey: 'validation.worldNameChars' }],
    ['  Castle  ', { kind: 'rename', name: 'Castle' }],
    ['   ', { kind: 'unchanged' }],
    [' Old Name ', { kind: 'unchanged' }],
  ])('checks %j', (text, result) => {
    expect(checkWorldName(text, 'Old Name')).toEqual(result);
  });

  it('counts UTF-16 units, as the web view does', () => {
    expect(checkWorldName('🌍'.repeat(26), '').kind).toBe('invalid');
  });

  it.each([
    ['x'.repeat(51), 'World name cannot exceed 50 characters.'],
    ['My: World', 'World name contains invalid characters.'],
  ])('the panel refuses %j without asking the back end, and keeps editing', (name, message) => {
    const backend = fakeBackend({ worlds_rename: { success: true, message: 'World renamed' } });
    const toasts: ReactNode[] = [];
    const settings = { saved: null, edited: null, saving: false, unsaved: false, setEntry: () => undefined, save: () => undefined };
    render(
      <MemoryRouter>
        <WorldDetailPanel
          world={{ name: 'Old Name', uuid: 'old', type: 'world', path: '/worlds/old' }}
          closing={false}
          settings={settings}
          addons={[]}
          addonPairs={[]}
          ensureAddonsLoaded={async () => undefined}
          addToast={(_kind, text) => String(toasts.push(text))}
          onClose={() => undefined}
          onRenamed={() => undefined}
          onPacksSaved={() => undefined}
          onRemove={() => undefined}
        />
      </MemoryRouter>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Rename' }));
    const input = screen.getByRole('textbox', { name: 'Rename' });
    fireEvent.change(input, { target: { value: name } });
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(toasts).toEqual([message]);
    expect(backend.commands()).not.toContain('worlds_rename');
    expect(screen.getByRole('textbox', { name: 'Rename' })).toHaveValue(name);
  });
});

const world = (fields: Record<string, unknown>) => ({ name: 'W', uuid: 'w', type: 'world', path: '/worlds/w', size: 1, ...fields }) as AddonInfo;

describe('game modes', () => {
  it.each([
    [0, 'Survival'],
    [6, 'Spectator'],
    [3, 'World'],
    [undefined, 'World'],
  ])('a world card with game type %s shows %s', (gameType, label) => {
    render(<WorldCard world={world({ gameType })} selectable={false} selected={false} onClick={() => undefined} />);
    expect(document.querySelector('.type-badge')).toHaveTextContent(label);
  });

  it('creates a Spectator world as game type 6, with the seed as typed and the default name', async () => {
    const backend = fakeBackend({ worlds_create: { success: true, message: 'World created successfully' } });
    const onCreated = vi.fn();
    render(<CreateWorldDialog onClose={() => undefined} onCreated={onCreated} addToast={() => ''} />);
    fireEvent.change(screen.getByPlaceholderText('Random'), { target: { value: '  42 ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Game Mode' }));
    fireEvent.click(screen.getByRole('option', { name: 'Spectator' }));
    expect(screen.getByText('Achievements disabled')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Create World' }));
    await waitFor(() => expect(onCreated).toHaveBeenCalled());
    expect(backend.calls.find((c) => c.command === 'worlds_create')!.args.options).toEqual({
      name: 'My World',
      generatorType: 1,
      seed: '  42 ',
      gameMode: 6,
      difficulty: 2,
      cheatsEnabled: false,
      showCoordinates: false,
      startWithMap: false,
      bonusChest: false,
    });
  });

  it('keeps the dialog and its fields when the back end refuses', async () => {
    fakeBackend({ worlds_create: { success: false, message: 'Failed to create world: no valid Minecraft world template was found in this profile.' } });
    const toasts: ReactNode[] = [];
    const onCreated = vi.fn();
    render(<CreateWorldDialog onClose={() => undefined} onCreated={onCreated} addToast={(_kind, text) => String(toasts.push(text))} />);
    fireEvent.change(screen.getByPlaceholderText('My World (optional)'), { target: { value: 'Keep me' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create World' }));
    await waitFor(() => expect(toasts).toEqual(['Failed to create world: no valid Minecraft world template was found in this profile.']));
    expect(onCreated).not.toHaveBeenCalled();
    expect(screen.getByPlaceholderText('My World (optional)')).toHaveValue('Keep me');
  });
});

// The editor as the page runs it: level.dat loaded for one world, saves through the queue.
function Editor({ path }: { path: string }) {
  const [world] = useState({ path });
  const settings = useLevelSettings(world, false, () => '');
  const [sections, setSections] = useState<Sections>({ worldSettings: true, gameRules: true, cheats: true });
  return <LevelSettingsEditor settings={settings} sections={sections} onToggleSection={(name) => setSections((s) => ({ ...s, [name]: !s[name] }))} />;
}

describe('the level.dat editor', () => {
  const loaded = { parsed: root({ GameType: { type: 'int', value: 0 }, Difficulty: { type: 'int', value: 2 }, falldamage: { type: 'short', value: 1 } }), version: 10 };

  function setup() {
    const pending: Array<() => void> = [];
    const backend = fakeBackend({
      worlds_read_level_dat: loaded,
      worlds_write_level_dat: () => new Promise((resolve) => pending.push(() => resolve({ success: true, message: 'Settings saved successfully' }))),
    });
    const writes = () => backend.calls.filter((c) => c.command === 'worlds_write_level_dat').map((c) => c.args);
    render(<Editor path="/games/minecraftWorlds/a" />);
    return { writes, pending };
  }

  it('says why when the back end refuses to read the level.dat, and shows no settings', async () => {
    fakeBackend({ worlds_read_level_dat: new Error("This world's level.dat is too large to read.") });
    const toasts: ReactNode[] = [];
    let shown: NbtRoot | null | undefined;
    function Refused() {
      const [world] = useState({ path: '/games/minecraftWorlds/big' });
      shown = useLevelSettings(world, false, (_kind, text) => String(toasts.push(text))).edited;
      return null;
    }
    render(<Refused />);
    await waitFor(() => expect(toasts).toEqual(["This world's level.dat is too large to read."]));
    expect(shown).toBeNull();
  });

  const fallDamage = () => within(screen.getByText('Fall Damage').closest('.nbt-row') as HTMLElement).getByRole('checkbox');

  it('sends two saves for three quick toggles: the running one, then the newest document', async () => {
    const { writes, pending } = setup();
    await waitFor(() => expect(fallDamage()).toBeChecked());
    fireEvent.click(fallDamage());
    fireEvent.click(fallDamage());
    fireEvent.click(fallDamage());
    expect(writes()).toHaveLength(1);
    await act(async () => pending.shift()!());
    await waitFor(() => expect(writes()).toHaveLength(2));
    await act(async () => pending.shift()!());
    const [first, second] = writes();
    expect((first.newData as NbtRoot).value.falldamage).toEqual({ type: 'byte', value: 0 });
    expect((second.newData as NbtRoot).value.falldamage).toEqual({ type: 'byte', value: 0 });
    expect(second.version).toBe(10);
    expect(writes()).toHaveLength(2);
  });

  it('holds a difficulty change until Save Settings, and the cheats switch writes both entries', async () => {
    const { writes, pending } = setup();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Difficulty' })).toBeInTheDocument());
    fireEvent.click(screen.getByRole('button', { name: 'Difficulty' }));
    fireEvent.click(screen.getByRole('option', { name: 'Hard' }));
    expect(writes()).toHaveLength(0);
    fireEvent.click(screen.getByRole('button', { name: 'Save Settings' }));
    expect((writes()[0].newData as NbtRoot).value.Difficulty).toEqual({ type: 'int', value: 3 });
    await act(async () => pending.shift()!());

    expect(screen.queryByText('Keep Inventory')).toBeNull();
    fireEvent.click(within(screen.getByText('Cheats Enabled').closest('.nbt-row') as HTMLElement).getByRole('checkbox'));
    const cheats = (writes()[1].newData as NbtRoot).value;
    expect([cheats.commandsEnabled, cheats.cheatsEnabled]).toEqual([
      { type: 'byte', value: 1 },
      { type: 'byte', value: 1 },
    ]);
    expect(screen.getByText('Keep Inventory')).toBeInTheDocument();
    expect(screen.getByText(/enabling Cheats permanently disables achievements/)).toBeInTheDocument();
  });
});

const pack = (uuid: string, type: string, name = uuid): AddonInfo => ({ uuid, type, name, path: `/packs/${uuid}`, version: [1, 2, 3] });
const pair = (rp: string, bp: string, name: string): AddonPair => ({ name, resourcePack: pack(rp, 'resource'), behaviorPack: pack(bp, 'behavior') });

describe('the pack picker', () => {
  const singles = [pack('r1', 'resource'), pack('b1', 'behavior'), pack('s1', 'skin'), pack('r2', 'resource')];
  const pairs = [pair('pr', 'pb', 'Paired'), pair('qr', 'qb', 'Other pair')];

  it('lists the initial selection first, pairs before singles, and only singles on a type tab', () => {
    const keys = (rows: ReturnType<typeof pickerRows>) => rows.map((row) => row.uuids.join('+'));
    expect(keys(pickerRows(singles, pairs, 'all', '', new Set(['r2', 'qb'])))).toEqual(['qr+qb', 'r2', 'pr+pb', 'r1', 'b1']);
    expect(keys(pickerRows(singles, pairs, 'resource', '', new Set()))).toEqual(['r1', 'r2']);
    expect(keys(pickerRows(singles, pairs, 'addon', 'OTHER', new Set()))).toEqual(['qr+qb']);
  });

  it('selects both packs of a half-ticked pair on click, and clears both on the next', () => {
    const [row] = pickerRows(singles, pairs, 'addon', 'paired', new Set());
    const half = new Set(['pb']);
    expect(rowState(row, half)).toBe('partial');
    const both = toggleRow(half, row);
    expect([...both].sort()).toEqual(['pb', 'pr']);
    expect(toggleRow(both, row).size).toBe(0);
  });

  it('adds only the shown rows between anchor and target on shift-click, and needs a shown anchor', () => {
    const rows = pickerRows(singles, pairs, 'resource', '', new Set(['r1']));
    const ranged = selectShownRange(new Set(['r1']), rows, rows[0].key, rows[1]);
    expect([...ranged!].sort()).toEqual(['r1', 'r2']);
    expect(selectShownRange(new Set(), rows, 'pair:0', rows[1])).toBeNull();
  });

  it('hands back installed packs once, in list order, leaving out uuids with no installed pack', () => {
    const selection = new Set(['gone', 'pb', 'r2', 'pr', 's1']);
    expect(pickedPacks(singles, pairs, selection)).toEqual([
      { uuid: 'r2', name: 'r2', type: 'resource', version: [1, 2, 3] },
      { uuid: 'pr', name: 'pr', type: 'resource', version: [1, 2, 3] },
      { uuid: 'pb', name: 'pb', type: 'behavior', version: [1, 2, 3] },
    ]);
    expect(addedCount(selection, new Set(['gone', 'r2']))).toBe(3);
  });

  it('shows a half-ticked pair, counts every selected uuid, and confirms both packs after one click', () => {
    fakeBackend({});
    const onConfirm = vi.fn();
    render(
      <PackPickerModal
        title="Manage World Packs"
        getConfirmLabel={(added) => `Save ${added}`}
        addons={singles}
        addonPairs={pairs}
        alreadySelected={['pr', 'gone']}
        onConfirm={onConfirm}
        onCancel={() => undefined}
      />,
    );
    expect(screen.getByText('2 selected · 5 shown')).toBeInTheDocument();
    const paired = screen.getByRole('option', { name: /Paired/ });
    expect(paired).toHaveAttribute('aria-checked', 'mixed');
    fireEvent.click(paired);
    expect(paired).toHaveAttribute('aria-checked', 'true');
    fireEvent.click(screen.getByRole('button', { name: 'Save 1' }));
    expect(onConfirm).toHaveBeenCalledWith([
      { uuid: 'pr', name: 'pr', type: 'resource', version: [1, 2, 3] },
      { uuid: 'pb', name: 'pb', type: 'behavior', version: [1, 2, 3] },
    ]);
  });

  it('tells an empty library from a search that matches nothing', () => {
    fakeBackend({});
    const { unmount } = render(<PackPickerModal title="t" getConfirmLabel={() => 'ok'} addons={[]} addonPairs={[]} alreadySelected={[]} onConfirm={() => undefined} onCancel={() => undefined} />);
    expect(screen.getByText('No packs found')).toBeInTheDocument();
    unmount();
    render(<PackPickerModal title="t" getConfirmLabel={() => 'ok'} addons={singles} addonPairs={[]} alreadySelected={[]} onConfirm={() => undefined} onCancel={() => undefined} />);
    fireEvent.change(screen.getByPlaceholderText('Search packs...'), { target: { value: 'zzz' } });
    expect(screen.getByText('No packs match')).toBeInTheDocument();
  });
});

describe("saving a world's packs", () => {
  it('keeps entries of packs that are not installed, unchanged, after the picked packs', () => {
    const picked = [{ uuid: 'r1', name: 'R', type: 'resource', version: [1, 0, 0] }];
    const active = [
      { packId: 'r1', version: [1, 0, 0], name: 'R', type: 'resource' },
      { packId: 'old', version: [2, 1, 0], name: null, type: 'resource' },
      { packId: 'dropped', version: [1, 0, 0], name: 'D', type: 'behavior' },
    ];
    expect(packsToSave(picked, active, new Set(['r1', 'dropped']))).toEqual([
      { uuid: 'r1', name: 'R', type: 'resource', version: [1, 0, 0] },
      { uuid: 'old', name: '', type: 'resource', version: [2, 1, 0] },
    ]);
  });
});
