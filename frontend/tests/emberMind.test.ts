// Ember's mind: needs, choices, appraisals and memory, as plain functions with the randomness and
// the clock handed in.
import { describe, expect, it } from 'vitest';

import {
  ACTIVITIES,
  activityWeights,
  admitSignal,
  appraiseSignal,
  chooseActivity,
  createMind,
  dayKey,
  driftNeeds,
  greetingFor,
  installSignal,
  isDusk,
  isNight,
  isUrgent,
  noteRecent,
  parseMemory,
  pickActivity,
  readMemory,
  restAfter,
  routeEmote,
  writeMemory,
  MEMORY_KEY,
  type Activity,
  type EmberContext,
  type EmberMind,
  type EmberSignal,
} from '../src/ember/mind';

const DAY: EmberContext = { hour: 14, userIdleSec: 5, reducedMotion: false, modalOpen: false, minecraftRunning: false, windowFocused: true };

const mindWith = (fields: Partial<EmberMind>): EmberMind => ({ ...createMind(0.5), ...fields });

// A random source that hands out the given numbers in turn.
const sequence = (...values: number[]) => {
  let at = 0;
  return () => {
    if (at >= values.length) throw new Error('random source ran dry');
    return values[at++];
  };
};

describe('needs', () => {
  it('starts from the stored trust, clamped, or 0.5 when it is no number', () => {
    expect(createMind(0.8)).toMatchObject({ energy: 0.85, fun: 0.45, social: 0.4, curiosity: 0.6, mood: 0.3, trust: 0.8, asleep: false, recent: [] });
    expect(createMind(3).trust).toBe(1);
    expect(createMind(Number.NaN).trust).toBe(0.5);
  });

  it('lets mood settle back toward 0.3 over steady frames', () => {
    const mind = mindWith({ mood: 1 });
    for (let frame = 0; frame < 40 * 60; frame++) driftNeeds(mind, 1 / 60, DAY);
    expect(mind.mood).toBeCloseTo(0.3 + 0.7 * Math.exp(-1), 3);
  });

  it('lets trust return only slowly: still above 0.9 after an hour', () => {
    const mind = mindWith({ trust: 1 });
    for (let frame = 0; frame < 3600 * 60; frame++) driftNeeds(mind, 1 / 60, DAY);
    expect(mind.trust).toBeGreaterThan(0.9);
    expect(mind.trust).toBeLessThan(0.92);
  });

  it('tires faster at night and while the game runs, and rests while asleep', () => {
    const drained = (context: EmberContext) => {
      const mind = mindWith({ energy: 1 });
      driftNeeds(mind, 70, context);
      return 1 - mind.energy;
    };
    expect(drained(DAY)).toBeCloseTo(0.1);
    expect(drained({ ...DAY, hour: 23 })).toBeCloseTo(0.16);
    expect(drained({ ...DAY, hour: 23, minecraftRunning: true })).toBeCloseTo(0.24);
    const sleeper = mindWith({ energy: 0.5, asleep: true, curiosity: 0.2 });
    driftNeeds(sleeper, 9, DAY);
    expect(sleeper.energy).toBeCloseTo(0.6);
    expect(sleeper.curiosity).toBe(0.2);
  });

  it('keeps every need inside its range', () => {
    const mind = mindWith({ fun: 0.99, social: 0.99, curiosity: 0.99, energy: 0.001 });
    driftNeeds(mind, 1000, { ...DAY, userIdleSec: 100 });
    expect([mind.fun, mind.social, mind.curiosity, mind.energy]).toEqual([1, 1, 1, 0]);
  });
});

