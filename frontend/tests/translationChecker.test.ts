// What the translation checker catches, on a small English tree and hand-written modules: a
// correct module yields nothing, each fault yields its one kind on its key.
import { describe, expect, it } from 'vitest';

import type { TranslationTree } from '../src/locales/types';
import { checkEnglish, checkTranslation, landedSections, type ProblemKind } from './translationChecker';

const english = {
  app: { name: 'Tessaline' },
  common: { cancel: 'Cancel' },
  units: { kilobytes: ' KB' },
  sort: { aToZ: 'A → Z' },
  button: { exportPack: 'Export as .mcpack' },
  toast: { copied: 'Copied {{name}} to {{folder}}' },
  modal: {
    removeWorldBody: 'Remove <strong>{{name}}</strong> from this device?',
    removeWorldsBody_one: 'Remove <strong>{{count}} world</strong>?',
    removeWorldsBody_other: 'Remove <strong>{{count}} worlds</strong>?',
  },
  peek: { fileCount: '{{count}} files', fileCount_one: '{{count}} file', fileCount_other: '{{count}} files' },
} satisfies TranslationTree;

// Texts that stay as in English, and the modules' sections put in English order.
const fixed = { app: english.app, units: english.units, sort: english.sort };
const inEnglishOrder = (table: TranslationTree) => Object.fromEntries(Object.keys(english).map((section) => [section, table[section]]));

const modules: Record<string, TranslationTree> = Object.fromEntries(Object.entries({
  de: {
    ...fixed,
    common: { cancel: 'Abbrechen' },
    button: { exportPack: 'Als .mcpack exportieren' },
    toast: { copied: '{{name}} nach {{folder}} kopiert' },
    modal: {
      removeWorldBody: '<strong>{{name}}</strong> von diesem Gerät entfernen?',
      removeWorldsBody_one: '<strong>{{count}} Welt</strong> entfernen?',
      removeWorldsBody_other: '<strong>{{count}} Welten</strong> entfernen?',
    },
    peek: { fileCount: '{{count}} Dateien', fileCount_one: '{{count}} Datei', fileCount_other: '{{count}} Dateien' },
  },
  ru: {
    ...fixed,
    common: { cancel: 'Отмена' },
    button: { exportPack: 'Экспортировать как .mcpack' },
    toast: { copied: '{{name}} скопирован в {{folder}}' },
    modal: {
      removeWorldBody: 'Удалить <strong>{{name}}</strong> с этого устройства?',
      removeWorldsBody_one: 'Удалить <strong>{{count}} мир</strong>?',
      removeWorldsBody_few: 'Удалить <strong>{{count}} мира</strong>?',
      removeWorldsBody_many: 'Удалить <strong>{{count}} миров</strong>?',
      removeWorldsBody_other: 'Удалить <strong>{{count}} мира</strong>?',
    },
    peek: {
      fileCount: 'Файлов: {{count}}',
      fileCount_one: '{{count}} файл',
      fileCount_few: '{{count}} файла',
      fileCount_many: '{{count}} файлов',
      fileCount_other: '{{count}} файла',
    },
  },
  // Zero, one and two say their number in words, inside <strong> too.
  ar: {
    ...fixed,
    common: { cancel: 'إلغاء' },
    button: { exportPack: 'تصدير كملف .mcpack' },
    toast: { copied: 'تم نسخ {{name}} إلى {{folder}}' },
    modal: {
      removeWorldBody: 'هل تريد إزالة <strong>{{name}}</strong> من هذا الجهاز؟',
      removeWorldsBody_zero: 'لا <strong>عوالم</strong> لإزالتها',
      removeWorldsBody_one: 'هل تريد إزالة <strong>عالم واحد</strong>؟',
      removeWorldsBody_two: 'هل تريد إزالة <strong>عالمين</strong>؟',
      removeWorldsBody_few: 'هل تريد إزالة <strong>{{count}} عوالم</strong>؟',
      removeWorldsBody_many: 'هل تريد إزالة <strong>{{count}} عالمًا</strong>؟',
      removeWorldsBody_other: 'هل تريد إزالة <strong>{{count}} عالم</strong>؟',
    },
    peek: {
      fileCount: 'ملفات: {{count}}',
      fileCount_zero: 'لا توجد ملفات',
      fileCount_one: 'ملف واحد',
      fileCount_two: 'ملفان',
      fileCount_few: '{{count}} ملفات',
      fileCount_many: '{{count}} ملفًا',
      fileCount_other: '{{count}} ملف',
    },
  },
  // One form for every number.
  ja: {
    ...fixed,
    common: { cancel: 'キャンセル' },
    button: { exportPack: '.mcpack としてエクスポート' },
    toast: { copied: '{{name}} を {{folder}} にコピーしました' },
    modal: {
      removeWorldBody: '<strong>{{name}}</strong> をこのデバイスから削除しますか？',
      removeWorldsBody_other: '<strong>{{count}} 個のワールド</strong>を削除しますか？',
    },
    peek: { fileCount: '{{count}} 個のファイル', fileCount_other: '{{count}} 個のファイル' },
  },
} as Record<string, TranslationTree>).map(([code, table]) => [code, inEnglishOrder(table)]));

