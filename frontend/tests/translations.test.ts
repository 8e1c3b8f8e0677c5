// Every language table mirrors the English one: same keys, no empty text, the same placeholders,
// the plural forms its language needs, and no English left where a translation belongs.
import { describe, expect, it } from 'vitest';

import { languageModules, supportedLanguages } from '../src/i18n/languages';
import * as englishModule from '../src/locales/en';
import type { TranslationTree } from '../src/locales/types';

const english = englishModule.default as TranslationTree;
const PLURAL_SUFFIX = /_(zero|one|two|few|many|other)$/;

// Texts that read the same in every language: names, symbols and unit signs.
const SAME_EVERYWHERE = new Set([
  'app.name',
  'sidebar.minecraftTitle',
  'sidebar.minecraftEdition',
  'meta.versionPrefix',
  'provider.oneDrive',
  'settings.cloud.byos.provider.dropbox',
  'settings.cloud.byos.provider.googleDrive',
  'settings.appearance.bedrock',
  'settings.about.feedback.counter',
  'units.bytes',
  'units.kilobytes',
  'units.megabytes',
  'units.gigabytes',
  'meta.uuid',
  'detail.minecraftVersion',
  'sort.aToZ',
  'sort.zToA',
]);
const NORMAL = ['settings.skinEditor.gridStyleOptions.normal', 'settings.skinEditor.autosaveDelayOptions.normal', 'settings.skinEditor.recentSkinsCount', 'type.skin', 'difficulty.normal'];
const PORTUGUESE = [...NORMAL, 'badge.dev'];
const SPANISH = [...NORMAL, 'settings.about.feedback.error', 'common.no', 'common.error'];
// Words a language borrows from English unchanged.
const LOANWORDS: Record<string, string[]> = {
  de: [
    'navigation.skins',
    'settings.tabs.installation',
    'settings.installation.title',
    'settings.tabs.updates',
    'settings.tabs.cloud',
    'settings.appearance.colorModeOptions.system',
    'settings.skinEditor.gridStyleOptions.normal',
    'settings.skinEditor.autosaveDelayOptions.normal',
    'settings.skinEditor.previewBackgroundOptions.transparent',
    'settings.about.version',
    'type.skin',
    'badge.resourcePackShort',
    'meta.version',
    'sort.name',
    'world.cheats',
    'gameMode.hardcore',
    'difficulty.normal',
  ],
  fr: [
    'navigation.skins',
    'settings.tabs.installation',
    'settings.installation.title',
    'settings.tabs.cloud',
    'settings.appearance.accentOptions.violet',
    'settings.skinEditor.defaultViewOptions.2d',
    'settings.skinEditor.previewBackgroundOptions.transparent',
    'settings.skinEditor.recentSkinsCount',
    'settings.about.version',
    'type.skin',
    'badge.dev',
    'meta.version',
    'meta.type',
    'meta.pack',
    'meta.modules',
    'sort.date',
    'world.options',
  ],
  it: ['page.account', 'settings.tabs.cloud', 'settings.cloud.accountTitle', 'settings.skinEditor.defaultViewOptions.2d', 'type.skin', 'common.no'],
  id: ['settings.skinEditor.defaultViewOptions.3d', 'type.skin'],
  ja: ['badge.rpBp', 'badge.resourcePackShort', 'badge.behaviorPackShort'],
  ko: ['badge.rpBp', 'badge.resourcePackShort', 'badge.behaviorPackShort'],
  'pt-BR': ['navigation.skins', ...PORTUGUESE],
  'pt-PT': ['navigation.skins', ...PORTUGUESE],
  'es-MX': ['navigation.skins', ...SPANISH],
  'es-ES': ['navigation.skins', ...SPANISH],
};

function flatten(tree: TranslationTree, prefix = '', out = new Map<string, unknown>()) {
  for (const [name, value] of Object.entries(tree)) {
    const key = prefix ? `${prefix}.${name}` : name;
    if (value && typeof value === 'object') flatten(value as TranslationTree, key, out);
    else out.set(key, value);
  }
  return out;
}

const placeholders = (text: string) => new Set([...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]));
const strongTags = (text: string) => (text.match(/<\/?strong>/g) ?? []).length;

const englishTexts = flatten(english);
const englishCountTexts = new Set([...englishTexts.keys()].filter((key) => PLURAL_SUFFIX.test(key)).map((key) => key.replace(PLURAL_SUFFIX, '')));

it('the English table holds texts only, and its module exports each section by name', () => {
  for (const [key, text] of englishTexts) expect(typeof text === 'string' && text.length > 0, key).toBe(true);
  for (const section of Object.keys(english)) expect(englishModule, section).toHaveProperty(section, english[section]);
});

describe.each(supportedLanguages.filter((l) => l.code !== 'en').map((l) => l.code))('the %s table', (code) => {
  it('mirrors the English table', async () => {
    expect(languageModules[code], 'has a module').toBeTypeOf('function');
    const module = (await languageModules[code]()) as Record<string, unknown> & { default: TranslationTree };
    const table = module.default;
    expect(Object.keys(table), 'sections in English order').toEqual(Object.keys(english));
    for (const section of Object.keys(table)) expect(module[section], `named export ${section}`).toBe(table[section]);

    const texts = flatten(table);
    const categories = new Intl.PluralRules(code).resolvedOptions().pluralCategories as string[];
    const problems: string[] = [];

    for (const [key, englishText] of englishTexts) {
      const base = key.replace(PLURAL_SUFFIX, '');
      if (englishCountTexts.has(base) && PLURAL_SUFFIX.test(key)) continue; // checked below per category
      const text = texts.get(key);
      if (typeof text !== 'string' || text.length === 0) {
        problems.push(`${key}: missing or empty`);
        continue;
      }
      for (const name of placeholders(text)) {
        if (!placeholders(englishText as string).has(name)) problems.push(`${key}: unknown placeholder {{${name}}}`);
      }
      if (strongTags(text) !== strongTags(englishText as string)) problems.push(`${key}: <strong> markup differs`);
      if (text === englishText && !SAME_EVERYWHERE.has(key) && !LOANWORDS[code]?.includes(key)) {
        problems.push(`${key}: still English`);
      }
    }
    for (const base of englishCountTexts) {
      for (const category of categories) {
        const text = texts.get(`${base}_${category}`);
        if (typeof text !== 'string' || text.length === 0) problems.push(`${base}_${category}: missing plural form`);
      }
    }
    for (const key of texts.keys()) {
      const base = key.replace(PLURAL_SUFFIX, '');
      const isPluralForm = PLURAL_SUFFIX.test(key) && englishCountTexts.has(base);
      if (!englishTexts.has(key) && !(isPluralForm && categories.includes(key.slice(base.length + 1)))) {
        problems.push(`${key}: not in the English table`);
      }
    }
    expect(problems).toEqual([]);
  });
});
