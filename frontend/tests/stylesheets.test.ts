// Tokens are the contract between the stylesheets, the page sheets and inline styles: every theme
// must define what any sheet reads without a fallback, and the whole shared vocabulary.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const SRC = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../src');
const THEMES_DIR = path.join(SRC, 'themes');
const stripComments = (css: string) => css.replace(/\/\*[\s\S]*?\*\//g, '');
const read = (name: string) => stripComments(readFileSync(path.join(THEMES_DIR, name), 'utf8'));

const base = read('base.css') + read('fonts.css');
const THEMES: Record<string, string[]> = {
  bedrock: ['bedrock.css'],
  classic: ['components.css', 'classic.css'],
  workshop: ['components.css', 'workshop.css'],
};

const VOCABULARY = [
  '--bg-base', '--bg-surface', '--bg-panel', '--bg-elevated', '--bg-hover', '--bg-active',
  '--text-primary', '--text-secondary', '--text-muted', '--text-inverse',
  '--accent', '--accent-hover', '--accent-muted', '--accent-subtle', '--accent-glow', '--on-accent',
  '--success', '--success-subtle', '--warning', '--warning-subtle', '--danger', '--danger-subtle', '--info',
  '--type-resource', '--type-behavior', '--type-skin', '--type-world',
  '--border', '--border-hover', '--border-active',
  '--shadow-sm', '--shadow-md', '--shadow-lg', '--shadow-glow',
  '--space-xs', '--space-sm', '--space-md', '--space-lg', '--space-xl', '--space-2xl', '--space-3xl',
  '--radius-sm', '--radius-md', '--radius-lg', '--radius-xl', '--radius-full',
  '--font-family', '--font-xs', '--font-sm', '--font-md', '--font-lg', '--font-xl', '--font-2xl', '--font-3xl',
  '--titlebar-height', '--sidebar-width',
];
// Names page sheets and inline styles read that the vocabulary does not hold.
const ALIASES = ['--bg-card', '--bg-primary', '--bg-secondary', '--radius-xs', '--radius', '--text', '--text-tertiary', '--text-danger', '--type-addon', '--font-mono'];

const declared = (css: string) => new Set([...css.matchAll(/(--[\w-]+)\s*:/g)].map((m) => m[1]).concat([...css.matchAll(/@property\s+(--[\w-]+)/g)].map((m) => m[1])));
const readWithoutFallback = (css: string) => new Set([...css.matchAll(/var\(\s*(--[\w-]+)\s*\)/g)].map((m) => m[1]));
const rootBlock = (css: string) => /(^|\n):root\s*\{([^}]*)\}/.exec(css)?.[2] ?? '';

describe.each(Object.keys(THEMES))('the %s theme', (theme) => {
  const own = THEMES[theme].map(read).join('\n');

  it('defines every token that its sheets and the base sheet read without a fallback', () => {
    const defined = declared(base + own);
    const missing = [...readWithoutFallback(base + own)].filter((name) => !defined.has(name));
    expect(missing).toEqual([]);
  });

  it('defines the shared vocabulary and the aliases at its root', () => {
    const root = declared(rootBlock(read(THEMES[theme].at(-1)!)));
    expect([...VOCABULARY, ...ALIASES].filter((name) => !root.has(name))).toEqual([]);
  });
});

it('only bedrock scopes its component rules to its theme', () => {
  const rules = read('bedrock.css')
    .replace(/@(font-face|property|keyframes)[^{]*\{(?:[^{}]|\{[^}]*\})*\}/g, '')
    .replace(/@media[^{]*\{/g, '')
    .split('}')
    .map((rule) => rule.split('{')[0].trim())
    .filter((selector) => selector && !selector.startsWith(':root') && !/^\[data-ui-accent=\w+\]$/.test(selector));
  const unscoped = rules.flatMap((s) => s.split(',')).map((s) => s.trim()).filter((s) => s && !s.startsWith('[data-ui-theme=bedrock]'));
  expect(unscoped).toEqual([]);
});

// Files below src with one of the endings, themes excluded.
function sources(ending: RegExp, dir = SRC): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return full === THEMES_DIR ? [] : sources(ending, full);
    return ending.test(entry.name) ? [full] : [];
  });
}

interface Rule {
  selector: string;
  body: string;
}

