// The translation checker: compares one language module with the English tree and lists every
// problem as {key, kind, detail}, the detail saying what to fix. Test code only: translations.test.ts
// runs it over every module in CI, translationChecker.test.ts shows what each kind catches.
import type { TranslationTree } from '../src/locales/types';

export type ProblemKind =
  | 'missing' // a key of the English tree is absent
  | 'extra' // a key the English tree does not have
  | 'empty' // an empty text (shown as English)
  | 'not-text' // a leaf that is not a text: number, list, boolean, null or an object
  | 'not-section' // a text or other value where English has a group of texts
  | 'missing-plural' // a plural category of the language has no form
  | 'plural-category' // a plural form for a category the language does not use
  | 'plural-suffix' // English: a count text that does not use the _one/_other forms
  | 'placeholder-broken' // a brace outside a well-formed {{name}}
  | 'placeholder-renamed' // a placeholder under another name than in English
  | 'placeholder-unknown' // a placeholder the page never passes
  | 'placeholder-dropped' // a placeholder of the English text left out
  | 'strong' // <strong> pairs lost, added, unclosed, nested or around another part
  | 'markup' // any other tag, or a character entity
  | 'layout-character' // a line break or tab
  | 'leading-space' // a units text without the space it starts with
  | 'symbol' // an arrow or pictograph of the English text left out
  | 'fixed-text' // a file extension, folder, variable or product name changed
  | 'identical' // a text that must read exactly as in English
  | 'still-english' // the English text left in place of a translation
  | 'export' // a section's named export missing or not the default export's object
  | 'section-order' // default export's sections not in English order
  | 'section-landed'; // a section still listed as to come is in the English tree

export interface Problem {
  key: string;
  kind: ProblemKind;
  detail: string;
}

// Texts that read exactly as in English in every language. Keys whose page has not landed yet are
// listed too and are checked from the moment the English tree has them.
export const IDENTICAL_TEXTS: ReadonlySet<string> = new Set([
  'app.name',
  'sidebar.minecraftEdition',
  'settings.appearance.bedrock',
  'settings.cloud.byos.provider.dropbox',
  'common.google',
  'common.xbox',
  'provider.oneDrive',
  'placeholder.verificationCode',
  'meta.versionPrefix',
  'world.spawnXPlaceholder',
  'world.spawnYPlaceholder',
  'world.spawnZPlaceholder',
  // Key letters of the editor's tools: the keys act by position, so the letters stay.
  'skins.editor.tools.pencilShortcut',
  'skins.editor.tools.eraserShortcut',
  'skins.editor.tools.fillShortcut',
  'skins.editor.tools.pickerShortcut',
]);

// Names, symbols and unit signs that any language may keep as in English (or write its own way).
export const MAY_STAY_ENGLISH: ReadonlySet<string> = new Set([
  'sidebar.minecraftTitle',
  'marketplace.category.skin',
  'settings.cloud.byos.provider.googleDrive',
  'settings.about.feedback.counter',
  'units.bytes',
  'units.kilobytes',
  'units.megabytes',
  'units.gigabytes',
  'meta.uuid',
  'detail.minecraftVersion',
  'sort.aToZ',
  'placeholder.email',
  'sort.zToA',
  'skins.viewer.devBadge',
  'skins.viewer.modelSteve',
  'skins.viewer.modelAlex',
  'skins.editor.templates.steve',
  'skins.editor.templates.alex',
  'skins.editor.saveShortcut',
]);

const NORMAL = [
  'settings.skinEditor.gridStyleOptions.normal',
  'settings.skinEditor.autosaveDelayOptions.normal',
  'settings.skinEditor.recentSkinsCount',
  'type.skin',
  'difficulty.normal',
];
const SKIN_WORDS = ['skins.title', 'skins.tabs.editor', 'skins.viewer.skinCount', 'skins.editor.paintLayer.base'];
const PORTUGUESE = ['navigation.skins', 'marketplace.category.script', ...NORMAL, 'badge.dev', ...SKIN_WORDS, 'reply.backup.leftOut.itemCount'];
const SPANISH = ['navigation.skins', 'marketplace.category.script', ...NORMAL, 'settings.about.feedback.error', 'common.no', 'common.error', 'toast.errorWithText', ...SKIN_WORDS];

