// The Skins page: the Viewer tab over the installed skin packs and the Editor tab with its start
// screen, File menu, dialogs and the document flows that guard unsaved changes.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';

import { localFileUrl } from '../../bridge/transport';
import { errorText } from '../../lib/errors';
import { autosaveDelayMs, skinEditorPreferences, useSkinEditorPreferences } from '../../stores/skinEditorPreferences';
import type { PageProps } from '../types';
import { encodeTexturePng, loadTexture, loadTextureFromBytes } from './editor/canvasImage';
import { SkinEditorController, type EditorDocument } from './editor/controller';
import { SkinEditor } from './editor/SkinEditor';
import { FileMenu } from './FileMenu';
import { NewSkinDialog, OpenFromLibraryDialog, SaveAsDialog, UnsavedChangesDialog, type SkinTemplate } from './dialogs';
import {
  RecentColorWriter,
  addSkinEditorRecentColor,
  normalizeSkinEditorRecentColors,
  recordRecentSkin,
  sameList,
  shownRecentSkins,
} from './recent';
import { StartScreen } from './StartScreen';
import { isInAppSkinPack, modelOf, type RecentSkinEntry, type SkinLibrary, type SkinLibraryEntry } from './types';
import { ViewerTab } from './ViewerTab';
import type { SkinAnimation } from './viewer/SkinViewer3D';
import './skins.css';

export { addSkinEditorRecentColor, normalizeSkinEditorRecentColors } from './recent';
export { getSkinEditorLinePixels } from './editor/core';

type Tab = 'viewer' | 'editor';
type ActionType = 'open' | 'new' | 'import' | 'close';
interface PendingAction {
  type: ActionType;
  execute: () => void | Promise<void>;
}
type SaveOutcome = 'saved' | 'saveAs' | 'failed' | 'busy';

const docOf = (entry: SkinLibraryEntry): EditorDocument => ({ id: entry.id, name: entry.name, path: entry.path, modelType: modelOf(entry) });
const fileNameOf = (path: string) => path.split(/[\\/]/).pop() ?? path;
const isFormatError = (error: unknown) => {
  const text = errorText(error);
  return text.includes('Invalid PNG') || text.includes('Invalid skin dimensions');
};

function pickSelection(library: SkinLibrary, previous: SkinLibraryEntry | null): SkinLibraryEntry | null {
  const all = library.packs.flatMap((pack) => pack.skins);
  return (previous && all.find((skin) => skin.id === previous.id)) || all[0] || null;
}

