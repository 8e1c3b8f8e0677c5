// Ember's inner life as plain functions over plain records: needs and mood, the choice of her next
// activity, how she takes what happens in the interface, and the memory she keeps across starts.
// Random numbers and the clock always come from the caller.
import type { EmoteName } from './bitmaps';

export type Random = () => number;

export const ACTIVITIES = [
  'sitAround', 'wander', 'explore', 'groom', 'stretch', 'loaf', 'nap', 'zoomies', 'playToy', 'chaseBug',
  'peekaboo', 'visitCursor', 'knead', 'roll', 'patrol', 'doze', 'chaseTail', 'scratch', 'knockOff',
  'boxSit', 'gift', 'mine', 'chatter', 'bask',
] as const;

export type Activity = (typeof ACTIVITIES)[number];

export interface EmberMind {
  energy: number;
  fun: number;
  social: number;
  curiosity: number;
  mood: number;
  trust: number;
  asleep: boolean;
  recent: Activity[];
}

export interface EmberContext {
  hour: number;
  userIdleSec: number;
  reducedMotion: boolean;
  modalOpen: boolean;
  minecraftRunning: boolean;
  windowFocused: boolean;
}

export type ToastTone = 'success' | 'error' | 'warning' | 'info';

export type EmberSignal =
  | { kind: 'toast'; tone: ToastTone | string }
  | { kind: 'install'; outcome: 'success' | 'partial' | 'failed'; count: number }
  | { kind: 'route'; path: string; firstVisit: boolean }
  | { kind: 'minecraft'; status: 'launching' | 'running' | 'stopped' }
  | { kind: 'auth'; signedIn: boolean }
  | { kind: 'update'; status: 'available' | 'downloaded' }
  | { kind: 'backup'; outcome: 'done' | 'failed' }
  | { kind: 'skinSaved' }
  | { kind: 'libraryChanged' }
  | { kind: 'worldsChanged' }
  | { kind: 'profilesChanged' }
  | { kind: 'colorMode'; mode: 'dark' | 'light' }
  | { kind: 'fileDrag'; phase: 'enter' | 'over' | 'drop' | 'leave'; x: number; y: number }
  | { kind: 'modal'; open: boolean };

export interface EmberReaction {
  action: string;
  emote: EmoteName | null;
  priority: number;
}

export interface EmberMemory {
  trust: number;
  pets: number;
  lastSeenDay: string;
}

export type MindDeltas = Partial<Pick<EmberMind, 'energy' | 'fun' | 'social' | 'curiosity' | 'mood' | 'trust'>>;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const clamp01 = (v: number) => clamp(v, 0, 1);

export function createMind(storedTrust: number): EmberMind {
  return {
    energy: 0.85,
    fun: 0.45,
    social: 0.4,
    curiosity: 0.6,
    mood: 0.3,
    trust: Number.isFinite(storedTrust) ? clamp01(storedTrust) : 0.5,
    asleep: false,
    recent: [],
  };
}

export function isNight(hour: number): boolean {
  return hour >= 22 || hour < 6;
}

export function isDusk(hour: number): boolean {
  return hour >= 19 || hour < 6;
}

