// What the Account page checks before it asks the back end (which checks again), the built-in
// avatars it falls back on, the username check while typing and the browser sign-in starter.
// Lengths count characters the way the back end does (code points), not UTF-16 units.
import { useEffect, useRef, useState } from 'react';
import type { TFunction } from 'i18next';

import { localizeServiceText } from '../../lib/errors';
import type { AddToast } from '../../stores/toasts';

// ------------------------------------------------------------------ replies

export interface CloudAccountProfile {
  id: string;
  email: string | null;
  emailVerified: boolean;
  username: string;
  displayName: string;
  avatarPreset?: string | null;
  avatarUrl?: string | null;
  isPrivate: boolean;
  createdAt?: string;
  updatedAt?: string;
}

export interface CloudAuthState {
  configured: boolean;
  authenticated: boolean;
  profile: CloudAccountProfile | null;
  error?: string;
}

export interface AuthActionReply {
  success: boolean;
  message: string;
  profile?: CloudAccountProfile | null;
  requiresEmailVerification?: boolean;
  url?: string;
  verificationMethod?: 'link' | 'none';
}

export interface UsernameAvailabilityReply {
  success: boolean;
  available: boolean;
  message?: string;
}

export interface AuthCallbackResult {
  success: boolean;
  message: string;
  state?: CloudAuthState;
}

export interface BuiltInAvatar {
  id: string;
  label: string;
  path: string | null;
}

export interface LinkedIdentity {
  provider: string;
  identityId?: string;
  email: string | null;
}

export const SIGNED_OUT: CloudAuthState = { configured: false, authenticated: false, profile: null };

// ------------------------------------------------------------------ built-in avatars

// The back end's table of built-in avatars, without image paths: shown when its list is empty.
export const FALLBACK_AVATARS: ReadonlyArray<{ id: string; label: string; file: string }> = [
  { id: 'steve', label: 'Diamond Knight', file: 'diamond_knight.webp' },
  { id: 'alex', label: 'Emerald Vagabond', file: 'emerald_vagabond.webp' },
  { id: 'sunset', label: 'Crimson Sun', file: 'crimson_sun.webp' },
  { id: 'ocean', label: 'Prismarine Deep', file: 'prismarine_deep.webp' },
  { id: 'purple', label: 'Void Walker', file: 'void_walker.webp' },
  { id: 'fire', label: 'Nether Flare', file: 'nether_flare.webp' },
  { id: 'ice', label: 'Glacial Peak', file: 'glacial_peak.webp' },
];

// One of the seven ids, each equally likely; `random` gives a number in [0, 1).
export function randomAvatarPreset(random: () => number = Math.random): string {
  const index = Math.min(FALLBACK_AVATARS.length - 1, Math.floor(random() * FALLBACK_AVATARS.length));
  return FALLBACK_AVATARS[Math.max(0, index)].id;
}

// ------------------------------------------------------------------ input rules

export const USERNAME_MIN = 3;
export const USERNAME_MAX = 24;
export const DISPLAY_NAME_MIN = 2;
export const DISPLAY_NAME_MAX = 40;
export const PASSWORD_MIN = 8;

// The Unicode White_Space set, as the back end trims.
const WHITE_SPACE = '\\u0009-\\u000D\\u0020\\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000';
const EDGE_SPACE = new RegExp(`^[${WHITE_SPACE}]+|[${WHITE_SPACE}]+$`, 'gu');
const ANY_SPACE = new RegExp(`[${WHITE_SPACE}]`, 'u');
const ALL_SPACE = new RegExp(`[${WHITE_SPACE}]`, 'gu');
const USERNAME_CHARS = /^[A-Za-z0-9_-]+$/;
const EMAIL_SHAPE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/u;

export const trimText = (text: string): string => text.replace(EDGE_SPACE, '');
export const charCount = (text: string): number => Array.from(text).length;

// Each rule gives a message, or null when the value passes (an empty field passes: it is not typed yet).
export function usernameRule(value: string, t: TFunction): string | null {
  if (value === '') return null;
  const trimmed = trimText(value);
  if (trimmed === '') return t('error.usernameRequired');
  if (ANY_SPACE.test(value)) return t('error.usernameSpaces');
  const length = charCount(trimmed);
  if (length < USERNAME_MIN || length > USERNAME_MAX) return t('error.usernameLength', { min: USERNAME_MIN, max: USERNAME_MAX });
  if (!USERNAME_CHARS.test(trimmed)) return t('error.usernameChars');
  return null;
}

export function displayNameRule(value: string, t: TFunction): string | null {
  if (value === '') return null;
  const trimmed = trimText(value);
  if (trimmed === '') return t('error.displayNameRequired');
  const length = charCount(trimmed);
  if (length < DISPLAY_NAME_MIN || length > DISPLAY_NAME_MAX)
    return t('error.displayNameLength', { min: DISPLAY_NAME_MIN, max: DISPLAY_NAME_MAX });
  return null;
}

