import { useTranslation } from 'react-i18next';

import { removeToast, TOAST_TIMEOUT_MS, useToasts } from '../stores/toasts';
import { Icon } from './Icon';

export function ToastStack() {
  const toasts = useToasts();
  const { t } = useTranslation();
  return (
    <div className="toast-container" aria-live="polite">
      {toasts.map((toast) => (
        <div key={toast.id} className={`toast toast--${toast.type}`} role={toast.type === 'error' ? 'alert' : 'status'}>
          <span className="toast__icon">
            <Icon name={toast.type} size={16} />
          </span>
          <div className="toast__message">{toast.message}</div>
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
