// The back end's fixed sentences for hosted services and storage providers that failed to answer
// reach the user in the interface's language; every other text passes through as it came.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { applyLanguagePreference, i18n } from '../src/i18n';
import { errorText, localizeServiceText } from '../src/lib/errors';
import { error as englishErrors } from '../src/locales/en';
import { usernameLine } from '../src/pages/UserProfile/accountRules';

beforeAll(async () => {
  for (const code of ['de', 'ja', 'ar']) expect((await applyLanguagePreference(code)).success).toBe(true);
});
afterAll(async () => {
  await i18n.changeLanguage('en');
});

const inLanguage = (code: string) => i18n.getFixedT(code);

describe('a back-end service sentence', () => {
  // Sentences exactly as the back end builds them.
  it.each([
    [
      'de',
      'Tessaline could not reach the account service. Check your connection and try again.',
      'Tessaline konnte den Kontodienst nicht erreichen. Prüfe deine Verbindung und versuche es erneut.',
    ],
    [
      'de',
      'The account service answered with an error (HTTP 502). Try again later.',
      'Der Kontodienst hat mit einem Fehler geantwortet (HTTP 502). Versuche es später erneut.',
    ],
    ['de', 'The service did not answer in time.', 'Der Dienst hat nicht rechtzeitig geantwortet.'],
    ['de', 'Tessaline could not reach Google Drive: check your connection.', 'Tessaline konnte Google Drive nicht erreichen: Prüfe deine Verbindung.'],
    [
      'de',
      'Your cloud storage did not answer in time: check your connection and try again.',
      'Dein Cloud-Speicher hat nicht rechtzeitig geantwortet: Prüfe deine Verbindung und versuche es erneut.',
    ],
    [
      'de',
      'Backup failed: Dropbox did not answer in time: check your connection and try again.',
      'Backup failed: Dropbox hat nicht rechtzeitig geantwortet: Prüfe deine Verbindung und versuche es erneut.',
    ],
    [
      'ja',
      'The cloud service answered with an error (HTTP 503). Try again later.',
      'クラウドサービスがエラーを返しました (HTTP 503)。しばらくしてからもう一度お試しください。',
    ],
    [
      'ja',
      'Google Drive sent a reply Tessaline could not read. Try again later.',
      'Google Drive から Tessaline が読み取れない応答が届きました。しばらくしてからもう一度お試しください。',
    ],
    [
      'de',
      'The cloud service sent more than Tessaline reads at once. Try again later.',
      'Der Cloud-Dienst hat mehr gesendet, als Tessaline auf einmal liest. Versuche es später erneut.',
    ],
    [
      'ja',
      'Tessaline could not reach the update service. Check your connection and try again.',
      'Tessaline は更新サービスに接続できませんでした。接続を確認して、もう一度お試しください。',
    ],
    [
      'ja',
      'The cloud service did not answer in time: check your connection and try again.',
      'クラウドサービスから時間内に応答がありませんでした。接続を確認して、もう一度お試しください。',
    ],
    // The hosted identity service's own words.
    ['de', 'Token has expired or is invalid', 'Dieser Code ist falsch oder abgelaufen. Prüfe ihn oder fordere einen neuen an.'],
    ['ja', 'Verification code is invalid or has expired', 'コードが正しくないか、有効期限が切れています。確認するか、新しいコードをリクエストしてください。'],
    ['de', 'Invalid login credentials', 'E-Mail-Adresse oder Passwort ist ungültig.'],
    ['ja', 'User already registered', 'このメールアドレスのアカウントはすでに存在します。'],
  ])('in %s: %s', (code, english, shown) => {
    expect(localizeServiceText(english, inLanguage(code))).toBe(shown);
  });

  it.each([
    'Pack not found',
    'The marketplace answered with an error (HTTP 502). Try again later.',
    'Tessaline could not reach Box: check your connection.',
    '',
  ])('passes an unknown text through unchanged: %j', (text) => {
    expect(localizeServiceText(text, inLanguage('de'))).toBe(text);
  });

  it('is recognised for every text the tables hold, with its service, provider and status', () => {
    const values = { status: '429', provider: 'OneDrive' };
    const english = inLanguage('en');
    const german = inLanguage('de');
    for (const name of Object.keys(englishErrors.service)) {
      const key = `error.service.${name}`;
      const sentence = english(key, values);
      expect(localizeServiceText(sentence, german), key).toBe(german(key, values));
      expect(german(key, values), key).not.toBe(sentence);
    }
  });

  it('is shown in the current language wherever a rejected call is shown', async () => {
    await i18n.changeLanguage('de');
    try {
      expect(errorText(new Error('The service did not answer in time.'))).toBe('Der Dienst hat nicht rechtzeitig geantwortet.');
      expect(errorText({ message: 'Tessaline could not reach OneDrive: check your connection.' })).toBe(
        'Tessaline konnte OneDrive nicht erreichen: Prüfe deine Verbindung.',
      );
      expect(errorText('Pack not found')).toBe('Pack not found');
      const check = { status: 'error' as const, message: 'The account service sent a reply Tessaline could not read. Try again later.' };
      expect(usernameLine(null, check, i18n.t).text).toBe(
        'Der Kontodienst hat eine Antwort gesendet, die Tessaline nicht lesen konnte. Versuche es später erneut.',
      );
    } finally {
      await i18n.changeLanguage('en');
    }
  });
});