// Words a language borrows from English unchanged, by key (a count text by its key without the form).
export const LOANWORDS: Readonly<Record<string, readonly string[]>> = {
  de: [
    'marketplace.version',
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
    'world.rpCount',
    'gameMode.hardcore',
    'difficulty.normal',
    'label.optional',
    'skins.title',
    'skins.tabs.editor',
    'skins.viewer.bgTransparent',
    'settings.cloud.byos.scope.skins',
    'settings.cloud.byos.itemScope.picker.filter.skins',
  ],
  fr: [
    'marketplace.category.script',
    'marketplace.wiki',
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
    'label.description',
    'label.packs',
    'profile.packCount',
    'skins.title',
    'skins.viewer.animations',
    'skins.viewer.bgTransparent',
    'skins.viewer.skinCount',
  ],
  it: [
    'reply.backup.leftOut.fileCount',
    'marketplace.category.script',
    'page.account',
    'peek.fileCount',
    'settings.tabs.cloud',
    'settings.cloud.accountTitle',
    'settings.skinEditor.defaultViewOptions.2d',
    'type.skin',
    'common.no',
    'skins.tabs.editor',
    'skins.viewer.skinCount',
    'skins.editor.paintLayer.base',
    'skins.editor.fileMenu.label',
  ],
  id: [
    'settings.skinEditor.defaultViewOptions.3d',
    'type.skin',
    'peek.fileCount',
    'skins.tabs.editor',
    'skins.viewer.skinCount',
    'reply.backup.leftOut.itemCount',
    'reply.backup.leftOut.fileCount',
  ],
  ja: ['badge.rpBp', 'badge.resourcePackShort', 'badge.behaviorPackShort'],
  ko: ['badge.rpBp', 'badge.resourcePackShort', 'badge.behaviorPackShort'],
  'pt-BR': PORTUGUESE,
  'pt-PT': PORTUGUESE,
  'es-MX': SPANISH,
  'es-ES': SPANISH,
};

const CATEGORIES = ['zero', 'one', 'two', 'few', 'many', 'other'] as const;
type Category = (typeof CATEGORIES)[number];
const FORM = /^(.+)_(zero|one|two|few|many|other)$/;
// English noun endings the page passes beside a count; a language whose plurals differ leaves them out.
const ENGLISH_ENDINGS = new Set(['plural', 'rpPlural', 'bpPlural']);

