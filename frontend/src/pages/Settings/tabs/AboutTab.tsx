import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import logoUrl from '../../../assets/inapp-logo.png';
import { Icon, type IconName } from '../../../components/Icon';
import { Modal } from '../../../components/Modal';
import { useFocusKeptThroughBusy, useFocusStaysWhenGone } from '../../../components/modalStack';
import { errorText } from '../../../lib/errors';
import { LINKS } from '../../../lib/links';
import type { AddToast } from '../../../stores/toasts';
import { APP_VERSION } from '../../../shell/WhatsNewDialog';
import type { FeedbackStatus } from '../model';
import { SettingsSection } from '../parts';

const COMMENT_LIMIT = 1200;

function LinkRow({ icon, iconClass, title, description, action }: { icon: IconName; iconClass?: string; title: string; description: string; action: React.ReactNode }) {
  // A row that goes while it holds the focus (sent feedback hides its row) leaves it nearby.
  const row = useRef<HTMLDivElement>(null);
  useFocusStaysWhenGone(row);
  return (
    <div className="about-link-row" ref={row}>
      <div className="about-link-row__header">
        <span className={iconClass ? `about-link-row__icon ${iconClass}` : 'about-link-row__icon'}>
          <Icon name={icon} size={16} />
        </span>
        <div className="about-link-row__meta">
          <div className="about-link-row__title">{title}</div>
          <div className="about-link-row__description">{description}</div>
        </div>
      </div>
      {action}
    </div>
  );
}

function ExternalLink({ href, children }: { href: string; children: React.ReactNode }) {
  return (
    <a className="about-link-row__action" href={href} target="_blank" rel="noreferrer noopener">
      {children}
      <Icon name="externalLink" size={13} />
    </a>
  );
}

export function FeedbackForm({ onClose, onSent, addToast }: { onClose: () => void; onSent: () => void; addToast: AddToast }) {
  const { t, i18n } = useTranslation();
  const [rating, setRating] = useState(0);
  const [comment, setComment] = useState('');
  const [submitting, setSubmitting] = useState(false);
  // A refused sending leaves the focus on the button that sent it.
  useFocusKeptThroughBusy(submitting);

  const submit = async () => {
    if (rating < 1 || rating > 5) {
      addToast('warning', t('settings.about.feedback.chooseRating'));
      return;
    }
    setSubmitting(true);
    try {
      const reply = (await window.api.submitFeedback({
        rating,
        comment,
        language: i18n.language,
        appVersion: APP_VERSION,
        platform: navigator.platform,
      })) as { success?: boolean; message?: string } | null;
      if (reply?.success) {
        addToast('success', reply.message ?? t('settings.about.feedback.thanks'));
        setRating(0);
        setComment('');
        onClose();
      } else {
        addToast('error', reply?.message ?? t('toast.genericError'));
      }
      onSent();
    } catch (error) {
      addToast('error', t('settings.about.feedback.error', { error: errorText(error) }));
    } finally {
      setSubmitting(false);
    }
  };

  return (
    <Modal
      title={t('settings.about.feedback.formTitle')}
      width={480}
      dialogClassName="feedback-modal"
      busy={submitting}
      onClose={onClose}
      actions={
        <>
          <button type="button" className="btn btn--secondary" disabled={submitting} onClick={onClose}>
            {t('common.cancel')}
          </button>
          <button type="button" className="btn btn--primary" disabled={submitting || rating === 0} onClick={() => void submit()}>
            {submitting ? t('common.saving') : t('settings.about.feedback.submit')}
          </button>
        </>
      }
    >
      <p className="feedback-form__intro">{t('settings.about.feedback.formDescription')}</p>
      <div className="feedback-form__prompt">{t('settings.about.feedback.ratingPrompt')}</div>
      <div className="feedback-rating" role="radiogroup" aria-label={t('settings.about.feedback.ratingPrompt')}>
        {[1, 2, 3, 4, 5].map((value) => (
          <button
            key={value}
            type="button"
            role="radio"
            aria-checked={rating === value}
            aria-label={t('settings.about.feedback.starLabel', { count: value })}
            className={rating >= value ? 'feedback-rating__star feedback-rating__star--active' : 'feedback-rating__star'}
            onClick={() => setRating(value)}
          >
            ★
          </button>
        ))}
      </div>
      <label className="feedback-form__label" htmlFor="feedback-comment">
        {t('settings.about.feedback.commentLabel')}
      </label>
      <textarea
        id="feedback-comment"
        className="input feedback-form__comment"
        rows={5}
        maxLength={COMMENT_LIMIT}
        value={comment}
        placeholder={t('settings.about.feedback.commentPlaceholder')}
        onChange={(event) => setComment(event.target.value.slice(0, COMMENT_LIMIT))}
      />
      <div className="feedback-form__counter">{t('settings.about.feedback.counter', { count: comment.length })}</div>
    </Modal>
  );
}

