// Hooks that keep the host and the decorations current: the season, the two settings, the
// interface style and the reduced-motion preference.
import { useEffect, useState } from 'react';

import { isHolidaySeason, seasonTimerMs } from './season';

export const EMBER_COMPANION_EVENT = 'ember-companion-changed';
export const HOLIDAY_DECORATIONS_EVENT = 'holiday-decorations-changed';

export function watchHolidaySeason(): boolean {
  const [season, setSeason] = useState(() => isHolidaySeason());
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout>;
    const arm = () => {
      timer = setTimeout(() => {
        setSeason(isHolidaySeason());
        arm();
      }, seasonTimerMs());
    };
    arm();
    return () => clearTimeout(timer);
  }, []);
  return season;
}

// On unless the setting is exactly false. The Settings page announces a change before it saves it,
// so once an announcement has come in, a settings reply still on its way carries an older value.
function watchSetting(key: 'emberCompanion' | 'holidayDecorations', eventName: string): boolean {
  const [value, setValue] = useState(true);
  useEffect(() => {
    let alive = true;
    let announced = false;
    const listener = (event: Event) => {
      announced = true;
      setValue((event as CustomEvent<unknown>).detail !== false);
    };
    window.addEventListener(eventName, listener);
    let reply: Promise<unknown>;
    try {
      reply = Promise.resolve(window.api.getSettings());
    } catch (error) {
      reply = Promise.reject(error);
    }
    reply.then(
      (settings) => {
        if (!alive || announced) return;
        const stored = settings && typeof settings === 'object' ? (settings as Record<string, unknown>)[key] : undefined;
        setValue(stored !== false);
      },
      () => undefined,
    );
    return () => {
      alive = false;
      window.removeEventListener(eventName, listener);
    };
  }, [key, eventName]);
  return value;
}

export function watchEmberSetting(): boolean {
  return watchSetting('emberCompanion', EMBER_COMPANION_EVENT);
}

export function watchHolidaySetting(): boolean {
  return watchSetting('holidayDecorations', HOLIDAY_DECORATIONS_EVENT);
}

export function holidayDecorationsActive(): boolean {
  const season = watchHolidaySeason();
  const setting = watchHolidaySetting();
  return season && setting;
}

const readBedrock = () => document.documentElement.getAttribute('data-ui-theme') === 'bedrock';

export function watchBedrockTheme(): boolean {
  const [bedrock, setBedrock] = useState(readBedrock);
  useEffect(() => {
    setBedrock(readBedrock());
    const observer = new MutationObserver(() => setBedrock(readBedrock()));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-ui-theme'] });
    return () => observer.disconnect();
  }, []);
  return bedrock;
}

const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

function motionQuery(): MediaQueryList | null {
  try {
    return typeof window.matchMedia === 'function' ? window.matchMedia(REDUCED_MOTION) : null;
  } catch {
    return null;
  }
}

export function watchReducedMotion(): boolean {
  const [reduced, setReduced] = useState(() => motionQuery()?.matches ?? false);
  useEffect(() => {
    const query = motionQuery();
    if (!query) return;
    const listener = () => setReduced(query.matches);
    setReduced(query.matches);
    query.addEventListener?.('change', listener);
    return () => query.removeEventListener?.('change', listener);
  }, []);
  return reduced;
}
