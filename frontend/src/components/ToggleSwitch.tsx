import type { ChangeEvent, ReactNode } from 'react';

export interface ToggleSwitchProps {
  checked: boolean;
  onChange: (event: ChangeEvent<HTMLInputElement>) => void;
  disabled?: boolean;
  title?: string;
  className?: string;
  label?: ReactNode;
}

export function ToggleSwitch({ checked, onChange, disabled = false, title, className, label }: ToggleSwitchProps) {
  return (
    <label className={className ? `toggle-switch ${className}` : 'toggle-switch'} title={title}>
      <input type="checkbox" className="toggle-switch__input" checked={checked} onChange={onChange} disabled={disabled} />
      {label ? <span className="toggle-switch__label">{label}</span> : null}
      <span className="toggle-switch__track">
        <span className="toggle-switch__thumb" />
      </span>
    </label>
  );
}