export interface AboutTabProps {
  addToast: AddToast;
  feedback: FeedbackStatus | null;
  onFeedbackSent: () => void;
  feedbackOpenRequested: boolean;
  onFeedbackOpened: () => void;
}

export function AboutTab({ addToast, feedback, onFeedbackSent, feedbackOpenRequested, onFeedbackOpened }: AboutTabProps) {
  const { t } = useTranslation();
  const [formOpen, setFormOpen] = useState(false);
  const canSubmit = feedback?.canSubmit === true;

  // A reminder may ask for the form; it opens once sending is allowed.
  useEffect(() => {
    if (feedbackOpenRequested && canSubmit) {
      setFormOpen(true);
      onFeedbackOpened();
    }
  }, [feedbackOpenRequested, canSubmit, onFeedbackOpened]);

  const joinDiscord = async () => {
    try {
      await window.api.openExternal(LINKS.discordInvite);
      if ((await window.api.setSetting('engagementReminderDiscordClickedAt', new Date().toISOString())) !== true) throw new Error('not stored');
    } catch {
      addToast('error', t('toast.genericError'));
    }
  };

  return (
    <>
      <SettingsSection title={t('settings.about.title')}>
        <div className="about-app">
          <img className="about-app__logo" src={logoUrl} alt="" draggable={false} />
          <div className="about-app__text">
            <div className="about-app__name">{t('app.name')}</div>
            <div className="about-app__version">{t('settings.about.version', { version: APP_VERSION })}</div>
            <p className="about-app__description">{t('settings.about.description')}</p>
          </div>
          <a className="btn btn--secondary btn--sm about-app__changelog" href={LINKS.changelog} target="_blank" rel="noreferrer noopener">
            {t('settings.about.changelog')}
            <Icon name="externalLink" size={13} />
          </a>
        </div>
      </SettingsSection>

      <SettingsSection title={t('settings.about.community')}>
        {canSubmit ? (
          <LinkRow
            icon="message"
            title={t('settings.about.feedback.title')}
            description={t('settings.about.feedback.description')}
            action={
              <button type="button" className="about-link-row__action" onClick={() => setFormOpen(true)}>
                {t('settings.about.feedback.openButton')}
              </button>
            }
          />
        ) : null}
        <LinkRow
          icon="message"
          iconClass="about-link-row__icon--discord"
          title={t('settings.about.discord')}
          description={t('settings.about.discordDesc')}
          action={
            <button type="button" className="about-link-row__action" onClick={() => void joinDiscord()}>
              {t('settings.about.joinDiscord')}
              <Icon name="externalLink" size={13} />
            </button>
          }
        />
        <LinkRow
          icon="heart"
          iconClass="about-link-row__icon--kofi"
          title={t('settings.about.kofi')}
          description={t('settings.about.kofiDesc')}
          action={<ExternalLink href={LINKS.donate}>{t('settings.about.supportButton')}</ExternalLink>}
        />
      </SettingsSection>

      <SettingsSection title={t('settings.about.legal')}>
        <LinkRow
          icon="shield"
          title={t('settings.about.privacyPolicy')}
          description={t('settings.about.privacyPolicyDesc')}
          action={<ExternalLink href={LINKS.privacyPolicy}>{t('settings.about.read')}</ExternalLink>}
        />
        <LinkRow
          icon="file"
          title={t('settings.about.terms')}
          description={t('settings.about.termsDesc')}
          action={<ExternalLink href={LINKS.terms}>{t('settings.about.read')}</ExternalLink>}
        />
      </SettingsSection>

      {formOpen ? <FeedbackForm addToast={addToast} onClose={() => setFormOpen(false)} onSent={onFeedbackSent} /> : null}
    </>
  );
}
