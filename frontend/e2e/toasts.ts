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
// screen, or under something else. All are read in one go, so with `whileToastShows` a
// notification is on screen for the whole check (a control it covered is free once it has gone).
export async function controlsOutOfReach(controls: Locator[], options: { whileToastShows?: boolean } = {}): Promise<string[]> {
  const handles = await Promise.all(controls.map((control) => control.elementHandle()));
  return controls[0].page().evaluate(
    ([elements, whileToastShows]) => {
      if (whileToastShows && document.querySelectorAll('.toast').length === 0) return ['(no notification on screen)'];
      const unreached: string[] = [];
      for (const element of elements as Element[]) {
        const name = (element.textContent ?? '').trim() || element.getAttribute('aria-label') || element.tagName;
        const box = element.getBoundingClientRect();
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        if ((element as HTMLButtonElement).disabled || !hit || !(hit === element || element.contains(hit))) unreached.push(name);
      }
      return unreached;
    },
    [handles, options.whileToastShows ?? false] as const,
  );
}
