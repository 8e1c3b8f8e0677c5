import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { BulkActionBar, ConfirmDialog, EmptyState, MinecraftText, Modal, SearchBar, SelectDropdown } from '../src/components';
import { openModalCount } from '../src/components/modalStack';
import '../src/i18n';
import { addToast, clearToasts, useToasts } from '../src/stores/toasts';

afterEach(() => clearToasts());

const escape = () => fireEvent.keyDown(document, { key: 'Escape' });

describe('modal dialogs', () => {
  function Nested({ innerBusy = false }: { innerBusy?: boolean }) {
    const [outer, setOuter] = useState(true);
    const [inner, setInner] = useState(true);
    return (
      <>
        <Modal isOpen={outer} title="Outer" onClose={() => setOuter(false)}>
          outer body
        </Modal>
        <Modal isOpen={inner} title="Inner" busy={innerBusy} onClose={() => setInner(false)}>
          inner body
        </Modal>
      </>
    );
  }

  it('closes one dialog per Escape, innermost first', () => {
    render(<Nested />);
    expect(screen.getAllByRole('dialog')).toHaveLength(2);
    escape();
    expect(screen.queryByText('inner body')).toBeNull();
    expect(screen.getByText('outer body')).toBeInTheDocument();
    escape();
    expect(screen.queryAllByRole('dialog')).toHaveLength(0);
    expect(openModalCount()).toBe(0);
  });

  it('keeps a busy dialog open, and the dialogs under it', () => {
    render(<Nested innerBusy />);
    escape();
    expect(screen.getAllByRole('dialog')).toHaveLength(2);
    fireEvent.click(document.querySelectorAll('.modal-overlay')[1]);
    expect(screen.getAllByRole('dialog')).toHaveLength(2);
  });

  it('closes on a click beside the dialog, not inside it', () => {
    const onClose = vi.fn();
    render(
      <Modal title="Title" onClose={onClose}>
        body
      </Modal>,
    );
    fireEvent.click(screen.getByText('body'));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(document.querySelector('.modal-overlay')!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('ignores Escape and backdrop when told to', () => {
    const onClose = vi.fn();
    render(
      <Modal title="Title" disableEscape disableBackdropClose onClose={onClose}>
        body
      </Modal>,
    );
    escape();
    fireEvent.click(document.querySelector('.modal-overlay')!);
    expect(onClose).not.toHaveBeenCalled();
  });

  it('confirm dialog: cancel, optional third button, confirm; all disabled while busy', () => {
    const handlers = { onConfirm: vi.fn(), onCancel: vi.fn(), onTertiary: vi.fn() };
    const { rerender } = render(
      <ConfirmDialog title="Remove?" body="Gone for good" confirmLabel="Remove" tertiaryLabel="Keep files" {...handlers} />,
    );
    const buttons = () => screen.getAllByRole('button');
    expect(buttons().map((b) => [b.textContent, b.className])).toEqual([
      ['Cancel', 'btn btn--secondary'],
      ['Keep files', 'btn btn--secondary'],
      ['Remove', 'btn btn--danger'],
    ]);
    fireEvent.click(screen.getByText('Remove'));
    expect(handlers.onConfirm).toHaveBeenCalled();
    escape();
    expect(handlers.onCancel).toHaveBeenCalled();

    rerender(<ConfirmDialog title="Remove?" body="x" confirmLabel="Remove" tertiaryLabel="Keep files" busy onConfirm={handlers.onConfirm} onCancel={handlers.onCancel} />);
    expect(buttons().map((b) => b.textContent)).toEqual(['Cancel', 'Remove']);
    expect(buttons().every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
  });
});

describe('bulk action bar', () => {
  it('counts the selection and disables actions on an empty one', () => {
    const props = { onSelectAll: vi.fn(), onExport: vi.fn(), onDelete: vi.fn(), onCancel: vi.fn() };
    const { rerender } = render(<BulkActionBar totalSelected={0} allOnPageSelected={false} {...props} />);
    expect(screen.getByText('None selected')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Export' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Delete' })).toBeDisabled();

    rerender(<BulkActionBar totalSelected={3} allOnPageSelected {...props} />);
    expect(screen.getByText('3 selected')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Export (3)' }));
    fireEvent.click(screen.getByRole('button', { name: 'Deselect All' }));
    expect(props.onExport).toHaveBeenCalled();
    expect(props.onSelectAll).toHaveBeenCalled();

    rerender(<BulkActionBar totalSelected={3} allOnPageSelected busy {...props} />);
    expect(screen.getByRole('button', { name: 'Delete (3)' })).toBeDisabled();
  });
});

describe('form controls', () => {
  it('search field reports edits and clears', () => {
    const onChange = vi.fn();
    const { rerender } = render(<SearchBar value="" onChange={onChange} clearLabel="Clear search" />);
    expect(screen.queryByRole('button', { name: 'Clear search' })).toBeNull();
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'sto' } });
    expect(onChange).toHaveBeenLastCalledWith('sto');
    rerender(<SearchBar value="sto" onChange={onChange} clearLabel="Clear search" />);
    fireEvent.click(screen.getByRole('button', { name: 'Clear search' }));
    expect(onChange).toHaveBeenLastCalledWith('');
  });

  it('drop-down selects an option and closes; Escape there leaves the dialog open', () => {
    const onChange = vi.fn();
    const onClose = vi.fn();
    render(
      <Modal title="Sort" onClose={onClose}>
        <SelectDropdown
          value="name"
          prefix="Sort"
          onChange={onChange}
          options={[
            { value: 'name', label: 'Name' },
            { value: 'size', label: 'Size' },
          ]}
        />
      </Modal>,
    );
    const trigger = screen.getByRole('button', { name: /Sort/ });
    expect(trigger).toHaveTextContent('Sort: Name');
    fireEvent.click(trigger);
    expect(screen.getByRole('option', { name: 'Name' })).toHaveAttribute('aria-selected', 'true');
    escape();
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();

    fireEvent.click(trigger);
    fireEvent.click(screen.getByRole('option', { name: 'Size' }));
    expect(onChange).toHaveBeenCalledWith('size');
    expect(screen.queryByRole('listbox')).toBeNull();

    fireEvent.click(trigger);
    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole('listbox')).toBeNull();
  });
});

