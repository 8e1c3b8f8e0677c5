import { useEffect, useRef, useState, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';

import { localizeServiceText } from '../lib/errors';
import { removeToast, TOAST_TIMEOUT_MS, useToasts } from '../stores/toasts';
import { Icon } from './Icon';
import { intersects, placeStack, type Box, type Shift } from './toastPlacement';

// What the user may want to click or type in.
const CONTROLS = [
  'button',
  'a[href]',
  'input:not([type=hidden])',
  'select',
  'textarea',
  'summary',
  'label:has(input)',
  '[role=button]',
  '[role=link]',
  '[role=tab]',
  '[role=switch]',
  '[role=checkbox]',
  '[role=radio]',
  '[role=slider]',
  '[role=menuitem]',
  '[role=option]',
  '[contenteditable=true]',
].join(',');

// Space kept free around a control, and between an action bar and the lowest notification.
const CONTROL_MARGIN_PX = 4;
const BAR_GAP_PX = 12;

function boxOf(rect: DOMRect, grow = 0): Box {
  return { left: rect.left - grow, top: rect.top - grow, right: rect.right + grow, bottom: rect.bottom + grow };
}

// Whether a click at the control's visible middle reaches it (not a dialog's backdrop, a panel or a
// scrolled-away part over it); the notifications and the companion do not count.
function reachable(control: Element, rect: DOMRect, stack: Element): boolean {
  const x = Math.min(Math.max(rect.left + rect.width / 2, 0), window.innerWidth - 1);
  const y = Math.min(Math.max(rect.top + rect.height / 2, 0), window.innerHeight - 1);
  for (const hit of document.elementsFromPoint(x, y)) {
    if (stack.contains(hit) || hit.closest('.ember-layer')) continue;
    return control === hit || control.contains(hit) || hit.contains(control);
  }
  return false;
}

// The controls a notification could cover, with a lazy check of whether each one is reachable.
function pageControls(stack: Element): (box: Box) => number {
  const controls: Array<{ element: Element; rect: DOMRect; box: Box; reach?: boolean }> = [];
  for (const element of document.querySelectorAll(CONTROLS)) {
    if (stack.contains(element) || element.closest('.ember-layer')) continue;
    const rect = element.getBoundingClientRect();
    // Hidden inputs of custom switches are counted through their label.
    if (rect.width <= 2 || rect.height <= 2) continue;
    if (rect.bottom <= 0 || rect.right <= 0 || rect.top >= window.innerHeight || rect.left >= window.innerWidth) continue;
    controls.push({ element, rect, box: boxOf(rect, CONTROL_MARGIN_PX) });
  }
  // An action bar along the window's edge keeps its whole width free.
  for (const bar of document.querySelectorAll('[data-action-bar]')) {
    const rect = bar.getBoundingClientRect();
    if (rect.height > 0) controls.push({ element: bar, rect, box: boxOf(rect, BAR_GAP_PX), reach: true });
  }
  return (box) => {
    let count = 0;
    for (const control of controls) {
      if (!intersects(box, control.box)) continue;
      control.reach ??= reachable(control.element, control.rect, stack);
      if (control.reach) count += 1;
    }
    return count;
  };
}

// Keeps the stack off the page's controls: measured again whenever the page or the stack changes.
function useClearSpot(stackRef: RefObject<HTMLDivElement | null>, count: number): Shift {
  const [shift, setShift] = useState<Shift>({ dx: 0, dy: 0 });
  const current = useRef(shift);
  current.current = shift;
  useEffect(() => {
    const stack = stackRef.current;
    if (!stack || count === 0) {
      setShift((old) => (old.dx === 0 && old.dy === 0 ? old : { dx: 0, dy: 0 }));
      return;
    }
    let frame = 0;
    const measure = () => {
      frame = 0;
      const { dx, dy } = current.current;
      // Boxes at the home corner: the stack is drawn moved by the current shift.
      const toasts = [...stack.querySelectorAll('.toast')].map((toast) => {
        const box = boxOf(toast.getBoundingClientRect());
        return { left: box.left + dx, right: box.right + dx, top: box.top + dy, bottom: box.bottom + dy };
      });
      const titleBar = document.querySelector('.titlebar')?.getBoundingClientRect();
      const area = { left: 8, top: (titleBar?.bottom ?? 0) + 8, right: window.innerWidth, bottom: window.innerHeight };
      const next = placeStack({ toasts, area, blocked: pageControls(stack) });
      if (next.dx !== current.current.dx || next.dy !== current.current.dy) setShift(next);
    };
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(measure);
    };
    measure();
    const observer = new MutationObserver((records) => {
      if (records.some((record) => !stack.contains(record.target) && !(record.target as Element).closest?.('.ember-layer'))) schedule();
    });
    observer.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['class', 'hidden', 'open'] });
    const resize = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(schedule);
    resize?.observe(stack);
    window.addEventListener('resize', schedule);
    document.addEventListener('scroll', schedule, true);
    // Panels and dialogs slide in without changing the page's elements.
    document.addEventListener('transitionend', schedule, true);
    document.addEventListener('animationend', schedule, true);
    return () => {
      if (frame) cancelAnimationFrame(frame);
      observer.disconnect();
      resize?.disconnect();
      window.removeEventListener('resize', schedule);
      document.removeEventListener('scroll', schedule, true);
      document.removeEventListener('transitionend', schedule, true);
      document.removeEventListener('animationend', schedule, true);
    };
  }, [stackRef, count]);
  return shift;
}

export function ToastStack() {
  const toasts = useToasts();
  const { t } = useTranslation();
  const stackRef = useRef<HTMLDivElement>(null);
  const { dx, dy } = useClearSpot(stackRef, toasts.length);
  return (
    <div ref={stackRef} className="toast-container" aria-live="polite" style={dx || dy ? { transform: `translate(${-dx}px, ${-dy}px)` } : undefined}>
      {toasts.map((toast) => (
        <div key={toast.id} className={`toast toast--${toast.type}`} role={toast.type === 'error' ? 'alert' : 'status'}>
          <span className="toast__icon">
            <Icon name={toast.type} size={16} />
          </span>
          <div className="toast__message">{typeof toast.message === 'string' ? localizeServiceText(toast.message, t) : toast.message}</div>
          <button
            type="button"
            className="toast__close"
            aria-label={t('toast.dismiss', 'Dismiss notification')}
            onClick={() => removeToast(toast.id)}
          >
            <Icon name="x" size={14} />
          </button>
          <span className="toast__progress" style={{ animationDuration: `${toast.timeoutMs ?? TOAST_TIMEOUT_MS}ms` }} />
        </div>
      ))}
    </div>
  );
}