// The style rules of a sheet with their selectors; at-rule wrappers are dropped and each keyframes
// block counts as one rule named after it.
function rulesOf(css: string): Rule[] {
  const rules: Rule[] = [];
  const text = stripComments(css);
  let i = 0;
  const walk = (end: number) => {
    while (i < end) {
      const open = text.indexOf('{', i);
      if (open < 0 || open >= end) return;
      const head = text.slice(i, open).trim();
      if (/^@(media|supports|layer|container)\b/.test(head)) {
        i = open + 1;
        walk(matching(open));
        i = matching(open) + 1;
        continue;
      }
      const close = matching(open);
      rules.push({ selector: head.replace(/^[;\s]+/, ''), body: text.slice(open + 1, close) });
      i = close + 1;
    }
  };
  const matching = (open: number) => {
    let depth = 0;
    for (let k = open; k < text.length; k++) {
      if (text[k] === '{') depth++;
      else if (text[k] === '}' && --depth === 0) return k;
    }
    return text.length;
  };
  walk(text.length);
  return rules;
}

const THEME_NAMES = Object.keys(THEMES);
const themeTokens = Object.fromEntries(THEME_NAMES.map((theme) => [theme, declared(base + THEMES[theme].map(read).join('\n'))]));

// The themes a rule applies under: one theme for a rule scoped to it (or a keyframes block named
// after it), every theme otherwise.
function themesOf(rule: Rule): string[] {
  const keyframes = /^@keyframes\s+([\w-]+)/.exec(rule.selector);
  if (keyframes) {
    const owner = THEME_NAMES.find((theme) => keyframes[1].startsWith(`${theme}-`));
    return owner ? [owner] : THEME_NAMES;
  }
  const scopes = new Set(rule.selector.split(',').map((part) => /^\[data-ui-theme=(\w+)\]/.exec(part.trim())?.[1] ?? '*'));
  return scopes.size === 1 && !scopes.has('*') ? [...scopes] : THEME_NAMES;
}

describe('page and component sheets', () => {
  const sheets = sources(/\.css$/);

  it('finds the sheets to check', () => {
    expect(sheets.map((file) => path.relative(SRC, file))).toEqual(expect.arrayContaining(['pages/Dashboard/dashboard.css', 'pages/Install/install.css']));
  });

  it.each(sheets.map((file) => [path.relative(SRC, file), file]))('%s reads only tokens that its themes define', (_name, file) => {
    const rules = rulesOf(readFileSync(file, 'utf8'));
    // Tokens the sheet sets on its own components count for the themes its rules apply under.
    const local: Record<string, Set<string>> = Object.fromEntries(THEME_NAMES.map((theme) => [theme, new Set<string>()]));
    for (const rule of rules) for (const theme of themesOf(rule)) for (const name of declared(rule.body)) local[theme].add(name);
    const missing = rules.flatMap((rule) =>
      themesOf(rule).flatMap((theme) =>
        [...readWithoutFallback(rule.body)].filter((name) => !themeTokens[theme].has(name) && !local[theme].has(name)).map((name) => `${theme}: ${rule.selector} reads ${name}`),
      ),
    );
    expect(missing).toEqual([]);
  });
});

describe('inline styles of the page scripts', () => {
  const scripts = sources(/\.tsx?$/).map((file) => [path.relative(SRC, file), readFileSync(file, 'utf8')] as const);
  const allSheets = [...sources(/\.css$/), ...Object.values(THEMES).flat().map((name) => path.join(THEMES_DIR, name)), path.join(THEMES_DIR, 'base.css')]
    .map((file) => readFileSync(file, 'utf8'))
    .join('\n');
  // Custom properties the scripts set inline, with the places that set them.
  const setInline = new Set(scripts.flatMap(([, text]) => [...text.matchAll(/['"](--[\w-]+)['"]\s*:/g)].map((m) => m[1])));

  it('read without a fallback only tokens that every theme defines or that a script sets', () => {
    const missing = scripts.flatMap(([file, text]) =>
      [...readWithoutFallback(text)].filter((name) => !setInline.has(name) && THEME_NAMES.some((theme) => !themeTokens[theme].has(name))).map((name) => `${file} reads ${name}`),
    );
    expect(missing).toEqual([]);
  });

  it('set only custom properties that some stylesheet reads', () => {
    const unread = [...setInline].filter((name) => !allSheets.includes(`var(${name}`));
    expect(unread).toEqual([]);
  });
});
