// Failures of back-end calls as the interface shows them.
import { HOST_GONE_TEXT } from '../bridge/transport';
import { i18n } from '../i18n';
import { localizeLeftOutReport } from './leftOut';
import { REPLY_TEXTS } from './replyTexts';

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// The back end words a hosted service or storage provider that failed to answer (no connection, a
// time-out, an error page, a reply it could not read) in fixed English sentences; these put each in
// the interface's language. Service names the back end uses, as their sentences start them.
const PROVIDER = '(Google Drive|OneDrive|Dropbox)';
const SERVICE_SENTENCES: ReadonlyArray<{ pattern: RegExp; text: (match: RegExpExecArray) => [string, Record<string, string>?] }> = [
  // The bridge's own: the serve host has gone.
  { pattern: new RegExp(escapeRegExp(HOST_GONE_TEXT), 'g'), text: () => ['reply.hostClosed'] },
  { pattern: /The service did not answer in time\./g, text: () => ['error.service.noAnswerInTime'] },
  {
    pattern: /Tessaline could not reach the (account|cloud|update) service\. Check your connection and try again\./g,
    text: (m) => [`error.service.${m[1]}Unreachable`],
  },
  {
    pattern: /The (account|cloud) service answered with an error \(HTTP (\d+)\)\. Try again later\./g,
    text: (m) => [`error.service.${m[1]}HttpError`, { status: m[2] }],
  },
  {
    pattern: /The (account|cloud) service sent a reply Tessaline could not read\. Try again later\./g,
    text: (m) => [`error.service.${m[1]}Unreadable`],
  },
  { pattern: /The cloud service sent more than Tessaline reads at once\. Try again later\./g, text: () => ['error.service.cloudTooLarge'] },
  {
    pattern: new RegExp(`${PROVIDER} sent a reply Tessaline could not read\\. Try again later\\.`, 'g'),
    text: (m) => ['error.service.providerUnreadable', { provider: m[1] }],
  },
  {
    pattern: /Tessaline could not reach (your cloud storage|the cloud service): check your connection\./g,
    text: (m) => [m[1] === 'the cloud service' ? 'error.service.cloudServiceUnreachable' : 'error.service.storageUnreachable'],
  },
  {
    pattern: new RegExp(`Tessaline could not reach ${PROVIDER}: check your connection\\.`, 'g'),
    text: (m) => ['error.service.providerUnreachable', { provider: m[1] }],
  },
  {
    pattern: /(Your cloud storage|The cloud service) did not answer in time: check your connection and try again\./g,
    text: (m) => [m[1] === 'The cloud service' ? 'error.service.cloudServiceTimeout' : 'error.service.storageTimeout'],
  },
  {
    pattern: new RegExp(`${PROVIDER} did not answer in time: check your connection and try again\\.`, 'g'),
    text: (m) => ['error.service.providerTimeout', { provider: m[1] }],
  },
  // The hosted identity service's own words, which the back end passes on as they came: a wrong or
  // used-up code, a wrong password, an email already signed up.
  { pattern: /(?:Token has expired or is invalid|Verification code is invalid or has expired)\.?/g, text: () => ['reply.account.codeWrongOrExpired'] },
  { pattern: /Invalid login credentials\.?/g, text: () => ['reply.account.invalidEmailPassword'] },
  { pattern: /User already registered\.?/g, text: () => ['reply.account.emailExists'] },
];

// The fixed sentences of command replies, longest first, so that a sentence holding a shorter one
// is put in the interface's language whole. A value the back end inserts at the end runs to the end
// of the text; elsewhere it ends where the sentence goes on. A sentence starts a word.
const REPLY_SENTENCES = [...REPLY_TEXTS]
  .sort((a, b) => b[0].length - a[0].length)
  .map(([sentence, key, names = []]) => {
    const parts = sentence.split('{}').map(escapeRegExp);
    const group = (index: number) => {
      if (names[index - 1] === '_') return '(.*?)';
      return index === parts.length - 1 && parts[index] === '' ? '(.+)' : '(.+?)';
    };
    const source = parts.map((part, index) => (index === 0 ? part : `${group(index)}${part}`)).join('');
    return { pattern: new RegExp(`(?<![\\p{L}\\p{N}])${source}`, 'gu'), key, names };
  });

type Translate = (key: string, values?: Record<string, unknown>) => string;

// A back-end text with each of those sentences (and the command replies' fixed sentences) in the
// current language; any other text unchanged.
export function localizeServiceText(text: string, t: Translate = (key, values) => i18n.t(key, values)): string {
  if (!text) return text;
  const report = localizeLeftOutReport(text, t, (sentence) => localizeServiceText(sentence, t));
  if (report !== null) return report;
  let result = text;
  for (const { pattern, text: keyOf } of SERVICE_SENTENCES) {
    result = result.replace(pattern, (...groups: unknown[]) => {
      const match = groups.slice(0, -2) as unknown as RegExpExecArray;
      const [key, values] = keyOf(match);
      return t(key, values ?? {});
    });
  }
  for (const { pattern, key, names } of REPLY_SENTENCES) {
    result = result.replace(pattern, (...groups: unknown[]) => {
      const values: Record<string, unknown> = {};
      names.forEach((name, index) => {
        const value = String(groups[index + 1]);
        if (name === 'count') values.count = Number(value);
        else if (name !== '_') values[name] = value;
      });
      return t(key, values);
    });
  }
  return result;
}

// The text of a rejected call: the back end's own message when it sent one, in the interface's
// language where it is one of the service sentences above.
export function errorText(error: unknown): string {
  return localizeServiceText(rawErrorText(error));
}

function rawErrorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  if (error && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  return String(error);
}

// A command whose part of the back end is not in this build answers "<name> is not available: ...".
// Views show an empty or "not available" state for it instead of an error notification.
export function isNotAvailable(error: unknown): boolean {
  return / is not available\b/.test(rawErrorText(error));
}
