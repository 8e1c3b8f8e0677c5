// Every language module mirrors the English tree and follows the translation rules; the checker
// (translationChecker.ts) lists what to fix, grouped by language.
import { describe, expect, it } from 'vitest';

import { languageModules, supportedLanguages } from '../src/i18n/languages';
import * as englishModule from '../src/locales/en';
import type { TranslationTree } from '../src/locales/types';
import { checkEnglish, checkTranslation, formatProblems, landedSections } from './translationChecker';

const english = englishModule.default as TranslationTree;

// Sections the English tree still gets, each with the page that brings it. The change that lands a
// page adds its section to English and all 14 modules and removes it here; the end state is empty.
// Texts of existing sections also arrive with their pages (settings.cloud.byos, modal.recovery,
// error, the feedback texts); the checker holds them to the same rules from the moment they land.
const SECTIONS_TO_COME: Readonly<Record<string, string>> = {};

describe('the English tree', () => {
  it('holds well-formed texts only, and its module exports each section by name', () => {
    expect(formatProblems(new Map([['en', checkEnglish(english)]]))).toBe('');
    for (const section of Object.keys(english)) expect(englishModule, section).toHaveProperty(section, english[section]);
  });

  it('has none of the sections still listed as to come', () => {
    expect(formatProblems(new Map([['en', landedSections(english, SECTIONS_TO_COME)]]))).toBe('');
  });
});

const codes = supportedLanguages.filter((l) => l.code !== 'en').map((l) => l.code);

it('has a module for every language but English', () => {
  expect(Object.keys(languageModules).sort()).toEqual([...codes].sort());
});

describe.each(codes)('the %s module', (code) => {
  it('follows the English tree and the translation rules', async () => {
    const problems = checkTranslation(english, await languageModules[code](), code);
    expect(formatProblems(new Map([[code, problems]]))).toBe('');
  });
});
