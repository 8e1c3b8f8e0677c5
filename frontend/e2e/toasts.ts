// Checks that notifications leave the page's controls free.
import type { Locator, Page } from '@playwright/test';

interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const overlaps = (a: Rect, b: Rect) => a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;

// The names of the given controls that a visible notification lies over.
export async function controlsUnderToasts(page: Page, controls: Locator[]): Promise<string[]> {
  const toasts = await page.locator('.toast').evaluateAll((elements) => elements.map((element) => element.getBoundingClientRect().toJSON() as Rect));
  // With the notification gone there is nothing to check: say so rather than pass.
  if (toasts.length === 0) return ['(no notification on screen)'];
  const covered: string[] = [];
  for (const control of controls) {
    for (const box of await control.evaluateAll((elements) => elements.map((element) => ({ rect: element.getBoundingClientRect().toJSON() as Rect, name: (element.textContent ?? '').trim() || element.getAttribute('aria-label') || element.tagName })))) {
      if (toasts.some((toast) => overlaps(toast, box.rect))) covered.push(box.name);
    }
  }
  return covered;
}

// Every control a click could reach that lies under a notification, anywhere on the page.
export async function anyControlUnderToasts(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const stack = document.querySelector('.toast-container');
    const toasts = [...document.querySelectorAll('.toast')].map((toast) => toast.getBoundingClientRect());
    if (!stack || toasts.length === 0) return ['(no notification on screen)'];
    const selector = 'button, a[href], input:not([type=hidden]), select, textarea, summary, label:has(input), [role=button], [role=tab], [role=switch], [role=checkbox], [role=radio], [role=slider], [role=menuitem], [role=option]';
    const found: string[] = [];
    for (const control of document.querySelectorAll(selector)) {
      if (stack.contains(control) || control.closest('.ember-layer')) continue;
      const box = control.getBoundingClientRect();
      if (box.width <= 2 || box.height <= 2) continue;
      if (!toasts.some((t) => t.left < box.right && t.right > box.left && t.top < box.bottom && t.bottom > box.top)) continue;
      // Only what a click could reach: the topmost thing at its middle, notifications aside.
      const x = Math.min(Math.max(box.left + box.width / 2, 0), innerWidth - 1);
      const y = Math.min(Math.max(box.top + box.height / 2, 0), innerHeight - 1);
      const hit = document.elementsFromPoint(x, y).find((element) => !stack.contains(element) && !element.closest('.ember-layer'));
      if (hit && (hit === control || control.contains(hit) || hit.contains(control))) found.push((control.textContent ?? '').trim() || control.getAttribute('aria-label') || control.tagName);
    }
    return found;
  });
}

// The names of the given controls that a click at their middle would not reach: disabled, off
// screen, or under something else. All are read in one go.
export async function controlsOutOfReach(controls: Locator[]): Promise<string[]> {
  const handles = await Promise.all(controls.map((control) => control.elementHandle()));
  return controls[0].page().evaluate((elements) => {
    const unreached: string[] = [];
    for (const element of elements as Element[]) {
      const name = (element.textContent ?? '').trim() || element.getAttribute('aria-label') || element.tagName;
      const box = element.getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      if ((element as HTMLButtonElement).disabled || !hit || !(hit === element || element.contains(hit))) unreached.push(name);
    }
    return unreached;
  }, handles);
}

export interface ReachBesideToast {
  // The controls the notice lies over.
  covered: string[];
  // The controls a click at their middle would not reach: disabled, off screen, or under something.
  unreached: string[];
}

// Watches for the next notice with `text`, to be started before the step that raises it. Its
// `result` gives, once the notice has come in (and `scrollToEnd` has been scrolled to its end, as
// a user would), which of the controls it covers and which a click cannot reach. Everything is
// read in the page while the notice shows: a 4-second notice can be gone after a few round trips
// on a busy machine.
export async function watchNextToast(controls: Locator[], text: string, options: { scrollToEnd?: Locator } = {}): Promise<{ result: Promise<ReachBesideToast> }> {
  const page = controls[0].page();
  const handles = await Promise.all(controls.map((control) => control.elementHandle()));
  const scroller = options.scrollToEnd ? await options.scrollToEnd.elementHandle() : null;
  const result = page.evaluate(
    ([elements, wanted, scrollEl]) =>
      new Promise<ReachBesideToast>((resolve) => {
        const before = new Set(document.querySelectorAll('.toast'));
        const nameOf = (element: Element) => (element.textContent ?? '').trim() || element.getAttribute('aria-label') || element.tagName;
        const read = async (toast: Element) => {
          // The notice's own entrance, not the countdown bar inside it, which lasts as long as it does.
          await Promise.all(toast.getAnimations().map((animation) => animation.finished.catch(() => undefined)));
          if (scrollEl) {
            (scrollEl as Element).scrollTo(0, (scrollEl as Element).scrollHeight);
            await new Promise((next) => requestAnimationFrame(() => requestAnimationFrame(next)));
          }
          if (!toast.isConnected) return resolve({ covered: ['(the notice was gone before it could be read)'], unreached: [] });
          const boxes = [...document.querySelectorAll('.toast')].map((element) => element.getBoundingClientRect());
          const covered: string[] = [];
          const unreached: string[] = [];
          for (const element of elements as Element[]) {
            const box = element.getBoundingClientRect();
            if (boxes.some((t) => t.left < box.right && t.right > box.left && t.top < box.bottom && t.bottom > box.top)) covered.push(nameOf(element));
            const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
            if ((element as HTMLButtonElement).disabled || !hit || !(hit === element || element.contains(hit))) unreached.push(nameOf(element));
          }
          resolve({ covered, unreached });
        };
        const look = () => {
          const toast = [...document.querySelectorAll('.toast')].find((element) => !before.has(element) && (element.textContent ?? '').includes(wanted));
          if (!toast) return;
          observer.disconnect();
          clearTimeout(guard);
          void read(toast);
        };
        const observer = new MutationObserver(look);
        observer.observe(document.body, { childList: true, subtree: true });
        const guard = setTimeout(() => {
          observer.disconnect();
          resolve({ covered: [`(no notice "${wanted}" came)`], unreached: [] });
        }, 60_000);
      }),
    [handles, text, scroller] as const,
  );
  // A test that fails before it reads the result leaves nothing unhandled behind.
  result.catch(() => undefined);
  return { result };
}

// Records the text of every notice the page shows from now on (those on screen included). A
// notice lasts 4 s, which a few slow steps of a busy machine can outlast: tests that check a notice
// raised while they were busy elsewhere read what came, not what still shows.
export async function recordToasts(page: Page): Promise<void> {
  await page.evaluate(() => {
    const win = window as unknown as { shownToasts: string[] };
    win.shownToasts = [];
    const seen = new WeakSet<Element>();
    const look = () => {
      for (const message of document.querySelectorAll('.toast .toast__message')) {
        if (seen.has(message)) continue;
        seen.add(message);
        win.shownToasts.push((message.textContent ?? '').trim());
      }
    };
    new MutationObserver(look).observe(document.body, { childList: true, subtree: true });
    look();
  });
}

// The texts recorded since recordToasts, oldest first.
export const toastsShown = (page: Page): Promise<string[]> => page.evaluate(() => (window as unknown as { shownToasts?: string[] }).shownToasts ?? []);
