// A colour swatch that opens a pop-over with a saturation/brightness area, a hue slider, a hex
// field and red/green/blue fields.
import { useEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type PointerEvent as ReactPointerEvent } from 'react';
import { useTranslation } from 'react-i18next';

export interface Hsv {
  h: number;
  s: number;
  v: number;
}

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));
const channel = (value: number) => clamp(Math.round(value), 0, 255);

// "#abc", "ABCDEF", " #a1b2c3 " → "#aabbcc" …; anything else null.
export function normalizeHex(text: string): string | null {
  let value = text.trim();
  if (value.startsWith('#')) value = value.slice(1);
  value = value.toLowerCase();
  if (/^[0-9a-f]{6}$/.test(value)) return `#${value}`;
  if (/^[0-9a-f]{3}$/.test(value)) return `#${[...value].map((c) => c + c).join('')}`;
  return null;
}

export function hexToRgb(hex: string): [number, number, number] {
  const value = normalizeHex(hex) ?? '#000000';
  return [1, 3, 5].map((i) => parseInt(value.slice(i, i + 2), 16)) as [number, number, number];
}

export const rgbToHex = (r: number, g: number, b: number) => `#${[r, g, b].map((c) => channel(c).toString(16).padStart(2, '0')).join('')}`;

export function rgbToHsv(r: number, g: number, b: number): Hsv {
  const rn = r / 255;
  const gn = g / 255;
  const bn = b / 255;
  const max = Math.max(rn, gn, bn);
  const min = Math.min(rn, gn, bn);
  const delta = max - min;
  let h = 0;
  if (delta !== 0) {
    if (max === rn) h = 60 * (((gn - bn) / delta) % 6);
    else if (max === gn) h = 60 * ((bn - rn) / delta + 2);
    else h = 60 * ((rn - gn) / delta + 4);
  }
  if (h < 0) h += 360;
  return { h, s: max === 0 ? 0 : delta / max, v: max };
}

export function hsvToRgb({ h, s, v }: Hsv): [number, number, number] {
  const c = v * s;
  const hp = (((h % 360) + 360) % 360) / 60;
  const x = c * (1 - Math.abs((hp % 2) - 1));
  const [r1, g1, b1] = hp < 1 ? [c, x, 0] : hp < 2 ? [x, c, 0] : hp < 3 ? [0, c, x] : hp < 4 ? [0, x, c] : hp < 5 ? [x, 0, c] : [c, 0, x];
  const m = v - c;
  return [channel((r1 + m) * 255), channel((g1 + m) * 255), channel((b1 + m) * 255)];
}

const hsvToHex = (hsv: Hsv) => rgbToHex(...hsvToRgb(hsv));

export interface ColorPickerProps {
  value: string;
  onChange: (color: string) => void;
  // Closed with another colour than the one it opened with.
  onCommit?: (color: string) => void;
  className?: string;
}

export function ColorPicker({ value, onChange, onCommit, className }: ColorPickerProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const openedWith = useRef(value);
  const latest = useRef({ value, onCommit });
  latest.current = { value, onCommit };

  const close = () => {
    setOpen(false);
    const { value: now, onCommit: commit } = latest.current;
    if (now !== openedWith.current) commit?.(now);
  };

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) close();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.stopPropagation();
        close();
      }
    };
    document.addEventListener('pointerdown', onPointerDown);
    document.addEventListener('keydown', onKeyDown, true);
    return () => {
      document.removeEventListener('pointerdown', onPointerDown);
      document.removeEventListener('keydown', onKeyDown, true);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const toggle = () => {
    if (open) close();
    else {
      openedWith.current = value;
      setOpen(true);
    }
  };

  return (
    <div ref={rootRef} className={className ? `color-picker ${className}` : 'color-picker'}>
      <button
        type="button"
        className="color-picker__swatch"
        style={{ background: value }}
        title={value}
        aria-label={t('colorPicker.open')}
        aria-expanded={open}
        onClick={toggle}
      />
      {open ? <ColorPickerPanel value={value} onChange={onChange} /> : null}
    </div>
  );
}

