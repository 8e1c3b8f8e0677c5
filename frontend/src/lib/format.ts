// Sizes, relative times and dates as the interface shows them.
import { i18n } from '../i18n';

type Translate = (key: string, options?: Record<string, unknown>) => string;
export type Instant = Date | string | number;

const KB = 1024;
const MB = KB * 1024;
const GB = MB * 1024;

// The interface language, for the places that format numbers and dates themselves.
export function interfaceLocale(): string | undefined {
  return i18n.language || undefined;
}

// "1023 B", "1.5 KB", "12.0 MB", "1.00 GB". Pass `t` to use the interface language's unit names
// and decimal mark ("1,5 Ko").
export function formatSize(bytes: number, t?: Translate): string {
  const value = Number.isFinite(bytes) ? bytes : 0;
  const unit = (key: string, english: string) => (t ? t(`units.${key}`) : english);
  const number = (n: number, digits: number) =>
    t ? new Intl.NumberFormat(interfaceLocale(), { minimumFractionDigits: digits, maximumFractionDigits: digits, useGrouping: false }).format(n) : n.toFixed(digits);
  if (value < KB) return `${number(value, 0)}${unit('bytes', ' B')}`;
  if (value < MB) return `${number(value / KB, 1)}${unit('kilobytes', ' KB')}`;
  if (value < GB) return `${number(value / MB, 1)}${unit('megabytes', ' MB')}`;
  return `${number(value / GB, 2)}${unit('gigabytes', ' GB')}`;
}

function toDate(instant: Instant): Date {
  return instant instanceof Date ? instant : new Date(instant);
}

// "Just now", "5m ago", "3h ago", "2d ago", then a short date ("Mar 4") after a week.
export function formatRelativeTime(instant: Instant, t: Translate, locale?: string, now: number = Date.now()): string {
  const date = toDate(instant);
  const minutes = Math.floor((now - date.getTime()) / 60_000);
  if (!(minutes >= 1)) return t('time.justNow');
  if (minutes < 60) return t('time.minutesAgo', { count: minutes });
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return t('time.hoursAgo', { count: hours });
  const days = Math.floor(hours / 24);
  if (days < 7) return t('time.daysAgo', { count: days });
  return date.toLocaleDateString(locale ?? interfaceLocale(), { month: 'short', day: 'numeric' });
}

// "Mar 4, 2026, 09:05" in the given locale (the interface language's when none is given).
export function formatDate(instant: Instant, withTime = true, locale: string | undefined = interfaceLocale()): string {
  const options: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric', year: 'numeric' };
  if (withTime) {
    options.hour = '2-digit';
    options.minute = '2-digit';
  }
  return toDate(instant).toLocaleString(locale, options);
}

// Milliseconds of an RFC 3339 text; 0 for a missing or unreadable one.
export function instantToMs(text: string | null | undefined): number {
  if (!text) return 0;
  const ms = Date.parse(text);
  return Number.isNaN(ms) ? 0 : ms;
}

// Milliseconds of a library item's time (a Date, a text or a number); 0 when it does not read.
export function timeOf(value: unknown): number {
  if (value instanceof Date) return value.getTime() || 0;
  if (typeof value === 'string' || typeof value === 'number') {
    const ms = new Date(value).getTime();
    return Number.isNaN(ms) ? 0 : ms;
  }
  return 0;
}
