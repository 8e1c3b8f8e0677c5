// The winter holiday season: 1 December to 6 January, by local time.
export const SEASON_RECHECK_MS = 21_600_000;

export function isHolidaySeason(date: Date = new Date()): boolean {
  const month = date.getMonth();
  return month === 11 || (month === 0 && date.getDate() <= 6);
}

// Milliseconds until the season next starts or ends.
export function msUntilSeasonChange(date: Date = new Date()): number {
  const year = date.getFullYear();
  const month = date.getMonth();
  let next: Date;
  if (month === 11) next = new Date(year + 1, 0, 7);
  else if (month === 0 && date.getDate() <= 6) next = new Date(year, 0, 7);
  else next = new Date(year, 11, 1);
  return Math.max(0, next.getTime() - date.getTime());
}

// How long the season watcher sleeps: a second past the next change, and never more than 6 hours,
// so that a clock changed while the page is open is noticed.
export function seasonTimerMs(date: Date = new Date()): number {
  return Math.min(msUntilSeasonChange(date) + 1000, SEASON_RECHECK_MS);
}
