// 16 × 16 pixel pictures for empty states, drawn as crisp rectangles.
import type { ReactElement } from 'react';

interface PixelArt {
  palette: Record<string, string>;
  rows: string[];
}

const ART: Record<string, PixelArt> = {
  world: {
    palette: { K: '#1e3a5f', B: '#3b82c4', L: '#7cc0f2', G: '#5cb85c', g: '#2e7d32', W: '#ffffff' },
    rows: [
      '................',
      '.KKKKKKKKKKKKKK.',
      '.KBBBBBBBBBBBBK.',
      '.KBWBBGGGBBBBBK.',
      '.KBBBGGGGGBBLBK.',
      '.KBBGGgGGGBBBBK.',
      '.KBBGGGGGBBBBBK.',
      '.KBBBGGGBBBBGBK.',
      '.KBLBBBBBBBGGBK.',
      '.KBBBBBBBBGGgBK.',
      '.KBBGGBBBBGGGBK.',
      '.KBGGGGBBBBGBBK.',
      '.KBBGgGBBWBBBBK.',
      '.KBBBBBBBBBBBBK.',
      '.KKKKKKKKKKKKKK.',
      '................',
    ],
  },
  addon: {
    palette: { D: '#4a2f17', N: '#8b5a2b', n: '#b07a45', h: '#d1a06a' },
    rows: [
      '................',
      '......DDDD......',
      '......DnnD......',
      '...DDDDnnDDDD...',
      '...DhhhhhhhhD...',
      '...DhnnnnnnND...',
      '...DhnnnnnnNDDD.',
      '...DhnnnnnnNnnD.',
      '...DhnnnnnnNnnD.',
      '...DhnnnnnnNDDD.',
      '...DhnnnnnnND...',
      '...DhnnnnnnND...',
      '...DNNNNNNNND...',
      '...DDDDDDDDDD...',
      '................',
      '................',
    ],
  },
  search: {
    palette: { g: '#4b5058', G: '#8a8f98', L: '#cfe8ff', l: '#a8d0f0', W: '#ffffff', H: '#8b5a2b', h: '#5c3a1a' },
    rows: [
      '................',
      '....gggggg......',
      '...gGGGGGGg.....',
      '..gGLLLLlLGg....',
      '..gGLWLLLlGg....',
      '..gGLWLLLlGg....',
      '..gGLLLLLlGg....',
      '..gGlLLLllGg....',
      '...gGllllGg.....',
      '....gGGGGgHh....',
      '.....gggg.HHh...',
      '...........HHh..',
      '............HHh.',
      '.............HH.',
      '................',
      '................',
    ],
  },
  backup: {
    palette: { D: '#3d2814', N: '#8b5a2b', n: '#b07a45', B: '#2b1c0e', G: '#62c237', Y: '#d4a84b' },
    rows: [
      '................',
      '................',
      '..DDDDDDDDDDDD..',
      '..DnnnnnnnnnnD..',
      '..DnNNNNNNNNnD..',
      '..DBBBBBBBBBBD..',
      '..DNNNNYYNNNND..',
      '..DDDDDYYDDDDD..',
      '..DnnnnnnnnnnD..',
      '..DNNNNNNNNNND..',
      '..DBBBBBBBBBBD..',
      '..DNNNNNNNNGND..',
      '..DNNNNNNNNNND..',
      '..DDDDDDDDDDDD..',
      '................',
      '................',
    ],
  },
  error: {
    palette: { Y: '#f5c542', y: '#b8860b', K: '#2b2b2b' },
    rows: [
      '................',
      '.......yy.......',
      '......yYYy......',
      '......yYYy......',
      '.....yYYYYy.....',
      '.....yYKKYy.....',
      '....yYYKKYYy....',
      '....yYYKKYYy....',
      '...yYYYKKYYYy...',
      '...yYYYKKYYYy...',
      '..yYYYYYYYYYYy..',
      '..yYYYYKKYYYYy..',
      '.yYYYYYKKYYYYYy.',
      '.yyyyyyyyyyyyyy.',
      '................',
      '................',
    ],
  },
  generic: {
    palette: { D: '#4a2f17', L: '#a86f38', l: '#c9935a', N: '#8b5a2b', W: '#eedfb8' },
    rows: [
      '................',
      '................',
      '.DDDDDDDDDDDDDD.',
      '.DllllllllllllD.',
      '.DLLLLLLLLLLLLD.',
      '.DDDDDDDDDDDDDD.',
      '..DNNNNNNNNNND..',
      '..DNNNNWWNNNND..',
      '..DNNNNWWNNNND..',
      '..DNNNNNNNNNND..',
      '..DNNNNNNNNNND..',
      '..DNNNNNNNNNND..',
      '..DNNNNNNNNNND..',
      '..DDDDDDDDDDDD..',
      '................',
      '................',
    ],
  },
};

export type PixelIconType = 'world' | 'addon' | 'search' | 'backup' | 'error' | 'generic' | (string & {});

export function PixelIcon({ type }: { type: PixelIconType }) {
  const art = ART[type] ?? ART.generic;
  const rects: ReactElement[] = [];
  art.rows.forEach((row, y) => {
    let x = 0;
    while (x < row.length) {
      const ch = row[x];
      let end = x + 1;
      while (end < row.length && row[end] === ch) end++;
      if (ch !== '.') {
        rects.push(<rect key={`${x}-${y}`} x={x} y={y} width={end - x} height={1} fill={art.palette[ch]} />);
      }
      x = end;
    }
  });
  return (
    <svg viewBox="0 0 16 16" width="100%" height="100%" shapeRendering="crispEdges" aria-hidden="true" focusable="false">
      {rects}
    </svg>
  );
}
