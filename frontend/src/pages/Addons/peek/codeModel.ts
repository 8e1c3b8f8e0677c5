// The code viewer's pure parts: the language of a file, JSON formatting, line tokenisers and
// find-in-file with its match splitting.

export type Language = 'json' | 'javascript' | 'typescript' | 'mcfunction' | 'lang' | 'html' | 'css' | 'plaintext';

export interface Badge {
  label: string;
  rgb: [number, number, number];
}

const LANGUAGES: Array<[string[], Language]> = [
  [['json', 'jsonc', 'json5', 'material', 'scheme'], 'json'],
  [['js', 'mjs', 'cjs', 'jsx'], 'javascript'],
  [['ts', 'mts', 'cts', 'tsx'], 'typescript'],
  [['mcfunction'], 'mcfunction'],
  [['lang', 'properties', 'ini', 'env'], 'lang'],
  [['html', 'htm', 'xml', 'svg'], 'html'],
  [['css', 'scss', 'less'], 'css'],
];

export const BADGES: Record<Language, Badge> = {
  json: { label: 'JSON', rgb: [167, 139, 250] },
  javascript: { label: 'JS', rgb: [251, 191, 36] },
  typescript: { label: 'TS', rgb: [96, 165, 250] },
  mcfunction: { label: 'MCFN', rgb: [251, 146, 60] },
  lang: { label: 'LANG', rgb: [52, 211, 153] },
  html: { label: 'HTML', rgb: [249, 115, 22] },
  css: { label: 'CSS', rgb: [56, 189, 248] },
  plaintext: { label: 'TXT', rgb: [156, 163, 175] },
};

export function languageOf(filename: string): Language {
  const ext = filename.includes('.') ? filename.slice(filename.lastIndexOf('.') + 1).toLowerCase() : '';
  for (const [extensions, language] of LANGUAGES) if (extensions.includes(ext)) return language;
  return 'plaintext';
}

// ---------------------------------------------------------------- JSON formatting

// The text pretty-printed with two-space indentation, also when it holds comments and trailing
// commas as pack files often do; null when it is not JSON either way.
export function formatJson(code: string): string | null {
  if (code.trim() === '') return null;
  try {
    return JSON.stringify(JSON.parse(code), null, 2);
  } catch {
    // fall through to the lenient reading
  }
  const lenient = code
    .replace(/\/\*[\s\S]*?\*\//g, (comment) => ' '.repeat(comment.length))
    .replace(/\/\/[^\n]*/g, (comment) => ' '.repeat(comment.length))
    .replace(/,(?=\s*[}\]])/g, '');
  try {
    return JSON.stringify(JSON.parse(lenient), null, 2);
  } catch {
    return null;
  }
}

// ---------------------------------------------------------------- tokens

export type TokenType =
  | 'comment'
  | 'property'
  | 'string'
  | 'number'
  | 'boolean'
  | 'null'
  | 'punctuation'
  | 'text'
  | 'keyword'
  | 'builtin'
  | 'function'
  | 'operator'
  | 'selector'
  | 'coord'
  | 'command';

export interface Token {
  type: TokenType;
  value: string;
}

export const SCRIPT_KEYWORDS = new Set([
  'import', 'export', 'from', 'as', 'default', 'const', 'let', 'var', 'function', 'return', 'if', 'else', 'switch',
  'case', 'break', 'default', 'for', 'while', 'do', 'try', 'catch', 'finally', 'throw', 'new', 'typeof', 'instanceof',
  'async', 'await', 'class', 'extends', 'super', 'this', 'yield', 'void', 'delete', 'in', 'of', 'type', 'interface',
  'enum', 'namespace', 'declare', 'readonly', 'static', 'public', 'private', 'protected', 'implements', 'abstract',
  'get', 'set', 'constructor',
]);

export const SCRIPT_BUILTINS = new Set([
  'world', 'system', 'ItemStack', 'Entity', 'Vector3', 'Block', 'Dimension', 'GameMode', 'Player', 'Container',
  'EntityComponentTypes', 'BlockComponentTypes', 'ItemComponentTypes', 'console', 'Math', 'JSON', 'Promise', 'Array',
  'Object', 'String', 'Number', 'Boolean', 'RegExp', 'Map', 'Set', 'Date', 'Error', 'Symbol', 'Reflect', 'Proxy',
  'Uint8Array', 'Int32Array', 'Float32Array', 'window', 'document', 'globalThis', 'setTimeout', 'clearTimeout',
  'setInterval',
]);

