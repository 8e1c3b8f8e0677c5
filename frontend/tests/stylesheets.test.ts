// Tokens are the contract between the stylesheets, the page sheets and inline styles: every theme
// must define what any sheet reads without a fallback, and the whole shared vocabulary.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const THEMES_DIR = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../src/themes');
const read = (name: string) => readFileSync(path.join(THEMES_DIR, name), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');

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
