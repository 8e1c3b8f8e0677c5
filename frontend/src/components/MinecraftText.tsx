import type { CSSProperties } from 'react';

import { parseFormattedText, type TextStyle } from '../lib/minecraftText';

function inlineStyle(style: TextStyle): CSSProperties {
  const css: CSSProperties = {};
  if (style.color) css.color = style.color;
  if (style.bold) css.fontWeight = 700;
  if (style.italic) css.fontStyle = 'italic';
  if (style.decorations?.length) css.textDecorationLine = style.decorations.join(' ');
  return css;
}

// Text with the game's "§" colour and style codes applied.
export function MinecraftText({ text, className }: { text?: string | null; className?: string }) {
  const runs = parseFormattedText(text);
  if (runs.length === 0) return <span className={className} />;
  return (
    <span className={className ? `minecraft-text ${className}` : 'minecraft-text'}>
      {runs.map((run, index) => (
        <span key={index} className="minecraft-text__part" style={inlineStyle(run.style)}>
          {run.text}
        </span>
      ))}
    </span>
  );
}