describe('a completed backup that left items or files out', () => {
  // Reports exactly as the back end builds them: a lead with the counts, then one line each.
  const files = 'Backup completed, but 1 file(s) were left out:\n- Island Survival/pipe (not a regular file)';
  const both = [
    'Backup completed, but 7 item(s) and 1 file(s) were left out:',
    '- Quarry changed while it was being backed up.',
    '- Mine changed while it was read.',
    "- Castle could not be read: Failed to read metadata of '/g/Castle': No such file or directory (os error 2)",
    '- There is not enough free space in the temporary folder to package Large.',
    '- Odd (1) could not be stored: Tessaline could not reach Dropbox: check your connection.',
    '- 2 more item(s).',
    '- W/My (odd) file (a link)',
  ].join('\n');
  it.each([
    ['en', files, 'Backup completed, but 1 file was left out:\n• Island Survival/pipe (not a regular file)'],
    ['de', files, 'Sicherung abgeschlossen, aber 1 Datei wurde ausgelassen:\n• Island Survival/pipe (keine normale Datei)'],
    ['ar', files, 'اكتمل النسخ الاحتياطي، لكن استُبعد ملف واحد:\n• Island Survival/pipe (ليس ملفًا عاديًا)'],
    [
      'de',
      both,
      [
        'Sicherung abgeschlossen, aber 7 Elemente und 1 Datei wurden ausgelassen:',
        '• Quarry hat sich während der Sicherung geändert.',
        '• Mine hat sich während der Sicherung geändert.',
        "• Castle konnte nicht gelesen werden: Failed to read metadata of '/g/Castle': No such file or directory (os error 2)",
        '• Im temporären Ordner ist nicht genug Platz frei, um Large zu verpacken.',
        '• Odd (1) konnte nicht gespeichert werden: Tessaline konnte Dropbox nicht erreichen: Prüfe deine Verbindung.',
        '• 2 weitere Elemente',
        '• W/My (odd) file (eine Verknüpfung)',
      ].join('\n'),
    ],
  ])('reads in %s', (code, report, shown) => {
    expect(localizeServiceText(report, inLanguage(code))).toBe(shown);
  });

  it('is told apart from other texts, which pass as they came', () => {
    const t = inLanguage('de');
    expect(localizeServiceText('Backup completed, but nothing\n- x', t)).toBe('Backup completed, but nothing\n- x');
    expect(localizeServiceText('Backup completed.', t)).toBe('Backup abgeschlossen.');
  });
});
