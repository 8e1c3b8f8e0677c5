// Ember's body: her stage in the page, her frame loop, and how she moves over the interface —
// walking on the top edges of visible boxes, jumping between them, falling when the box under her
// goes, carried by the pointer — with her poses, face, bubble, particles and toys.
// Her scripts, input handling and reactions plug into `sense` and `runTask`.
import { emoteSprite, particleSprite, toySprite, type EmoteName, type ParticleName, type ToyName } from './bitmaps';
import {
  createMind,
  driftNeeds,
  readMemory,
  writeMemory,
  type EmberContext,
  type EmberMemory,
  type EmberMind,
  type MemoryStorage,
  type Random,
} from './mind';
import { POSES, VARIANTS, blendRig, copyRig, easeOut, isPoseName, type PoseName, type Rig, type VariantName } from './poses';
import { EmberRenderer, type DrawRequest, type Ears, type Eyes, type FaceState, type Mouth } from './sprites';

export const SCALE = 3;
export const GRAVITY = 2600;
export const WALK = 50;
export const TROT = 120;
export const RUN = 330;
export const HIGHEST_JUMP = 380;
export const WIDEST_JUMP = 560;
export const MOST_PARTICLES = 48;

export interface Platform {
  el: Element | null;
  left: number;
  right: number;
  top: number;
}

export type TailMood = 'calm' | 'happy' | 'excited' | 'hunt' | 'annoyed' | 'still' | 'scared' | 'question';

export const TAIL_MOODS: Readonly<Record<TailMood, { speed: number; amp: number; tipOnly: number }>> = {
  calm: { speed: 1.6, amp: 7, tipOnly: 0 },
  happy: { speed: 3.2, amp: 10, tipOnly: 0 },
  excited: { speed: 9, amp: 14, tipOnly: 0 },
  hunt: { speed: 12, amp: 16, tipOnly: 1 },
  annoyed: { speed: 7, amp: 26, tipOnly: 0 },
  still: { speed: 0.6, amp: 1.5, tipOnly: 0 },
  scared: { speed: 2, amp: 3, tipOnly: 0 },
  question: { speed: 2.4, amp: 9, tipOnly: 1 },
};

export interface Timed<T> {
  value: T;
  until: number;
}

export type ToyKind = 'block' | 'yarn' | 'flower' | 'fish' | 'gem' | 'box' | 'butterflyA' | 'firefly';

export interface Toy {
  el: HTMLDivElement;
  kind: ToyKind;
  x: number;
  y: number;
  vx: number;
  vy: number;
  w: number;
  h: number;
  supportEl: Element | null;
  offset: number;
  flying: boolean;
  spin: number;
  hop: number;
  born: number;
  flyTarget: { x: number; y: number };
  dead: boolean;
  falls: boolean;
  carried: boolean;
  hover: boolean;
  onTap: ((x: number) => void) | null;
  tapped: boolean;
  frame: ToyName;
}

// A script yields seconds to wait, or a condition to wait for.
export type ScriptStep = number | (() => boolean);
export type Script = Generator<ScriptStep, void, unknown>;

export interface FrameClock {
  now(): number;
  request(callback: (timestamp: number) => void): number;
  cancel(handle: number): void;
  // Asks for a frame no sooner than `ms` from now; a clock without it gives the next frame.
  requestAfter?(ms: number, callback: (timestamp: number) => void): number;
  cancelAfter?(handle: number): void;
}

// While she rests and nothing about her moves but her breath and tail, she is stepped at a
// pixel-art pace rather than at every frame of the screen.
const RESTING_FRAME_MS = 1000 / 12;

export interface EmberCatOptions {
  reducedMotion?: boolean;
  random?: Random;
  clock?: FrameClock;
  // Where her memory record lives; the page's local storage unless given.
  storage?: MemoryStorage | null;
}

export interface Expression {
  eyes?: Eyes;
  mouth?: Mouth;
  ears?: Ears;
  blush?: boolean;
}

const CANDIDATES = [
  '.sidebar__launch-card', '.sidebar__marketplace-btn', '.sidebar__profile-tab', '[class*="card"]', '[class*="panel"]',
  '[class*="hero"]', '[class*="tile"]', '[class*="section"]', '[class*="toolbar"]', '[class*="header"]',
  '[class*="banner"]', '.card',
].join(', ');

// Layers drawn over her (or hers): nothing inside them can carry her.
const OVERLAYS = [
  '.modal-overlay', '.toast-container', '.ember-layer', '.titlebar', '[class*="popover"]', '[class*="dropdown"]',
  '[role="dialog"]', '[role="menu"]', '[role="listbox"]', '[role="tooltip"]',
  '.detail-panel', '.bulk-action-bar', '.cloud-gate__overlay',
].join(', ');

export const CONTROLS = [
  'button', 'a[href]', 'input', 'select', 'textarea', 'label', 'summary', '[role="button"]', '[role="tab"]',
  '[role="menuitem"]', '[role="option"]', '[role="switch"]', '[role="checkbox"]', '[role="slider"]',
  '[contenteditable="true"]', 'canvas',
].join(', ');

const FLYERS = new Set<ToyKind | ToyName>(['butterflyA', 'butterflyB', 'firefly']);

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

// Pending delayed frames: the timer until the frame is asked for, then the frame's handle.
const delayed = new Map<number, { timer: ReturnType<typeof setTimeout>; frame: number }>();
let nextDelayed = 1;

const defaultClock: FrameClock = {
  now: () => performance.now(),
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
  requestAfter: (ms, callback) => {
    const handle = nextDelayed++;
    const entry = { timer: setTimeout(() => (entry.frame = requestAnimationFrame((t) => {
      delayed.delete(handle);
      callback(t);
    })), Math.max(0, ms - 8)), frame: 0 };
    delayed.set(handle, entry);
    return handle;
  },
  cancelAfter: (handle) => {
    const entry = delayed.get(handle);
    if (!entry) return;
    clearTimeout(entry.timer);
    if (entry.frame) cancelAnimationFrame(entry.frame);
    delayed.delete(handle);
  },
};

