// What the back end says in fixed English reaches the user in the interface's language: every
// sentence of its sources is either in the table of reply sentences (and worded in every
// language), or is a service sentence, or is shown somewhere other than the interface; every issue
// code the installer emits has a text of its own in every language.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { beforeAll, describe, expect, it } from 'vitest';

import { applyLanguagePreference, i18n, supportedLanguages } from '../src/i18n';
import { localizeServiceText } from '../src/lib/errors';
import { REPLY_TEXTS } from '../src/lib/replyTexts';
import { issueText } from '../src/pages/Install/Install';
import type { AddonInstallReport } from '../src/stores/installHistory';

const BACKEND = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../backend/src');

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) return sourceFiles(full);
    return /\.(cpp|hpp)$/.test(entry.name) ? [full] : [];
  });
}

const ESCAPES: Record<string, string> = { n: '\n', t: '\t', '"': '"', "'": "'", '\\': '\\' };

// The string literals of a C++ source as the compiler sees them: adjacent literals joined, escapes
// read; comments, raw strings and character literals skipped.
export function cppStringLiterals(source: string): string[] {
  const found: string[] = [];
  let joinable = false;
  let i = 0;
  while (i < source.length) {
    const rest = source.slice(i, i + 2);
    if (rest === '//') {
      const end = source.indexOf('\n', i);
      i = end < 0 ? source.length : end;
      continue;
    }
    if (rest === '/*') {
      const end = source.indexOf('*/', i + 2);
      i = end < 0 ? source.length : end + 2;
      continue;
    }
    const raw = /^(?:u8|u|U|L)?R"([^(\s]*)\(/.exec(source.slice(i, i + 24));
    if (raw && !/[\w]/.test(source[i - 1] ?? '')) {
      i = source.indexOf(`)${raw[1]}"`, i + raw[0].length) + raw[1].length + 2;
      joinable = false;
      continue;
    }
    const c = source[i];
    if (c === "'") {
      // A digit separator (1'000) stands between digits; anything else opens a character literal.
      if (/[0-9A-Fa-f]/.test(source[i - 1] ?? '') && /[0-9A-Fa-f]/.test(source[i + 1] ?? '')) {
        i += 1;
        continue;
      }
      let j = i + 1;
      while (j < source.length && source[j] !== "'") j += source[j] === '\\' ? 2 : 1;
      i = j + 1;
      joinable = false;
      continue;
    }
    if (c === '"') {
      let j = i + 1;
      let text = '';
      while (source[j] !== '"') {
        if (source[j] === '\\') {
          text += ESCAPES[source[j + 1]] ?? `\\${source[j + 1]}`;
          j += 2;
        } else {
          text += source[j];
          j += 1;
        }
      }
      if (joinable) found[found.length - 1] += text;
      else found.push(text);
      joinable = true;
      i = j + 1;
      continue;
    }
    if (!/\s/.test(c)) joinable = false;
    i += 1;
  }
  return found;
}

const files = sourceFiles(BACKEND);
const literalsOf = (file: string) => cppStringLiterals(readFileSync(file, 'utf8'));
const literals = files.flatMap(literalsOf);
// A sentence: a capital letter first, a space inside, a full stop (or ! or ?) last.
const sentences = [...new Set(literals.filter((text) => /^[A-Z]/.test(text) && text.includes(' ') && /[.!?]$/.test(text)))];
// The services whose replies the pages show as they come also answer in short texts without a
// stop, or lead a reason with one ("Failed to save settings: " and the reason).
const REPLYING = ['commands', 'worlds', 'profiles', 'library'];
const fragments = [
  ...new Set(
    REPLYING.flatMap((folder) => sourceFiles(path.join(BACKEND, folder)).flatMap(literalsOf)).filter(
      (text) => /^[A-Z][a-z]/.test(text) && (text.match(/ /g) ?? []).length >= 2 && !/[.!?]$/.test(text),
    ),
  ),
];

