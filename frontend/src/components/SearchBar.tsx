import type { CSSProperties } from 'react';

import { Icon } from './Icon';

export interface SearchBarProps {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  autoFocus?: boolean;
  style?: CSSProperties;
  size?: 'md' | 'sm';
  type?: string;
  showIcon?: boolean;
  clearLabel?: string;
}

export function SearchBar({
  value,
  onChange,
  placeholder,
  autoFocus = false,
  style,
  size = 'md',
  type = 'text',
  showIcon = true,
  clearLabel,
}: SearchBarProps) {
  return (
    <div className={size === 'sm' ? 'search-bar search-bar--sm' : 'search-bar'} style={{ marginBottom: 0, ...style }}>
      {showIcon ? <Icon name="search" size={size === 'sm' ? 14 : 16} /> : null}
      <input
        type={type}
        value={value}
        placeholder={placeholder}
        autoFocus={autoFocus}
        onChange={(event) => onChange(event.target.value)}
      />
      {value ? (
        <button
          type="button"
          className="btn btn--ghost"
          style={{ padding: 4 }}
          title={clearLabel}
          aria-label={clearLabel}
          onClick={() => onChange('')}
        >
          <Icon name="x" size={14} />
        </button>
      ) : null}
    </div>
  );
}
