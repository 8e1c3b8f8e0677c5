// Open dialogs, innermost last: only the innermost one answers Escape.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';

const stack: string[] = [];

export function pushModal(id: string): void {
  stack.push(id);
}

export function removeModal(id: string): void {
  const index = stack.lastIndexOf(id);
  if (index >= 0) stack.splice(index, 1);
}

export function isTopModal(id: string): boolean {
  return stack.length > 0 && stack[stack.length - 1] === id;
}

export function openModalCount(): number {
  return stack.length;
}

// A side panel closes on Escape when no dialog is open over it (the dialog answers first).
export function usePanelEscape(onClose: () => void): void {
  const latest = useRef(onClose);
  latest.current = onClose;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented || stack.length > 0) return;
      latest.current();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, []);
}

// The page's main heading takes the focus where nothing better is left, so that the next Tab goes
// on from the page rather than from the window's title bar.
export function focusMainHeading(): void {
  const heading = document.querySelector<HTMLElement>('main h1') ?? document.querySelector<HTMLElement>('h1');
  if (!heading) return;
  if (!heading.hasAttribute('tabindex')) heading.setAttribute('tabindex', '-1');
  heading.focus();
}

// A side panel that goes while it holds the focus (Escape, its close button, a click beside it)
// gives it back to the control that opened it, or to the page's main heading when that control is
// gone; never to the page's body.
export function usePanelFocusReturn(panel: RefObject<HTMLElement | null>): void {
  const [opener] = useState(() => (typeof document === 'undefined' ? null : (document.activeElement as HTMLElement | null)));
  useLayoutEffect(() => {
    const root = panel.current;
    return () => {
      const active = document.activeElement;
      const lost = !active || active === document.body || (root?.contains(active) ?? false);
      if (!lost) return;
      if (opener && opener !== document.body && opener.isConnected && !root?.contains(opener)) opener.focus();
      else focusMainHeading();
    };
  }, [panel, opener]);
}

const FOCUSABLE = [
  'button:not(:disabled)',
  'a[href]',
  'input:not(:disabled):not([type=hidden])',
  'select:not(:disabled)',
  'textarea:not(:disabled)',
  '[tabindex]:not([tabindex="-1"])',
  '[contenteditable=true]',
].join(',');

function focusables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => element.getClientRects().length > 0 && !element.closest('[inert]'));
}

// A dialog takes the keyboard while it is the innermost one: focus moves into it when it opens
// (an element marked data-autofocus, else its first control, unless a control of it already has
// focus), Tab and Shift+Tab go round inside it, and focus goes back to what opened it when it closes.
export function useDialogFocus(dialog: RefObject<HTMLElement | null>, id: string): void {
  // Taken while rendering, before the dialog's own controls can take focus.
  const [opener] = useState(() => (typeof document === 'undefined' ? null : (document.activeElement as HTMLElement | null)));
  useLayoutEffect(() => {
    const root = dialog.current;
    if (!root) return;
    // A control that focuses itself (a name field) does so in its own effect, after this one.
    const timer = setTimeout(() => {
      if (root.contains(document.activeElement)) return;
      const first = root.querySelector<HTMLElement>('[data-autofocus]') ?? focusables(root)[0] ?? root;
      first.focus();
    });
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Tab' || !isTopModal(id)) return;
      const items = focusables(root);
      if (items.length === 0) {
        event.preventDefault();
        root.focus();
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const active = document.activeElement;
      if (!root.contains(active)) {
        event.preventDefault();
        (event.shiftKey ? last : first).focus();
      } else if (event.shiftKey && (active === first || active === root)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && active === last) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      clearTimeout(timer);
      document.removeEventListener('keydown', onKeyDown);
      const active = document.activeElement;
      const lost = !active || active === document.body || root.contains(active);
      if (lost && opener && opener !== document.body && opener.isConnected) opener.focus();
    };
  }, [dialog, id, opener]);
}