describe('choosing an activity', () => {
  it.each([
    ['a focused window', { windowFocused: true }, { zoomies: 2.25 }],
    ['a blurred window', { windowFocused: false }, { zoomies: 0, visitCursor: 0, peekaboo: 0, knockOff: 0, gift: 0 }],
    ['a user away for 76 s', { userIdleSec: 76 }, { zoomies: 0, visitCursor: 0, peekaboo: 0 }],
    ['reduced motion', { reducedMotion: true }, { zoomies: 0, explore: 0, chaseTail: 0, visitCursor: 3.2 * 0.4 * 0.4 }],
  ] as [string, Partial<EmberContext>, Partial<Record<Activity, number>>][])('weighs lively play with energy 1, fun 1 and trust 0.7: %s', (_name, context, expected) => {
    const weights = activityWeights(mindWith({ energy: 1, fun: 1, trust: 0.7 }), { ...DAY, ...context });
    for (const [activity, weight] of Object.entries(expected)) expect(weights[activity as Activity], activity).toBeCloseTo(weight);
  });

  it('chooses only calm activities while a dialog is open', () => {
    const mind = mindWith({ energy: 0.4, fun: 1, trust: 0.9, mood: 0.8 });
    const chosen = new Set<Activity>();
    for (let u = 0; u < 1; u += 0.01) chosen.add(pickActivity(mind, { ...DAY, modalOpen: true }, () => u));
    expect([...chosen].sort()).toEqual(['doze', 'groom', 'loaf', 'nap', 'sitAround']);
  });

  it('walks the table in order and falls back to sitting around', () => {
    const mind = mindWith({ energy: 1, fun: 0, social: 0, curiosity: 0, trust: 0.4 });
    const weights = activityWeights(mind, DAY);
    const total = ACTIVITIES.reduce((sum, activity) => sum + Math.max(0, weights[activity]), 0);
    expect(pickActivity(mind, DAY, () => 0)).toBe('sitAround');
    expect(pickActivity(mind, DAY, () => 3.01 / total)).toBe('wander');
    expect(pickActivity(mind, DAY, () => 0.999999)).toBe('chatter');
    // A source past the end of the table leaves sitting around.
    expect(pickActivity(mind, DAY, () => 1.5)).toBe('sitAround');
  });

  it.each([0, 0.5, 0.999999])('chooses sitting around when nothing else weighs anything (u = %f)', (u) => {
    const weights = Object.fromEntries(ACTIVITIES.map((activity) => [activity, activity === 'sitAround' ? 3 : activity === 'nap' ? -2 : 0])) as Record<Activity, number>;
    expect(chooseActivity(weights, u)).toBe('sitAround');
    weights.sitAround = 0;
    expect(chooseActivity(weights, u)).toBe('sitAround');
    weights.doze = 1;
    expect(chooseActivity(weights, u)).toBe(u === 0 ? 'sitAround' : 'doze');
  });

  it('damps the last activity to 15 % and the two before to 45 %', () => {
    const mind = mindWith({});
    const before = activityWeights(mind, DAY);
    for (const activity of ['groom', 'scratch', 'wander', 'mine'] as Activity[]) noteRecent(mind, activity);
    expect(mind.recent).toEqual(['mine', 'wander', 'scratch']);
    noteRecent(mind, 'wander');
    expect(mind.recent).toEqual(['wander', 'mine', 'scratch']);
    const after = activityWeights(mind, DAY);
    expect(after.wander).toBeCloseTo(before.wander * 0.15);
    expect(after.mine).toBeCloseTo(before.mine * 0.45);
    expect(after.scratch).toBeCloseTo(before.scratch * 0.45);
    expect(after.groom).toBeCloseTo(before.groom);
  });

  it.each([
    ['a calm activity', 'groom', 1, [0.5], (12 + 7) * 0.9],
    ['a lively one adds the second draw', 'zoomies', 1, [0.5, 0.25], (12 + 7 + 10 + 2.5) * 0.9],
    ['tired cats rest longer', 'groom', 0, [0], 12 * 1.3],
    ['energy beyond its range is clamped', 'patrol', 5, [1, 1], 46 * 0.9],
  ] as [string, Activity, number, number[], number][])('rests after an activity: %s', (_name, activity, energy, draws, expected) => {
    expect(restAfter(activity, mindWith({ energy }), sequence(...draws))).toBeCloseTo(expected);
  });
});