export const FUNCTION_COMMANDS = new Set([
  'execute', 'tp', 'teleport', 'give', 'clear', 'summon', 'fill', 'setblock', 'clone', 'structure', 'say', 'tellraw',
  'titleraw', 'title', 'scoreboard', 'tag', 'function', 'gamemode', 'difficulty', 'weather', 'time', 'effect',
  'camerashake', 'camera', 'playanimation', 'playsound', 'stopsound', 'particle', 'dialogue', 'scriptevent', 'damage',
  'ride', 'locate', 'reload', 'kick', 'event', 'fog', 'inputpermission', 'hud', 'volumearea', 'mobevent', 'music',
  'replaceitem', 'spreadplayers', 'testfor', 'testforblock', 'testforblocks', 'tickingarea', 'xp', 'enchant', 'kill',
  'ability', 'alwaysday', 'daylock',
]);

const isSpaceOrTab = (c: string) => c === ' ' || c === '\t';
const isDigit = (c: string | undefined) => c !== undefined && c >= '0' && c <= '9';
const isLetter = (c: string | undefined) => c !== undefined && /[A-Za-z]/.test(c);

// The index of the next character after spaces and tabs.
function skipBlanks(line: string, from: number): number {
  let i = from;
  while (i < line.length && isSpaceOrTab(line[i])) i++;
  return i;
}

// The end of a quoted string starting at `from` (past its closing quote, or the end of the line).
function stringEnd(line: string, from: number): number {
  const quote = line[from];
  let i = from + 1;
  while (i < line.length) {
    if (line[i] === '\\') i += 2;
    else if (line[i] === quote) return i + 1;
    else i++;
  }
  return line.length;
}

function runEnd(line: string, from: number, allowed: (c: string) => boolean): number {
  let i = from;
  while (i < line.length && allowed(line[i])) i++;
  return i;
}

interface LineState {
  tokens: Token[];
  inBlockComment: boolean;
}

// Comments and white space shared by the JSON and script rules; the new index, or -1.
function commonToken(line: string, i: number, out: Token[], state: { block: boolean }): number {
  const c = line[i];
  if (c === ' ' || c === '\t' || c === '\r') {
    const end = runEnd(line, i, (x) => x === ' ' || x === '\t' || x === '\r');
    out.push({ type: 'text', value: line.slice(i, end) });
    return end;
  }
  if (line.startsWith('//', i)) {
    out.push({ type: 'comment', value: line.slice(i) });
    return line.length;
  }
  if (line.startsWith('/*', i)) {
    const close = line.indexOf('*/', i + 2);
    if (close < 0) {
      out.push({ type: 'comment', value: line.slice(i) });
      state.block = true;
      return line.length;
    }
    out.push({ type: 'comment', value: line.slice(i, close + 2) });
    return close + 2;
  }
  return -1;
}

// One token at `i`, pushed to `out`; the index after it.
type TokenRule = (line: string, i: number, out: Token[]) => number;

// The JSON and script lines: comments and white space first, then the language's own rule.
function tokenizeFrom(line: string, start: number, out: Token[], state: { block: boolean }, rule: TokenRule): void {
  let i = start;
  while (i < line.length) {
    const common = commonToken(line, i, out, state);
    i = common >= 0 ? common : rule(line, i, out);
  }
}

function jsonToken(line: string, i: number, out: Token[]): number {
  const c = line[i];
  if (c === '"' || c === "'") {
    const end = stringEnd(line, i);
    const next = skipBlanks(line, end);
    out.push({ type: line[next] === ':' ? 'property' : 'string', value: line.slice(i, end) });
    return end;
  }
  if (c === '-' || isDigit(c)) {
    const end = runEnd(line, i + 1, (x) => isDigit(x) || '.eE+-'.includes(x));
    out.push({ type: 'number', value: line.slice(i, end) });
    return end;
  }
  if (c >= 'a' && c <= 'z') {
    const end = runEnd(line, i + 1, (x) => /[A-Za-z0-9_$]/.test(x));
    const word = line.slice(i, end);
    out.push({ type: word === 'true' || word === 'false' ? 'boolean' : word === 'null' ? 'null' : 'text', value: word });
    return end;
  }
  out.push({ type: '{}[]:,'.includes(c) ? 'punctuation' : 'text', value: c });
  return i + 1;
}

