// The notifications the shell raises on its own: a failed scheduled backup, cloud sync becoming
// available after a sign-in, and the occasional engagement reminders.
import { useEffect, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, type NavigateFunction } from 'react-router-dom';

import { i18n } from '../i18n';
import { providerDisplayNameKey } from '../lib/provider';
import { LINKS } from '../lib/links';
import { addTimedToast, hasToasts, removeToast } from '../stores/toasts';
import {
  CHECK_INTERVAL_MS,
  FIRST_CHECK_DELAY_MS,
  REMINDER_KEYS,
  pickEngagementReminder,
  type ReminderKind,
  type ReminderSettings,
} from './reminders';

import './notifications.css';

export function ToastContent({ title, body, action }: { title?: ReactNode; body: ReactNode; action?: ReactNode }) {
  return (
    <div className="toast-reminder">
      {title ? <div className="toast-reminder__title">{title}</div> : null}
      <div className="toast-reminder__body">{body}</div>
      {action}
    </div>
  );
}

function ToastAction({ label, onClick, link = false }: { label: string; onClick: () => void; link?: boolean }) {
  return (
    <button type="button" className={link ? 'toast-reminder__action toast-reminder__action--link' : 'toast-reminder__action btn btn--secondary btn--sm'} onClick={onClick}>
      {label}
    </button>
  );
}

export interface BackupFailure {
  message?: string | null;
  provider?: string | null;
  pausedReason?: string | null;
}

export function showBackupFailedToast(report: BackupFailure, navigate: NavigateFunction): string {
  const t = i18n.t.bind(i18n);
  const provider = report?.provider ? t(providerDisplayNameKey(report.provider)) : null;
  let body: string;
  if (provider && report.pausedReason === 'reauth_required') body = t('toast.byosBackupFailedReauth', { provider });
  else if (provider && report.pausedReason === 'quota_exceeded') body = t('toast.byosBackupFailedQuota', { provider });
  else body = t('toast.byosBackupFailedGeneric', { message: report?.message ?? '' });
  const holder: { id: string } = { id: '' };
  holder.id = addTimedToast(
    'error',
    <ToastContent
      title={t('toast.byosBackupFailedTitle')}
      body={body}
      action={
        <ToastAction
          label={t('toast.byosBackupFailedAction')}
          onClick={() => {
            navigate('/settings', { state: { tab: 'cloud' } });
            removeToast(holder.id);
          }}
        />
      }
    />,
  );
  return holder.id;
}

export function useBackupFailedToasts(): void {
  const navigate = useNavigate();
  useEffect(() => window.api.onByosBackupFailed((report: BackupFailure) => void showBackupFailedToast(report ?? {}, navigate)), [navigate]);
}

// After a sign-in (signed out before, signed in now) the user learns that cloud sync is on.
export function useCloudSyncToast(): void {
  const navigate = useNavigate();
  const { t } = useTranslation();
  const translate = useRef(t);
  translate.current = t;
  useEffect(() => {
    let alive = true;
    let remembered: boolean | undefined;
    window.api.getCloudAuthState().then(
      (state: { authenticated?: boolean } | null) => {
        if (alive && remembered === undefined) remembered = state?.authenticated === true;
      },
      () => undefined,
    );
    const unsubscribe = window.api.onAuthStateChanged((state: { authenticated?: boolean } | null) => {
      const authenticated = state?.authenticated === true;
      if (remembered === false && authenticated) {
        const tr = translate.current;
        const holder = { id: '' };
        // Timed like the shell's other notices: one that stays would sit over the settings it names.
        holder.id = addTimedToast(
          'success',
          <ToastContent
            body={tr('toast.cloudSyncEnabled')}
            action={
              <ToastAction
                link
                label={tr('toast.controlSyncSettings')}
                onClick={() => {
                  navigate('/settings', { state: { tab: 'cloud' } });
                  removeToast(holder.id);
                }}
              />
            }
          />,
        );
      }
      remembered = authenticated;
    });
    return () => {
      alive = false;
      unsubscribe();
    };
  }, [navigate]);
}

