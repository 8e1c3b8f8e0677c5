// Small pieces both views of the Account page share.
import type { InputHTMLAttributes, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../components/Icon';

const cx = (...names: Array<string | false | null | undefined>) => names.filter(Boolean).join(' ');

export function Spinner({ small = false }: { small?: boolean }) {
  return <span className={cx('account-spinner', small && 'account-spinner--small')} role="status" aria-hidden="true" />;
}

export type LineTone = 'error' | 'success' | 'info' | 'hint';

// A labelled field with its message or hint under it.
export function Field({
  id,
  label,
  line,
  tone = 'hint',
  children,
  className,
}: {
  id: string;
  label: ReactNode;
  line?: ReactNode;
  tone?: LineTone;
  children: ReactNode;
  className?: string;
}) {
  return (
    <div className={cx('account-field', className)}>
      <label className="account-field__label" htmlFor={id}>
        {label}
      </label>
      {children}
      {line ? (
        <p className={`account-field__line account-field__line--${tone}`} id={`${id}-line`}>
          {line}
        </p>
      ) : null}
    </div>
  );
}

export function TextInput({ invalid, ...props }: InputHTMLAttributes<HTMLInputElement> & { invalid?: boolean }) {
  return (
    <input
      type="text"
      {...props}
      className={cx('input account-input', invalid && 'account-input--invalid', props.className)}
      aria-invalid={invalid || undefined}
      aria-describedby={props.id ? `${props.id}-line` : undefined}
    />
  );
}

// A password input with its show/hide button.
export function PasswordInput({
  shown,
  onToggle,
  invalid,
  ...props
}: InputHTMLAttributes<HTMLInputElement> & { shown: boolean; onToggle: () => void; invalid?: boolean }) {
  const { t } = useTranslation();
  return (
    <div className="account-password">
      <TextInput {...props} type={shown ? 'text' : 'password'} invalid={invalid} />
      <button type="button" className="account-password__toggle" onClick={onToggle} aria-pressed={shown}>
        <Icon name={shown ? 'eyeOff' : 'eye'} size={15} />
        <span>{shown ? t('common.hide') : t('common.show')}</span>
      </button>
    </div>
  );
}

// A submit or action button that shows a spinner in place of its label while busy.
export function ActionButton({
  busy,
  children,
  variant = 'primary',
  className,
  ...props
}: React.ButtonHTMLAttributes<HTMLButtonElement> & { busy?: boolean; variant?: 'primary' | 'secondary' | 'ghost' | 'danger' }) {
  return (
    <button type="button" {...props} className={cx('btn', `btn--${variant}`, 'account-btn', className)}>
      {busy ? <Spinner small /> : children}
    </button>
  );
}

// The envelope with a check mark of the two verification notices.
export function MailSentIcon() {
  return (
    <span className="account-mail-icon" aria-hidden="true">
      <Icon name="envelope" size={34} strokeWidth={1.8} />
      <span className="account-mail-icon__check">
        <Icon name="check" size={14} strokeWidth={3} />
      </span>
    </span>
  );
}

export function GoogleLogo({ size = 18 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden="true" focusable="false" className="provider-logo">
      <path fill="#4285F4" d="M22.6 12.2c0-.8-.1-1.5-.2-2.2H12v4.3h6a5.2 5.2 0 0 1-2.2 3.3v2.8h3.6c2.1-1.9 3.2-4.8 3.2-8.2z" />
      <path fill="#34A853" d="M12 23c3 0 5.5-1 7.4-2.7l-3.6-2.8c-1 .7-2.3 1.1-3.8 1.1-2.9 0-5.4-2-6.3-4.6H2v2.9A11 11 0 0 0 12 23z" />
      <path fill="#FBBC05" d="M5.7 14a6.6 6.6 0 0 1 0-4.1V7.1H2a11 11 0 0 0 0 9.9z" />
      <path fill="#EA4335" d="M12 5.4c1.6 0 3.1.6 4.2 1.7l3.2-3.2A11 11 0 0 0 2 7.1l3.7 2.9C6.6 7.4 9.1 5.4 12 5.4z" />
    </svg>
  );
}

export function XboxLogo({ size = 18 }: { size?: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" aria-hidden="true" focusable="false" className="provider-logo">
      <circle cx="12" cy="12" r="10.5" fill="#107C10" />
      <path
        fill="#fff"
        d="M6.3 7.4c1.6 1 3.6 3 5.7 5.7 2.1-2.7 4.1-4.7 5.7-5.7a8.5 8.5 0 0 1 .6 10.8c-.4-2.2-3-5.6-6.3-8.2-3.3 2.6-5.9 6-6.3 8.2a8.5 8.5 0 0 1 .6-10.8zM9 4.3A8.5 8.5 0 0 1 12 3.5a8.5 8.5 0 0 1 3 .8c-1 .2-2 .8-3 1.6-1-.8-2-1.4-3-1.6z"
      />
    </svg>
  );
}

export { cx };