describe('appraising signals', () => {
  it.each([
    [{ kind: 'toast', tone: 'success' }, 'cheer', 'sparkle', 2, { mood: 0.12, fun: 0.08 }],
    [{ kind: 'toast', tone: 'error' }, 'startle', 'exclaim', 3, { mood: -0.15 }],
    [{ kind: 'toast', tone: 'info' }, 'perk', null, 1, {}],
    [{ kind: 'install', outcome: 'success', count: 2 }, 'feast', 'fish', 4, { mood: 0.25, fun: 0.15, energy: 0.1 }],
    [{ kind: 'install', outcome: 'failed', count: 0 }, 'worried', 'sweat', 4, { mood: -0.2, social: 0.2 }],
    [{ kind: 'route', path: '/worlds/abc', firstVisit: true }, 'explorePage', 'pickaxe', 2, { curiosity: 0.3 }],
    [{ kind: 'route', path: '/worlds', firstVisit: false }, 'notice', null, 1, { curiosity: 0.08 }],
    [{ kind: 'minecraft', status: 'stopped' }, 'welcomeBack', 'heart', 3, { social: 0.3 }],
    [{ kind: 'auth', signedIn: true }, 'hello', 'heart', 3, { mood: 0.15, trust: 0.03 }],
    [{ kind: 'update', status: 'available' }, 'perk', 'star', 2, { curiosity: 0.2 }],
    [{ kind: 'backup', outcome: 'failed' }, 'worried', 'sweat', 3, { mood: -0.12 }],
    [{ kind: 'fileDrag', phase: 'leave', x: 0, y: 0 }, 'dragLost', 'question', 3, {}],
    [{ kind: 'colorMode', mode: 'light' }, 'squint', 'bulb', 2, {}],
    [{ kind: 'colorMode', mode: 'dark' }, 'squint', 'cloud', 2, {}],
    [{ kind: 'modal', open: true }, 'watchModal', null, 1, { curiosity: 0.05 }],
  ] as [EmberSignal, string, string | null, number, Partial<EmberMind>][])('%o → %s', (signal, action, emote, priority, change) => {
    const mind = mindWith({ energy: 0.5, fun: 0.5, social: 0.5, curiosity: 0.5, mood: 0, trust: 0.5 });
    expect(appraiseSignal(signal, mind)).toEqual({ action, emote, priority });
    const base = { energy: 0.5, fun: 0.5, social: 0.5, curiosity: 0.5, mood: 0, trust: 0.5 };
    for (const [need, value] of Object.entries(base)) {
      expect(mind[need as keyof typeof base], need).toBeCloseTo(value + (change[need as keyof typeof base] ?? 0));
    }
  });

  it('counts reactions of priority 3 and above as urgent', () => {
    expect(isUrgent({ action: 'startle', emote: 'exclaim', priority: 3 })).toBe(true);
    expect(isUrgent({ action: 'cheer', emote: 'sparkle', priority: 2 })).toBe(false);
  });

  it('drops a signal whose key still cools down, whole', () => {
    const cooldowns = new Map<string, number>();
    const mind = mindWith({ mood: 0 });
    const deliver = (signal: EmberSignal, time: number) => (admitSignal(cooldowns, signal, time) ? appraiseSignal(signal, mind) ?? 'none' : 'dropped');
    const info = { kind: 'toast', tone: 'info' } as const;
    const error = { kind: 'toast', tone: 'error' } as const;
    expect(deliver(info, 10)).toMatchObject({ action: 'perk' });
    expect(deliver(info, 15.9)).toBe('dropped');
    expect(deliver(info, 16)).toMatchObject({ action: 'perk' });
    expect(deliver(error, 16)).toMatchObject({ action: 'startle' });
    expect(deliver(error, 16.1)).toMatchObject({ action: 'startle' });
    expect(mind.mood).toBeCloseTo(-0.3);
    // A closed dialog takes the key's cooldown but calls for no reaction.
    expect(deliver({ kind: 'modal', open: false }, 20)).toBe('none');
    expect(deliver({ kind: 'modal', open: true }, 21)).toBe('dropped');
    expect(deliver({ kind: 'modal', open: true }, 22)).toMatchObject({ action: 'watchModal' });
    // A first visit and a revisit cool down apart.
    expect(deliver({ kind: 'route', path: '/skins', firstVisit: true }, 30)).toMatchObject({ emote: 'sparkle' });
    expect(deliver({ kind: 'route', path: '/skins', firstVisit: false }, 30.5)).toMatchObject({ action: 'notice' });
    expect(deliver({ kind: 'route', path: '/worlds', firstVisit: true }, 31)).toBe('dropped');
    expect(deliver({ kind: 'route', path: '/worlds', firstVisit: false }, 31)).toBe('dropped');
  });

  it.each([
    ['/', 'question'],
    ['', 'question'],
    ['//addon-profiles/x', 'note'],
    ['/install', 'fish'],
    ['/profile', 'heart'],
    ['/constructor', 'question'],
  ])('shows %s with %s', (path, emote) => {
    expect(routeEmote(path)).toBe(emote);
  });
});

