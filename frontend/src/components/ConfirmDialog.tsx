import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { Modal } from './Modal';

export type ButtonVariant = 'primary' | 'secondary' | 'danger' | 'ghost';

export interface ConfirmDialogProps {
  title: ReactNode;
  body: ReactNode;
  confirmLabel: ReactNode;
  cancelLabel?: ReactNode;
  confirmVariant?: ButtonVariant;
  tertiaryLabel?: ReactNode;
  onTertiary?: () => void;
  tertiaryVariant?: ButtonVariant;
  busy?: boolean;
  width?: number | string;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({
  title,
  body,
  confirmLabel,
  cancelLabel,
  confirmVariant = 'danger',
  tertiaryLabel,
  onTertiary,
  tertiaryVariant = 'secondary',
  busy = false,
  width,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const { t } = useTranslation();
  return (
    <Modal
      title={title}
      width={width}
      busy={busy}
      onClose={onCancel}
      actions={
        <>
          {/* The safe answer has the focus, so a stray Enter never confirms. */}
          <button type="button" className="btn btn--secondary" disabled={busy} onClick={onCancel} data-autofocus="">
            {cancelLabel ?? t('common.cancel')}
          </button>
          {tertiaryLabel && onTertiary ? (
            <button type="button" className={`btn btn--${tertiaryVariant}`} disabled={busy} onClick={onTertiary}>
              {tertiaryLabel}
            </button>
          ) : null}
          <button type="button" className={`btn btn--${confirmVariant}`} disabled={busy} onClick={onConfirm}>
            {confirmLabel}
          </button>
        </>
      }
    >
      {body}
    </Modal>
  );
}
