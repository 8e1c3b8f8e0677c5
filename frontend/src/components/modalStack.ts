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
export function focusMainHeading(): boolean {
  // The shown page's: a page kept alive in the background keeps its heading hidden.
  const shown = (selector: string) => [...document.querySelectorAll<HTMLElement>(selector)].find((element) => element.getClientRects().length > 0);
  const heading = shown('main h1') ?? shown('h1');
  if (!heading) return false;
  if (!heading.hasAttribute('tabindex')) heading.setAttribute('tabindex', '-1');
  heading.focus();
  return document.activeElement === heading;
}

// Where the focus was: an element and the elements around it, so that the focus can go back to
// it, or, when it is gone (a form that a sent message replaced), to the nearest part of the page
// around it that is still there; never to the page's body.
export interface FocusPlace {
  element: HTMLElement | null;
  around: HTMLElement[];
}

export function focusPlace(element: Element | null = typeof document === 'undefined' ? null : document.activeElement): FocusPlace {
  const start = element instanceof HTMLElement && element !== document.body ? element : null;
  const around: HTMLElement[] = [];
  for (let at = start?.parentElement ?? null; at && at !== document.body; at = at.parentElement) around.push(at);
  return { element: start, around };
}

// Gives the focus back to the place, leaving out what lies inside `except` (the closing dialog).
export function returnFocus(place: FocusPlace, except?: Element | null): void {
  const usable = (element: HTMLElement) => element.isConnected && !except?.contains(element) && !element.closest('[inert], [hidden]');
  if (place.element && usable(place.element)) {
    place.element.focus();
    if (document.activeElement === place.element) return;
  }
  const near = place.around.find(usable);
  if (near && near.tagName !== 'HTML') {
    if (!near.hasAttribute('tabindex')) near.setAttribute('tabindex', '-1');
    near.focus({ preventScroll: true });
    if (document.activeElement === near) return;
  }
  focusMainHeading();
}

// A side panel that goes while it holds the focus (Escape, its close button, a click beside it)
// gives it back to the control that opened it, or to what is left around that control; never to
// the page's body.
export function usePanelFocusReturn(panel: RefObject<HTMLElement | null>): void {
  const [opener] = useState(() => focusPlace());
  useLayoutEffect(() => {
    const root = panel.current;
    return () => {
      const active = document.activeElement;
      const lost = !active || active === document.body || (root?.contains(active) ?? false);
      if (lost) returnFocus(opener, root);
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
  const [opener] = useState(() => focusPlace());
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
      if (lost) returnFocus(opener, root);
    };
  }, [dialog, id, opener]);
}

// Controls disabled while an action runs drop the focus to the page's body: once the action is
// over the focus goes back to where it was when it started (the field a wrong password was typed
// into), unless the user has put it somewhere else meanwhile.
export function useFocusKeptThroughBusy(busy: boolean): void {
  const wasBusy = useRef(false);
  const place = useRef<FocusPlace | null>(null);
  // Taken while rendering the busy state, before the controls are disabled.
  if (busy && !wasBusy.current && typeof document !== 'undefined') place.current = focusPlace();
  wasBusy.current = busy;
  useLayoutEffect(() => {
    if (busy || !place.current) return;
    const kept = place.current;
    place.current = null;
    const active = document.activeElement;
    if (!active || active === document.body) returnFocus(kept);
  }, [busy]);
}

// A part of the page that goes while it holds the focus (a row hidden once its action is done)
// leaves the focus with what is left around it, not on the page's body.
export function useFocusStaysWhenGone(part: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const root = part.current;
    return () => {
      if (!root || !root.contains(document.activeElement)) return;
      const place = focusPlace(root);
      // Once the part is out of the page.
      queueMicrotask(() => {
        const active = document.activeElement;
        if (!active || active === document.body) returnFocus({ element: null, around: [root, ...place.around] });
      });
    };
  }, [part]);
}