const OPERATOR_START = '=+-*%/!&|^~<>?';
const OPERATOR_PART = '=+-*%/!&|^~<>?:.';

function scriptToken(line: string, i: number, out: Token[]): number {
  const c = line[i];
  if (c === '"' || c === "'" || c === '`') {
    const end = stringEnd(line, i);
    out.push({ type: 'string', value: line.slice(i, end) });
    return end;
  }
  if (isDigit(c) || (c === '.' && isDigit(line[i + 1]))) {
    let end: number;
    if (c === '0' && (line[i + 1] === 'x' || line[i + 1] === 'X')) end = runEnd(line, i + 2, (x) => /[0-9a-fA-F_]/.test(x));
    else if (c === '0' && (line[i + 1] === 'b' || line[i + 1] === 'B')) end = runEnd(line, i + 2, (x) => '01_'.includes(x));
    else end = runEnd(line, i + 1, (x) => isDigit(x) || '.eE+-_'.includes(x));
    out.push({ type: 'number', value: line.slice(i, end) });
    return end;
  }
  if (/[A-Za-z_$]/.test(c)) {
    const end = runEnd(line, i + 1, (x) => /[A-Za-z0-9_$]/.test(x));
    const word = line.slice(i, end);
    let type: TokenType = 'text';
    if (SCRIPT_KEYWORDS.has(word)) type = 'keyword';
    else if (word === 'true' || word === 'false') type = 'boolean';
    else if (word === 'null' || word === 'undefined' || word === 'NaN') type = 'null';
    else if (SCRIPT_BUILTINS.has(word)) type = 'builtin';
    else if (line[skipBlanks(line, end)] === '(') type = 'function';
    out.push({ type, value: word });
    return end;
  }
  if (OPERATOR_START.includes(c)) {
    let end = i + 1;
    while (end < line.length && OPERATOR_PART.includes(line[end]) && !line.startsWith('//', end) && !line.startsWith('/*', end)) end++;
    out.push({ type: 'operator', value: line.slice(i, end) });
    return end;
  }
  out.push({ type: '{}()[],;:@'.includes(c) ? 'punctuation' : 'text', value: c });
  return i + 1;
}

function tokenizeFunctionLine(line: string): Token[] {
  const out: Token[] = [];
  if (line.trimStart().startsWith('#')) return [{ type: 'comment', value: line }];
  let i = 0;
  while (i < line.length) {
    const c = line[i];
    if (/\s/.test(c)) {
      const end = runEnd(line, i, (x) => /\s/.test(x));
      out.push({ type: 'text', value: line.slice(i, end) });
      i = end;
    } else if (c === '#') {
      out.push({ type: 'comment', value: line.slice(i) });
      i = line.length;
    } else if (c === '@') {
      let end = runEnd(line, i + 1, (x) => isLetter(x));
      if (line[end] === '[') {
        const close = line.indexOf(']', end);
        end = close < 0 ? line.length : close + 1;
      }
      out.push({ type: 'selector', value: line.slice(i, end) });
      i = end;
    } else if (c === '~' || c === '^') {
      const end = runEnd(line, i + 1, (x) => isDigit(x) || '.+-'.includes(x));
      out.push({ type: 'coord', value: line.slice(i, end) });
      i = end;
    } else if (c === '"' || c === "'") {
      const end = stringEnd(line, i);
      out.push({ type: 'string', value: line.slice(i, end) });
      i = end;
    } else if (isDigit(c) || (c === '-' && isDigit(line[i + 1]))) {
      const end = runEnd(line, i + 1, (x) => isDigit(x) || x === '.');
      out.push({ type: 'number', value: line.slice(i, end) });
      i = end;
    } else if (/[A-Za-z0-9_:]/.test(c)) {
      const end = runEnd(line, i + 1, (x) => /[A-Za-z0-9_:]/.test(x));
      const word = line.slice(i, end);
      out.push({ type: FUNCTION_COMMANDS.has(word.toLowerCase()) ? 'command' : 'text', value: word });
      i = end;
    } else {
      out.push({ type: 'punctuation', value: c });
      i++;
    }
  }
  return out;
}