describe('memory', () => {
  it.each([
    ['{"trust":7,"pets":-3,"lastSeenDay":"2025-12-24T10:00"}', { trust: 1, pets: 0, lastSeenDay: '2025-12-24' }],
    ['{"trust":0.25,"pets":4.9,"lastSeenDay":"2025-01-02"}', { trust: 0.25, pets: 4, lastSeenDay: '2025-01-02' }],
    ['{"trust":"high","pets":null,"lastSeenDay":20250102}', { trust: 0.5, pets: 0, lastSeenDay: '' }],
    ['{"trust":1e999}', { trust: 0.5, pets: 0, lastSeenDay: '' }],
    ['not json', { trust: 0.5, pets: 0, lastSeenDay: '' }],
    ['[0.9, 3]', { trust: 0.5, pets: 0, lastSeenDay: '' }],
    [null, { trust: 0.5, pets: 0, lastSeenDay: '' }],
  ])('reads %s', (text, expected) => {
    expect(parseMemory(text)).toEqual(expected);
  });

  it('writes the three members in order, the mind\'s trust included, and drops the rest', () => {
    const store = new Map<string, string>([[MEMORY_KEY, '{"lastSeenDay":"2025-03-01","pets":2,"trust":0.9,"mood":1}']]);
    const storage = { getItem: (key: string) => store.get(key) ?? null, setItem: (key: string, value: string) => void store.set(key, value) };
    const memory = readMemory(storage);
    writeMemory(storage, memory, mindWith({ trust: 0.75 }));
    expect(store.get(MEMORY_KEY)).toBe('{"trust":0.75,"pets":2,"lastSeenDay":"2025-03-01"}');
  });

  it('falls back to the defaults, and drops writes, when storage refuses', () => {
    const broken = {
      getItem: () => { throw new Error('denied'); },
      setItem: () => { throw new Error('full'); },
    };
    const memory = readMemory(broken);
    expect(memory).toEqual({ trust: 0.5, pets: 0, lastSeenDay: '' });
    expect(() => writeMemory(broken, memory, mindWith({ trust: 0.6 }))).not.toThrow();
  });

  it.each([
    [22, true, 'sleepyHello'],
    [3, true, 'sleepyHello'],
    [6, true, 'morningStretch'],
    [10, true, 'morningStretch'],
    [11, true, 'hello'],
    [21, true, 'hello'],
    [22, false, 'quietHello'],
    [10, false, 'quietHello'],
  ] as const)('greets at %i h (new day %s) with %s', (hour, newDay, greeting) => {
    expect(greetingFor(hour, newDay)).toBe(greeting);
  });

  it('keys days by local date, with night and dusk hours', () => {
    expect(dayKey(new Date(2025, 0, 7, 23, 59))).toBe('2025-01-07');
    expect(dayKey(new Date(999, 11, 24))).toBe('0999-12-24');
    expect([5, 6, 18, 19, 21, 22].map((hour) => [isDusk(hour), isNight(hour)])).toEqual([
      [true, true], [false, false], [false, false], [true, false], [true, false], [true, true],
    ]);
  });
});

describe('install summary', () => {
  it.each([
    [['success', 'failed', 'success'], { kind: 'install', outcome: 'partial', count: 2 }],
    [['failed', 'failed'], { kind: 'install', outcome: 'failed', count: 0 }],
    [['success', 'success'], { kind: 'install', outcome: 'success', count: 2 }],
    [['success', 'skipped'], { kind: 'install', outcome: 'partial', count: 2 }],
    [[], null],
  ])('%o → %o', (statuses, expected) => {
    expect(installSignal(statuses.map((status) => ({ status })))).toEqual(expected);
  });
});
