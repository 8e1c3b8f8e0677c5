// When the shell shows the What's-new dialog and which engagement reminder, if any, is due.

export const DAY_MS = 86_400_000;
export const FIRST_CHECK_DELAY_MS = 60_000;
export const CHECK_INTERVAL_MS = 1_800_000;
export const MIN_FIRST_SEEN_AGE_MS = 60_000;
export const GAP_AFTER_ANY_REMINDER_MS = 2 * DAY_MS;
export const SIGN_IN_EVERY_MS = 10 * DAY_MS;
export const FEEDBACK_EVERY_MS = 30 * DAY_MS;
export const DISCORD_EVERY_MS = 15 * DAY_MS;
export const WHATS_NEW_DELAY_MS = 2500;

export type ReminderKind = 'sign_in' | 'feedback' | 'discord';

export interface ReminderSettings {
  engagementReminderFirstSeenAt?: unknown;
  engagementReminderLastShownAt?: unknown;
  engagementReminderSignInLastShownAt?: unknown;
  engagementReminderFeedbackLastShownAt?: unknown;
  engagementReminderDiscordClickedAt?: unknown;
  engagementReminderDiscordLastShownAt?: unknown;
}

// The settings key each reminder stamps when it is shown.
export const REMINDER_KEYS: Readonly<Record<ReminderKind, string>> = {
  sign_in: 'engagementReminderSignInLastShownAt',
  feedback: 'engagementReminderFeedbackLastShownAt',
  discord: 'engagementReminderDiscordLastShownAt',
};

// An absent, empty or unreadable stamp counts as none.
export function stampMs(value: unknown): number | null {
  if (typeof value !== 'string' || value.trim() === '') return null;
  const ms = Date.parse(value);
  return Number.isNaN(ms) ? null : ms;
}

function dueFor(value: unknown, gapMs: number, now: number): boolean {
  const ms = stampMs(value);
  return ms === null || now - ms >= gapMs;
}

export function pickEngagementReminder(
  now: number,
  authenticated: boolean,
  canSubmitFeedback: boolean,
  settings: ReminderSettings,
): ReminderKind | null {
  const firstSeen = stampMs(settings.engagementReminderFirstSeenAt);
  if (firstSeen === null || now - firstSeen < MIN_FIRST_SEEN_AGE_MS) return null;
  if (!dueFor(settings.engagementReminderLastShownAt, GAP_AFTER_ANY_REMINDER_MS, now)) return null;
  if (!authenticated && dueFor(settings.engagementReminderSignInLastShownAt, SIGN_IN_EVERY_MS, now)) return 'sign_in';
  if (canSubmitFeedback && dueFor(settings.engagementReminderFeedbackLastShownAt, FEEDBACK_EVERY_MS, now)) return 'feedback';
  if (stampMs(settings.engagementReminderDiscordClickedAt) !== null) return null;
  return dueFor(settings.engagementReminderDiscordLastShownAt, DISCORD_EVERY_MS, now) ? 'discord' : null;
}

// The leading number of a version text ("2" of "2.2.1"), when it is followed by a point or the end.
export function majorVersionOf(version: unknown): number | null {
  if (typeof version !== 'string') return null;
  const match = /^(\d+)(\.|$)/.exec(version.trim());
  return match ? Number(match[1]) : null;
}

export function shouldShowWhatsNew(running: string, lastSeen: unknown): boolean {
  const current = majorVersionOf(running);
  if (current === null) return false;
  if (typeof lastSeen !== 'string' || lastSeen.trim() === '') return true;
  const seen = majorVersionOf(lastSeen);
  return seen === null || current > seen;
}
