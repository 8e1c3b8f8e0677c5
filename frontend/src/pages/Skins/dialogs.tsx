// The Skins page's dialogs: New Skin, Open from Library, Save As and unsaved changes.
import { useEffect, useMemo, useRef, useState, type ReactNode, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import alexTemplate from './assets/alex.png';
import steveTemplate from './assets/steve.png';
import { SkinImage } from './SkinImages';
import { modelOf, type SkinLibrary, type SkinLibraryEntry } from './types';

export type SkinTemplate = 'blank' | 'steve' | 'alex';

const modelLabel = (entry: SkinLibraryEntry) => (modelOf(entry) === 'slim' ? 'Slim' : 'Classic');

// Cancel, any further buttons, then the dialog's main action; all are disabled while busy, and the
// main action then reads "loading".
function DialogActions({
  busy,
  confirmLabel,
  confirmDisabled = false,
  onCancel,
  onConfirm,
  children,
}: {
  busy: boolean;
  confirmLabel: string;
  confirmDisabled?: boolean;
  onCancel: () => void;
  onConfirm: () => void;
  children?: ReactNode;
}) {
  const { t } = useTranslation();
  return (
    <>
      <button type="button" className="btn btn--secondary" disabled={busy} onClick={onCancel} data-autofocus={children ? '' : undefined}>
        {t('common.cancel')}
      </button>
      {children}
      <button type="button" className="btn btn--primary" disabled={busy || confirmDisabled} onClick={onConfirm}>
        {busy ? t('common.loading') : confirmLabel}
      </button>
    </>
  );
}

// A skin name field; Enter submits.
function NameField({
  label,
  placeholder,
  value,
  inputRef,
  onChange,
  onEnter,
}: {
  label: string;
  placeholder: string;
  value: string;
  inputRef: RefObject<HTMLInputElement | null>;
  onChange: (value: string) => void;
  onEnter: () => void;
}) {
  return (
    <label className="skin-dialog__field">
      <span>{label}</span>
      <input
        ref={inputRef}
        className="input"
        type="text"
        maxLength={80}
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') onEnter();
        }}
      />
    </label>
  );
}

export function NewSkinDialog({
  onCreate,
  onClose,
  error,
}: {
  // Resolves when the dialog may close; a rejection keeps it open.
  onCreate: (name: string, template: SkinTemplate) => Promise<void> | void;
  onClose: () => void;
  error?: string | null;
}) {
  const { t } = useTranslation();
  const [name, setName] = useState('');
  const [template, setTemplate] = useState<SkinTemplate>('blank');
  const [busy, setBusy] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => inputRef.current?.focus(), []);
  const placeholder = t('skins.editor.newDialog.namePlaceholder');

  const create = async () => {
    if (busy) return;
    setBusy(true);
    try {
      await onCreate(name.trim() || placeholder, template);
    } catch {
      // The caller shows the failure; the dialog stays.
    } finally {
      setBusy(false);
    }
  };

  const cards: Array<{ id: SkinTemplate; preview: string | null }> = [
    { id: 'blank', preview: null },
    { id: 'steve', preview: steveTemplate },
    { id: 'alex', preview: alexTemplate },
  ];

  return (
    <Modal
      title={t('skins.editor.newDialog.title')}
      width={480}
      busy={busy}
      onClose={onClose}
      actions={<DialogActions busy={busy} confirmLabel={t('skins.editor.newDialog.create')} onCancel={onClose} onConfirm={() => void create()} />}
    >
      <div className="skin-dialog">
        <NameField
          label={t('skins.editor.newDialog.nameLabel')}
          placeholder={placeholder}
          value={name}
          inputRef={inputRef}
          onChange={setName}
          onEnter={() => void create()}
        />
        <div className="skin-dialog__label">{t('skins.editor.templates.title')}</div>
        <div className="skin-dialog__templates" role="radiogroup" aria-label={t('skins.editor.templates.title')}>
          {cards.map(({ id, preview }) => (
            <button
              key={id}
              type="button"
              role="radio"
              aria-checked={template === id}
              className={template === id ? 'skin-template skin-template--active' : 'skin-template'}
              onClick={() => setTemplate(id)}
            >
              <span className="skin-template__preview">{preview ? <img src={preview} alt="" /> : <Icon name="plus" size={24} />}</span>
              <span className="skin-template__name">{t(`skins.editor.templates.${id}`)}</span>
              <span className="skin-template__desc">{t(`skins.editor.newDialog.${id}Desc`)}</span>
            </button>
          ))}
        </div>
        {error ? (
          <div className="skin-dialog__error" role="alert">
            {error}
          </div>
        ) : null}
      </div>
    </Modal>
  );
}