export default function SkinsPage({ addToast }: PageProps) {
  const { t } = useTranslation();
  const prefs = useSkinEditorPreferences();
  const rootRef = useRef<HTMLDivElement>(null);
  const [tab, setTab] = useState<Tab>('viewer');
  const [library, setLibrary] = useState<SkinLibrary | null>(null);
  const [loading, setLoading] = useState(true);
  const [viewerSkin, setViewerSkin] = useState<SkinLibraryEntry | null>(null);
  const [viewerSearch, setViewerSearch] = useState('');
  const [viewerAnimation, setViewerAnimation] = useState<SkinAnimation>('idle');
  const [viewerModel, setViewerModel] = useState<'classic' | 'slim'>('classic');
  const [document, setDocument] = useState<SkinLibraryEntry | null>(null);
  const [documentSize, setDocumentSize] = useState<{ width: number; height: number } | null>(null);
  const [recentSkins, setRecentSkins] = useState<RecentSkinEntry[]>([]);
  const [recentColors, setRecentColors] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);
  const [importing, setImporting] = useState(false);
  const [dialog, setDialog] = useState<null | 'new-start' | 'new-menu' | 'open' | 'saveAs'>(null);
  const [newError, setNewError] = useState<string | null>(null);
  const [unsavedOpen, setUnsavedOpen] = useState(false);
  const [unsavedBusy, setUnsavedBusy] = useState(false);
  const pending = useRef<PendingAction | null>(null);
  const recentSkinsRef = useRef(recentSkins);
  recentSkinsRef.current = recentSkins;
  const recentColorsRef = useRef(recentColors);
  recentColorsRef.current = recentColors;
  const savingRef = useRef(false);
  const latest = useRef({ addToast, t });
  latest.current = { addToast, t };

  const controller = useMemo(
    () =>
      new SkinEditorController({
        loadTexture,
        loadTextureFromBytes,
        encodePng: encodeTexturePng,
        skinUrl: (path) => localFileUrl('skin', path),
        getSession: (skinId) => window.api.getSkinEditorSession(skinId),
        saveSession: (input) => window.api.saveSkinEditorSession(input),
        historyLimit: () => skinEditorPreferences.get().historyLimit,
        autosaveDelayMs: () => autosaveDelayMs(skinEditorPreferences.get().autosaveDelay),
        onColorPicked: (color) => addRecentColorRef.current(color),
        onRecovered: () => latest.current.addToast('info', latest.current.t('skins.editor.autosaveRecovered')),
        onSizeChange: (size) => setDocumentSize(size),
        onDocumentOpened: () => {
          pending.current = null;
          setUnsavedOpen(false);
        },
        log: (message, error) => console.error(message, error),
        setTimer: (fn, ms) => setTimeout(fn, ms),
        clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
      }),
    [],
  );
  const snapshot = useSyncExternalStore(controller.subscribe, controller.getSnapshot);
  useEffect(() => () => controller.dispose(), [controller]);
  useEffect(() => controller.setHistoryLimit(prefs.historyLimit), [controller, prefs.historyLimit]);

  // ---- recent colours ----
  const writer = useMemo(() => new RecentColorWriter((list) => window.api.setSetting('skinEditorRecentColors', list)), []);
  const addRecentColor = useCallback(
    (color: string) => {
      const next = addSkinEditorRecentColor(recentColorsRef.current, color);
      if (sameList(next, recentColorsRef.current)) return;
      recentColorsRef.current = next;
      setRecentColors(next);
      writer.queue(next);
    },
    [writer],
  );
  const addRecentColorRef = useRef(addRecentColor);
  addRecentColorRef.current = addRecentColor;

  // ---- recent skins ----
  const recordRecent = useCallback((entry: SkinLibraryEntry) => {
    const next = recordRecentSkin(recentSkinsRef.current, entry, skinEditorPreferences.get().recentSkinsLimit);
    if (!next) return;
    recentSkinsRef.current = next;
    setRecentSkins(next);
    window.api.setSetting('skinEditorRecentSkins', next).catch(() => undefined);
  }, []);
  const shownRecent = useMemo(() => shownRecentSkins(recentSkins, library, prefs.recentSkinsLimit), [recentSkins, library, prefs.recentSkinsLimit]);

  // ---- library ----
  const applyLibrary = useCallback((next: SkinLibrary) => {
    setLibrary(next);
    setViewerSkin((previous) => pickSelection(next, previous));
  }, []);

  const readLibrary = useCallback(async () => {
    setLoading(true);
    try {
      applyLibrary((await window.api.getSkinLibrary()) as SkinLibrary);
    } catch (error) {
      latest.current.addToast('error', latest.current.t('skins.toast.failedLoad', { error: errorText(error) }));
    } finally {
      setLoading(false);
    }
  }, [applyLibrary]);

  useEffect(() => {
    void readLibrary();
    const unsubscribe = window.api.onSkinLibraryChanged((payload: SkinLibrary) => {
      if (payload && Array.isArray(payload.packs)) applyLibrary(payload);
    });
    window.api
      .getSettings()
      .then((settings: Record<string, unknown> | null) => {
        const skins = settings?.skinEditorRecentSkins;
        if (Array.isArray(skins)) {
          recentSkinsRef.current = skins as RecentSkinEntry[];
          setRecentSkins(skins as RecentSkinEntry[]);
        }
        // Colours added before the settings arrived stay in front.
        const merged = normalizeSkinEditorRecentColors([...recentColorsRef.current, ...normalizeSkinEditorRecentColors(settings?.skinEditorRecentColors)]);
        recentColorsRef.current = merged;
        setRecentColors(merged);
      })
      .catch(() => undefined);
    skinEditorPreferences.load().catch((error) => console.error('Failed to load skin editor preferences:', error));
    const unsubscribeCleared = skinEditorPreferences.onRecentListCleared((kind) => {
      if (kind === 'skins') {
        recentSkinsRef.current = [];
        setRecentSkins([]);
      } else {
        writer.cancel();
        recentColorsRef.current = [];
        setRecentColors([]);
      }
    });
    return () => {
      unsubscribe();
      unsubscribeCleared();
      writer.flush();
    };
  }, [readLibrary, applyLibrary, writer]);

  useEffect(() => {
    if (viewerSkin) setViewerModel(modelOf(viewerSkin));
  }, [viewerSkin]);

  // ---- the document ----
  useEffect(() => {
    const current = controller.document;
    if (document && current && current.id === document.id && current.path === document.path) {
      controller.updateDocument(docOf(document));
      return;
    }
    void controller.open(document ? docOf(document) : null);
  }, [controller, document]);

  const openEntry = useCallback(
    (entry: SkinLibraryEntry) => {
      setDocument(entry);
      recordRecent(entry);
    },
    [recordRecent],
  );

  // Runs at once without unsaved changes, else waits behind the unsaved-changes dialog.
  const guarded = useCallback(
    (type: ActionType, execute: () => void | Promise<void>) => {
      if (!controller.getSnapshot().unsaved) {
        void execute();
        return;
      }
      pending.current = { type, execute };
      setUnsavedOpen(true);
    },
    [controller],
  );

  // Taken before a save: the saved entry opens as the document, and opening forgets the
  // pending action.
  const takePending = () => {
    const action = pending.current;
    pending.current = null;
    return action;
  };

  const afterSave = async (entry: SkinLibraryEntry) => {
    await controller.adoptSavedEntry(docOf(entry));
    controller.markSaved();
    setDocument(entry);
    recordRecent(entry);
    void readLibrary();
  };

  const save = async (): Promise<SaveOutcome> => {
    const doc = document;
    if (savingRef.current || !doc) return 'busy';
    if (!isInAppSkinPack(doc)) {
      setDialog('saveAs');
      return 'saveAs';
    }
    savingRef.current = true;
    setSaving(true);
    try {
      const bytes = await controller.encodePng();
      const entry = (await window.api.saveSkinEdit(doc.id, bytes, null, controller.getSnapshot().modelType)) as SkinLibraryEntry;
      await afterSave(entry);
      addToast('success', t('skins.editor.saved'));
      return 'saved';
    } catch (error) {
      console.error('Failed to save skin:', error);
      addToast('error', t('skins.editor.saveError'));
      return 'failed';
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };

  const saveAs = async (name: string): Promise<boolean> => {
    const doc = document;
    if (!doc || savingRef.current) return false;
    savingRef.current = true;
    setSaving(true);
    try {
      const bytes = await controller.encodePng();
      const entry = (await window.api.saveSkinEdit(doc.id, bytes, name, controller.getSnapshot().modelType)) as SkinLibraryEntry;
      setDialog(null);
      const action = takePending();
      await afterSave(entry);
      if (action) void action.execute();
      addToast('success', t('skins.editor.saved'));
      return true;
    } catch (error) {
      // The dialog stays open.
      console.error('Failed to save skin:', error);
      return false;
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };

  const savePng = async () => {
    const doc = document;
    if (!doc || savingRef.current) return;
    try {
      const bytes = await controller.encodePng();
      const path = await window.api.saveSkinPngDialog(doc.name, bytes);
      if (typeof path === 'string' && path) addToast('success', t('skins.editor.saved'));
    } catch (error) {
      console.error('Failed to save skin:', error);
      addToast('error', t('skins.editor.saveError'));
    }
  };

  const createSkin = async (name: string, template: SkinTemplate) => {
    const entry = (await window.api.createSkin(name, template)) as SkinLibraryEntry;
    setDocument(entry);
    addToast('success', t('skins.editor.skinCreated'));
  };

  const importPath = async (path: string) => {
    try {
      const entry = (await window.api.importSkinFromFile(path, null)) as SkinLibraryEntry;
      setDocument(entry);
      addToast('success', t('skins.editor.skinCreated'));
    } catch (error) {
      addToast('error', t(isFormatError(error) ? 'skins.editor.invalidFormat' : 'skins.editor.importError'));
    }
  };

  const pickImage = async (): Promise<string | null> => {
    const paths = (await window.api.openSkinImageDialog()) as string[];
    return Array.isArray(paths) && paths.length > 0 ? paths[0] : null;
  };

  // Start screen: the card stays disabled while the import runs.
  const importFromStart = async () => {
    if (importing) return;
    setImporting(true);
    try {
      const path = await pickImage();
      if (path) await importPath(path);
    } catch {
      addToast('error', t('skins.editor.importError'));
    } finally {
      setImporting(false);
    }
  };

  const importFromMenu = async () => {
    let path: string | null;
    try {
      path = await pickImage();
    } catch {
      addToast('error', t('skins.editor.importError'));
      return;
    }
    if (path) guarded('import', () => importPath(path));
  };

  const closeDocument = () => {
    setDocument(null);
    setTab('viewer');
  };

  const onUnsavedSave = async () => {
    setUnsavedBusy(true);
    const action = takePending();
    try {
      const outcome = await save();
      if (outcome === 'saved') {
        setUnsavedOpen(false);
        if (action) void action.execute();
      } else {
        pending.current = action;
        // With Save As the action waits for it to succeed.
        if (outcome === 'saveAs') setUnsavedOpen(false);
      }
    } finally {
      setUnsavedBusy(false);
    }
  };

  const onUnsavedDiscard = async () => {
    setUnsavedBusy(true);
    try {
      await controller.discardSession();
      controller.markSaved();
      setUnsavedOpen(false);
      const action = takePending();
      if (action) void action.execute();
    } catch (error) {
      console.error('Failed to discard skin edits:', error);
      addToast('error', t('skins.editor.saveError'));
    } finally {
      setUnsavedBusy(false);
    }
  };

  const onUnsavedCancel = () => {
    pending.current = null;
    setUnsavedOpen(false);
  };

  const editFromViewer = () => {
    if (document) {
      setTab('editor');
      return;
    }
    if (!viewerSkin) return;
    openEntry(viewerSkin);
    setTab('editor');
  };

  const isActive = useCallback(() => tab === 'editor' && rootRef.current?.offsetParent !== null, [tab]);
  const showEditor = document !== null && library !== null;
  const header = document
    ? [document.name, fileNameOf(document.path), documentSize ? `${documentSize.width}×${documentSize.height}` : null].filter((part): part is string => part !== null)
    : [];

  const fileMenu = (
    <FileMenu
      hasDocument={document !== null}
      recent={shownRecent}
      onNew={() => {
        setNewError(null);
        setDialog('new-menu');
      }}
      onOpenLibrary={() => setDialog('open')}
      onImport={() => void importFromMenu()}
      onOpenRecent={(entry) => guarded('open', () => openEntry(entry))}
      onSave={() => void save()}
      onSaveAs={() => setDialog('saveAs')}
      onSavePng={() => void savePng()}
      onClose={() => guarded('close', closeDocument)}
    />
  );

  return (
    <div ref={rootRef} className="skins-page">
      <div className="skins-page__header">
        <div className="skins-page__heading">
          <h1 className="page-header__title">{t('skins.title')}</h1>
          {tab === 'editor' && document ? (
            <div className="skins-page__document" title={header.join(' - ')}>
              {header.map((part, i) => (
                <span key={i}>{i === 0 ? part : `· ${part}`}</span>
              ))}
            </div>
          ) : null}
        </div>
        <div className="skins-tabs" role="tablist" data-active={tab}>
          {(['viewer', 'editor'] as const).map((value) => (
            <button key={value} type="button" role="tab" aria-selected={tab === value} className={tab === value ? 'skins-tabs__tab skins-tabs__tab--active' : 'skins-tabs__tab'} onClick={() => setTab(value)}>
              {t(`skins.tabs.${value}`)}
            </button>
          ))}
          <span className="skins-tabs__indicator" aria-hidden="true" />
        </div>
      </div>

      <div className="skins-page__tab" hidden={tab !== 'viewer'}>
        <ViewerTab
          library={library}
          loading={loading}
          selected={viewerSkin}
          onSelect={setViewerSkin}
          search={viewerSearch}
          onSearch={setViewerSearch}
          animation={viewerAnimation}
          onAnimation={setViewerAnimation}
          model={viewerModel}
          onModel={setViewerModel}
          onRefresh={() => void readLibrary()}
          onEdit={editFromViewer}
        />
      </div>
      <div className="skins-page__tab" hidden={tab !== 'editor'}>
        {showEditor ? (
          <SkinEditor
            controller={controller}
            snapshot={snapshot}
            documentKey={document.id}
            recentColors={recentColors}
            onAddRecentColor={addRecentColor}
            onSave={() => void save()}
            onSaveAs={() => setDialog('saveAs')}
            saving={saving}
            fileMenu={fileMenu}
            isActive={isActive}
            addToast={addToast}
          />
        ) : (
          <StartScreen
            recent={shownRecent}
            importing={importing}
            onNew={() => {
              setNewError(null);
              setDialog('new-start');
            }}
            onOpenLibrary={() => setDialog('open')}
            onImport={() => void importFromStart()}
            onOpenRecent={(entry) => guarded('open', () => openEntry(entry))}
          />
        )}
      </div>

      {dialog === 'new-start' ? (
        <NewSkinDialog
          error={newError}
          onClose={() => setDialog(null)}
          onCreate={async (name, template) => {
            try {
              await createSkin(name, template);
              setDialog(null);
            } catch (error) {
              console.error('Failed to create skin:', error);
              setNewError(t('skins.editor.saveError'));
              throw error;
            }
          }}
        />
      ) : null}
      {dialog === 'new-menu' ? (
        <NewSkinDialog
          onClose={() => setDialog(null)}
          onCreate={(name, template) => {
            setDialog(null);
            guarded('new', () =>
              createSkin(name, template).catch((error) => {
                console.error('Failed to create skin:', error);
                addToast('error', t('skins.editor.saveError'));
              }),
            );
          }}
        />
      ) : null}
      {dialog === 'open' ? (
        <OpenFromLibraryDialog
          library={library}
          onClose={() => setDialog(null)}
          onOpen={(entry) => {
            setDialog(null);
            guarded('open', () => openEntry(entry));
          }}
        />
      ) : null}
      {dialog === 'saveAs' && document ? (
        <SaveAsDialog
          initialName={`${document.name} ${t('skins.editor.copySuffix')}`}
          onSave={saveAs}
          onClose={() => {
            pending.current = null;
            setDialog(null);
          }}
        />
      ) : null}
      {unsavedOpen ? (
        <UnsavedChangesDialog busy={unsavedBusy} onSave={() => void onUnsavedSave()} onDiscard={() => void onUnsavedDiscard()} onCancel={onUnsavedCancel} />
      ) : null}
    </div>
  );
}
