// Building blocks of the Settings page's tabs.
import type { ReactNode } from 'react';

const cx = (...names: Array<string | false | null | undefined>) => names.filter(Boolean).join(' ');

export function SettingsSection({ title, description, children, className }: { title: ReactNode; description?: ReactNode; children: ReactNode; className?: string }) {
  return (
    <section className={cx('settings-section', className)}>
      <h2 className="settings-section__title">{title}</h2>
      {description ? <p className="settings-section__description">{description}</p> : null}
      <div className="settings-section__card">{children}</div>
    </section>
  );
}

export function SettingsSubsection({ title, children }: { title: ReactNode; children: ReactNode }) {
  return (
    <div className="settings-subsection">
      <h3 className="settings-subsection__title">{title}</h3>
      {children}
    </div>
  );
}

export interface SettingRowProps {
  label: ReactNode;
  description?: ReactNode;
  error?: ReactNode;
  children?: ReactNode;
  alignStart?: boolean;
  htmlFor?: string;
}

export function SettingRow({ label, description, error, children, alignStart, htmlFor }: SettingRowProps) {
  return (
    <div className={cx('setting-row', alignStart && 'setting-row--align-start')}>
      <div className="setting-row__text">
        {htmlFor ? (
          <label className="setting-row__label" htmlFor={htmlFor}>
            {label}
          </label>
        ) : (
          <div className="setting-row__label">{label}</div>
        )}
        {description ? <div className="setting-row__description">{description}</div> : null}
        {error ? (
          <div className="setting-row__error" role="alert">
            {error}
          </div>
        ) : null}
      </div>
      {children ? <div className="setting-row__value">{children}</div> : null}
    </div>
  );
}

export interface SegmentOption<V extends string | number> {
  value: V;
  label: ReactNode;
  icon?: ReactNode;
}

// A row of buttons of which exactly one is chosen.
export function AppearanceSwitch<V extends string | number>({
  value,
  options,
  onChange,
  ariaLabel,
  disabled,
}: {
  value: V;
  options: ReadonlyArray<SegmentOption<V>>;
  onChange: (value: V) => void;
  ariaLabel: string;
  disabled?: boolean;
}) {
  return (
    <div className="appearance-switch" role="radiogroup" aria-label={ariaLabel}>
      {options.map((option) => {
        const active = option.value === value;
        return (
          <button
            key={String(option.value)}
            type="button"
            role="radio"
            aria-checked={active}
            disabled={disabled}
            className={cx('appearance-switch__btn', active && 'appearance-switch__btn--active')}
            onClick={() => {
              if (!active) onChange(option.value);
            }}
          >
            {option.icon}
            <span>{option.label}</span>
          </button>
        );
      })}
    </div>
  );
}

// Shown where a part of the back end is not in this build.
export function NotAvailable({ title, description }: { title: ReactNode; description: ReactNode }) {
  return (
    <div className="settings-note settings-note--unavailable" role="note">
      <div className="settings-note__title">{title}</div>
      <div className="settings-note__text">{description}</div>
    </div>
  );
}
