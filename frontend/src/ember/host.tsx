// Puts Ember and the winter decorations into the interface.
import { useEffect, useRef } from 'react';
import { useLocation } from 'react-router-dom';

import { startEventBridge, type BridgeApi } from './bridge';
import { EmberCat } from './companion';
import { emitEmberSignal, onEmberSignal } from './signals';
import { holidayDecorationsActive, watchBedrockTheme, watchEmberSetting, watchReducedMotion } from './watchers';

// Every page visited since the host came up; the first one sends nothing.
function useRouteSignals(pathname: string): void {
  const seen = useRef(new Set<string>());
  useEffect(() => {
    const firstVisit = !seen.current.has(pathname);
    seen.current.add(pathname);
    if (seen.current.size > 1) emitEmberSignal({ kind: 'route', path: pathname, firstVisit });
  }, [pathname]);
}

export function EmberHost() {
  const bedrock = watchBedrockTheme();
  const setting = watchEmberSetting();
  const enabled = bedrock && setting;
  const reducedMotion = watchReducedMotion();
  const hat = holidayDecorationsActive();
  const { pathname } = useLocation();
  const catRef = useRef<EmberCat | null>(null);
  const reducedRef = useRef(reducedMotion);
  reducedRef.current = reducedMotion;

  useRouteSignals(pathname);

  useEffect(() => {
    if (!enabled) return undefined;
    let cat: EmberCat;
    try {
      cat = new EmberCat(document.body, { reducedMotion: reducedRef.current });
    } catch (error) {
      console.warn('[ember] could not start:', error);
      return undefined;
    }
    catRef.current = cat;
    const unsubscribe = onEmberSignal((signal) => cat.signal(signal));
    return () => {
      unsubscribe();
      cat.destroy();
      if (catRef.current === cat) catRef.current = null;
    };
  }, [enabled]);

  useEffect(() => {
    if (!enabled) return undefined;
    return startEventBridge(window.api as unknown as BridgeApi, emitEmberSignal);
  }, [enabled]);

  useEffect(() => {
    catRef.current?.setReducedMotion(reducedMotion);
  }, [reducedMotion]);

  useEffect(() => {
    catRef.current?.setHolidayHat(hat);
  }, [hat, enabled]);

  return null;
}

export function SnowLedge() {
  return holidayDecorationsActive() ? <div className="holiday-snow-ledge" aria-hidden="true" /> : null;
}

const PILE_PATH =
  'M0 16 C0 12 6 11 14 10 C26 8 32 2 48 1 C64 0 72 6 86 8 C104 10 112 6 128 6 C146 6 152 10 170 11 C186 12 200 12 200 16 ' +
  'C200 18.5 197 18.5 192 18.5 L150 18.5 C146 18.5 146.5 21.5 142.5 21.5 C138.5 21.5 139 18.5 135 18.5 L62 18.5 ' +
  'C57 18.5 57.5 22.5 52 22.5 C46.5 22.5 47 18.5 42 18.5 L8 18.5 C3 18.5 0 18.5 0 16 Z';

export function SnowPile() {
  if (!holidayDecorationsActive()) return null;
  return (
    <div className="holiday-snow-pile" aria-hidden="true">
      <svg width="100%" height="100%" viewBox="0 0 200 23" preserveAspectRatio="none">
        <defs>
          <linearGradient id="holiday-snow-pile-fill" x1="0" y1="0" x2="0" y2="1">
            <stop offset="0" stopColor="var(--holiday-snow-top)" />
            <stop offset="1" stopColor="var(--holiday-snow-bottom)" />
          </linearGradient>
        </defs>
        <path d={PILE_PATH} fill="url(#holiday-snow-pile-fill)" />
      </svg>
    </div>
  );
}
