import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { localizeServiceText } from '../lib/errors';
import { removeToast, TOAST_TIMEOUT_MS, useToasts } from '../stores/toasts';
import { Icon } from './Icon';

// Space kept between an action bar and the lowest notification.
const BAR_GAP_PX = 12;

// Notifications stack above any action bar along the bottom of the window (the unsaved-changes bar,
// a selection's actions) so that they never cover its buttons. The offset from the window's bottom,
// or null when no bar is there.
function useActionBarClearance(active: boolean): number | null {
  const [bottom, setBottom] = useState<number | null>(null);
  useEffect(() => {
    if (!active) {
      setBottom(null);
      return;
    }
    let frame = 0;
    const measure = () => {
      frame = 0;
      let top = Infinity;
      for (const bar of document.querySelectorAll<HTMLElement>('[data-action-bar]')) {
        const box = bar.getBoundingClientRect();
        if (box.height > 0 && box.bottom > window.innerHeight / 2 && box.top < window.innerHeight) top = Math.min(top, box.top);
      }
      const next = top === Infinity ? null : Math.round(window.innerHeight - top + BAR_GAP_PX);
      setBottom((current) => (current === next ? current : next));
    };
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(measure);
    };
    measure();
    const observer = new MutationObserver(schedule);
    observer.observe(document.body, { childList: true, subtree: true });
    window.addEventListener('resize', schedule);
    document.addEventListener('scroll', schedule, true);
    return () => {
      if (frame) cancelAnimationFrame(frame);
      observer.disconnect();
      window.removeEventListener('resize', schedule);
      document.removeEventListener('scroll', schedule, true);
    };
  }, [active]);
  return bottom;
}

export function ToastStack() {
  const toasts = useToasts();
  const { t } = useTranslation();
  const bottom = useActionBarClearance(toasts.length > 0);
  return (
    <div className="toast-container" aria-live="polite" style={bottom !== null ? { bottom } : undefined}>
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
