// Reads computed styles from the real stylesheets in Chromium and compares them with tables of
// expected values. Expected values may name tokens ("var(--edge-soft)"); they are resolved on a
// probe element inside the element under test, so local tokens and inheritance apply as they do
// for the element itself; a value starting with "=" is compared as written. Any theme's tables use
// the same helpers.
import type { CDPSession, Page } from '@playwright/test';
import { expect } from '@playwright/test';

export type Theme = 'bedrock' | 'classic' | 'workshop';
export type PseudoClass = 'hover' | 'active' | 'focus' | 'focus-visible' | 'focus-within';

export interface StyleCheck {
  // The element: the first match of a CSS selector.
  at: string;
  pseudo?: '::before' | '::after' | '::placeholder';
  // Pseudo-classes forced on the element itself, or on another element (`on`) such as its card.
  state?: PseudoClass[];
  on?: string;
  styles: Record<string, string>;
}

export interface ToastBarTiming {
  duration: number | string;
  easing: string;
  fill: string;
  // The bar's transform once its animation is finished.
  transform: string;
}

// Reads the progress bar of the next toast the moment it is added, then finishes its animation.
// A page's toast lasts as long as its bar, so a read that waits for a locator can come after the
// toast is gone, and a removed element has no animations left to read.
export async function nextToastBar(page: Page, animationName: string, showToast: () => Promise<void>): Promise<ToastBarTiming> {
  await page.evaluate((name) => {
    (window as unknown as { harnessToastBar?: Promise<unknown> }).harnessToastBar = new Promise((resolve, reject) => {
      const observer = new MutationObserver((records) => {
        for (const node of records.flatMap((record) => [...record.addedNodes])) {
          if (!(node instanceof Element)) continue;
          const bar = node.matches('.toast__progress') ? node : node.querySelector('.toast__progress');
          if (!bar) continue;
          observer.disconnect();
          clearTimeout(timer);
          const animation = bar.getAnimations().find((a) => (a as CSSAnimation).animationName === name);
          if (!animation) {
            const running = bar.getAnimations().map((a) => (a as CSSAnimation).animationName);
            reject(new Error(`the toast's bar runs [${running.join(', ')}], not ${name}`));
            return;
          }
          const { duration, easing, fill } = animation.effect!.getTiming();
          animation.finish();
          resolve({ duration, easing, fill, transform: getComputedStyle(bar).transform });
          return;
        }
      });
      const timer = setTimeout(() => {
        observer.disconnect();
        reject(new Error('no toast with a progress bar appeared'));
      }, 15_000);
      observer.observe(document.body, { childList: true, subtree: true });
    });
  }, animationName);
  await showToast();
  return page.evaluate(() => (window as unknown as { harnessToastBar: Promise<ToastBarTiming> }).harnessToastBar);
}

// Chooses a theme the way the Settings page announces it and waits until its sheet is in force.
export async function useTheme(page: Page, theme: Theme, accent?: string): Promise<void> {
  await page.evaluate(
    ([variant, chosen]) => {
      window.dispatchEvent(new CustomEvent('ui-theme-variant-changed', { detail: variant }));
      if (chosen) window.dispatchEvent(new CustomEvent('ui-theme-accent-changed', { detail: chosen }));
    },
    [theme, accent ?? ''] as const,
  );
  await expect(page.locator('html')).toHaveAttribute('data-ui-theme', theme);
  await expect(page.locator('html')).not.toHaveAttribute('data-theme-switching', /.*/);
}

export async function setMode(page: Page, mode: 'dark' | 'light' | null): Promise<void> {
  await page.evaluate((m) => {
    if (m) document.documentElement.setAttribute('data-theme', m);
    else document.documentElement.removeAttribute('data-theme');
  }, mode);
}

// Transitions would leave a forced state half-way; the tables read the end state.
export async function stillTransitions(page: Page, still = true): Promise<void> {
  await page.evaluate((on) => {
    document.getElementById('harness-still')?.remove();
    if (!on) return;
    const style = document.createElement('style');
    style.id = 'harness-still';
    style.textContent = '*, *::before, *::after { transition: none !important; }';
    document.head.append(style);
  }, still);
}

// Adds markup for states the pages do not reach on their own. Returns a selector for it.
export async function mount(page: Page, html: string, into = 'body', id = 'harness'): Promise<string> {
  await page.evaluate(
    ([markup, parent, name]) => {
      document.getElementById(name)?.remove();
      const holder = document.createElement('div');
      holder.id = name;
      holder.innerHTML = markup;
      document.querySelector(parent)!.append(holder);
    },
    [html, into, id] as const,
  );
  return `#${id}`;
}

interface Inspector {
  cdp: CDPSession;
  root: number | null;
  // Forced elements by selector, released through the node they were forced on.
  forced: Map<string, number>;
}
const inspectors = new WeakMap<Page, Inspector>();

async function inspector(page: Page): Promise<Inspector> {
  let found = inspectors.get(page);
  if (!found) {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const created: Inspector = { cdp, root: null, forced: new Map() };
    // Asking for the document again would renumber the nodes and strand forced states.
    cdp.on('DOM.documentUpdated', () => {
      created.root = null;
      created.forced.clear();
    });
    inspectors.set(page, created);
    found = created;
  }
  return found;
}

