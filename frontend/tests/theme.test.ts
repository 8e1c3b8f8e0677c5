import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../src/themes/bedrock.css?url', () => ({ default: '/assets/bedrock-AAAA.css' }));
vi.mock('../src/themes/classic.css?url', () => ({ default: '/assets/classic-BBBB.css' }));
vi.mock('../src/themes/workshop.css?url', () => ({ default: '/assets/workshop-CCCC.css' }));

import {
  accentForVariant,
  applyThemeVariant,
  listenForThemeChanges,
  normalizeThemeVariant,
  resetThemeState,
} from '../src/themes/theme';

const root = document.documentElement;
const themeLinks = () => [...document.head.querySelectorAll<HTMLLinkElement>('link[rel=stylesheet]')];
const hrefs = () => themeLinks().map((link) => link.getAttribute('href'));
const linkFor = (variant: string) => themeLinks().find((link) => link.getAttribute('href')!.includes(variant))!;
const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))));

beforeEach(() => {
  document.head.innerHTML = '';
  for (const name of ['data-ui-theme', 'data-ui-accent', 'data-theme-switching']) root.removeAttribute(name);
  resetThemeState();
  applyThemeVariant('bedrock');
});

afterEach(() => vi.restoreAllMocks());

describe('theme stylesheet switching', () => {
  it('links the first theme at once, without silencing transitions', () => {
    expect(hrefs()).toEqual(['/assets/bedrock-AAAA.css']);
    expect(themeLinks()[0].id).toBe('tessaline-theme');
    expect(root.getAttribute('data-ui-theme')).toBe('bedrock');
    expect(root.hasAttribute('data-theme-switching')).toBe(false);
  });

  it('leaves exactly the last theme linked after switches faster than the sheets load', async () => {
    applyThemeVariant('classic');
    const classic = linkFor('classic');
    applyThemeVariant('workshop');
    // The unloaded classic link is gone; bedrock stays in force until workshop has loaded.
    expect(classic.isConnected).toBe(false);
    expect(hrefs()).toEqual(['/assets/bedrock-AAAA.css', '/assets/workshop-CCCC.css']);
    expect(root.getAttribute('data-ui-theme')).toBe('bedrock');
    expect(root.hasAttribute('data-theme-switching')).toBe(true);

    classic.dispatchEvent(new Event('load')); // a late load of the superseded sheet changes nothing
    expect(hrefs()).toHaveLength(2);

    linkFor('workshop').dispatchEvent(new Event('load'));
    expect(hrefs()).toEqual(['/assets/workshop-CCCC.css']);
    expect(themeLinks()[0].id).toBe('tessaline-theme');
    expect(root.getAttribute('data-ui-theme')).toBe('workshop');
    expect(root.hasAttribute('data-theme-switching')).toBe(true);
    await frames();
    expect(root.hasAttribute('data-theme-switching')).toBe(false);
  });

  it('keeps the previous theme when the new sheet fails to load', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    applyThemeVariant('classic');
    linkFor('classic').dispatchEvent(new Event('error'));
    expect(hrefs()).toEqual(['/assets/bedrock-AAAA.css']);
    expect(themeLinks()[0].id).toBe('tessaline-theme');
    expect(root.getAttribute('data-ui-theme')).toBe('bedrock');
    expect(root.hasAttribute('data-theme-switching')).toBe(false);
    expect(warn).toHaveBeenCalled();
  });

  it('adds nothing for the theme already drawn, and abandons a pending swap back to it', () => {
    applyThemeVariant('bedrock');
    expect(hrefs()).toHaveLength(1);
    expect(root.hasAttribute('data-theme-switching')).toBe(false);

    applyThemeVariant('classic');
    const classic = linkFor('classic');
    applyThemeVariant('bedrock');
    expect(classic.isConnected).toBe(false);
    expect(hrefs()).toEqual(['/assets/bedrock-AAAA.css']);
    expect(root.hasAttribute('data-theme-switching')).toBe(false);
  });

  it('follows the Settings page announcements', async () => {
    const stop = listenForThemeChanges();
    window.dispatchEvent(new CustomEvent('ui-theme-variant-changed', { detail: 'workshop' }));
    window.dispatchEvent(new CustomEvent('ui-theme-accent-changed', { detail: 'purple' }));
    linkFor('workshop').dispatchEvent(new Event('load'));
    expect(root.getAttribute('data-ui-theme')).toBe('workshop');
    expect(root.getAttribute('data-ui-accent')).toBe('violet');
    window.dispatchEvent(new CustomEvent('ui-theme-accent-changed', { detail: 'teal' }));
    expect(root.getAttribute('data-ui-accent')).toBe('green');
    stop();
  });
});

describe('theme and accent values', () => {
  it.each([
    ['classic', 'classic'],
    ['workshop', 'workshop'],
    ['Classic', 'bedrock'],
    ['dark', 'bedrock'],
    ['', 'bedrock'],
    [undefined, 'bedrock'],
  ])('theme %j draws %s', (value, expected) => {
    expect(normalizeThemeVariant(value)).toBe(expected);
  });

  it.each([
    [{ uiThemeVariant: 'classic', uiThemeAccentClassic: 'purple' }, 'classic', 'violet'],
    [{ uiThemeVariant: 'workshop', uiThemeAccentWorkshop: '' }, 'workshop', 'brown'],
    [{ uiThemeVariant: 'classic', uiThemeAccentClassic: 'orange' }, 'classic', 'violet'],
    [{ uiThemeVariant: 'neon', uiThemeAccent: 'red' }, 'neon', 'red'],
    [{ uiThemeAccent: 'blue', uiThemeAccentClassic: 'red' }, 'bedrock', 'blue'],
    [{}, 'bedrock', 'green'],
    [null, 'workshop', 'brown'],
  ])('settings %j under %s give the accent %s', (settings, variant, expected) => {
    expect(accentForVariant(settings, variant)).toBe(expected);
  });
});
