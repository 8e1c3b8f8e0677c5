// A page for driving Ember in a real browser: boxes placed at known spots under a fake title bar,
// the base and bedrock sheets, and a frame clock the test advances by hand.
import '../../src/themes/base.css';
import '../../src/themes/bedrock.css';
import * as bitmaps from '../../src/ember/bitmaps';
import { EmberBody, type EmberCatOptions, type FrameClock, type Platform } from '../../src/ember/cat';
import * as activities from '../../src/ember/activities';
import { EmberCat } from '../../src/ember/companion';
import * as interactions from '../../src/ember/interactions';
import * as reactions from '../../src/ember/reactions';
import type { MemoryStorage } from '../../src/ember/mind';

export class ManualClock implements FrameClock {
  nowMs = 0;
  private pending = new Map<number, (timestamp: number) => void>();
  private nextHandle = 1;

  now(): number {
    return this.nowMs;
  }

  request(callback: (timestamp: number) => void): number {
    const handle = this.nextHandle++;
    this.pending.set(handle, callback);
    return handle;
  }

  cancel(handle: number): void {
    this.pending.delete(handle);
  }

  get waiting(): number {
    return this.pending.size;
  }

  // Moves the clock to `timestamp` and runs the frames that were asked for.
  fire(timestamp: number): void {
    this.nowMs = timestamp;
    const callbacks = [...this.pending.values()];
    this.pending.clear();
    for (const callback of callbacks) callback(timestamp);
  }
}

// Small deterministic generator, so that every run sees the same blinks and glances.
export function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export interface BoxSpec {
  left: number;
  top: number;
  width: number;
  height: number;
  className?: string;
  parent?: Element;
  style?: Partial<CSSStyleDeclaration>;
}

export interface StartOptions {
  seed?: number;
  reducedMotion?: boolean;
  storage?: MemoryStorage | null;
  random?: () => number;
}

export class Harness {
  readonly clock = new ManualClock();
  readonly bitmaps = bitmaps;
  readonly EmberCat = EmberCat;
  cat: EmberBody | null = null;
  readonly boxes: HTMLElement[] = [];

  // Her body alone: no scripts, no input handling.
  start(options: StartOptions = {}): EmberBody {
    this.cat?.destroy();
    this.cat = new EmberBody(document.body, this.options(options));
    return this.cat;
  }

  readonly scripts = { ...activities, ...interactions, ...reactions };

  // The running cat as the whole companion.
  get companion(): EmberCat {
    return this.cat as EmberCat;
  }

  // The whole companion sitting idle at x on a box (or the floor): her entrance is skipped and
  // no activity starts by itself.
  idleCat(x: number, on: Element | null = null, options: StartOptions = {}): EmberCat {
    const cat = this.startCat(options);
    cat.task?.return();
    cat.endTask();
    this.standOn(on, x);
    cat.setPose('sit', 0.01);
    cat.nextActivityAt = 1e9;
    this.step(16);
    return cat;
  }

  // The whole companion, as the host creates her, with her entrance already played.
  startCat(options: StartOptions = {}): EmberCat {
    this.cat?.destroy();
    const cat = new EmberCat(document.body, this.options(options));
    this.cat = cat;
    return cat;
  }

  private options(options: StartOptions): EmberCatOptions {
    const catOptions: EmberCatOptions = {
      reducedMotion: options.reducedMotion ?? false,
      random: options.random ?? seeded(options.seed ?? 7),
      clock: this.clock,
    };
    if (options.storage !== undefined) catOptions.storage = options.storage;
    return catOptions;
  }

  // Runs one frame `ms` after the current clock.
  step(ms: number): void {
    this.clock.fire(this.clock.nowMs + ms);
  }

  // Runs frames of `frameMs` for `seconds` of page time.
  run(seconds: number, frameMs = 1000 / 60): void {
    const frames = Math.round((seconds * 1000) / frameMs);
    for (let i = 0; i < frames; i++) this.step(frameMs);
  }

  box(layout: BoxSpec): HTMLDivElement {
    const el = document.createElement('div');
    el.className = layout.className ?? 'harness-card';
    Object.assign(el.style, {
      position: 'absolute',
      left: `${layout.left}px`,
      top: `${layout.top}px`,
      width: `${layout.width}px`,
      height: `${layout.height}px`,
      background: '#2a2a30',
      boxSizing: 'border-box',
      ...layout.style,
    });
    (layout.parent ?? document.body).append(el);
    if (!layout.parent) this.boxes.push(el);
    return el;
  }

  // Puts her down on a box (or the floor) at x, standing.
  standOn(el: Element | null, x: number): void {
    const cat = this.cat!;
    cat.x = x;
    const platform: Platform = el ? cat.platformOf(el) : cat.floorPlatform();
    cat.land(platform);
  }

  reset(): void {
    this.cat?.destroy();
    this.cat = null;
    for (const el of this.boxes.splice(0)) el.remove();
    localStorage.clear();
  }
}

declare global {
  interface Window {
    harness: Harness;
  }
}

window.harness = new Harness();
