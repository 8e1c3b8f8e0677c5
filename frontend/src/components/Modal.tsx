import { useEffect, useId, useRef, type CSSProperties, type MouseEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

import { isTopModal, pushModal, removeModal, useDialogFocus } from './modalStack';

export interface ModalProps {
  isOpen?: boolean;
  title?: ReactNode;
  children?: ReactNode;
  actions?: ReactNode;
  width?: number | string;
  busy?: boolean;
  dialogClassName?: string;
  bodyClassName?: string;
  titleStyle?: CSSProperties;
  actionsStyle?: CSSProperties;
  overlayZIndex?: number;
  overlayStyle?: CSSProperties;
  dialogStyle?: CSSProperties;
  bodyStyle?: CSSProperties;
  disableBackdropClose?: boolean;
  disableEscape?: boolean;
  onClose?: () => void;
}

export function Modal({ isOpen = true, ...props }: ModalProps) {
  return isOpen ? <OpenModal {...props} /> : null;
}

function OpenModal({
  title,
  children,
  actions,
  width,
  busy = false,
  dialogClassName,
  bodyClassName,
  titleStyle,
  actionsStyle,
  overlayZIndex,
  overlayStyle,
  dialogStyle,
  bodyStyle,
  disableBackdropClose = false,
  disableEscape = false,
  onClose,
}: Omit<ModalProps, 'isOpen'>) {
  const id = useId();
  const titleId = `${id}-title`;
  // The latest props, read by the one Escape listener registered for the modal's lifetime.
  const latest = useRef({ busy, disableEscape, onClose });
  latest.current = { busy, disableEscape, onClose };
  const dialogRef = useRef<HTMLDivElement>(null);
  useDialogFocus(dialogRef, id);

  useEffect(() => {
    pushModal(id);
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || !isTopModal(id)) return;
      const { busy: isBusy, disableEscape: noEscape, onClose: close } = latest.current;
      if (isBusy || noEscape || !close) return;
      event.preventDefault();
      close();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      removeModal(id);
    };
  }, [id]);

  const onOverlayClick = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (busy || disableBackdropClose) return;
    onClose?.();
  };

  return createPortal(
    <div className="modal-overlay" style={{ ...overlayStyle, zIndex: overlayZIndex ?? overlayStyle?.zIndex }} onClick={onOverlayClick}>
      <div
        ref={dialogRef}
        className={dialogClassName ? `modal ${dialogClassName}` : 'modal'}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-labelledby={title ? titleId : undefined}
        style={{ ...dialogStyle, width: width ?? dialogStyle?.width }}
      >
        {title ? (
          <h2 className="modal__title" id={titleId} style={titleStyle}>
            {title}
          </h2>
        ) : null}
        <div className={bodyClassName ? `modal__body ${bodyClassName}` : 'modal__body'} style={bodyStyle}>
          {children}
        </div>
        {actions ? (
          <div className="modal__actions" style={actionsStyle}>
            {actions}
          </div>
        ) : null}
      </div>
    </div>,
    document.body,
  );
}
