// Class coverage: every class that appears in the page while a browser test runs must be matched
// by a selector of a stylesheet the page loaded, or be one of the few classes that only scripts
// read. Classes are recorded with the route and theme they were seen under (across reloads); the
// check runs when the test ends and names each uncovered class with its route.
import type { Page } from '@playwright/test';

// The themes whose pages are checked. A theme joins once its sheets style every page.
export const COVERAGE_THEMES = ['bedrock', 'classic', 'workshop'];

// Classes that scripts set only to find or mark elements; no sheet needs to style them.
export const SCRIPT_HOOKS = new Set<string>([
  // Ember's toys name their kind; only the glowing ones have a look of their own.
  'ember-toy--block', 'ember-toy--yarn', 'ember-toy--flower', 'ember-toy--fish', 'ember-toy--box', 'ember-toy--butterflyA',
]);

interface Seen {
  route: string;
  theme: string;
}

export class ClassRecorder {
  private readonly classes = new Map<string, Seen>();
  // The text of every stylesheet the page linked, kept for after the host has stopped.
  private readonly sheets = new Map<string, string>();

  async attach(page: Page): Promise<void> {
    await page.exposeFunction('__tessalineClassesSeen', (entries: Array<[string, string, string]>, sheets: Array<[string, string]>) => {
      for (const [name, theme, route] of entries) {
        const key = `${theme} ${name}`;
        if (!this.classes.has(key)) this.classes.set(key, { route, theme });
      }
      for (const [href, text] of sheets) this.sheets.set(href, text);
    });
    await page.addInitScript(() => {
      const report = (window as unknown as { __tessalineClassesSeen: (e: Array<[string, string, string]>, s: Array<[string, string]>) => Promise<void> }).__tessalineClassesSeen;
      const known = new Set<string>();
      const fetched = new Set<string>();
      let entries: Array<[string, string, string]> = [];
      let queued = false;
      const flush = () => {
        queued = false;
        if (entries.length) void report(entries, []);
        entries = [];
      };
      const note = (element: Element) => {
        if (element instanceof HTMLLinkElement && element.rel === 'stylesheet' && element.href && !fetched.has(element.href)) {
          fetched.add(element.href);
          const href = element.href;
          void fetch(href)
            .then((response) => (response.ok ? response.text() : ''))
            .then((text) => report([], [[href, text]]))
            .catch(() => undefined);
        }
        const theme = document.documentElement.getAttribute('data-ui-theme') ?? '';
        // Mid-swap the old theme is still drawn: nothing counts until the new one stands.
        if (!theme || document.documentElement.hasAttribute('data-theme-switching')) return;
        for (const name of element.classList) {
          const key = `${theme} ${name}`;
          if (known.has(key)) continue;
          known.add(key);
          entries.push([name, theme, location.hash.replace(/^#/, '') || '/']);
        }
      };
      const noteTree = (node: Node) => {
        if (!(node instanceof Element)) return;
        note(node);
        for (const element of node.querySelectorAll('*')) note(element);
      };
      new MutationObserver((records) => {
        for (const record of records) {
          if (record.type === 'attributes') {
            // A theme that has just come into force: everything on the page counts for it.
            if (record.target === document.documentElement) noteTree(document.documentElement);
            else note(record.target as Element);
          } else record.addedNodes.forEach(noteTree);
        }
        if (!queued && entries.length) {
          queued = true;
          setTimeout(flush, 0);
        }
      }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['class', 'data-ui-theme', 'data-theme-switching'] });
    });
  }

  // The uncovered classes, as "class (theme, route)".
  async uncovered(page: Page): Promise<string[]> {
    const sheets = [...this.sheets.entries()].filter(([href]) => {
      const theme = /\/assets\/(bedrock|classic|workshop)-/.exec(href)?.[1];
      return !theme || COVERAGE_THEMES.includes(theme);
    });
    const covered = new Set(
      await page.evaluate(
        ([texts]) => {
          const names = new Set<string>();
          const collect = (rules: CSSRuleList) => {
            for (const rule of rules) {
              if (rule instanceof CSSStyleRule) for (const match of rule.selectorText.matchAll(/\.(-?[_a-zA-Z][\w-]*)/g)) names.add(match[1]);
              if ('cssRules' in rule && (rule as CSSGroupingRule).cssRules) collect((rule as CSSGroupingRule).cssRules);
            }
          };
          for (const text of texts) {
            const sheet = new CSSStyleSheet();
            sheet.replaceSync(text.replace(/@import[^;]*;/g, ''));
            collect(sheet.cssRules);
          }
          // Style elements of the page itself.
          for (const sheet of document.styleSheets) if (!sheet.href) collect(sheet.cssRules);
          return [...names];
        },
        [sheets.map(([, text]) => text)] as const,
      ),
    );
    return [...this.classes.entries()]
      .map(([key, seen]) => ({ name: key.slice(seen.theme.length + 1), ...seen }))
      .filter(({ name, theme }) => COVERAGE_THEMES.includes(theme) && !covered.has(name) && !SCRIPT_HOOKS.has(name))
      .map(({ name, theme, route }) => `${name} (${theme}, ${route})`)
      .sort();
  }
}