export function emailRule(value: string, t: TFunction): string | null {
  if (value === '') return null;
  const trimmed = trimText(value);
  if (trimmed === '') return t('error.emailRequired');
  return EMAIL_SHAPE.test(trimmed) ? null : t('error.invalidEmail');
}

// Passwords are never trimmed; a new password needs a letter and a digit as well.
export function passwordRule(value: string, t: TFunction, needsLetterAndDigit = true): string | null {
  if (value === '') return null;
  if (charCount(value) < PASSWORD_MIN) return t('error.passwordLength', { min: PASSWORD_MIN });
  if (needsLetterAndDigit && !/[A-Za-z]/.test(value)) return t('error.passwordLetter');
  if (needsLetterAndDigit && !/[0-9]/.test(value)) return t('error.passwordNumber');
  return null;
}

export function identifierRule(value: string, t: TFunction): string | null {
  if (value === '') return null;
  const trimmed = trimText(value);
  if (trimmed === '') return t('error.identifierRequired');
  return trimmed.includes('@') ? emailRule(trimmed, t) : usernameRule(trimmed, t);
}

// The code without any white space, or null when what is left is not six digits.
export function normalizeVerificationCode(value: string): string | null {
  const code = value.replace(ALL_SPACE, '');
  return /^[0-9]{6}$/.test(code) ? code : null;
}

export function verificationCodeRule(value: string, t: TFunction): string | null {
  if (value === '') return null;
  return normalizeVerificationCode(value) === null ? t('auth.invalidVerificationCode') : null;
}

// ------------------------------------------------------------------ username check while typing

export type UsernameStatus = 'idle' | 'checking' | 'available' | 'taken' | 'error';

export const USERNAME_CHECK_DELAY_MS = 450;

export interface UsernameCheck {
  status: UsernameStatus;
  message: string;
  setResult: (status: UsernameStatus, message?: string) => void;
}

// Asks whether `username` is free 450 ms after it last changed, while `active`; a reply that
// arrives after the input changed, or after the view went away, is dropped.
export function useUsernameCheck(username: string, active: boolean, t: TFunction): UsernameCheck {
  const [state, setState] = useState<{ status: UsernameStatus; message: string }>({ status: 'idle', message: '' });
  const generation = useRef(0);
  const trimmed = trimText(username);
  const runs = active && trimmed !== '' && usernameRule(username, t) === null;

  useEffect(() => {
    const mine = ++generation.current;
    if (!runs) {
      setState({ status: 'idle', message: '' });
      return undefined;
    }
    const timer = setTimeout(() => {
      setState({ status: 'checking', message: t('auth.checkingUsername') });
      const settle = (status: UsernameStatus, message: string) => {
        if (generation.current === mine) setState({ status, message });
      };
      window.api.checkUsernameAvailability(trimmed).then(
        (reply: UsernameAvailabilityReply) => {
          if (!reply?.success) settle('error', reply?.message || t('auth.checkingError'));
          else if (reply.available) settle('available', t('auth.usernameAvailable'));
          else settle('taken', t('auth.usernameTaken'));
        },
        () => settle('error', t('auth.checkingError')),
      );
    }, USERNAME_CHECK_DELAY_MS);
    return () => {
      clearTimeout(timer);
      generation.current += 1;
    };
    // The check follows the trimmed name and whether it runs; `t` changes with the language only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [trimmed, runs]);

  return {
    status: state.status,
    message: state.message,
    setResult: (status, message = '') => setState({ status, message }),
  };
}

export interface UsernameLine {
  text: string;
  tone: 'error' | 'success' | 'info' | 'hint';
}

// The line under a username field: the rule message, the check's status, or the hint.
export function usernameLine(rule: string | null, check: { status: UsernameStatus; message: string }, t: TFunction): UsernameLine {
  if (rule) return { text: rule, tone: 'error' };
  const own: Record<UsernameStatus, string> = {
    idle: '',
    checking: t('auth.checkingUsername'),
    available: t('auth.usernameAvailable'),
    taken: t('auth.usernameTaken'),
    error: t('auth.checkingError'),
  };
  if (check.status !== 'idle') {
    const tone = check.status === 'taken' ? 'error' : check.status === 'available' ? 'success' : 'info';
    return { text: localizeServiceText(check.message || own[check.status], t), tone };
  }
  return { text: t('auth.usernameHint'), tone: 'hint' };
}

// ------------------------------------------------------------------ browser sign-in

// Starts a sign-in or link in the system browser: the command gives the address to open.
export async function runBrowserAuthAction(
  call: () => Promise<AuthActionReply>,
  setBusy: (busy: boolean) => void,
  addToast: AddToast,
  infoText: string,
  failureText: string,
): Promise<void> {
  setBusy(true);
  try {
    const reply = await call();
    if (!reply?.success) {
      addToast('error', reply?.message ?? failureText);
    } else if (reply.url) {
      await window.api.openExternal(reply.url);
      addToast('info', infoText);
    }
  } catch {
    addToast('error', failureText);
  } finally {
    setBusy(false);
  }
}