// Forces pseudo-classes on the first match of a selector (an empty list releases them).
export async function forceState(page: Page, selector: string, states: PseudoClass[]): Promise<void> {
  const inspect = await inspector(page);
  let nodeId = inspect.forced.get(selector);
  if (!nodeId) {
    if (inspect.root === null) inspect.root = (await inspect.cdp.send('DOM.getDocument', { depth: 0 })).root.nodeId;
    nodeId = (await inspect.cdp.send('DOM.querySelector', { nodeId: inspect.root, selector })).nodeId;
    if (!nodeId) throw new Error(`no element for ${selector}`);
  }
  await inspect.cdp.send('CSS.forcePseudoState', { nodeId, forcedPseudoClasses: states });
  if (states.length > 0) inspect.forced.set(selector, nodeId);
  else inspect.forced.delete(selector);
}

// How long one check may take to settle: a page still loading or re-rendering under load
// reaches the checked state late, and the table is compared with what it settles to.
const settleTimeout = 10_000;

// Every difference between the computed styles and the table, as "selector property: got, want".
// Each check is read once its values hold still, and read again (its state forced anew, on the
// element then on the page) until it matches or the time runs out.
export async function styleProblems(page: Page, checks: StyleCheck[]): Promise<string[]> {
  const problems: string[] = [];
  for (const check of checks) {
    const deadline = Date.now() + settleTimeout;
    let found = await readCheck(page, check);
    while (found.length > 0 && Date.now() < deadline) {
      await page.waitForTimeout(100);
      found = await readCheck(page, check);
    }
    problems.push(...found);
  }
  return problems;
}

async function readCheck(page: Page, check: StyleCheck): Promise<string[]> {
  const target = check.on ?? check.at;
  if (check.state) {
    try {
      await forceState(page, target, check.state);
    } catch (error) {
      return [`${target}: ${(error as Error).message}`];
    }
  }
  try {
    return await page.evaluate(
      async ({ at, pseudo, styles }) => {
        const element = document.querySelector(at);
        if (!element) return [`${at}: not on the page`];
        const computed = getComputedStyle(element, pseudo);
        const read = () => Object.fromEntries(Object.keys(styles).map((property) => [property, computed.getPropertyValue(property)]));
        const frame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));
        // A forced state starts the element's transitions; its own finite animations (those of its
        // pseudo-elements too) end before the values are read. Endless ones are left running.
        const ending = element
          .getAnimations({ subtree: true })
          .filter((animation) => {
            const effect = animation.effect as KeyframeEffect | null;
            return effect?.target === element && animation.playState === 'running' && Number.isFinite(effect.getComputedTiming().endTime);
          })
          .map((animation) => animation.finished.catch(() => undefined));
        await Promise.race([Promise.all(ending), new Promise((done) => setTimeout(done, 5_000))]);
        // Read first: the probe could change which sibling selectors match. Two reads a frame
        // apart that agree are the values the element holds still at.
        let actual = read();
        for (let settled = false, tries = 0; !settled && tries < 30; ++tries) {
          await frame();
          const again = read();
          settled = JSON.stringify(again) === JSON.stringify(actual);
          actual = again;
        }
        const fontSize = computed.fontSize;
        // The probe sits inside the element (or beside a void or SVG element) so that tokens set on
        // the element resolve as they do for it; it takes the element's font size for em values.
        const host =
          element instanceof SVGElement
            ? element.closest(':not(svg, svg *)')!
            : /^(IMG|INPUT|TEXTAREA|SELECT|BR|HR)$/.test(element.tagName)
              ? element.parentElement!
              : element;
        // Rendered but invisible: a hidden element would report no transform.
        const probe = document.createElement('x-probe');
        probe.style.cssText = 'position:absolute;left:0;top:0;visibility:hidden;pointer-events:none;display:block';
        probe.style.fontSize = fontSize;
        host.append(probe);
        const out: string[] = [];
        for (const [property, want] of Object.entries(styles)) {
          probe.style.setProperty(property, want);
          // Generated content only exists on pseudo-elements, and a probe has one background
          // layer: such values are compared as written ("=" marks any other literal value).
          const literal = property === 'content' || want.startsWith('=');
          const expected = literal ? want.replace(/^=/, '') : getComputedStyle(probe).getPropertyValue(property);
          if (actual[property] !== expected) out.push(`${at}${pseudo ?? ''} ${property}: got ${actual[property]}, want ${expected} (${want})`);
          probe.style.removeProperty(property);
        }
        probe.remove();
        return out;
      },
      { at: check.at, pseudo: check.pseudo, styles: check.styles },
    );
  } finally {
    if (check.state) await forceState(page, target, []).catch(() => undefined);
  }
}

export async function expectStyles(page: Page, area: string, checks: StyleCheck[]): Promise<void> {
  expect(await styleProblems(page, checks), area).toEqual([]);
}

// Cancels the running animations of the matched elements so that their declared values show.
export async function cancelAnimations(page: Page, selector: string): Promise<void> {
  await page.evaluate((sel) => {
    for (const element of document.querySelectorAll(sel)) {
      for (const animation of element.getAnimations({ subtree: true })) animation.cancel();
    }
  }, selector);
}

// The value a token or other expression resolves to for a property, on the root element.
export async function resolve(page: Page, property: string, value: string): Promise<string> {
  return page.evaluate(
    ([prop, expr]) => {
      const probe = document.createElement('x-probe');
      probe.style.cssText = 'position:absolute;left:0;top:0;visibility:hidden;pointer-events:none;display:block';
      probe.style.setProperty(prop, expr);
      document.body.append(probe);
      const result = getComputedStyle(probe).getPropertyValue(prop);
      probe.remove();
      return result;
    },
    [property, value] as const,
  );
}