// A copy of a module with texts set (or, for undefined, removed) by dotted key.
function changed(code: string, changes: Record<string, unknown>): TranslationTree {
  const copy = structuredClone(modules[code]) as Record<string, Record<string, unknown>>;
  for (const [key, value] of Object.entries(changes)) {
    const [section, name] = key.split('.');
    if (name === undefined) (copy as Record<string, unknown>)[section] = value;
    else if (value === undefined) delete copy[section][name];
    else copy[section][name] = value;
  }
  return copy as TranslationTree;
}

it.each(Object.keys(modules))('finds nothing wrong with a correct %s module', (code) => {
  expect(checkTranslation(english, modules[code], code)).toEqual([]);
});

describe('a module with one fault yields that fault alone', () => {
  const cases: [string, string, Record<string, unknown>, string, ProblemKind, string][] = [
    // what, language, changes, key, kind, what the message says
    ['a missing key', 'de', { 'common.cancel': undefined }, 'common.cancel', 'missing', '"Cancel"'],
    ['a missing section', 'de', { peek: undefined }, 'peek', 'missing', '3 texts'],
    ['an extra key', 'de', { 'common.extra': 'Extra' }, 'common.extra', 'extra', 'remove it'],
    ['a form German has no category for', 'de', { 'peek.fileCount_few': '{{count}} Dateien' }, 'peek.fileCount_few', 'plural-category', '_one, _other'],
    ['a Russian count text without _many', 'ru', { 'peek.fileCount_many': undefined }, 'peek.fileCount_many', 'missing-plural', '_one, _few, _many, _other'],
    ['an empty text', 'de', { 'common.cancel': '' }, 'common.cancel', 'empty', '"Cancel"'],
    ['a number leaf', 'de', { 'common.cancel': 3 }, 'common.cancel', 'not-text', 'the number 3'],
    ['a list leaf', 'de', { 'common.cancel': ['Abbrechen'] }, 'common.cancel', 'not-text', 'a list'],
    ['a null leaf', 'de', { 'common.cancel': null }, 'common.cancel', 'not-text', 'null'],
    ['a text for a section', 'de', { peek: 'Vorschau' }, 'peek', 'not-section', 'group'],
    ['a renamed placeholder', 'de', { 'toast.copied': '{{nombre}} nach {{folder}} kopiert' }, 'toast.copied', 'placeholder-renamed', '{{nombre}} for {{name}}'],
    ['a placeholder the page never passes', 'de', { 'toast.copied': '{{name}} nach {{folder}} kopiert ({{size}})' }, 'toast.copied', 'placeholder-unknown', '{{size}}'],
    ['a placeholder missing a closing brace', 'de', { 'toast.copied': '{{name} nach {{folder}} kopiert' }, 'toast.copied', 'placeholder-broken', '"{{name}"'],
    ['a placeholder missing an opening brace', 'de', { 'toast.copied': '{name}} nach {{folder}} kopiert' }, 'toast.copied', 'placeholder-broken', '"{name}}"'],
    ['a placeholder with spaces', 'de', { 'toast.copied': '{{ name }} nach {{folder}} kopiert' }, 'toast.copied', 'placeholder-broken', '"{{ name }}"'],
    ['a dropped placeholder', 'de', { 'toast.copied': '{{name}} kopiert' }, 'toast.copied', 'placeholder-dropped', '{{folder}}'],
    ['{{count}} dropped from _other', 'de', { 'peek.fileCount_other': 'Dateien' }, 'peek.fileCount_other', 'placeholder-dropped', '{{count}}'],
    // Russian "one" also covers 21, 31…: the number must show.
    ['{{count}} dropped from a Russian _one', 'ru', { 'peek.fileCount_one': 'Один файл' }, 'peek.fileCount_one', 'placeholder-dropped', '{{count}}'],
    ['<strong> lost', 'de', { 'modal.removeWorldBody': '{{name}} von diesem Gerät entfernen?' }, 'modal.removeWorldBody', 'strong', 'around {{name}}'],
    ['<strong> moved to another part', 'de', { 'modal.removeWorldBody': '{{name}} von <strong>diesem Gerät</strong> entfernen?' }, 'modal.removeWorldBody', 'strong', 'wraps a word'],
    ['<strong> left open', 'de', { 'modal.removeWorldBody': '<strong>{{name}} von diesem Gerät entfernen?' }, 'modal.removeWorldBody', 'strong', 'unclosed'],
    ['<strong> where English has none', 'de', { 'common.cancel': '<strong>Abbrechen</strong>' }, 'common.cancel', 'strong', 'remove it'],
    ['<strong> joined by <br>', 'de', { 'modal.removeWorldBody': '<strong>{{name}}</strong><br>von diesem Gerät entfernen?' }, 'modal.removeWorldBody', 'markup', '<br>'],
    ['a character entity', 'de', { 'common.cancel': 'Abbrechen&nbsp;' }, 'common.cancel', 'markup', '&nbsp;'],
    ['a line break', 'de', { 'toast.copied': '{{name}} nach\n{{folder}} kopiert' }, 'toast.copied', 'layout-character', 'line break'],
    ['a tab', 'de', { 'common.cancel': 'Ab\tbrechen' }, 'common.cancel', 'layout-character', 'tab'],
    ['a units text without its space', 'de', { 'units.kilobytes': 'KB' }, 'units.kilobytes', 'leading-space', 'space'],
    ['a changed product name', 'de', { 'app.name': 'Tessalina' }, 'app.name', 'identical', 'write "Tessaline"'],
    ['".mcpack" translated', 'de', { 'button.exportPack': 'Als .mcpaket exportieren' }, 'button.exportPack', 'fixed-text', '".mcpack"'],
    ['an arrow dropped', 'de', { 'sort.aToZ': 'A – Z' }, 'sort.aToZ', 'symbol', '→'],
    ['English left in place', 'de', { 'common.cancel': 'Cancel' }, 'common.cancel', 'still-english', "LOANWORDS['de']"],
    ['an English plural form left in place', 'ru', { 'peek.fileCount_few': '{{count}} files' }, 'peek.fileCount_few', 'still-english', 'translate it'],
  ];
  it.each(cases)('%s', (_, code, changes, key, kind, says) => {
    expect(checkTranslation(english, changed(code, changes), code)).toEqual([{ key, kind, detail: expect.stringContaining(says) }]);
  });
});