function ColorPickerPanel({ value, onChange }: { value: string; onChange: (color: string) => void }) {
  const { t } = useTranslation();
  // Hue and saturation are kept while they still give the colour, so grey does not lose the hue.
  const [hsv, setHsv] = useState<Hsv>(() => rgbToHsv(...hexToRgb(value)));
  const [hexText, setHexText] = useState(value);
  const [rgbText, setRgbText] = useState<[string, string, string] | null>(null);
  const areaRef = useRef<HTMLDivElement>(null);
  const dragging = useRef(false);

  useEffect(() => {
    if (hsvToHex(hsv) !== value) setHsv(rgbToHsv(...hexToRgb(value)));
    setHexText(value);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value]);

  const applyHsv = (next: Hsv) => {
    setHsv(next);
    const hex = hsvToHex(next);
    setHexText(hex);
    if (hex !== value) onChange(hex);
  };

  const applyHex = (hex: string) => {
    const [r, g, b] = hexToRgb(hex);
    const next = rgbToHsv(r, g, b);
    if (hsvToHex(hsv) !== hex) setHsv(next.s === 0 || next.v === 0 ? { ...next, h: hsv.h } : next);
    setHexText(hex);
    if (hex !== value) onChange(hex);
  };

  const fromArea = (event: ReactPointerEvent<HTMLDivElement>) => {
    const rect = areaRef.current?.getBoundingClientRect();
    if (!rect || rect.width === 0 || rect.height === 0) return;
    const s = clamp((event.clientX - rect.left) / rect.width, 0, 1);
    const v = 1 - clamp((event.clientY - rect.top) / rect.height, 0, 1);
    applyHsv({ h: hsv.h, s, v });
  };

  const onHexInput = (text: string) => {
    setHexText(text);
    let bare = text.trim();
    if (bare.startsWith('#')) bare = bare.slice(1);
    if (bare.length === 6) {
      const hex = normalizeHex(bare);
      if (hex) applyHex(hex);
    }
  };

  const commitHex = () => {
    const hex = normalizeHex(hexText);
    if (hex) applyHex(hex);
    else setHexText(value);
  };

  const rgb = hexToRgb(value);
  const onChannel = (index: 0 | 1 | 2, text: string) => {
    const digits = text.replace(/\D/g, '').slice(0, 3);
    const fields = (rgbText ?? (rgb.map(String) as [string, string, string])).slice() as [string, string, string];
    fields[index] = digits;
    setRgbText(fields);
    if (digits === '') return;
    const next = rgb.slice() as [number, number, number];
    next[index] = Math.min(255, parseInt(digits, 10));
    if (parseInt(digits, 10) > 255) fields[index] = '255';
    applyHex(rgbToHex(...next));
  };

  const hueColor = hsvToHex({ h: hsv.h, s: 1, v: 1 });
  const channels: Array<[0 | 1 | 2, string, string]> = [
    [0, 'R', t('colorPicker.red')],
    [1, 'G', t('colorPicker.green')],
    [2, 'B', t('colorPicker.blue')],
  ];

  return (
    <div className="color-picker__popover" role="dialog" aria-label={t('colorPicker.open')}>
      <div
        ref={areaRef}
        className="color-picker__area"
        role="slider"
        aria-label={t('colorPicker.area')}
        aria-valuetext={`${Math.round(hsv.s * 100)}%, ${Math.round(hsv.v * 100)}%`}
        tabIndex={0}
        style={{ backgroundColor: hueColor }}
        onPointerDown={(event) => {
          dragging.current = true;
          event.currentTarget.setPointerCapture?.(event.pointerId);
          fromArea(event);
        }}
        onPointerMove={(event) => {
          if (dragging.current) fromArea(event);
        }}
        onPointerUp={() => (dragging.current = false)}
        onPointerCancel={() => (dragging.current = false)}
      >
        <span className="color-picker__thumb" style={{ left: `${hsv.s * 100}%`, top: `${(1 - hsv.v) * 100}%` }} />
      </div>
      <div className="color-picker__row">
        <span className="color-picker__preview" style={{ background: value }} />
        <input
          className="color-picker__hue"
          type="range"
          min={0}
          max={359}
          step={1}
          aria-label={t('colorPicker.hue')}
          value={Math.round(hsv.h) % 360}
          onChange={(event) => applyHsv({ ...hsv, h: Number(event.target.value) })}
        />
      </div>
      <div className="color-picker__fields">
        <label className="color-picker__field">
          <span>HEX</span>
          <input
            type="text"
            aria-label={t('colorPicker.hex')}
            maxLength={7}
            spellCheck={false}
            value={hexText}
            onChange={(event) => onHexInput(event.target.value)}
            onBlur={commitHex}
            onKeyDown={(event: ReactKeyboardEvent<HTMLInputElement>) => {
              if (event.key === 'Enter') {
                event.preventDefault();
                commitHex();
              }
            }}
          />
        </label>
        {channels.map(([index, caption, label]) => (
          <label key={caption} className="color-picker__field">
            <span>{caption}</span>
            <input
              type="text"
              inputMode="numeric"
              aria-label={label}
              maxLength={3}
              value={rgbText ? rgbText[index] : String(rgb[index])}
              onChange={(event) => onChannel(index, event.target.value)}
              onBlur={() => setRgbText(null)}
            />
          </label>
        ))}
      </div>
    </div>
  );
}
