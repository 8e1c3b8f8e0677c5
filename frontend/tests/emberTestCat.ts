// Ember in jsdom: a stand-in 2D context so that she can be built, and a frame clock that never
// fires, so that a test moves her clock and runs her runner by hand.
import { vi } from 'vitest';

import type { FrameClock } from '../src/ember/cat';
import { EmberCat } from '../src/ember/companion';

class FakeImageData {
  data: Uint8ClampedArray;
  constructor(
    dataOrWidth: Uint8ClampedArray | number,
    public width: number,
    public height = 0,
  ) {
    this.data = typeof dataOrWidth === 'number' ? new Uint8ClampedArray(dataOrWidth * width * 4) : dataOrWidth;
  }
}

export function stubCanvas(): void {
  if (!('ImageData' in globalThis)) vi.stubGlobal('ImageData', FakeImageData);
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function fakeContext() {
    return {
      createImageData: (w: number, h: number) => new FakeImageData(w, h),
      putImageData: () => undefined,
    } as unknown as CanvasRenderingContext2D;
  } as unknown as HTMLCanvasElement['getContext']);
  vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockReturnValue('data:image/png;base64,');
  // jsdom lays nothing out: no element is ever found at a point.
  if (!document.elementFromPoint) document.elementFromPoint = () => null;
  if (!document.elementsFromPoint) document.elementsFromPoint = () => [];
}

const stillClock: FrameClock = { now: () => 0, request: () => 1, cancel: () => undefined };

// A cat sitting on the floor with nothing to do; her entrance is skipped.
export function idleCat(random: () => number = () => 0.5): EmberCat {
  const cat = new EmberCat(document.body, { random, clock: stillClock, storage: null });
  cat.task?.return();
  cat.endTask();
  cat.mode = 'ground';
  cat.supportEl = null;
  cat.x = 300;
  cat.y = window.innerHeight;
  cat.setPose('sit', 0.01);
  return cat;
}

// Moves her clock by dt and steps the runner once, as one frame does.
export function frame(cat: EmberCat, dt = 1 / 60): void {
  cat.time += dt;
  cat.runTask(dt);
}

export function frames(cat: EmberCat, seconds: number, dt = 1 / 60): void {
  for (let t = 0; t < seconds; t += dt) frame(cat, dt);
}