const REMINDER_CONTENT: Record<ReminderKind, { title: string; body: string; action: string }> = {
  sign_in: { title: 'settings.cloud.sync', body: 'toast.cloudSyncReminderDesc', action: 'common.signIn' },
  feedback: {
    title: 'settings.about.feedback.title',
    body: 'settings.about.feedback.description',
    action: 'settings.about.feedback.openButton',
  },
  discord: { title: 'settings.about.discord', body: 'settings.about.discordDesc', action: 'settings.about.joinDiscord' },
};

export function showReminderToast(kind: ReminderKind, navigate: NavigateFunction): string {
  const t = i18n.t.bind(i18n);
  const now = new Date().toISOString();
  const content = REMINDER_CONTENT[kind];
  const holder = { id: '' };
  const act = () => {
    removeToast(holder.id);
    if (kind === 'sign_in') navigate('/profile');
    else if (kind === 'feedback') navigate('/settings', { state: { tab: 'about', openFeedbackModal: true } });
    else {
      window.api.openExternal(LINKS.discordInvite).catch(() => undefined);
      window.api.setSetting('engagementReminderDiscordClickedAt', new Date().toISOString()).catch(() => undefined);
    }
  };
  holder.id = addTimedToast('info', <ToastContent title={t(content.title)} body={t(content.body)} action={<ToastAction label={t(content.action)} onClick={act} />} />);
  window.api.setSetting('engagementReminderLastShownAt', now).catch(() => undefined);
  window.api.setSetting(REMINDER_KEYS[kind], now).catch(() => undefined);
  return holder.id;
}

export interface ReminderGate {
  pathname: string;
  restorePromptShown: boolean;
  whatsNewShown: boolean;
}

// One reminder check: reads the settings, the account and feedback state, shows what is due.
export async function runReminderCheck(navigate: NavigateFunction, now: () => number = Date.now): Promise<ReminderKind | null> {
  let settings = ((await window.api.getSettings()) ?? {}) as ReminderSettings;
  if (!settings.engagementReminderFirstSeenAt) {
    const firstSeen = new Date(now()).toISOString();
    if ((await window.api.setSetting('engagementReminderFirstSeenAt', firstSeen)) === false) return null;
    settings = { ...settings, engagementReminderFirstSeenAt: firstSeen };
  }
  const [auth, feedback] = await Promise.all([
    window.api.getCloudAuthState() as Promise<{ authenticated?: boolean } | null>,
    (window.api.getFeedbackStatus() as Promise<{ canSubmit?: boolean } | null>).catch((error: unknown) => {
      console.error('Failed to get feedback status for engagement reminder:', error);
      return { canSubmit: false, cooldownUntil: null, remainingDays: 0 };
    }),
  ]);
  const kind = pickEngagementReminder(now(), auth?.authenticated === true, feedback?.canSubmit === true, settings);
  if (kind) showReminderToast(kind, navigate);
  return kind;
}

export function useEngagementReminders(gate: ReminderGate): void {
  const navigate = useNavigate();
  const gateRef = useRef(gate);
  gateRef.current = gate;
  useEffect(() => {
    let alive = true;
    let running = false;
    const check = () => {
      const { pathname, restorePromptShown, whatsNewShown } = gateRef.current;
      if (!alive || running || document.visibilityState !== 'visible') return;
      if (pathname === '/profile' || hasToasts() || restorePromptShown || whatsNewShown) return;
      running = true;
      runReminderCheck(navigate)
        .catch(() => undefined)
        .finally(() => {
          running = false;
        });
    };
    const first = setTimeout(check, FIRST_CHECK_DELAY_MS);
    const interval = setInterval(check, CHECK_INTERVAL_MS);
    const onVisible = () => {
      if (document.visibilityState === 'visible') check();
    };
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      alive = false;
      clearTimeout(first);
      clearInterval(interval);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }, [navigate]);
}
