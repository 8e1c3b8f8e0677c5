import type { Page } from '@playwright/test';

// The page's animation frames come at most `fps` times a second, as on a slow display. A frame of
// the 3D previews drawn with software WebGL takes the test machine tens of milliseconds; a test that
// checks no motion need not pay for sixty of them a second. Callbacks asked for in one frame still
// run together.
export async function limitFrameRate(page: Page, fps: number): Promise<void> {
  await page.addInitScript((interval: number) => {
    const native = window.requestAnimationFrame.bind(window);
    const cancelNative = window.cancelAnimationFrame.bind(window);
    const pending = new Map<number, number>();
    let nextId = 1;
    let shownSlot = -1;
    let shownAt = -1;
    window.requestAnimationFrame = (callback: FrameRequestCallback): number => {
      const id = nextId++;
      const frame = (time: number) => {
        const slot = Math.floor(time / interval);
        if (slot === shownSlot && time !== shownAt) {
          pending.set(id, native(frame));
          return;
        }
        shownSlot = slot;
        shownAt = time;
        pending.delete(id);
        callback(time);
      };
      pending.set(id, native(frame));
      return id;
    };
    window.cancelAnimationFrame = (id: number): void => {
      const handle = pending.get(id);
      if (handle !== undefined) cancelNative(handle);
      pending.delete(id);
    };
  }, 1000 / fps);
}
