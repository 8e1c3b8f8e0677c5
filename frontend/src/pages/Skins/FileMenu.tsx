// The editor's File menu.
import { useEffect, useRef, useState, type ReactNode } from 'react';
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

export function FileMenu(props: FileMenuProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [recentOpen, setRecentOpen] = useState(false);
  const rootRef = useRef<HTMLDivElement>(null);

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
    setOpen(false);
    action();
  };

  return (
    <div ref={rootRef} className="file-menu">
      <button type="button" className="file-menu__trigger" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen((v) => !v)}>
        {t('skins.editor.fileMenu.label')}
        <Icon name="chevronDown" size={14} />
      </button>
      {open ? (
        <div className="file-menu__list" role="menu">
          <MenuItem onClick={choose(props.onNew)}>{t('skins.editor.fileMenu.newSkin')}</MenuItem>
          <MenuItem onClick={choose(props.onOpenLibrary)}>{t('skins.editor.fileMenu.openLibrary')}</MenuItem>
          <MenuItem onClick={choose(props.onImport)}>{t('skins.editor.fileMenu.importFile')}</MenuItem>
          {props.recent.length > 0 ? (
            <div className="file-menu__sub" onMouseEnter={() => setRecentOpen(true)} onMouseLeave={() => setRecentOpen(false)}>
              <button type="button" role="menuitem" aria-haspopup="menu" aria-expanded={recentOpen} className="file-menu__item" onClick={() => setRecentOpen((v) => !v)}>
                {t('skins.editor.fileMenu.openRecent')}
                <Icon name="chevronRight" size={14} />
              </button>
              {recentOpen ? (
                <div className="file-menu__list file-menu__list--sub" role="menu">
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