function pageStorage(): MemoryStorage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export class EmberBody {
  readonly root: HTMLDivElement;
  readonly catEl: HTMLDivElement;
  readonly canvasEl: HTMLCanvasElement;
  readonly hitEl: HTMLDivElement;
  readonly bubbleEl: HTMLDivElement;
  readonly renderer: EmberRenderer;
  mind: EmberMind;
  memory: EmberMemory;
  reducedMotion: boolean;
  raf = 0;
  rafDelayed = false;
  last = 0;
  time = 0;
  renderAcc = 1;
  disposed = false;
  x = 0;
  y = 0;
  vx = 0;
  vy = 0;
  facing = 1;
  mode: 'air' | 'ground' | 'held' = 'air';
  supportEl: Element | null = null;
  supportOffset = 0;
  clipEl: Element | null = null;
  supportCheckAt = 0;
  jump: { el: Element | null; until: number } | null = null;
  spin = 0;
  spinRate = 0;
  tumbling = false;
  allowOffscreen = false;
  moveTarget: { x: number; speed: number } | null = null;
  moving = 0;
  gaitPhase = 0;
  wiggleUntil = 0;
  purrUntil = 0;
  shakeUntil = 0;
  rigFrom: Rig = copyRig(POSES.fall);
  rigTo: Rig = copyRig(POSES.fall);
  rigBase: Rig = copyRig(POSES.fall);
  rigDraw: Rig = copyRig(POSES.fall);
  blendT = 1;
  blendDur = 0.15;
  pose: PoseName | 'custom' = 'fall';
  eyes: Timed<Eyes | null> = { value: null, until: 0 };
  mouth: Timed<Mouth | null> = { value: null, until: 0 };
  ears: Timed<Ears | null> = { value: null, until: 0 };
  blush: Timed<boolean> = { value: false, until: 0 };
  tailMood: Timed<TailMood> = { value: 'calm', until: 0 };
  headTilt: Timed<number> = { value: 0, until: 0 };
  headDip: Timed<number> = { value: 0, until: 0 };
  blinkAt = 2;
  blinkUntil = 0;
  twitchAt = 6;
  gaze: { x: number; y: number; until: number } | null = null;
  glance = { x: 0, y: 0, until: 0 };
  task: Script | null = null;
  taskName = '';
  taskPriority = -1;
  waitTimer = 0;
  waitUntil: (() => boolean) | null = null;
  nextActivityAt = 0;
  lastActivity: string | null = null;
  clock = { hour: 0, at: -100 };
  titlebarBottom: number | null = null;
  bubbleSize = { w: 0, h: 0 };
  lastTransforms: [string, string] = ['', ''];
  controlCheckAt = 0;
  restStartedAt = 0;
  idleBeatAt = 0;
  pointer = { x: -1, y: -1, t: -100, speed: 0 };
  lastInputAt = 0;
  press: { x: number; y: number; moved: boolean } | null = null;
  held = { dx: 0, dy: 0, vx: 0, vy: 0, lastX: 0, lastY: 0, lastT: 0 };
  stroke = { dist: 0, lastAt: -10 };
  boops: number[] = [];
  hoverSince = -1;
  typing = { count: 0, lastAt: -10 };
  huntCooldownUntil = 0;
  windowFocused = true;
  blurredAt = 0;
  modalOpen = false;
  modalCheckAt = 0;
  minecraftRunning = false;
  reactedAt = -10;
  reactedPriority = 0;
  cooldowns = new Map<string, number>();
  drag: { x: number; y: number; at: number } | null = null;
  memorySavedAt = 0;
  bellyUntil = 0;
  play = { streak: 0, lastAt: -100 };
  pawCooldownUntil = 0;
  typed = '';
  scrolled = { sum: 0, at: 0 };
  dizzyCooldownUntil = 0;
  clicks: number[] = [];
  worryCooldownUntil = 0;
  platforms: Platform[] = [];
  platformsAt = -10;
  toys: Toy[] = [];
  particles = 0;

  readonly random: Random;
  readonly frameClock: FrameClock;
  private readonly storage: MemoryStorage | null;
  private lastBubblePlace = '';
  private readonly toyLooks = new WeakMap<Toy, { place: string; turn: string; frame: ToyName }>();

  constructor(parent: HTMLElement, options: EmberCatOptions = {}) {
    this.reducedMotion = options.reducedMotion ?? false;
    this.random = options.random ?? Math.random;
    this.frameClock = options.clock ?? defaultClock;
    this.storage = options.storage === undefined ? pageStorage() : options.storage;
    this.memory = this.loadMemory();
    this.mind = createMind(this.memory.trust);

    const doc = parent.ownerDocument;
    this.root = doc.createElement('div');
    this.root.className = 'ember-layer';
    this.root.setAttribute('aria-hidden', 'true');
    this.catEl = doc.createElement('div');
    this.catEl.className = 'ember-cat';
    this.catEl.style.width = `${40 * SCALE}px`;
    this.catEl.style.height = `${34 * SCALE}px`;
    this.canvasEl = doc.createElement('canvas');
    this.canvasEl.className = 'ember-cat__sprite';
    this.canvasEl.width = 40;
    this.canvasEl.height = 34;
    this.canvasEl.style.width = `${40 * SCALE}px`;
    this.canvasEl.style.height = `${34 * SCALE}px`;
    this.canvasEl.style.transformOrigin = `${20 * SCALE}px ${26 * SCALE}px`;
    this.bubbleEl = doc.createElement('div');
    this.bubbleEl.className = 'ember-bubble';
    this.hitEl = doc.createElement('div');
    this.hitEl.className = 'ember-cat__hit';
    Object.assign(this.hitEl.style, { left: `${11 * SCALE}px`, top: `${12 * SCALE}px`, width: `${18 * SCALE}px`, height: `${22 * SCALE}px` });
    this.catEl.append(this.canvasEl, this.bubbleEl, this.hitEl);
    this.root.append(this.catEl);
    parent.append(this.root);

    const ctx = this.canvasEl.getContext('2d');
    if (!ctx) {
      // Nothing of her may stay behind in the page.
      this.root.remove();
      throw new Error('Ember needs a 2D canvas');
    }
    this.renderer = new EmberRenderer(ctx);
    window.addEventListener('resize', this.onResize);
    doc.addEventListener('visibilitychange', this.onVisibility);
    this.windowFocused = doc.hasFocus();
    this.lastInputAt = 0;

    this.last = this.frameClock.now();
    this.raf = this.frameClock.request(this.frame);
  }

  // ---- Lifecycle ----

  destroy(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.cancelFrame();
    window.removeEventListener('resize', this.onResize);
    this.root.ownerDocument.removeEventListener('visibilitychange', this.onVisibility);
    const task = this.task;
    this.task = null;
    try {
      task?.return();
    } catch {
      // Clean-up of a cancelled script may fail; she is going anyway.
    }
    this.saveMemory(true);
    this.root.remove();
  }

  setReducedMotion(flag: boolean): void {
    this.reducedMotion = flag;
  }

  setHolidayHat(flag: boolean): void {
    this.renderer.hat = flag;
    this.renderAcc = 1;
  }

  private cancelFrame(): void {
    if (this.raf) {
      if (this.rafDelayed) this.frameClock.cancelAfter?.(this.raf);
      else this.frameClock.cancel(this.raf);
    }
    this.raf = 0;
    this.rafDelayed = false;
  }

  // Nothing of her moves or animates beyond her breathing, and the user has been still a moment.
  resting(): boolean {
    const t = this.time;
    return (
      this.mode === 'ground' && this.moveTarget === null && this.particles === 0 && this.toys.length === 0 &&
      t >= this.shakeUntil && t >= this.wiggleUntil && t >= this.purrUntil && this.blendT >= 1 &&
      this.bubbleEl.dataset.until === undefined && t - this.lastInputAt > 1.5 && this.hoverSince < 0
    );
  }

  readonly frame = (timestamp: number): void => {
    if (this.disposed) return;
    this.rafDelayed = false;
    this.raf = 0;
    try {
      this.step(timestamp);
    } finally {
      if (!this.disposed && this.raf === 0) {
        if (this.frameClock.requestAfter && this.resting()) {
          this.raf = this.frameClock.requestAfter(RESTING_FRAME_MS, this.frame);
          this.rafDelayed = true;
        } else {
          this.raf = this.frameClock.request(this.frame);
        }
      }
    }
  };

  // Input wakes a resting loop at once, so that she answers on the next frame.
  protected wakeFrames(): void {
    if (this.disposed || !this.rafDelayed || this.root.ownerDocument.visibilityState === 'hidden') return;
    this.cancelFrame();
    this.raf = this.frameClock.request(this.frame);
  }

  private step(timestamp: number): void {
    const dt = clamp((timestamp - this.last) / 1000, 0, 0.05);
    this.last = timestamp;
    this.time += dt;
    this.sense(dt);
    this.runTask(dt);
    this.physics(dt);
    this.updateToys(dt);
    this.animate(dt);
    this.render(dt);
  }

  // Her senses, every frame before the runner. The input-driven triggers (hunting, pawing,
  // greetings, making room, the dialog check) join here with the script runner.
  sense(dt: number): void {
    driftNeeds(this.mind, dt, this.context());
    this.saveMemory(false);
  }

  // Steps the running script; the runner and the scripts fill this in.
  runTask(_dt: number): void {}

  // Called when she loses her footing; the runner starts its `fallen` script here.
  protected onFallStarted(): void {}

  // Any user input; the runner adds waking and greeting on top.
  noteInput(): void {
    this.lastInputAt = this.time;
    this.wakeFrames();
  }

  private readonly onVisibility = (): void => {
    if (this.root.ownerDocument.visibilityState === 'hidden') {
      this.cancelFrame();
      this.saveMemory(true);
    } else if (!this.disposed && this.raf === 0) {
      this.last = this.frameClock.now();
      this.raf = this.frameClock.request(this.frame);
    }
  };

  private readonly onResize = (): void => {
    this.platformsAt = -10;
    this.titlebarBottom = null;
    if (this.mode === 'ground' && !this.supportEl) {
      this.y = this.floorY();
      this.x = clamp(this.x, 16, window.innerWidth - 16);
    }
  };

  loadMemory(): EmberMemory {
    return readMemory(this.storage);
  }

  saveMemory(force = false): void {
    if (!force && this.time - this.memorySavedAt < 15) return;
    this.memorySavedAt = this.time;
    writeMemory(this.storage, this.memory, this.mind);
  }

  hour(): number {
    if (this.time - this.clock.at > 60) this.clock = { hour: new Date().getHours(), at: this.time };
    return this.clock.hour;
  }

  context(): EmberContext {
    return {
      hour: this.hour(),
      userIdleSec: this.time - this.lastInputAt,
      reducedMotion: this.reducedMotion,
      modalOpen: this.modalOpen,
      minecraftRunning: this.minecraftRunning,
      windowFocused: this.windowFocused,
    };
  }

  uniform(lo: number, hi: number): number {
    return lo + (hi - lo) * this.random();
  }

  chance(p: number): boolean {
    return this.random() < p;
  }

  // ---- World ----

  floorY(): number {
    return window.innerHeight;
  }

  topBound(): number {
    if (this.titlebarBottom === null) {
      const bar = this.root.ownerDocument.querySelector('.titlebar');
      this.titlebarBottom = bar ? bar.getBoundingClientRect().bottom : 0;
    }
    return this.titlebarBottom;
  }

  floorPlatform(): Platform {
    return { el: null, left: 8, right: window.innerWidth - 8, top: this.floorY() };
  }

  platformOf(el: Element): Platform {
    const box = el.getBoundingClientRect();
    return { el, left: Math.max(8, box.left), right: Math.min(window.innerWidth - 8, box.right), top: box.top };
  }

  currentPlatform(): Platform {
    return this.supportEl ? this.platformOf(this.supportEl) : this.floorPlatform();
  }

  clampOn(platform: Platform, v: number, margin = 20): number {
    return clamp(v, platform.left + margin, platform.right - margin);
  }

  // The topmost element at a point that is not part of her stage.
  private topmostOutside(x: number, y: number): Element | null {
    const doc = this.root.ownerDocument;
    const first = doc.elementFromPoint(x, y);
    if (!first) return null;
    if (!this.root.contains(first)) return first;
    for (const el of doc.elementsFromPoint(x, y)) if (!this.root.contains(el)) return el;
    return null;
  }

  topExposed(el: Element, x: number, top: number): boolean {
    const hit = this.topmostOutside(clamp(x, 1, window.innerWidth - 2), top + 3);
    return hit !== null && (hit === el || el.contains(hit));
  }

  scanPlatforms(force = false): Platform[] {
    if (!force && this.time - this.platformsAt < 1.2) return this.platforms;
    const width = window.innerWidth;
    const height = window.innerHeight;
    const top = this.topBound();
    const found: Platform[] = [];
    for (const el of this.root.ownerDocument.querySelectorAll(CANDIDATES)) {
      const box = el.getBoundingClientRect();
      if (box.width < 96 || box.height < 34 || box.top < top + 44 || box.top > height - 50 || box.right < 40 || box.left > width - 40) continue;
      if (el.closest(OVERLAYS) || !visiblyBoxed(el)) continue;
      found.push({ el, left: Math.max(8, box.left), right: Math.min(width - 8, box.right), top: box.top });
    }
    found.sort((a, b) => a.top - b.top || b.right - b.left - (a.right - a.left));
    const kept: Platform[] = [];
    for (const candidate of found) {
      const crowded = kept.some((other) => Math.abs(other.top - candidate.top) <= 6 && candidate.left < other.right && candidate.right > other.left);
      if (crowded || !this.topExposed(candidate.el!, (candidate.left + candidate.right) / 2, candidate.top)) continue;
      kept.push(candidate);
    }
    kept.push(this.floorPlatform());
    this.platforms = kept;
    this.platformsAt = this.time;
    return kept;
  }

  spotFree(x: number, top: number): boolean {
    const width = window.innerWidth;
    const height = window.innerHeight;
    for (const [px, py] of [[x - 20, top - 12], [x + 20, top - 12], [x, top - 26], [x, top - 44]]) {
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      if (this.topmostOutside(px, py)?.closest(CONTROLS)) return false;
    }
    return true;
  }

  spotOn(platform: Platform, preferred: number | null = null): number | null {
    const lo = platform.left + 22;
    const hi = platform.right - 22;
    if (lo > hi) return null;
    for (let attempt = 0; attempt < 7; attempt++) {
      const raw = preferred === null ? this.uniform(lo, hi) : attempt === 0 ? preferred : preferred + this.uniform(-90, 90);
      const spot = clamp(raw, lo, hi);
      if (this.spotFree(spot, platform.top)) return spot;
    }
    return null;
  }

  reachable(platform: Platform, tx: number): boolean {
    return this.y - platform.top <= HIGHEST_JUMP && Math.abs(tx - this.x) <= WIDEST_JUMP;
  }

  platformUnder(px: number, py: number): Platform | null {
    let best: Platform | null = null;
    for (const platform of this.scanPlatforms()) {
      if (platform.left + 16 > px || px > platform.right - 16 || platform.top < py - 30) continue;
      if (!best || platform.top < best.top) best = platform;
    }
    return best;
  }

  // Whether a page point lies on a drawn pixel of her sprite (not the empty corners of her box).
  bodyAt(x: number, y: number): boolean {
    const box = this.canvasEl.getBoundingClientRect();
    if (box.width <= 0 || x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
    const px = Math.floor(((x - box.left) / box.width) * this.canvasEl.width);
    const py = Math.floor(((y - box.top) / box.height) * this.canvasEl.height);
    const ctx = this.canvasEl.getContext('2d');
    if (!ctx) return true;
    // A pixel of slack around her outline, so that a click on her edge still finds her.
    const x0 = Math.max(0, px - 1);
    const y0 = Math.max(0, py - 1);
    const w = Math.min(this.canvasEl.width, px + 2) - x0;
    const h = Math.min(this.canvasEl.height, py + 2) - y0;
    if (w <= 0 || h <= 0) return false;
    const alpha = ctx.getImageData(x0, y0, w, h).data;
    for (let i = 3; i < alpha.length; i += 4) if (alpha[i] > 0) return true;
    return false;
  }

  // Whether the pointer is within `reach` px of her grab area.
  pointerNear(reach: number): boolean {
    if (this.pointer.x < 0) return false;
    const box = this.hitEl.getBoundingClientRect();
    const dx = Math.max(box.left - this.pointer.x, 0, this.pointer.x - box.right);
    const dy = Math.max(box.top - this.pointer.y, 0, this.pointer.y - box.bottom);
    return Math.hypot(dx, dy) <= reach;
  }

  pointerOverControlUnderneath(): boolean {
    if (this.pointer.x < 0) return false;
    return Boolean(this.topmostOutside(this.pointer.x, this.pointer.y)?.closest(CONTROLS));
  }

  // ---- Motion ----

  physics(dt: number): void {
    if (this.mode === 'held') {
      const p = Math.min(1, 22 * dt);
      this.x += (this.pointer.x + this.held.dx - this.x) * p;
      this.y += (this.pointer.y + this.held.dy - this.y) * p;
      this.spin += (clamp(-0.025 * this.held.vx, -28, 28) - this.spin) * Math.min(1, 8 * dt);
      return;
    }
    if (this.mode === 'ground') {
      if (!this.followSupport()) {
        this.startFall();
        return;
      }
      if (this.moveTarget) {
        const h = this.moveTarget.x - this.x;
        const step = this.moveTarget.speed * dt;
        if (Math.abs(h) <= step) {
          this.setX(this.moveTarget.x);
          this.moveTarget = null;
          this.moving = 0;
        } else {
          this.face(Math.sign(h));
          this.setX(this.x + Math.sign(h) * step);
          this.moving = this.moveTarget.speed;
          this.gaitPhase += (step / (this.moving > 200 ? 26 : 13)) * 2 * Math.PI;
        }
      } else {
        this.moving = 0;
      }
      return;
    }
    const previousY = this.y;
    this.vy += GRAVITY * dt;
    this.x += this.vx * dt;
    this.y += this.vy * dt;
    this.spin += this.spinRate * dt;
    if (!this.tumbling && this.spinRate === 0) {
      this.spin += (clamp((this.vy / 60) * -this.facing * 0.6, -14, 14) - this.spin) * Math.min(1, 10 * dt);
    }
    if (this.vy > 120 && (this.pose === 'leap' || this.pose === 'dangle')) this.setPose('fall', 0.18);
    const wall = this.allowOffscreen ? -80 : 14;
    const width = window.innerWidth;
    if (this.x < wall) {
      this.x = wall;
      this.vx = 0.35 * Math.abs(this.vx);
    } else if (this.x > width - wall) {
      this.x = width - wall;
      this.vx = -0.35 * Math.abs(this.vx);
    }
    const ceiling = this.topBound() + 30;
    if (this.y < ceiling && this.vy < 0) {
      this.y = ceiling;
      this.vy = 0.2 * Math.abs(this.vy);
    }
    if (this.vy >= 0) {
      const landing = this.findLanding(previousY);
      if (landing) {
        this.land(landing);
        return;
      }
    }
    if (this.y >= this.floorY()) this.land(this.floorPlatform());
  }

  findLanding(previousY: number): Platform | null {
    if (this.jump && this.time < this.jump.until) {
      const { el } = this.jump;
      if (!el) return null;
      if (!el.isConnected || el.getBoundingClientRect().width === 0) {
        this.jump = null;
        return null;
      }
      const target = this.platformOf(el);
      const crossed = previousY <= target.top + 3 && this.y >= target.top;
      return crossed && target.left + 4 <= this.x && this.x <= target.right - 4 ? target : null;
    }
    this.jump = null;
    if (this.time - this.platformsAt > 0.25) this.scanPlatforms(true);
    let best: Platform | null = null;
    for (const platform of this.platforms) {
      if (!platform.el || platform.left + 6 > this.x || this.x > platform.right - 6) continue;
      if (previousY > platform.top + 2 || this.y < platform.top) continue;
      if (!best || platform.top < best.top) best = platform;
    }
    return best;
  }

  land(platform: Platform): void {
    const impact = this.vy;
    this.mode = 'ground';
    this.supportEl = platform.el;
    this.clipEl = platform.el ? scrollClip(platform.el) : null;
    this.supportOffset = platform.el ? this.x - platform.el.getBoundingClientRect().left : this.x;
    this.y = platform.top;
    this.vx = 0;
    this.vy = 0;
    this.jump = null;
    this.spinRate = 0;
    this.spin = 0;
    this.setPose('land', 0.05);
    this.puff(this.x, this.y, impact > 1400 ? 6 : 3);
    if (this.tumbling) {
      this.tumbling = false;
      this.express({ eyes: 'dizzy', mouth: 'blep', ears: 'flat' }, 1.6);
    }
  }

  startFall(): void {
    this.mode = 'air';
    this.supportEl = null;
    this.clipEl = null;
    this.vx = 0;
    this.vy = 40;
    this.jump = null;
    this.moveTarget = null;
    this.moving = 0;
    this.setPose('fall', 0.12);
    this.onFallStarted();
  }

  // Keeps her on the box under her as it scrolls or moves; false when it can no longer carry her.
  followSupport(): boolean {
    const el = this.supportEl;
    if (!el) {
      this.y = this.floorY();
      return true;
    }
    if (!el.isConnected) return false;
    const box = el.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return false;
    if (this.clipEl) {
      const clip = this.clipEl.getBoundingClientRect();
      if (box.top < clip.top - 2 || box.top > clip.bottom - 8) return false;
    }
    if (box.top < this.topBound() + 20 || box.top > window.innerHeight) return false;
    if (this.time >= this.supportCheckAt) {
      this.supportCheckAt = this.time + 0.6;
      if (!this.topExposed(el, this.x, box.top)) return false;
    }
    this.supportOffset = clamp(this.supportOffset, 10, box.width - 10);
    this.x = box.left + this.supportOffset;
    this.y = box.top;
    return true;
  }

  setX(v: number): void {
    if (this.supportEl) {
      const box = this.supportEl.getBoundingClientRect();
      this.supportOffset = clamp(v - box.left, 10, box.width - 10);
      this.x = box.left + this.supportOffset;
    } else {
      const width = window.innerWidth;
      this.x = this.allowOffscreen ? clamp(v, -90, width + 90) : clamp(v, 16, width - 16);
    }
  }

  face(direction: number): void {
    if (direction === 1 || direction === -1) this.facing = direction;
  }

  faceToward(tx: number): void {
    if (Math.abs(tx - this.x) > 6) this.facing = tx > this.x ? 1 : -1;
  }

  turnAround(): void {
    this.facing = -this.facing;
  }

  launch(platform: Platform, tx: number, options: { arc?: number; spin?: number } = {}): boolean {
    const top = platform.el ? platform.el.getBoundingClientRect().top : this.floorY();
    const d = tx - this.x;
    const h = top - this.y;
    if (-h > HIGHEST_JUMP || Math.abs(d) > WIDEST_JUMP) return false;
    const p = clamp(0.32 + Math.hypot(d, h) / 1300 + (h < 0 ? -h / 1600 : 0), 0.38, 0.9) * (options.arc ?? 1);
    this.vx = d / p;
    this.vy = (h - 0.5 * GRAVITY * p * p) / p;
    this.mode = 'air';
    this.supportEl = null;
    this.clipEl = null;
    this.moveTarget = null;
    this.moving = 0;
    this.jump = { el: platform.el, until: this.time + p + 0.3 };
    this.spinRate = options.spin ?? 0;
    this.faceToward(tx);
    this.setPose('leap', 0.06);
    this.puff(this.x, this.y, 2);
    return true;
  }

  leapInPlace(vy: number, vx: number, seconds: number): void {
    this.jump = this.supportEl ? { el: this.supportEl, until: this.time + seconds } : null;
    this.mode = 'air';
    this.supportEl = null;
    this.clipEl = null;
    this.moveTarget = null;
    this.moving = 0;
    this.vy = vy;
    this.vx = vx;
  }

  leapToward(tx: number, height: number): number {
    const vy = -Math.sqrt(2 * GRAVITY * height);
    const flight = (2 * Math.abs(vy)) / GRAVITY;
    const target = this.clampOn(this.currentPlatform(), tx);
    this.leapInPlace(vy, (target - this.x) / flight, flight + 0.3);
    this.faceToward(target);
    this.setPose('leap', 0.06);
    return flight;
  }

  // ---- Poses and face ----

  setPose(name: PoseName | VariantName, blend = 0.15): void {
    this.rigFrom = copyRig(this.rigBase, this.rigFrom);
    this.rigTo = copyRig(isPoseName(name) ? POSES[name] : VARIANTS[name], this.rigTo);
    this.blendT = 0;
    this.blendDur = Math.max(0.001, blend);
    this.pose = isPoseName(name) ? name : 'custom';
    this.renderAcc = 1;
  }

  express(parts: Expression, seconds: number): void {
    const until = this.time + seconds;
    if (parts.eyes !== undefined) this.eyes = { value: parts.eyes, until };
    if (parts.mouth !== undefined) this.mouth = { value: parts.mouth, until };
    if (parts.ears !== undefined) this.ears = { value: parts.ears, until };
    if (parts.blush !== undefined) this.blush = { value: parts.blush, until };
    this.renderAcc = 1;
  }

  wag(mood: TailMood, seconds: number): void {
    this.tailMood = { value: mood, until: this.time + seconds };
  }

  gazeAt(x: number, y: number, seconds: number): void {
    this.gaze = { x, y, until: this.time + seconds };
  }

  emote(name: EmoteName, seconds = 1.6): void {
    const sprite = emoteSprite(name);
    const w = sprite.w * SCALE;
    const h = sprite.h * SCALE;
    const style = this.bubbleEl.style;
    style.backgroundImage = `url("${sprite.url}")`;
    style.width = `${w}px`;
    style.height = `${h}px`;
    this.bubbleSize = { w, h };
    this.bubbleEl.classList.remove('ember-bubble--show');
    void this.bubbleEl.offsetWidth; // restarts the pop animation
    this.bubbleEl.classList.add('ember-bubble--show');
    this.bubbleEl.dataset.until = String(this.time + seconds);
  }

  particle(kind: ParticleName, x: number, y: number, dx: number, dy: number, seconds: number, style: 'float' | 'puff' = 'float'): void {
    if (this.particles > MOST_PARTICLES) return;
    const sprite = particleSprite(kind);
    const el = this.root.ownerDocument.createElement('div');
    el.className = `ember-particle ember-particle--${style}`;
    const w = sprite.w * SCALE;
    const h = sprite.h * SCALE;
    Object.assign(el.style, {
      backgroundImage: `url("${sprite.url}")`,
      width: `${w}px`,
      height: `${h}px`,
      left: `${Math.round(x - w / 2)}px`,
      top: `${Math.round(y - h / 2)}px`,
      animationDuration: `${seconds}s`,
    });
    el.style.setProperty('--dx', `${Math.round(dx)}px`);
    el.style.setProperty('--dy', `${Math.round(dy)}px`);
    this.particles += 1;
    let gone = false;
    // A cancelled animation (the sheet went away) must not leave the particle counted forever.
    const finish = () => {
      if (gone) return;
      gone = true;
      el.remove();
      this.particles -= 1;
    };
    el.addEventListener('animationend', finish);
    el.addEventListener('animationcancel', finish);
    this.root.append(el);
  }

  puff(x: number, y: number, count: number): void {
    for (let i = 0; i < count; i++) {
      this.particle('dust', x + this.uniform(-14, 14), y - 4, this.uniform(-26, 26), this.uniform(-14, -4), this.uniform(0.35, 0.55), 'puff');
    }
  }

  headPoint(): { x: number; y: number } {
    return { x: this.x + this.rigDraw.nx * SCALE * this.facing, y: this.y - (this.rigDraw.ny + 5) * SCALE };
  }

  burst(kind: ParticleName, count: number, spread = 30): void {
    const head = this.headPoint();
    this.burstAt(kind, head.x, head.y, count, spread);
  }

  burstAt(kind: ParticleName, px: number, py: number, count: number, spread = 30): void {
    for (let i = 0; i < count; i++) {
      this.particle(kind, px + this.uniform(-spread, spread) * 0.5, py - 10, this.uniform(-spread, spread), this.uniform(-70, -40), this.uniform(0.8, 1.3), 'float');
    }
  }

  // ---- Animation and drawing ----

  private active<T>(timed: Timed<T>): boolean {
    return this.time < timed.until;
  }

  animate(dt: number): void {
    this.blendT += dt / this.blendDur;
    const a = Math.min(1, this.blendT);
    blendRig(this.rigFrom, this.rigTo, easeOut(a), this.rigBase);
    if (this.pose === 'land' && this.blendT >= 1 && this.mode === 'ground' && this.blendT * this.blendDur > 0.16) this.setPose('stand', 0.14);
    const r = copyRig(this.rigBase, this.rigDraw);

    if (this.moving > 0 && (this.pose === 'stand' || this.pose === 'run')) {
      const running = this.moving > 200;
      const H = running ? 3 : 1.7;
      const V = running ? 2 : 1.1;
      const g = this.gaitPhase;
      const [wfn, wff, wbn, wbf] = running ? [0, 0.6, Math.PI, Math.PI + 0.6] : [0, Math.PI, Math.PI, 0];
      r.fnx += H * Math.sin(g + wfn);
      r.fny += V * Math.max(0, Math.cos(g + wfn));
      r.ffx += H * Math.sin(g + wff);
      r.ffy += V * Math.max(0, Math.cos(g + wff));
      r.bnx += H * Math.sin(g + wbn);
      r.bny += V * Math.max(0, Math.cos(g + wbn));
      r.bfx += H * Math.sin(g + wbf);
      r.bfy += V * Math.max(0, Math.cos(g + wbf));
      const bob = running ? 0.7 * Math.sin(g) : 0.3 * Math.abs(Math.sin(g));
      r.hy += bob;
      r.cy += bob;
      r.ny += bob;
      r.ty += bob;
      if (running) {
        r.hx -= 0.9 * Math.cos(g);
        r.cx += 0.9 * Math.cos(g);
      }
    } else if (this.pose === 'sleep' || this.pose === 'loaf' || this.pose === 'sit') {
      const asleep = this.mind.asleep;
      const breath = Math.sin(this.time * (asleep ? 1.6 : 2.4)) * (asleep ? 0.28 : 0.14);
      r.hr += breath;
      r.cr += 0.6 * breath;
    }
    if (this.time < this.wiggleUntil) {
      const wiggle = 0.9 * Math.sin(22 * this.time);
      r.hx += wiggle;
      r.tx += wiggle;
    }
    if (this.time > this.blinkAt) {
      this.blinkUntil = this.time + 0.12;
      const gap = this.uniform(2.2, 6);
      this.blinkAt = this.time + gap * (this.chance(0.2) ? 0.15 : 1);
      this.renderAcc = 1;
    }
    if (this.time > this.twitchAt) {
      this.twitchAt = this.time + this.uniform(5, 12);
      if (!(this.ears.value !== null && this.active(this.ears))) this.express({ ears: this.chance(0.5) ? 'twitchL' : 'twitchR' }, 0.22);
    }
  }

  faceNow(): FaceState {
    let eyes: Eyes;
    if (this.eyes.value !== null && this.active(this.eyes)) eyes = this.eyes.value;
    else eyes = this.mind.asleep ? 'closed' : this.mind.energy < 0.2 ? 'sleepy' : 'open';
    if (eyes === 'open' && this.time < this.blinkUntil) eyes = 'closed';
    const mouth = this.mouth.value !== null && this.active(this.mouth) ? this.mouth.value : 'smile';
    const ears = this.ears.value !== null && this.active(this.ears) ? this.ears.value : 'up';
    const blush = this.active(this.blush) ? this.blush.value : false;

    let target: { x: number; y: number } | null = null;
    if (this.gaze && this.time < this.gaze.until) target = this.gaze;
    else if (this.drag && this.time - this.drag.at <= 1) target = this.drag;
    else if (this.pointer.x >= 0 && this.time - this.pointer.t <= 5) target = this.pointer;
    let lookX: number;
    let lookY: number;
    if (target) {
      const head = this.headPoint();
      const dx = target.x - head.x;
      const dy = target.y - head.y;
      lookX = Math.abs(dx) < 36 ? 0 : Math.sign(dx);
      lookY = dy < -70 && Math.abs(dy) > 0.4 * Math.abs(dx) ? -1 : 0;
    } else {
      if (this.time >= this.glance.until) {
        const wander = this.uniform(-1, 1) > 0.3;
        const x = wander ? this.uniform(-1, 1) : 0;
        const y = this.chance(0.2) ? -1 : 0;
        this.glance = { x, y, until: this.time + this.uniform(2.5, 6) };
      }
      lookX = Math.round(this.glance.x);
      lookY = this.glance.y;
    }
    return { eyes, mouth, ears, blush, lookX, lookY };
  }

  defaultTail(): TailMood {
    if (this.mind.asleep) return 'still';
    if (this.moving > 200) return 'excited';
    if (this.mind.mood > 0.55) return 'happy';
    if (this.mind.mood < -0.25) return 'annoyed';
    return 'calm';
  }

  render(dt: number): void {
    const time = this.time;
    const jitter = time < this.purrUntil ? Math.round(Math.sin(60 * time)) * 0.7 : 0;
    const shake = time < this.shakeUntil ? 2 * Math.sin(70 * time) : 0;
    const catTransform = `translate3d(${Math.round(this.x - 60 + shake)}px, ${Math.round(this.y - 102)}px, 0)`;
    let degrees = this.spin.toFixed(1);
    if (degrees === '-0.0') degrees = '0.0';
    const spriteTransform = `translateX(${jitter}px) rotate(${degrees}deg)`;
    if (catTransform !== this.lastTransforms[0]) {
      this.catEl.style.transform = catTransform;
      this.lastTransforms[0] = catTransform;
    }
    if (spriteTransform !== this.lastTransforms[1]) {
      this.canvasEl.style.transform = spriteTransform;
      this.lastTransforms[1] = spriteTransform;
    }

    const until = this.bubbleEl.dataset.until;
    if (until !== undefined && time >= Number(until)) {
      delete this.bubbleEl.dataset.until;
      this.bubbleEl.classList.remove('ember-bubble--show');
    }
    if (this.bubbleEl.dataset.until !== undefined) {
      const bx = Math.round((20 + this.rigDraw.nx * this.facing) * SCALE - this.bubbleSize.w / 2 + 10 * this.facing);
      const by = Math.round((33 - (this.rigDraw.ny + 11)) * SCALE - this.bubbleSize.h);
      // The translate property, as for toys: the pop's scale then grows the bubble from its own foot.
      const bubblePlace = `${bx}px ${by}px`;
      if (bubblePlace !== this.lastBubblePlace) {
        this.bubbleEl.style.translate = bubblePlace;
        this.lastBubblePlace = bubblePlace;
      }
    }

    this.renderAcc += dt;
    const interval = this.mind.asleep && time >= this.purrUntil ? 1 / 8 : 1 / 24;
    if (this.renderAcc < interval) return;
    this.renderAcc = 0;

    const mood = this.active(this.tailMood) ? this.tailMood.value : this.defaultTail();
    const wave = TAIL_MOODS[mood];
    const request: DrawRequest = {
      rig: this.rigDraw,
      face: this.faceNow(),
      tail: { time, speed: wave.speed, amp: wave.amp, tipOnly: wave.tipOnly },
      headDx: this.active(this.headTilt) ? this.headTilt.value : 0,
      headDy: this.active(this.headDip) ? this.headDip.value : this.moving > 0 ? Math.round(Math.abs(Math.sin(this.gaitPhase))) : 0,
      facing: this.facing,
    };
    this.renderer.draw(request);
  }

  // ---- Toys ----

  makeToy(kind: ToyKind, popIn: boolean, fields: Partial<Toy>): Toy {
    const sprite = toySprite(kind);
    const el = this.root.ownerDocument.createElement('div');
    el.className = `ember-toy ember-toy--${kind}${popIn ? ' ember-toy--appear' : ''}`;
    const w = sprite.w * SCALE;
    const h = sprite.h * SCALE;
    Object.assign(el.style, { backgroundImage: `url("${sprite.url}")`, width: `${w}px`, height: `${h}px` });
    const toy: Toy = {
      el, kind, x: 0, y: 0, vx: 0, vy: 0, w, h, supportEl: null, offset: 0, flying: false, spin: 0, hop: 0,
      born: this.time, flyTarget: { x: 0, y: 0 }, dead: false, falls: false, carried: false, hover: false,
      onTap: null, tapped: false, frame: kind,
      ...fields,
    };
    el.addEventListener('pointerdown', (event) => {
      if (event.button !== 0 || !toy.onTap || toy.dead) return;
      event.stopPropagation();
      this.noteInput();
      toy.onTap(event.clientX);
    });
    this.root.append(el);
    this.toys.push(toy);
    this.placeToy(toy);
    return toy;
  }

  spawnToy(kind: ToyKind, x: number, platform: Platform, drop = false): Toy {
    const box = platform.el?.getBoundingClientRect() ?? null;
    const top = box ? box.top : this.floorY();
    const where = { supportEl: platform.el, offset: box ? x - box.left : x, flyTarget: { x, y: top } };
    if (drop) return this.makeToy(kind, false, { x, y: Math.max(this.topBound(), top - 260), flying: true, ...where });
    return this.makeToy(kind, true, { x, y: top, ...where });
  }

  spawnFlyer(kind: ToyKind, x: number, y: number): Toy {
    return this.makeToy(kind, true, { x: x + this.uniform(-40, 40), y: y - 80, flying: true, flyTarget: { x, y } });
  }

  touchable(toy: Toy, onTap?: (x: number) => void): void {
    toy.onTap = onTap ?? (() => { toy.tapped = true; });
    toy.el.classList.add('ember-toy--touchable');
  }

  flickable(toy: Toy): void {
    this.touchable(toy, (px) => {
      if (toy.flying || toy.carried) return;
      toy.vx = (px < toy.x ? 1 : -1) * this.uniform(280, 420);
      toy.hop = 0.25;
      if (!this.mind.asleep) {
        this.gazeAt(toy.x, toy.y - toy.h / 2, 1.2);
        this.express({ eyes: 'wide', ears: 'perk' }, 0.6);
      }
    });
  }

  dropToy(toy: Toy): void {
    let support: Platform | null = null;
    for (const platform of this.scanPlatforms()) {
      if (!platform.el || toy.x < platform.left || toy.x > platform.right || platform.top <= toy.y + 8) continue;
      if (!support || platform.top < support.top) support = platform;
    }
    toy.supportEl = support?.el ?? null;
    toy.flying = true;
    toy.vy = -80;
  }

  removeToy(toy: Toy): void {
    toy.dead = true;
    const leave = () => {
      const at = this.toys.indexOf(toy);
      if (at >= 0) this.toys.splice(at, 1);
    };
    if (!toy.el.isConnected) {
      leave();
      return;
    }
    toy.el.classList.add('ember-toy--gone');
    setTimeout(() => {
      toy.el.remove();
      leave();
    }, 300);
  }

  // Placed with the translate and rotate properties rather than transform: the pop-in scales
  // before those apply, so a toy grows where it stands instead of flying in from the corner.
  private writeToy(toy: Toy, x: number, y: number, spin: number): void {
    const place = `${x}px ${y}px`;
    const turn = `${spin}deg`;
    const look = this.toyLooks.get(toy);
    if (look?.place === place && look.turn === turn) return;
    toy.el.style.translate = place;
    toy.el.style.rotate = turn;
    if (look) Object.assign(look, { place, turn });
    else this.toyLooks.set(toy, { place, turn, frame: toy.frame });
  }

  private placeToy(toy: Toy, lift = 0): void {
    if (FLYERS.has(toy.kind)) {
      this.writeToy(toy, Math.round(toy.x - toy.w / 2), Math.round(toy.y - toy.h / 2), 0);
    } else {
      this.writeToy(toy, Math.round(toy.x - toy.w / 2), Math.round(toy.y - toy.h - lift), Math.round(toy.spin));
    }
  }

  updateToys(dt: number): void {
    const width = window.innerWidth;
    for (const toy of [...this.toys]) {
      if (toy.dead) {
        if (FLYERS.has(toy.kind)) toy.el.style.opacity = '0';
        continue;
      }
      if (FLYERS.has(toy.kind)) {
        this.moveFlyer(toy, dt);
        continue;
      }
      if (toy.carried) {
        toy.x = this.x + (this.rigDraw.nx + 3) * SCALE * this.facing;
        toy.y = this.y - (this.rigDraw.ny - 1) * SCALE;
        this.placeToy(toy);
        continue;
      }
      let left = 0;
      let span = width;
      let top = this.floorY();
      if (toy.supportEl) {
        if (!toy.supportEl.isConnected) {
          this.removeToy(toy);
          continue;
        }
        const box = toy.supportEl.getBoundingClientRect();
        left = box.left;
        span = box.width;
        top = box.top;
      }
      if (toy.flying) {
        toy.vy += GRAVITY * dt;
        toy.y += toy.vy * dt;
        toy.x = clamp(toy.x + toy.vx * dt, 8, width - 8);
        if (toy.vy > 0 && toy.y >= top) {
          toy.y = top;
          toy.flying = false;
          toy.vy = 0;
          toy.offset = toy.x - left;
          this.puff(toy.x, top, 2);
        }
      } else {
        toy.offset += toy.vx * dt;
        toy.vx *= Math.exp(-dt * (toy.kind === 'yarn' ? 1.4 : 2.6));
        // A toy meant to be knocked off slides past the margin and drops once it leaves the box.
        if (toy.falls && toy.supportEl) {
          if (toy.offset < 0 || toy.offset > span) {
            toy.x = left + toy.offset;
            this.dropToy(toy);
          }
        } else {
          const margin = toy.w / 2 + 4;
          if (toy.offset < margin) {
            toy.offset = margin;
            toy.vx = 0.6 * Math.abs(toy.vx);
          } else if (toy.offset > span - margin) {
            toy.offset = span - margin;
            toy.vx = -0.6 * Math.abs(toy.vx);
          }
        }
        if (!toy.flying) {
          toy.x = left + toy.offset;
          toy.y = top;
        }
        if (toy.kind === 'yarn') toy.spin += (toy.vx * dt * 180) / (7 * Math.PI);
      }
      toy.hop = Math.max(0, toy.hop - dt);
      this.placeToy(toy, toy.hop > 0 ? 14 * Math.sin((toy.hop / 0.25) * Math.PI) : 0);
    }
  }

  private moveFlyer(toy: Toy, dt: number): void {
    const target = toy.flyTarget;
    if (!toy.hover && Math.hypot(target.x - toy.x, target.y - toy.y) < 30 && target.y > this.topBound()) {
      toy.flyTarget = { x: this.x + this.uniform(-180, 180), y: this.y - this.uniform(90, 200) };
    }
    const p = Math.min(1, 1.6 * dt);
    toy.x += (toy.flyTarget.x - toy.x) * p + 40 * dt * Math.sin(5 * this.time + toy.born);
    toy.y += (toy.flyTarget.y - toy.y) * p + 50 * dt * Math.cos(7 * this.time + toy.born);
    if (toy.kind === 'butterflyA') {
      toy.frame = Math.floor(9 * this.time) % 2 === 1 ? 'butterflyA' : 'butterflyB';
      const look = this.toyLooks.get(toy);
      if (look && look.frame !== toy.frame) {
        look.frame = toy.frame;
        toy.el.style.backgroundImage = `url("${toySprite(toy.frame).url}")`;
      }
    }
    this.placeToy(toy);
  }
}

// Whether a box shows on screen as a box: something to stand on rather than bare layout.
export function visiblyBoxed(el: Element): boolean {
  const style = getComputedStyle(el);
  if (style.visibility === 'hidden' || style.display === 'none' || parseFloat(style.opacity) < 0.5) return false;
  const background = style.backgroundColor;
  if (background !== 'rgba(0, 0, 0, 0)' && background !== 'transparent') return true;
  if (parseFloat(style.borderTopWidth) > 0 && style.borderTopStyle !== 'none') return true;
  return style.boxShadow !== 'none' || style.backgroundImage !== 'none';
}

// The nearest scrolling ancestor below the body, whose edges hide the element when it scrolls away.
export function scrollClip(el: Element): Element | null {
  const body = el.ownerDocument.body;
  for (let node = el.parentElement; node && node !== body && node !== el.ownerDocument.documentElement; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (/auto|scroll|hidden/.test(overflow) && node.scrollHeight > node.clientHeight + 1) return node;
  }
  return null;
}