const PLACEHOLDER = /\{\{([A-Za-z]+)\}\}/g;
// What is left of a brace that is not part of a well-formed placeholder, for the message.
const BROKEN_FRAGMENT = /\{+[^{}]{0,40}?\}+|\{+[^{}\s]*|[^{}\s]*\}+/g;
const STRONG_TAG = /<\/?strong>/g;
const OTHER_MARKUP = /<\/?[A-Za-z][^<>]*\/?>|&(?:#\d+|#x[0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);/g;
const LAYOUT_CHARACTER = /[\n\r\t\v\f\u2028\u2029]/;
const SYMBOL = /[\p{Extended_Pictographic}\u2190-\u21FF\u27F0-\u27FF\u2900-\u297F\u2B00-\u2BFF]/gu;
// Written the same in every language: file extensions, the game's folder, environment variable
// names and the product's name.
const FIXED_TEXT = /\.(?:mcpack|mcworld|mcaddon|mctemplate|zip)\b|\bcom\.mojang\b|\b[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+\b|\bTessaline\b/g;

const isTree = (value: unknown): value is TranslationTree =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const describeValue = (value: unknown) =>
  value === null ? 'null' : Array.isArray(value) ? 'a list' : typeof value === 'object' ? 'a group of texts' : `the ${typeof value} ${JSON.stringify(value)}`;

const join = (key: string, name: string) => (key ? `${key}.${name}` : name);
const quote = (text: string) => JSON.stringify(text);
const braces = (names: Iterable<string>) => [...names].map((n) => `{{${n}}}`).join(', ');

function countLeaves(tree: TranslationTree): number {
  return Object.values(tree).reduce<number>((sum, value) => sum + (isTree(value) ? countLeaves(value) : 1), 0);
}

function placeholderNames(text: string): string[] {
  return [...text.matchAll(PLACEHOLDER)].map((m) => m[1]);
}

function brokenFragments(text: string): string[] {
  return [...text.replace(PLACEHOLDER, ' ').matchAll(BROKEN_FRAGMENT)].map((m) => m[0]);
}

// Each <strong> pair's placeholders, or an error when the tags are not closed pairs side by side.
function strongPairs(text: string): { pairs: string[][] } | { error: string } {
  const pairs: string[][] = [];
  let open = -1;
  for (const match of text.matchAll(STRONG_TAG)) {
    const index = match.index ?? 0;
    if (match[0] === '<strong>') {
      if (open >= 0) return { error: 'opens a <strong> inside another one' };
      open = index + match[0].length;
    } else {
      if (open < 0) return { error: 'closes a </strong> that was never opened' };
      pairs.push(placeholderNames(text.slice(open, index)).sort());
      open = -1;
    }
  }
  return open >= 0 ? { error: 'leaves a <strong> unclosed' } : { pairs };
}

const describePair = (names: string[]) => (names.length ? braces(names) : 'a word');

function pluralCategories(code: string): Set<Category> {
  const used = new Intl.PluralRules(code).resolvedOptions().pluralCategories as string[];
  return new Set(CATEGORIES.filter((category) => used.includes(category)));
}

// A form may say its number in words only where its category holds a single number: _zero
// always; _one and _two where the language gives them to one number alone (French "one" also
// covers 0, Russian "one" also 21, 31…).
function singleNumberCategories(code: string): Set<Category> {
  const rules = new Intl.PluralRules(code);
  const seen = new Map<string, number>();
  const samples = [...Array.from({ length: 1201 }, (_, n) => n), 1e6, 2e6, 1e7];
  for (const n of samples) {
    const category = rules.select(n);
    seen.set(category, (seen.get(category) ?? 0) + 1);
  }
  const single = new Set<Category>(['zero']);
  for (const category of ['one', 'two'] as const) if (seen.get(category) === 1) single.add(category);
  return single;
}

interface TextRules {
  reference: string; // the English text this one translates
  passed: Set<string>; // placeholder names the page passes with the lookup
  required: Set<string>; // names the translation has to keep
  english: readonly string[]; // English wordings that must not stand in its place (none for English itself)
}

interface Language {
  code: string;
  categories: Set<Category>;
  singleNumber: Set<Category>;
  loanwords: Set<string>;
}

function checkText(key: string, value: unknown, rules: TextRules, language: Language | null, out: Problem[]) {
  const report = (kind: ProblemKind, detail: string) => out.push({ key, kind, detail });
  if (typeof value !== 'string') {
    report('not-text', `is ${describeValue(value)}; every leaf is a text: write ${quote(rules.reference)} translated`);
    return;
  }
  if (value.trim() === '') {
    report('empty', `is empty, so English shows; translate ${quote(rules.reference)}`);
    return;
  }
  const text = value;
  const baseKey = key.replace(FORM, '$1');
  if (language !== null && IDENTICAL_TEXTS.has(baseKey)) {
    if (text !== rules.reference) report('identical', `reads the same in every language: write ${quote(rules.reference)}, not ${quote(text)}`);
    return;
  }

  // Layout and markup.
  const layout = text.match(LAYOUT_CHARACTER);
  if (layout) report('layout-character', `holds a ${layout[0] === '\t' ? 'tab' : 'line break'}; texts are one line: remove it`);
  const markup = [...text.matchAll(OTHER_MARKUP)].map((m) => m[0]).filter((tag) => tag !== '<strong>' && tag !== '</strong>');
  if (markup.length) report('markup', `holds ${markup.join(', ')}; no markup but <strong> around the part English marks: remove it`);
  const mine = strongPairs(text);
  const theirs = strongPairs(rules.reference);
  if ('error' in mine) {
    report('strong', `${mine.error}; write <strong>…</strong> pairs, not nested, as in ${quote(rules.reference)}`);
  } else if ('pairs' in theirs) {
    const looseCount = language === null || !rules.required.has('count');
    const normalise = (pairs: string[][]) =>
      pairs
        .map((names) => names.filter((n) => !ENGLISH_ENDINGS.has(n) && !(looseCount && n === 'count')))
        .map((names) => names.join(','))
        .sort();
    if (mine.pairs.length !== theirs.pairs.length) {
      report(
        'strong',
        theirs.pairs.length === 0
          ? `holds <strong>, which English does not: remove it`
          : `has ${mine.pairs.length} <strong> pair(s) where English has ${theirs.pairs.length}: keep <strong>…</strong> around ${theirs.pairs.map(describePair).join(' and ')}`,
      );
    } else if (normalise(mine.pairs).join('|') !== normalise(theirs.pairs).join('|')) {
      report(
        'strong',
        `wraps ${mine.pairs.map(describePair).join(' and ')} in <strong> where English wraps ${theirs.pairs.map(describePair).join(' and ')}: move the tags`,
      );
    }
  }

  // Placeholders.
  const broken = brokenFragments(text);
  if (broken.length) {
    report(
      'placeholder-broken',
      `${broken.map(quote).join(', ')} is not a placeholder: write {{name}}, two braces each side, letters only, no spaces`,
    );
  }
  const present = new Set(placeholderNames(text));
  const mentioned = new Set([...present, ...broken.flatMap((fragment) => fragment.match(/[A-Za-z]+/g) ?? [])]);
  const unknown = [...present].filter((n) => !rules.passed.has(n));
  const dropped = [...rules.required].filter((n) => !mentioned.has(n));
  const renamed = Math.min(unknown.length, dropped.length);
  if (renamed) {
    const pairs = unknown.slice(0, renamed).map((n, i) => `{{${n}}} for {{${dropped[i]}}}`);
    report('placeholder-renamed', `has ${pairs.join(', ')}: placeholder names are never translated, write the English name`);
  }
  if (unknown.length > renamed) {
    report(
      'placeholder-unknown',
      `has ${braces(unknown.slice(renamed))}, which the page does not pass (it passes ${braces(rules.passed) || 'none'}): remove it`,
    );
  }
  if (dropped.length > renamed) {
    report('placeholder-dropped', `leaves out ${braces(dropped.slice(renamed))} of ${quote(rules.reference)}: put it back`);
  }

  // What stays as written.
  if (rules.reference.startsWith(' ') && !text.startsWith(' ')) {
    report('leading-space', `must start with a space like ${quote(rules.reference)}, since it follows a number`);
  }
  const symbols = [...new Set(rules.reference.match(SYMBOL) ?? [])].filter((s) => !text.includes(s));
  if (symbols.length) report('symbol', `leaves out ${symbols.join(' ')} of ${quote(rules.reference)}: keep it`);
  const fixed = [...new Set(rules.reference.match(FIXED_TEXT) ?? [])].filter((f) => !text.includes(f));
  if (fixed.length) report('fixed-text', `must keep ${fixed.map(quote).join(', ')} as written in ${quote(rules.reference)}`);

  if (
    language !== null &&
    rules.english.includes(text) &&
    /\p{L}/u.test(text.replace(PLACEHOLDER, '')) &&
    !MAY_STAY_ENGLISH.has(baseKey) &&
    !language.loanwords.has(baseKey)
  ) {
    report(
      'still-english',
      `is the English ${quote(text)}: translate it, or if ${language.code} writes it so, add ${quote(baseKey)} to LOANWORDS['${language.code}'] in tests/translationChecker.ts`,
    );
  }
}

// One object level: plain keys compared one by one, count texts (siblings name_one, name_other…) as a group.
function checkGroup(prefix: string, english: TranslationTree, table: TranslationTree, language: Language, out: Problem[]) {
  const forms = new Map<string, Map<Category, string>>();
  for (const [name, value] of Object.entries(english)) {
    const match = FORM.exec(name);
    if (match && typeof value === 'string') {
      if (!forms.has(match[1])) forms.set(match[1], new Map());
      forms.get(match[1])!.set(match[2] as Category, value);
    }
  }

  for (const [name, englishValue] of Object.entries(english)) {
    const key = join(prefix, name);
    const value = table[name];
    if (isTree(englishValue)) {
      if (value === undefined) {
        out.push({ key, kind: 'missing', detail: `the group is missing (${countLeaves(englishValue)} texts): add it with every key of the English one` });
      } else if (!isTree(value)) {
        out.push({ key, kind: 'not-section', detail: `is ${describeValue(value)} where English has a group of texts: write the group` });
      } else {
        checkGroup(key, englishValue, value, language, out);
      }
      continue;
    }
    if (FORM.test(name) && forms.has(name.replace(FORM, '$1'))) continue; // checked with its count text below
    if (value === undefined) {
      out.push({ key, kind: 'missing', detail: `is missing: translate ${quote(String(englishValue))}` });
      continue;
    }
    const reference = String(englishValue);
    const names = new Set(placeholderNames(reference));
    const countForms = forms.get(name);
    const passed = countForms ? new Set([...names, 'count', ...[...countForms.values()].flatMap(placeholderNames)]) : names;
    // The bare text of a count text is its singular: it may say the number in words.
    const required = new Set([...names].filter((n) => !ENGLISH_ENDINGS.has(n) && !(countForms && n === 'count')));
    checkText(key, value, { reference, passed, required, english: [reference] }, language, out);
  }

  for (const [base, englishForms] of forms) {
    const other = englishForms.get('other') ?? [...englishForms.values()][0];
    const allNames = [...englishForms.values()].flatMap(placeholderNames);
    const passed = new Set([...allNames, 'count']);
    // English forms are keys of the tree, so a module may hold them even where its language never
    // picks them (a Japanese _one); any other form must be a category of the language.
    const allowed = new Set<Category>([...language.categories, ...englishForms.keys()]);
    for (const category of language.categories) {
      if (table[`${base}_${category}`] === undefined) {
        const categoryList = [...language.categories].map((c) => `_${c}`).join(', ');
        out.push({
          key: join(prefix, `${base}_${category}`),
          kind: 'missing-plural',
          detail: `is missing: ${language.code} needs the forms ${categoryList} of this count text (English ${quote(other)})`,
        });
      }
    }
    for (const category of CATEGORIES) {
      const key = join(prefix, `${base}_${category}`);
      const value = table[`${base}_${category}`];
      if (value === undefined) continue;
      if (!allowed.has(category)) {
        const categoryList = [...language.categories].map((c) => `_${c}`).join(', ');
        out.push({ key, kind: 'plural-category', detail: `${language.code} has no plural category "${category}" (it uses ${categoryList}): remove this form` });
        continue;
      }
      const reference = englishForms.get(category) ?? other;
      const required = new Set(placeholderNames(reference).filter((n) => !ENGLISH_ENDINGS.has(n)));
      if (allNames.includes('count')) required.add('count');
      if (language.singleNumber.has(category)) required.delete('count');
      checkText(key, value, { reference, passed, required, english: [...englishForms.values()] }, language, out);
    }
  }

  for (const [name, value] of Object.entries(table)) {
    if (name in english) continue;
    const match = FORM.exec(name);
    if (match && forms.has(match[1])) continue; // a plural form, judged above
    const key = join(prefix, name);
    const what = isTree(value) ? `a group of ${countLeaves(value)} texts` : 'a text';
    out.push({ key, kind: 'extra', detail: `is ${what} the English tree does not have: remove it, or add the key to English first` });
  }
}

/** Every problem of one language module (its module object, or the bare tree) against the English tree. */
export function checkTranslation(english: TranslationTree, module: unknown, code: string): Problem[] {
  if (!isTree(module)) return [{ key: '', kind: 'not-section', detail: `the ${code} module is ${describeValue(module)}, not a module of sections` }];
  const out: Problem[] = [];
  const moduleObject = module as Record<string, unknown>;
  // The loader registers the default export, or the module object where there is none.
  const table = isTree(moduleObject.default) ? moduleObject.default : moduleObject;

  const language: Language = {
    code,
    categories: pluralCategories(code),
    singleNumber: singleNumberCategories(code),
    loanwords: new Set(LOANWORDS[code] ?? []),
  };
  checkGroup('', english, table as TranslationTree, language, out);

  const sections = Object.keys(english);
  const order = Object.keys(table).filter((s) => s in english);
  const expected = sections.filter((s) => s in table);
  if (order.join() !== expected.join()) {
    const first = order.findIndex((s, i) => s !== expected[i]);
    out.push({ key: order[first], kind: 'section-order', detail: `sections are out of English order from here: list them as ${expected.join(', ')}` });
  }
  if (table !== moduleObject) {
    for (const section of sections) {
      if (!(section in table)) continue;
      if (!(section in moduleObject)) {
        out.push({ key: section, kind: 'export', detail: `has no named export: add "export const ${section} = {…}" and use it in the default export` });
      } else if (moduleObject[section] !== table[section]) {
        out.push({ key: section, kind: 'export', detail: 'the named export and the default export hold different objects: build the default export from the named one' });
      }
    }
  }
  return out;
}

/** Problems of the English tree itself: its leaves, placeholders, markup and count texts. */
export function checkEnglish(english: TranslationTree): Problem[] {
  const out: Problem[] = [];
  const walk = (prefix: string, tree: TranslationTree) => {
    const bases = new Map<string, Set<string>>();
    for (const [name, value] of Object.entries(tree)) {
      const key = join(prefix, name);
      if (isTree(value)) {
        walk(key, value);
        continue;
      }
      if (typeof value !== 'string') {
        out.push({ key, kind: 'not-text', detail: `is ${describeValue(value)}; every leaf is a text` });
        continue;
      }
      if (value.trim() === '') out.push({ key, kind: 'empty', detail: 'is empty: every text has words' });
      else {
        const names = new Set(placeholderNames(value));
        checkText(key, value, { reference: value, passed: names, required: names, english: [] }, null, out);
      }
      const match = FORM.exec(name);
      if (match) {
        if (!bases.has(match[1])) bases.set(match[1], new Set());
        bases.get(match[1])!.add(match[2]);
        if (!['zero', 'one', 'other'].includes(match[2])) {
          out.push({ key, kind: 'plural-category', detail: `English has no plural category "${match[2]}": use _one and _other (and _zero if 0 reads differently)` });
        }
      } else if (name.endsWith('_plural')) {
        out.push({ key, kind: 'plural-suffix', detail: `count texts use CLDR forms: rename to ${name.replace(/_plural$/, '_other')} beside ${name.replace(/_plural$/, '_one')}` });
      }
    }
    for (const [base, categories] of bases) {
      for (const category of ['one', 'other']) {
        if (!categories.has(category)) {
          out.push({ key: join(prefix, `${base}_${category}`), kind: 'missing-plural', detail: `is missing: every count text has _one and _other` });
        }
      }
    }
  };
  walk('', english);
  return out;
}

/** Sections listed as still to come that the English tree already has. */
export function landedSections(english: TranslationTree, toCome: Readonly<Record<string, string>>): Problem[] {
  return Object.keys(toCome)
    .filter((section) => section in english)
    .map((section) => ({
      key: section,
      kind: 'section-landed' as const,
      detail: `the section "${section}" (${toCome[section]}) is in the English tree now: remove it from SECTIONS_TO_COME in tests/translations.test.ts`,
    }));
}

/** Problems as lines grouped under their language, for a failing test's message. */
export function formatProblems(byLanguage: ReadonlyMap<string, Problem[]>): string {
  const blocks: string[] = [];
  for (const [code, problems] of byLanguage) {
    if (!problems.length) continue;
    blocks.push(`${code} (${problems.length} problem${problems.length === 1 ? '' : 's'}):`);
    for (const p of problems) blocks.push(`  ${p.key || '(module)'} [${p.kind}] ${p.detail}`);
  }
  return blocks.join('\n');
}
