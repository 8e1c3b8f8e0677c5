// Tool cursor icons: the tool's outline drawn dark and then white in a 32-pixel frame.
import type { SkinTool } from './core';

const OUTLINES: Partial<Record<SkinTool, string>> = {
  pencil: 'M3 21l1.5-5.5L15.5 4.5a2.1 2.1 0 0 1 3 0l1 1a2.1 2.1 0 0 1 0 3L8.5 19.5z M13.5 6.5l4 4',
  picker: 'M3 21l2-1 9.5-9.5M14.5 6.5l3 3M12 9l4.5-4.5a2.1 2.1 0 0 1 3 3L15 12M11 8l5 5M3 21l1-2',
};

export const CURSOR_SIZE = 32;
export const CURSOR_HOTSPOT = { x: 6.2, y: 28.2 };

const cache = new Map<SkinTool, string | null>();

// A data address of the tool's icon, or null for tools that use a system cursor.
export function toolCursorImage(tool: SkinTool): string | null {
  if (cache.has(tool)) return cache.get(tool)!;
  const outline = OUTLINES[tool];
  let image: string | null = null;
  if (outline && typeof document !== 'undefined') {
    const canvas = document.createElement('canvas');
    canvas.width = CURSOR_SIZE;
    canvas.height = CURSOR_SIZE;
    const ctx = canvas.getContext('2d');
    if (ctx && typeof Path2D !== 'undefined') {
      const path = new Path2D(outline);
      ctx.translate(4, 4);
      ctx.scale(1.1, 1.1);
      ctx.lineCap = 'round';
      ctx.lineJoin = 'round';
      ctx.strokeStyle = 'rgba(0,0,0,0.95)';
      ctx.lineWidth = 3;
      ctx.stroke(path);
      ctx.strokeStyle = '#ffffff';
      ctx.lineWidth = 2;
      ctx.stroke(path);
      image = canvas.toDataURL('image/png');
    }
  }
  cache.set(tool, image);
  return image;
}