function tokenizeLangLine(line: string): Token[] {
  if (line.trimStart().startsWith('#')) return [{ type: 'comment', value: line }];
  const equals = line.indexOf('=');
  if (equals < 0) return line ? [{ type: 'text', value: line }] : [];
  const out: Token[] = [];
  if (equals > 0) out.push({ type: 'property', value: line.slice(0, equals) });
  out.push({ type: 'punctuation', value: '=' });
  const rest = line.slice(equals + 1);
  const comment = rest.indexOf('##');
  const value = comment < 0 ? rest : rest.slice(0, comment);
  if (value) out.push({ type: 'string', value });
  if (comment >= 0) out.push({ type: 'comment', value: rest.slice(comment) });
  return out;
}

// One line's tokens; `inBlockComment` says whether a block comment is open at its start (only
// JSON and scripts have them) and the result whether one is open at its end.
export function tokenizeLine(line: string, language: Language, inBlockComment = false): LineState {
  if (language === 'mcfunction') return { tokens: tokenizeFunctionLine(line), inBlockComment: false };
  if (language === 'lang') return { tokens: tokenizeLangLine(line), inBlockComment: false };
  if (language !== 'json' && language !== 'javascript' && language !== 'typescript')
    return { tokens: line ? [{ type: 'text', value: line }] : [], inBlockComment: false };

  const tokens: Token[] = [];
  let start = 0;
  if (inBlockComment) {
    const close = line.indexOf('*/');
    if (close < 0) return { tokens: line ? [{ type: 'comment', value: line }] : [], inBlockComment: true };
    tokens.push({ type: 'comment', value: line.slice(0, close + 2) });
    start = close + 2;
  }
  const state = { block: false };
  tokenizeFrom(line, start, tokens, state, language === 'json' ? jsonToken : scriptToken);
  return { tokens, inBlockComment: state.block };
}

export function tokenizeText(text: string, language: Language): Token[][] {
  let open = false;
  return text.split('\n').map((line) => {
    const result = tokenizeLine(line, language, open);
    open = result.inBlockComment;
    return result.tokens;
  });
}

// ---------------------------------------------------------------- find

export interface Match {
  line: number;
  start: number;
  end: number;
}

// Every occurrence of the trimmed, lower-cased query, line by line, without overlaps.
export function findMatches(lines: string[], query: string): Match[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return [];
  const out: Match[] = [];
  lines.forEach((line, index) => {
    const haystack = line.toLowerCase();
    let from = 0;
    for (;;) {
      const at = haystack.indexOf(needle, from);
      if (at < 0) break;
      out.push({ line: index, start: at, end: at + needle.length });
      from = at + needle.length;
    }
  });
  return out;
}

export interface Piece extends Token {
  // The number of the match this piece belongs to, or -1.
  match: number;
}

// The tokens of one line cut at the boundaries of its matches (`matches` are that line's, with
// their numbers across the whole text).
export function splitByMatches(tokens: Token[], matches: Array<Match & { index: number }>): Piece[] {
  if (matches.length === 0) return tokens.map((token) => ({ ...token, match: -1 }));
  const out: Piece[] = [];
  let offset = 0;
  for (const token of tokens) {
    const tokenStart = offset;
    const tokenEnd = offset + token.value.length;
    let at = tokenStart;
    for (const m of matches) {
      if (m.end <= at || m.start >= tokenEnd) continue;
      const from = Math.max(m.start, at);
      const to = Math.min(m.end, tokenEnd);
      if (from > at) out.push({ type: token.type, value: token.value.slice(at - tokenStart, from - tokenStart), match: -1 });
      out.push({ type: token.type, value: token.value.slice(from - tokenStart, to - tokenStart), match: m.index });
      at = to;
    }
    if (at < tokenEnd) out.push({ type: token.type, value: token.value.slice(at - tokenStart), match: -1 });
    offset = tokenEnd;
  }
  return out;
}
