// A backup that completed but left items or files out says so in one report, one line each: the
// lead with the counts, then "- " and each named item's reason, "- {n} more item(s).", each named
// file as "{item}/{file} ({reason})" and "- {n} more file(s).". These put it in the interface's
// language, one line each, so that a name never runs into the next.

type Translate = (key: string, values?: Record<string, unknown>) => string;

const LEAD = /^Backup completed, but (?:(\d+) item\(s\)(?: and (\d+) file\(s\))?|(\d+) file\(s\)) were left out:$/;
// How many of each kind the report names; the rest it counts.
const NAMED = 5;
const K = 'reply.backup.leftOut.';

const FILE_REASONS: Readonly<Record<string, string>> = {
  'a link': 'link',
  'not a regular file': 'notRegular',
  'its type could not be read': 'typeUnknown',
  'too large to archive': 'tooLarge',
};

export function isLeftOutReport(text: unknown): text is string {
  return typeof text === 'string' && LEAD.test(text.split('\n', 1)[0]);
}

function itemLine(line: string, t: Translate, sentence: (text: string) => string): string {
  let match = /^(.+?) could not be read: (.*)$/s.exec(line);
  if (match) return t(`${K}unreadable`, { name: match[1], error: sentence(match[2]) });
  match = /^(.+) changed while it was (?:being backed up|read)\.$/s.exec(line);
  if (match) return t(`${K}changed`, { name: match[1] });
  match = /^(.+?) could not be stored: (.*)$/s.exec(line);
  if (match) return t(`${K}notStored`, { name: match[1], error: sentence(match[2]) });
  return sentence(line);
}

function fileLine(line: string, t: Translate): string {
  const match = /^(.*) \(([^()]+)\)$/s.exec(line);
  const reason = match ? FILE_REASONS[match[2]] : undefined;
  return match && reason ? t(`${K}file`, { path: match[1], reason: t(`${K}reason.${reason}`) }) : line;
}

// The report in the interface's language, or null when the text is no such report. `sentence`
// puts any other back-end sentence (a reason inside a line) in the language.
export function localizeLeftOutReport(text: string, t: Translate, sentence: (text: string) => string): string | null {
  const [lead, ...rest] = text.split('\n');
  const match = LEAD.exec(lead);
  if (!match) return null;
  const items = Number(match[1] ?? 0);
  const files = Number(match[2] ?? match[3] ?? 0);
  const heading =
    items > 0 && files > 0
      ? t(`${K}both`, { items: t(`${K}itemCount`, { count: items }), files: t(`${K}fileCount`, { count: files }) })
      : items > 0
        ? t(`${K}items`, { count: items })
        : t(`${K}files`, { count: files });
  const lines = rest.map((line) => line.replace(/^- /, ''));
  const namedItems = Math.min(items, NAMED);
  const out = lines.map((line, index) => {
    if (index < namedItems) return itemLine(line, t, sentence);
    const more = /^(\d+) more (item|file)\(s\)\.$/.exec(line);
    if (more) return t(more[2] === 'item' ? `${K}moreItems` : `${K}moreFiles`, { count: Number(more[1]) });
    return fileLine(line, t);
  });
  return [heading, ...out.map((line) => `• ${line}`)].join('\n');
}