// Sentences the back end writes somewhere other than the interface, where they stay English.
const SHOWN_ELSEWHERE: ReadonlyMap<string, string> = new Map([
  ['You can close this window and return to Tessaline.', 'the browser page after a storage sign-in'],
  ['Bad request.', 'the browser page of the storage sign-in listener'],
  ['Bad request URL.', 'the browser page of the storage sign-in listener'],
  ['Not found.', 'the browser page of the storage sign-in listener'],
  ['Invalid authorization state.', 'the browser page of the storage sign-in listener'],
  ["You're all set.", 'the browser page after an account sign-in'],
  ['Sign-in link not recognized.', 'the browser page after an account sign-in'],
  ['This directory contains cloud backups created by Tessaline.', "the guide file beside the backups in the user's storage"],
  ['Select Export Folder', 'the title of the system folder dialog'],
  ['Save Skin PNG', 'the title of the system file dialog'],
  ['Warning: Failed to update level.dat_old backup: ', 'the log'],
]);

// A value for each name the table gives an inserted value.
const sample = (name: string, count: number) => (name === 'count' ? String(count) : name === '_' ? '' : `«${name}»`);
const fill = (sentence: string, names: readonly string[], count: number) => {
  let index = 0;
  return sentence.replace(/\{\}/g, () => sample(names[index++] ?? '', count));
};
const valuesOf = (names: readonly string[], count: number) =>
  Object.fromEntries(names.filter((n) => n !== '_').map((n) => [n, n === 'count' ? count : sample(n, count)]));

// Values the service sentences take, as the back end fills them in.
const SERVICE_SAMPLES = ['the account service', 'Google Drive'];

const codes = supportedLanguages.map((l) => l.code);

beforeAll(async () => {
  for (const code of codes) expect((await applyLanguagePreference(code)).success).toBe(true);
  await i18n.changeLanguage('en');
}, 60_000);

