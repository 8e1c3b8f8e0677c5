// A generated landscape icon on a 256×256 canvas, shown at any size; the owner can take the
// canvas (for a PNG export) through the ref.
import { forwardRef, useEffect, useImperativeHandle, useMemo, useRef, type CSSProperties } from 'react';

import { ICON_PIXELS, buildScene, paintScene } from '../lib/generatedIcon';

export interface GeneratedIconProps {
  seed: number;
  size?: number;
  className?: string;
  style?: CSSProperties;
  label?: string;
}

export const GeneratedIcon = forwardRef<HTMLCanvasElement | null, GeneratedIconProps>(function GeneratedIcon(
  { seed, size = 56, className, style, label },
  ref,
) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useImperativeHandle(ref, () => canvas.current as HTMLCanvasElement, []);
  const scene = useMemo(() => buildScene(seed), [seed]);

  useEffect(() => {
    const ctx = canvas.current?.getContext('2d');
    if (ctx) paintScene(ctx, scene);
  }, [scene]);

  return (
    <canvas
      ref={canvas}
      width={ICON_PIXELS}
      height={ICON_PIXELS}
      className={className ? `generated-icon ${className}` : 'generated-icon'}
      data-seed={seed}
      style={{ width: size, height: size, borderRadius: Math.max(4, Math.round(size / 7)), ...style }}
      {...(label ? { role: 'img', 'aria-label': label } : { 'aria-hidden': true })}
    />
  );
});