describe('texts and notifications', () => {
  it('draws § codes as coloured, styled runs', () => {
    const { container } = render(<MinecraftText text="§cRed §l§nLoud§r calm" className="addon-card__name" />);
    const parts = [...container.querySelectorAll<HTMLElement>('.minecraft-text__part')];
    expect(container.firstElementChild).toHaveClass('minecraft-text', 'addon-card__name');
    expect(parts.map((p) => p.textContent)).toEqual(['Red ', 'Loud', ' calm']);
    expect(parts[0].style.color).toBe('rgb(255, 85, 85)');
    expect(parts[1].style.fontWeight).toBe('700');
    expect(parts[1].style.textDecorationLine).toBe('underline');
    expect(parts[2].getAttribute('style')).toBeNull();
  });

  it('empty state shows its parts and a generic picture for an unknown type', () => {
    render(<EmptyState type="mystery" title="Nothing here" description="Install something" action={<button>Install</button>} />);
    expect(screen.getByRole('heading', { level: 3, name: 'Nothing here' })).toBeInTheDocument();
    expect(screen.getByText('Install something')).toBeInTheDocument();
    expect(document.querySelector('.custom-empty-state__icon-wrapper--pixel svg rect')).not.toBeNull();
  });

  it('a notification disappears after 4 s and tells the companion', () => {
    vi.useFakeTimers();
    const signals: unknown[] = [];
    const listener = (event: Event) => signals.push((event as CustomEvent).detail);
    window.addEventListener('ember:signal', listener);
    function List() {
      return <>{useToasts().map((t) => <p key={t.id}>{t.message}</p>)}</>;
    }
    render(<List />);
    act(() => void addToast('success', 'Installed'));
    expect(screen.getByText('Installed')).toBeInTheDocument();
    expect(signals).toEqual([{ kind: 'toast', tone: 'success' }]);
    act(() => vi.advanceTimersByTime(4000));
    expect(screen.queryByText('Installed')).toBeNull();
    window.removeEventListener('ember:signal', listener);
    vi.useRealTimers();
  });
});
