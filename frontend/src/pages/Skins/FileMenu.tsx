// The editor's File menu.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../components/Icon';
import type { ShownRecentSkin } from './recent';
import { SkinImage } from './SkinImages';
import type { SkinLibraryEntry } from './types';

export interface FileMenuProps {
  hasDocument: boolean;
  recent: ShownRecentSkin[];
  onNew: () => void;
  onOpenLibrary: () => void;
  onImport: () => void;
  onOpenRecent: (entry: SkinLibraryEntry) => void;
  onSave: () => void;
  onSaveAs: () => void;
  onSavePng: () => void;
  onClose: () => void;
}

function MenuItem({ onClick, children }: { onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" role="menuitem" className="file-menu__item" onClick={onClick}>
      {children}
    </button>
  );
}

// The items of one menu level, in order (not those of a sub-menu inside it).
function itemsOf(list: HTMLElement | null): HTMLElement[] {
  if (!list) return [];
  return [...list.querySelectorAll<HTMLElement>('[role=menuitem]')].filter((item) => item.closest('[role=menu]') === list);
}

// Arrow keys move through a menu level, wrapping; Home and End go to its ends.
function moveFocus(event: KeyboardEvent<HTMLElement>, list: HTMLElement | null): boolean {
  const items = itemsOf(list);
  if (items.length === 0) return false;
  const at = items.indexOf(document.activeElement as HTMLElement);
  const next =
    event.key === 'ArrowDown' ? (at + 1) % items.length
    : event.key === 'ArrowUp' ? (at <= 0 ? items.length - 1 : at - 1)
    : event.key === 'Home' ? 0
    : event.key === 'End' ? items.length - 1
    : -1;
  if (next < 0) return false;
  items[next].focus();
  return true;
}

export function FileMenu(props: FileMenuProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [recentOpen, setRecentOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const recentRef = useRef<HTMLButtonElement>(null);
  const subRef = useRef<HTMLDivElement>(null);
  // Where the focus goes once a level opens: its first or last item.
  const [focusOnOpen, setFocusOnOpen] = useState<'first' | 'last' | null>(null);
  const [focusSubOnOpen, setFocusSubOnOpen] = useState(false);

  useEffect(() => {
    if (!open || !focusOnOpen) return;
    const items = itemsOf(listRef.current);
    (focusOnOpen === 'first' ? items[0] : items[items.length - 1])?.focus();
    setFocusOnOpen(null);
  }, [open, focusOnOpen]);

  useEffect(() => {
    if (!recentOpen || !focusSubOnOpen) return;
    itemsOf(subRef.current)[0]?.focus();
    setFocusSubOnOpen(false);
  }, [recentOpen, focusSubOnOpen]);

  const close = (returnFocus: boolean) => {
    setOpen(false);
    if (returnFocus) triggerRef.current?.focus();
  };

  const onTriggerKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    event.stopPropagation();
    setOpen(true);
    setFocusOnOpen(event.key === 'ArrowDown' ? 'first' : 'last');
  };

  // Keys inside the menu stay with it: the editor's own shortcuts listen on the window.
  const onMenuKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const inSub = subRef.current?.contains(document.activeElement) ?? false;
    if (event.key === 'Escape' || (inSub && event.key === 'ArrowLeft')) {
      event.preventDefault();
      event.stopPropagation();
      if (inSub) {
        setRecentOpen(false);
        recentRef.current?.focus();
      } else {
        close(true);
      }
      return;
    }
    if (event.key === 'Tab') {
      close(false);
      return;
    }
    if (!inSub && event.key === 'ArrowRight' && document.activeElement === recentRef.current) {
      event.preventDefault();
      event.stopPropagation();
      setRecentOpen(true);
      setFocusSubOnOpen(true);
      return;
    }
    if (moveFocus(event, inSub ? subRef.current : listRef.current)) {
      event.preventDefault();
      event.stopPropagation();
    }
  };

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', onPointerDown);
    return () => document.removeEventListener('pointerdown', onPointerDown);
  }, [open]);

  useEffect(() => {
    if (!open) setRecentOpen(false);
  }, [open]);

  const choose = (action: () => void) => () => {
    // Back on the trigger first: what the action opens takes the focus from there.
    close(true);
    action();
  };

  return (
    <div ref={rootRef} className="file-menu">
      <button
        ref={triggerRef}
        type="button"
        className="file-menu__trigger"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => {
          // Opened by the keyboard (Enter or Space), the menu takes the focus at its first item.
          setFocusOnOpen(open ? null : 'first');
          setOpen((v) => !v);
        }}
        onKeyDown={onTriggerKeyDown}
      >
        {t('skins.editor.fileMenu.label')}
        <Icon name="chevronDown" size={14} />
      </button>
      {open ? (
        <div ref={listRef} className="file-menu__list" role="menu" onKeyDown={onMenuKeyDown}>
          <MenuItem onClick={choose(props.onNew)}>{t('skins.editor.fileMenu.newSkin')}</MenuItem>
          <MenuItem onClick={choose(props.onOpenLibrary)}>{t('skins.editor.fileMenu.openLibrary')}</MenuItem>
          <MenuItem onClick={choose(props.onImport)}>{t('skins.editor.fileMenu.importFile')}</MenuItem>
          {props.recent.length > 0 ? (
            <div className="file-menu__sub" onMouseEnter={() => setRecentOpen(true)} onMouseLeave={() => setRecentOpen(false)}>
              <button
                ref={recentRef}
                type="button"
                role="menuitem"
                aria-haspopup="menu"
                aria-expanded={recentOpen}
                className="file-menu__item"
                onClick={() => {
                  setFocusSubOnOpen(!recentOpen);
                  setRecentOpen((v) => !v);
                }}
              >
                {t('skins.editor.fileMenu.openRecent')}
                <Icon name="chevronRight" size={14} />
              </button>
              {recentOpen ? (
                <div ref={subRef} className="file-menu__list file-menu__list--sub" role="menu">
                  {props.recent.map(({ entry }) => (
                    <MenuItem key={entry.id} onClick={choose(() => props.onOpenRecent(entry))}>
                      <SkinImage path={entry.path} className="file-menu__image" />
                      {entry.name}
                    </MenuItem>
                  ))}
                </div>
              ) : null}
            </div>
          ) : null}
          <div className="file-menu__divider" role="separator" />
          {props.hasDocument ? (
            <>
              <MenuItem onClick={choose(props.onSave)}>{t('skins.editor.fileMenu.save')}</MenuItem>
              <MenuItem onClick={choose(props.onSaveAs)}>{t('skins.editor.fileMenu.saveAs')}</MenuItem>
              <MenuItem onClick={choose(props.onSavePng)}>{t('skins.editor.fileMenu.saveAsPng')}</MenuItem>
              <div className="file-menu__divider" role="separator" />
            </>
          ) : null}
          <MenuItem onClick={choose(props.onClose)}>{t('skins.editor.fileMenu.close')}</MenuItem>
        </div>
      ) : null}
    </div>
  );
}