describe('the module and its exports', () => {
  const moduleOf = (table: TranslationTree) => ({ ...table, default: table });

  it('takes a module with named sections and a default export, or the tree alone', () => {
    expect(checkTranslation(english, moduleOf(modules.de), 'de')).toEqual([]);
    expect(checkTranslation(english, modules.de, 'de')).toEqual([]);
  });

  it('reports a named export that is missing or differs from the default export', () => {
    const withoutCommon: Record<string, unknown> = moduleOf(modules.de);
    delete withoutCommon.common;
    expect(checkTranslation(english, withoutCommon, 'de')).toEqual([{ key: 'common', kind: 'export', detail: expect.stringContaining('export const common') }]);
    const stale = { ...moduleOf(modules.de), peek: { ...(modules.de.peek as TranslationTree) } };
    expect(checkTranslation(english, stale, 'de')).toEqual([{ key: 'peek', kind: 'export', detail: expect.stringContaining('different objects') }]);
  });

  it('reports sections out of English order', () => {
    const { app, common, ...rest } = modules.de;
    expect(checkTranslation(english, { common, app, ...rest }, 'de')).toEqual([
      { key: 'common', kind: 'section-order', detail: expect.stringContaining('app, common, units') },
    ]);
  });
});

describe('the English tree', () => {
  it('passes when well formed', () => {
    expect(checkEnglish(english)).toEqual([]);
  });

  const cases: [string, TranslationTree | Record<string, unknown>, string, ProblemKind][] = [
    ['a placeholder name that is not letters only', { toast: { saved: 'Saved {{file_name}}' } }, 'toast.saved', 'placeholder-broken'],
    ['a count text without _other', { peek: { lines_one: '{{count}} line' } }, 'peek.lines_other', 'missing-plural'],
    ['a count text with a bare _plural partner', { profile: { packCount: '{{count}} pack', packCount_plural: '{{count}} packs' } }, 'profile.packCount_plural', 'plural-suffix'],
    ['a number leaf', { common: { limit: 5 } }, 'common.limit', 'not-text'],
    ['an empty text', { common: { ok: '' } }, 'common.ok', 'empty'],
    ['a <br> tag', { modal: { body: 'First<br>second' } }, 'modal.body', 'markup'],
    ['<strong> left open', { modal: { body: 'Remove <strong>{{name}}?' } }, 'modal.body', 'strong'],
  ];
  it.each(cases)('reports %s', (_, tree, key, kind) => {
    expect(checkEnglish(tree as TranslationTree)).toEqual([{ key, kind, detail: expect.any(String) }]);
  });
});

it('names a section that landed in English while still listed as to come', () => {
  const toCome = { skins: 'skin editor and Skins page', auth: 'Account page and sign-in' };
  expect(landedSections(english, toCome)).toEqual([]);
  expect(landedSections({ ...english, skins: { title: 'Skins' } }, toCome)).toEqual([
    { key: 'skins', kind: 'section-landed', detail: expect.stringContaining('"skins" (skin editor and Skins page)') },
  ]);
});
