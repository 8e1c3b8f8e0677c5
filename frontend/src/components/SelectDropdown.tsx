import { useEffect, useRef, useState, type ReactNode } from 'react';

import { Icon } from './Icon';

export interface SelectOption<V extends string | number = string> {
  value: V;
  label: ReactNode;
}

export interface SelectGroup<V extends string | number = string> {
  label: ReactNode;
  options: SelectOption<V>[];
}

export interface SelectDropdownProps<V extends string | number = string> {
  value: V;
  options?: SelectOption<V>[];
  groups?: SelectGroup<V>[];
  onChange: (value: V) => void;
  prefix?: ReactNode;
  leadingIcon?: ReactNode;
  menuAlign?: 'left' | 'right';
  width?: number | string;
  disabled?: boolean;
  ariaLabel?: string;
  className?: string;
  triggerClassName?: string;
  menuClassName?: string;
  itemClassName?: string;
  renderValue?: (option: SelectOption<V> | undefined) => ReactNode;
  renderOption?: (option: SelectOption<V>, isActive: boolean) => ReactNode;
}

const cx = (...names: Array<string | false | undefined>) => names.filter(Boolean).join(' ');

export function SelectDropdown<V extends string | number = string>({
  value,
  options = [],
  groups,
  onChange,
  prefix,
  leadingIcon,
  menuAlign = 'left',
  width = '240px',
  disabled = false,
  ariaLabel,
  className,
  triggerClassName,
  menuClassName,
  itemClassName,
  renderValue,
  renderOption,
}: SelectDropdownProps<V>) {
  const [open, setOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const all = groups ? groups.flatMap((group) => group.options) : options;
  const selected = all.find((option) => option.value === value);

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        // Closing the menu must not also close a dialog around it.
        event.stopPropagation();
        setOpen(false);
      }
    };
    document.addEventListener('pointerdown', onPointerDown);
    document.addEventListener('keydown', onKeyDown, true);
    return () => {
      document.removeEventListener('pointerdown', onPointerDown);
      document.removeEventListener('keydown', onKeyDown, true);
    };
  }, [open]);

  useEffect(() => {
    if (disabled) setOpen(false);
  }, [disabled]);

  const choose = (option: SelectOption<V>) => {
    setOpen(false);
    if (option.value !== value) onChange(option.value);
  };

  const item = (option: SelectOption<V>, grouped: boolean) => {
    const active = option.value === value;
    return (
      <button
        key={String(option.value)}
        type="button"
        role="option"
        aria-selected={active}
        className={cx('select-dropdown__item', active && 'select-dropdown__item--active', itemClassName)}
        onClick={() => choose(option)}
      >
        {renderOption ? (
          renderOption(option, active)
        ) : grouped ? (
          <>
            <span className="select-dropdown__check">{active ? <Icon name="check" size={12} /> : null}</span>
            <span>{option.label}</span>
          </>
        ) : (
          <>
            <span>{option.label}</span>
            {active ? <Icon name="check" size={12} className="select-dropdown__check" /> : null}
          </>
        )}
      </button>
    );
  };

  return (
    <div ref={rootRef} className={cx('select-dropdown', disabled && 'select-dropdown--disabled', className)} style={{ width }}>
      <button
        type="button"
        className={cx('select-dropdown__trigger', open && 'select-dropdown__trigger--open', triggerClassName)}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-label={ariaLabel}
        disabled={disabled}
        onClick={() => setOpen((was) => !was)}
      >
        {leadingIcon}
        <span className="select-dropdown__trigger-content">
          {prefix ? <span className="select-dropdown__prefix">{prefix}: </span> : null}
          {renderValue ? renderValue(selected) : <span className="select-dropdown__label">{selected?.label}</span>}
        </span>
        <Icon name="chevronDown" size={14} className={cx('select-dropdown__chevron', open && 'select-dropdown__chevron--open')} />
      </button>
      {open ? (
        <div className={cx('select-dropdown__menu', menuAlign === 'right' && 'select-dropdown__menu--right', menuClassName)} role="listbox">
          {groups ? (
            groups.map((group, index) => (
              <div key={index} className="select-dropdown__group">
                <div className="select-dropdown__group-label">{group.label}</div>
                {group.options.map((option) => item(option, true))}
              </div>
            ))
          ) : (
            <div className="select-dropdown__options">{options.map((option) => item(option, false))}</div>
          )}
        </div>
      ) : null}
    </div>
  );
}