export function OpenFromLibraryDialog({ library, onOpen, onClose }: { library: SkinLibrary | null; onOpen: (entry: SkinLibraryEntry) => void; onClose: () => void }) {
  const { t } = useTranslation();
  const [search, setSearch] = useState('');
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => inputRef.current?.focus(), []);
  const entries = useMemo(() => {
    const all = library ? [...library.customSkins, ...library.packs.flatMap((pack) => pack.skins)] : [];
    if (!search.trim()) return all;
    const needle = search.toLowerCase();
    return all.filter((entry) => entry.name.toLowerCase().includes(needle) || (entry.packName ?? '').toLowerCase().includes(needle));
  }, [library, search]);

  return (
    <Modal
      title={t('skins.editor.fileMenu.openLibrary')}
      width={480}
      onClose={onClose}
      actions={
        <button type="button" className="btn btn--secondary" onClick={onClose}>
          {t('common.cancel')}
        </button>
      }
    >
      <div className="skin-dialog">
        <input
          ref={inputRef}
          className="input"
          type="text"
          placeholder={t('skins.editor.landing.searchPlaceholder')}
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
        <div className="skin-dialog__list">
          {entries.length === 0 ? (
            <div className="skin-dialog__empty">{t('skins.editor.landing.noSkinsInLibrary')}</div>
          ) : (
            entries.map((entry) => (
              <button key={entry.id} type="button" className="skin-dialog__item" onClick={() => onOpen(entry)}>
                <SkinImage path={entry.path} className="skin-dialog__image" />
                <span className="skin-dialog__name">{entry.name}</span>
                <span className="skin-badge">{modelLabel(entry)}</span>
              </button>
            ))
          )}
        </div>
      </div>
    </Modal>
  );
}

export function SaveAsDialog({ initialName, onSave, onClose }: { initialName: string; onSave: (name: string) => Promise<boolean>; onClose: () => void }) {
  const { t } = useTranslation();
  const [name, setName] = useState(initialName);
  const [busy, setBusy] = useState(false);
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    inputRef.current?.focus();
    inputRef.current?.select();
  }, []);
  const save = async () => {
    if (busy || !name.trim()) return;
    setBusy(true);
    try {
      await onSave(name.trim());
    } finally {
      setBusy(false);
    }
  };
  return (
    <Modal
      title={t('skins.editor.saveAsDialog.title')}
      width={360}
      busy={busy}
      onClose={onClose}
      actions={
        <DialogActions
          busy={busy}
          confirmLabel={t('skins.editor.saveAsDialog.save')}
          confirmDisabled={!name.trim()}
          onCancel={onClose}
          onConfirm={() => void save()}
        />
      }
    >
      <NameField
        label={t('skins.editor.saveAsDialog.nameLabel')}
        placeholder={t('skins.editor.saveAsDialog.namePlaceholder')}
        value={name}
        inputRef={inputRef}
        onChange={setName}
        onEnter={() => void save()}
      />
    </Modal>
  );
}

export function UnsavedChangesDialog({
  busy,
  onSave,
  onDiscard,
  onCancel,
}: {
  busy: boolean;
  onSave: () => void;
  onDiscard: () => void;
  onCancel: () => void;
}) {
  const { t } = useTranslation();
  return (
    <Modal
      title={
        <span className="skin-dialog__warning-title">
          <Icon name="warning" size={18} />
          {t('skins.editor.unsavedChanges')}
        </span>
      }
      width="min(440px, calc(100vw - 32px))"
      busy={busy}
      onClose={onCancel}
      actions={
        <DialogActions busy={busy} confirmLabel={t('skins.editor.saveChanges')} onCancel={onCancel} onConfirm={onSave}>
          <button type="button" className="btn btn--danger" disabled={busy} onClick={onDiscard}>
            {t('skins.editor.discardChanges')}
          </button>
        </DialogActions>
      }
    >
      <p>{t('skins.editor.unsavedChangesDesc')}</p>
    </Modal>
  );
}
