// The game's "§" formatting codes: colours and styles applied to the text that follows.

export const FORMAT_COLORS: Readonly<Record<string, string>> = {
  '0': '#000000',
  '1': '#0000AA',
  '2': '#00AA00',
  '3': '#00AAAA',
  '4': '#AA0000',
  '5': '#AA00AA',
  '6': '#FFAA00',
  '7': '#AAAAAA',
  '8': '#555555',
  '9': '#5555FF',
  a: '#55FF55',
  b: '#55FFFF',
  c: '#FF5555',
  d: '#FF55FF',
  e: '#FFFF55',
  f: '#FFFFFF',
  g: '#DDD605',
};

export interface TextStyle {
  color?: string;
  bold?: boolean;
  italic?: boolean;
  decorations?: Array<'line-through' | 'underline'>;
}

export interface StyleRun {
  text: string;
  style: TextStyle;
}

function copyStyle(style: TextStyle): TextStyle {
  return { ...style, decorations: style.decorations ? [...style.decorations] : undefined };
}

export function parseFormattedText(text: string | null | undefined): StyleRun[] {
  const runs: StyleRun[] = [];
  if (!text) return runs;
  let style: TextStyle = {};
  let piece = '';
  const close = () => {
    if (piece) runs.push({ text: piece, style: copyStyle(style) });
    piece = '';
  };
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (ch !== '§' || i === text.length - 1) {
      piece += ch;
      continue;
    }
    close();
    const code = text[++i].toLowerCase();
    if (code in FORMAT_COLORS) style = { ...style, color: FORMAT_COLORS[code] };
    else if (code === 'l') style = { ...style, bold: true };
    else if (code === 'o') style = { ...style, italic: true };
    else if (code === 'm' || code === 'n') {
      const line = code === 'm' ? 'line-through' : 'underline';
      const lines = style.decorations ?? [];
      style = { ...style, decorations: lines.includes(line) ? lines : [...lines, line] };
    } else if (code === 'r') style = {};
    // Any other code (obfuscated text among them) is dropped without effect.
  }
  close();
  return runs;
}

export function stripFormatting(text: string | null | undefined): string {
  if (!text) return '';
  let out = '';
  for (let i = 0; i < text.length; i++) {
    if (text[i] === '§' && i < text.length - 1) i++;
    else out += text[i];
  }
  return out;
}