describe('the back end’s fixed sentences', () => {
  it('are read from its sources', () => {
    expect(files.length).toBeGreaterThan(100);
    expect(sentences).toContain('Signed in successfully.');
    expect(sentences).toContain('This appears to be a Minecraft Java Edition resource pack. Bedrock Edition cannot install Java resource packs.');
    expect(cppStringLiterals('f("A \\"b\\" " /* "no" */ "c."); // "no"\nchar q = \'"\'; auto r = R"(x "y")"; int n = 1\'000; g("Z.");')).toEqual([
      'A "b" c.',
      'Z.',
    ]);
  });

  it('are each in the table of reply sentences, a service sentence, or shown outside the interface', () => {
    const german = i18n.getFixedT('de');
    const inTable = new Set(REPLY_TEXTS.map(([sentence]) => sentence));
    const unplaced = sentences.filter((sentence) => {
      if (inTable.has(sentence) || SHOWN_ELSEWHERE.has(sentence)) return false;
      return !SERVICE_SAMPLES.some((value) => {
        const filled = sentence.replace(/\{\}/g, value);
        return localizeServiceText(filled, german) !== filled;
      });
    });
    expect(unplaced).toEqual([]);
  });

  it('of the replies pages show as they come, short or leading a reason, are each in the table or shown outside the interface', () => {
    const parts = new Set(REPLY_TEXTS.flatMap(([sentence]) => sentence.split('{}')));
    expect(fragments).toContain('Failed to save settings: ');
    expect(fragments.filter((text) => !parts.has(text) && !SHOWN_ELSEWHERE.has(text))).toEqual([]);
  });

  it('are all still said by the back end, as the table words them', () => {
    const stale = REPLY_TEXTS.filter(([sentence]) => !sentence.split('{}').every((part) => part === '' || literals.some((text) => text.includes(part))));
    expect(stale).toEqual([]);
    expect([...SHOWN_ELSEWHERE.keys()].filter((text) => !literals.includes(text))).toEqual([]);
  });

  it.each(codes)('are shown in %s as the table words them, whole', (code) => {
    const t = i18n.getFixedT(code);
    const problems: string[] = [];
    for (const [sentence, key, names = []] of REPLY_TEXTS) {
      for (const count of names.includes('count') ? [1, 3] : [3]) {
        const said = fill(sentence, names, count);
        const shown = localizeServiceText(said, t);
        const expected = t(key, valuesOf(names, count));
        if (shown !== expected) problems.push(`${key}: ${JSON.stringify(said)} shows ${JSON.stringify(shown)}, not ${JSON.stringify(expected)}`);
        if (/\{\{|^reply\./.test(expected)) problems.push(`${key}: has no text (${expected})`);
        // English shows the back end's own words (with the singular it lacks); every other language its own.
        if (code === 'en' && count !== 1 && !names.includes('_') && shown !== said) problems.push(`${key}: English ${JSON.stringify(shown)} differs from the back end's ${JSON.stringify(said)}`);
        if (code !== 'en' && shown === said) problems.push(`${key}: still English`);
      }
    }
    expect(problems).toEqual([]);
  });

  it('are put in the interface language inside a longer text, and values keep their place', () => {
    const german = i18n.getFixedT('de');
    expect(localizeServiceText('Backup failed: Provider is not connected.', german)).toBe('Backup failed: Der Anbieter ist nicht verbunden.');
    expect(localizeServiceText('Restore completed (1 file restored).', german)).toBe('Wiederherstellung abgeschlossen (1 Datei wiederhergestellt).');
    expect(localizeServiceText('Restore completed (12 files restored).', german)).toBe('Wiederherstellung abgeschlossen (12 Dateien wiederhergestellt).');
    expect(localizeServiceText('Username must be 3-20 characters long.', german)).toBe('Der Benutzername muss 3 bis 20 Zeichen lang sein.');
    // A sentence that only ends like one of the table's is left alone.
    expect(localizeServiceText('Cloud storage is not connected.', german)).toBe('Cloud storage is not connected.');
    expect(localizeServiceText('XNot signed in.', german)).toBe('XNot signed in.');
  });
});

describe('the installer’s issue codes', () => {
  // Every kebab-case literal of the installer's sources is an issue code.
  const installerCodes = [
    ...new Set(
      sourceFiles(path.join(BACKEND, 'installer'))
        .flatMap((file) => cppStringLiterals(readFileSync(file, 'utf8')))
        .filter((text) => /^[a-z]+(-[a-z0-9]+)+$/.test(text)),
    ),
  ].sort();
  const report = (code: string): AddonInstallReport => ({
    sourceFile: '/downloads/Frost.mcpack',
    sourceName: 'Frost.mcpack',
    detectedKind: 'world',
    status: 'failed',
    installedTargets: [],
    installedItems: [],
    issues: [{ severity: 'error', code, message: 'The installer’s own English.' }],
    repairsApplied: [],
    problem: null,
    details: [],
  });

  it('are read from its sources', () => {
    expect(installerCodes).toEqual(expect.arrayContaining(['extension-content-mismatch', 'invalid-archive-content', 'no-files']));
  });

  it.each(codes.filter((code) => code !== 'en'))('each have a text of their own in %s', (code) => {
    const t = i18n.getFixedT(code);
    const english = i18n.getFixedT('en');
    const problems = installerCodes.flatMap((issueCode) => {
      const shown = issueText(report(issueCode).issues[0], report(issueCode), t);
      const inEnglish = issueText(report(issueCode).issues[0], report(issueCode), english);
      if (shown === 'The installer’s own English.' || /^(install|reply)\./.test(shown)) return [`${issueCode}: ${shown}`];
      if (shown === inEnglish) return [`${issueCode}: still English (${shown})`];
      return [];
    });
    expect(problems).toEqual([]);
  });

  it('name the extension the file has', () => {
    const shown = issueText(report('extension-content-mismatch').issues[0], report('extension-content-mismatch'), i18n.getFixedT('de'));
    expect(shown).toContain('.mcpack');
  });
});