export function dayKey(date: Date): string {
  const pad = (n: number, width: number) => String(n).padStart(width, '0');
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1, 2)}-${pad(date.getDate(), 2)}`;
}

export function driftNeeds(mind: EmberMind, dt: number, context: EmberContext): void {
  if (mind.asleep) {
    mind.energy = clamp01(mind.energy + dt / 90);
    mind.fun = clamp01(mind.fun + dt / 400);
    mind.social = clamp01(mind.social + dt / 500);
  } else {
    const rate = (isNight(context.hour) ? 1.6 : 1) * (context.minecraftRunning ? 1.5 : 1);
    mind.energy = clamp01(mind.energy - (dt / 700) * rate);
    mind.fun = clamp01(mind.fun + dt / 260);
    mind.social = clamp01(mind.social + (context.userIdleSec > 30 ? dt / 200 : dt / 420));
    mind.curiosity = clamp01(mind.curiosity + dt / 300);
  }
  mind.mood = clamp(mind.mood + (0.3 - mind.mood) * Math.min(1, dt / 40), -1, 1);
  mind.trust = clamp01(mind.trust + (0.5 - mind.trust) * Math.min(1, dt / 3600) * 0.2);
}

export function nudgeMind(mind: EmberMind, deltas: MindDeltas): void {
  for (const [key, delta] of Object.entries(deltas) as [keyof MindDeltas, number][]) {
    if (!Number.isFinite(delta)) continue;
    mind[key] = key === 'mood' ? clamp(mind[key] + delta, -1, 1) : clamp01(mind[key] + delta);
  }
}

const CALM = new Set<Activity>(['sitAround', 'groom', 'loaf', 'nap', 'doze']);
const LIVELY = new Set<Activity>(['explore', 'zoomies', 'playToy', 'chaseBug', 'peekaboo', 'patrol', 'chaseTail', 'knockOff', 'chatter']);

export function activityWeights(mind: EmberMind, context: EmberContext): Record<Activity, number> {
  const { energy, fun, social, curiosity, mood, trust } = mind;
  const T = 1 - energy;
  const M = context.reducedMotion ? 0 : 1;
  const away = context.userIdleSec > 75 || !context.windowFocused;
  const night = isNight(context.hour);
  const game = context.minecraftRunning;
  const w: Record<Activity, number> = {
    sitAround: 3,
    wander: 1 + 0.5 * curiosity,
    explore: M * (0.5 + 1.6 * curiosity),
    groom: 1.2,
    stretch: 0.35,
    loaf: 1.2 + 2 * T,
    nap: 7 * T * T + (night ? 1.5 : 0) + (away ? 4 : 0) + (game ? 3 : 0),
    zoomies: M * (fun > 0.72 && energy > 0.55 ? 5 * (fun - 0.55) : 0),
    playToy: M * 1.8 * fun * energy,
    chaseBug: M * 1.2 * fun * energy,
    peekaboo: M * (away ? 0 : 0.25 + 0.6 * social),
    visitCursor: away ? 0 : 3.2 * social * social,
    knead: trust > 0.6 ? 0.5 + 0.4 * mood : 0.1,
    roll: trust > 0.68 && mood > 0.25 ? 0.45 : 0,
    patrol: M * (0.25 + 0.4 * curiosity),
    doze: 0.3 + 1.8 * T + (night ? 0.6 : 0),
    chaseTail: M * (fun > 0.5 ? 0.9 * fun * energy : 0),
    scratch: 0.45 + (energy > 0.5 ? 0.2 : 0),
    knockOff: M * (away ? 0 : 0.25 + 0.5 * fun),
    boxSit: 0.4 + 0.3 * T,
    gift: away || trust <= 0.55 ? 0 : 0.2 + 0.5 * social,
    mine: 0.3 + 0.5 * curiosity,
    chatter: M * (0.2 + 0.6 * curiosity),
    bask: night || trust <= 0.45 ? 0 : 0.35 + 0.6 * T,
  };
  if (away) {
    w.zoomies = 0;
    w.explore *= 0.3;
    w.wander *= 0.5;
  }
  if (context.modalOpen) {
    for (const activity of ACTIVITIES) if (!CALM.has(activity)) w[activity] = 0;
  }
  if (energy < 0.18) {
    w.zoomies = 0;
    w.chaseTail = 0;
    w.playToy *= 0.2;
    w.chaseBug *= 0.2;
    w.explore *= 0.3;
    w.knockOff *= 0.2;
    w.mine *= 0.3;
  }
  mind.recent.forEach((activity, index) => {
    if (activity in w) w[activity] *= index === 0 ? 0.15 : 0.45;
  });
  return w;
}

export function pickActivity(mind: EmberMind, context: EmberContext, random: Random): Activity {
  return chooseActivity(activityWeights(mind, context), random());
}

// Walks the table in order with one uniform draw u; weights below 0 count as 0.
export function chooseActivity(weights: Record<Activity, number>, u: number): Activity {
  const total = ACTIVITIES.reduce((sum, activity) => sum + Math.max(0, weights[activity]), 0);
  let h = u * total;
  for (const activity of ACTIVITIES) {
    h -= Math.max(0, weights[activity]);
    if (h <= 0) return activity;
  }
  return 'sitAround';
}

export function noteRecent(mind: EmberMind, activity: Activity): void {
  mind.recent = [activity, ...mind.recent.filter((entry) => entry !== activity)].slice(0, 3);
}

export function restAfter(activity: Activity, mind: EmberMind, random: Random): number {
  let gap = 12 + 14 * random();
  if (LIVELY.has(activity)) gap += 10 + 10 * random();
  return gap * (1.3 - 0.4 * clamp01(mind.energy));
}

const ROUTE_EMOTES: Record<string, EmoteName> = {
  skins: 'sparkle',
  marketplace: 'diamond',
  worlds: 'pickaxe',
  install: 'fish',
  settings: 'bulb',
  addons: 'star',
  'addon-profiles': 'note',
  profile: 'heart',
};

export function routeEmote(path: string): EmoteName {
  const first = path.split('/').find((segment) => segment !== '') ?? '';
  return Object.prototype.hasOwnProperty.call(ROUTE_EMOTES, first) ? ROUTE_EMOTES[first] : 'question';
}

// Seconds of Ember's time during which another signal of the same key is dropped.
export const SIGNAL_COOLDOWNS: Readonly<Record<string, number>> = {
  libraryChanged: 20,
  route: 4,
  'route:first': 1.5,
  'toast:info': 6,
  colorMode: 3,
  skinSaved: 8,
  worldsChanged: 20,
  profilesChanged: 10,
  modal: 2,
};

export function cooldownKey(signal: EmberSignal): string {
  if (signal.kind === 'toast') return `toast:${signal.tone}`;
  if (signal.kind === 'route' && signal.firstVisit) return 'route:first';
  return signal.kind;
}

// Lets a signal through unless its key still cools down, and starts the key's cooldown when it
// passes. `cooldowns` maps keys to the time they open again.
export function admitSignal(cooldowns: Map<string, number>, signal: EmberSignal, time: number): boolean {
  const key = cooldownKey(signal);
  const cooldown = SIGNAL_COOLDOWNS[key];
  if (cooldown === undefined) return true;
  const until = cooldowns.get(key);
  if (until !== undefined && time < until) return false;
  cooldowns.set(key, time + cooldown);
  return true;
}

const reaction = (action: string, emote: EmoteName | null, priority: number): EmberReaction => ({ action, emote, priority });

export function appraiseSignal(signal: EmberSignal, mind: EmberMind): EmberReaction | null {
  const nudge = (deltas: MindDeltas) => nudgeMind(mind, deltas);
  switch (signal.kind) {
    case 'toast':
      if (signal.tone === 'success') { nudge({ mood: 0.12, fun: 0.08 }); return reaction('cheer', 'sparkle', 2); }
      if (signal.tone === 'error') { nudge({ mood: -0.15 }); return reaction('startle', 'exclaim', 3); }
      if (signal.tone === 'warning') { nudge({ mood: -0.04 }); return reaction('puzzled', 'question', 2); }
      return reaction('perk', null, 1);
    case 'install':
      if (signal.outcome === 'success') { nudge({ mood: 0.25, fun: 0.15, energy: 0.1 }); return reaction('feast', 'fish', 4); }
      if (signal.outcome === 'partial') { nudge({ mood: -0.05 }); return reaction('puzzled', 'question', 3); }
      nudge({ mood: -0.2, social: 0.2 });
      return reaction('worried', 'sweat', 4);
    case 'route':
      if (signal.firstVisit) { nudge({ curiosity: 0.3 }); return reaction('explorePage', routeEmote(signal.path), 2); }
      nudge({ curiosity: 0.08 });
      return reaction('notice', null, 1);
    case 'minecraft':
      if (signal.status === 'launching') { nudge({ mood: 0.2, fun: 0.1 }); return reaction('cheer', 'pickaxe', 4); }
      if (signal.status === 'running') { nudge({ mood: 0.1 }); return reaction('watchGame', 'diamond', 3); }
      nudge({ social: 0.3 });
      return reaction('welcomeBack', 'heart', 3);
    case 'auth':
      if (signal.signedIn) { nudge({ mood: 0.15, trust: 0.03 }); return reaction('hello', 'heart', 3); }
      nudge({ mood: -0.05 });
      return reaction('bye', 'dots', 2);
    case 'update':
      if (signal.status === 'downloaded') { nudge({ mood: 0.12 }); return reaction('cheer', 'star', 3); }
      nudge({ curiosity: 0.2 });
      return reaction('perk', 'star', 2);
    case 'backup':
      if (signal.outcome === 'done') { nudge({ mood: 0.1 }); return reaction('proud', 'shield', 2); }
      nudge({ mood: -0.12 });
      return reaction('worried', 'sweat', 3);
    case 'skinSaved':
      nudge({ mood: 0.08 });
      return reaction('admire', 'sparkle', 2);
    case 'libraryChanged':
      nudge({ curiosity: 0.1 });
      return reaction('perk', null, 1);
    case 'fileDrag':
      if (signal.phase === 'enter') { nudge({ fun: 0.1 }); return reaction('dragFollow', 'exclaim', 4); }
      if (signal.phase === 'over') return reaction('dragFollow', null, 4);
      if (signal.phase === 'drop') { nudge({ curiosity: 0.1 }); return reaction('dragCatch', null, 4); }
      return reaction('dragLost', 'question', 3);
    case 'colorMode':
      return reaction('squint', signal.mode === 'light' ? 'bulb' : 'cloud', 2);
    case 'worldsChanged':
      nudge({ curiosity: 0.1 });
      return reaction('perk', 'pickaxe', 1);
    case 'profilesChanged':
      nudge({ curiosity: 0.05 });
      return reaction('perk', 'note', 1);
    case 'modal':
      if (signal.open) { nudge({ curiosity: 0.05 }); return reaction('watchModal', null, 1); }
      return null;
    default:
      return null;
  }
}

// Only urgent reactions reach a sleeping cat.
export function isUrgent(reaction: EmberReaction): boolean {
  return reaction.priority >= 3;
}

export type Greeting = 'sleepyHello' | 'morningStretch' | 'hello' | 'quietHello';

export function greetingFor(hour: number, newDay: boolean): Greeting {
  if (!newDay) return 'quietHello';
  if (isNight(hour)) return 'sleepyHello';
  return hour < 11 ? 'morningStretch' : 'hello';
}

export interface InstallFileResult {
  status?: unknown;
}

export function installSignal(results: readonly InstallFileResult[]): Extract<EmberSignal, { kind: 'install' }> | null {
  const n = results.length;
  if (n === 0) return null;
  const succeeded = results.filter((result) => result.status === 'success').length;
  const failed = results.filter((result) => result.status === 'failed').length;
  const outcome = succeeded === n ? 'success' : failed === n ? 'failed' : 'partial';
  return { kind: 'install', outcome, count: n - failed };
}

// ---- Memory ----

export const MEMORY_KEY = 'ember:memory:v1';

export function defaultMemory(): EmberMemory {
  return { trust: 0.5, pets: 0, lastSeenDay: '' };
}

export function parseMemory(text: string | null | undefined): EmberMemory {
  if (typeof text !== 'string') return defaultMemory();
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return defaultMemory();
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return defaultMemory();
  const record = value as Record<string, unknown>;
  const { trust, pets, lastSeenDay } = record;
  return {
    trust: typeof trust === 'number' && Number.isFinite(trust) ? clamp01(trust) : 0.5,
    pets: typeof pets === 'number' && Number.isFinite(pets) ? Math.max(0, Math.floor(pets)) : 0,
    lastSeenDay: typeof lastSeenDay === 'string' ? lastSeenDay.slice(0, 10) : '',
  };
}

// The stored text: exactly these three members, in this order.
export function serializeMemory(memory: EmberMemory): string {
  return JSON.stringify({ trust: memory.trust, pets: memory.pets, lastSeenDay: memory.lastSeenDay });
}

export interface MemoryStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export function readMemory(storage: MemoryStorage | null | undefined): EmberMemory {
  try {
    return parseMemory(storage?.getItem(MEMORY_KEY));
  } catch {
    return defaultMemory();
  }
}

// Copies the mind's trust into the record and stores it; a storage that refuses is ignored.
export function writeMemory(storage: MemoryStorage | null | undefined, memory: EmberMemory, mind: EmberMind): void {
  memory.trust = mind.trust;
  try {
    storage?.setItem(MEMORY_KEY, serializeMemory(memory));
  } catch {
    // Full or blocked storage: she just forgets.
  }
}
