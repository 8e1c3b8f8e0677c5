// The "Peek Inside" window of one pack: its file tree on the left and, once a file is chosen, a
// preview on the right (text, image, sound, or a notice). It only reads.
import { useEffect, useId, useMemo, useRef, useState, type CSSProperties, type MouseEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../components/Icon';
import { SearchBar } from '../../components/SearchBar';
import { isTopModal, pushModal, removeModal, useDialogFocus } from '../../components/modalStack';
import { formatSize } from '../../lib/format';
import { localFileFileUrl } from '../../lib/localFile';
import { stripFormatting } from '../../lib/minecraftText';
import { CodeViewer } from './peek/CodeViewer';
import {
  childPath,
  countFiles,
  dirPaths,
  fileGlyph,
  fileKind,
  filterFiles,
  folderGlyph,
  folderPart,
  fullPath,
  packGlyph,
  smoothImage,
  sortTree,
  type Glyph,
  type PeekNode,
  type PeekTreeReply,
} from './peek/peekTree';
import { SoundPlayer } from './peek/SoundPlayer';
import './peek/peek.css';

export interface PeekInsideModalProps {
  addonName: string;
  addonPath: string;
  packType: string;
  onClose: () => void;
}

interface Selection {
  path: string;
  name: string;
  size?: number;
}

const glyphStyle = (glyph: Glyph, fallback: string): CSSProperties => ({ color: glyph.color ?? fallback });

export function PeekInsideModal({ addonName, addonPath, packType, onClose }: PeekInsideModalProps) {
  const { t } = useTranslation();
  const id = useId();
  const dialogRef = useRef<HTMLDivElement>(null);
  useDialogFocus(dialogRef, id);
  const [tree, setTree] = useState<PeekNode[] | null>(null);
  const [truncated, setTruncated] = useState(false);
  const [loading, setLoading] = useState(true);
  const [expanded, setExpanded] = useState<Set<string>>(() => new Set());
  const [search, setSearch] = useState('');
  const [selection, setSelection] = useState<Selection | null>(null);

  useEffect(() => {
    let current = true;
    setLoading(true);
    setSelection(null);
    window.api
      .peekAddon(addonPath)
      .then((reply: PeekTreeReply | null) => {
        if (!current) return;
        if (reply && Array.isArray(reply.tree)) {
          setTree(sortTree(reply.tree));
          setTruncated(Boolean(reply.truncated));
          setExpanded(new Set());
        } else {
          setTree(null);
        }
      })
      .catch(() => {
        if (current) setTree(null);
      })
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [addonPath]);

  // Escape closes the preview first, then the window; only the innermost dialog answers it.
  const latest = useRef({ selection, onClose });
  latest.current = { selection, onClose };
  useEffect(() => {
    pushModal(id);
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented || !isTopModal(id)) return;
      event.preventDefault();
      if (latest.current.selection) setSelection(null);
      else latest.current.onClose();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      removeModal(id);
    };
  }, [id]);

  const allDirs = useMemo(() => (tree ? dirPaths(tree) : []), [tree]);
  const fileCount = useMemo(() => (tree ? countFiles(tree) : 0), [tree]);
  const filtering = search.trim() !== '';
  const flat = useMemo(() => (tree && filtering ? filterFiles(tree, search) : []), [tree, filtering, search]);
  const allExpanded = allDirs.length > 0 && expanded.size >= allDirs.length;

  const toggleDir = (path: string) =>
    setExpanded((was) => {
      const next = new Set(was);
      if (next.has(path)) next.delete(path);
      else next.add(path);
      return next;
    });

  const openPath = (path: string) => {
    window.api.openPath(path).catch(() => undefined);
  };

  const onBackdrop = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };

  const renderNodes = (nodes: PeekNode[], parent: string, depth: number) =>
    nodes.map((node) => {
      const path = childPath(parent, node.name);
      if (node.type === 'dir') {
        const open = expanded.has(path);
        const glyph = folderGlyph(node.name);
        return (
          <div key={`d:${path}`} role="treeitem" aria-expanded={open}>
            <button
              type="button"
              className="peek-tree-node peek-tree-node--dir peek-tree-node--clickable"
              style={{ paddingLeft: depth * 16 + 8 }}
              onClick={() => toggleDir(path)}
            >
              <Icon name="chevronRight" size={12} className={`peek-tree-chevron${open ? ' peek-tree-chevron--open' : ''}`} />
              <span className="peek-tree-folder-icon" aria-hidden="true">
                {glyph.icon}
              </span>
              <span className="peek-tree-name" style={glyphStyle(glyph, 'var(--accent)')}>
                {node.name}
              </span>
              <span className="peek-tree-count">{node.children.length}</span>
            </button>
            {open ? <div role="group">{renderNodes(node.children, path, depth + 1)}</div> : null}
          </div>
        );
      }
      const glyph = fileGlyph(node.name);
      return (
        <button
          key={`f:${path}`}
          type="button"
          role="treeitem"
          className={`peek-tree-node peek-tree-node--file peek-tree-node--clickable${selection?.path === path ? ' peek-tree-node--selected' : ''}`}
          style={{ paddingLeft: depth * 16 + 26 }}
          onClick={() => setSelection({ path, name: node.name, size: node.size })}
        >
          <span className="peek-tree-file-icon" aria-hidden="true" style={glyphStyle(glyph, 'var(--text-muted)')}>
            {glyph.icon}
          </span>
          <span className="peek-tree-filename">{node.name}</span>
          {typeof node.size === 'number' ? <span className="peek-tree-size">{formatSize(node.size, t)}</span> : null}
        </button>
      );
    });

  let treePane;
  if (loading) {
    treePane = (
      <div className="peek-modal__status">
        <span className="peek-modal__spinner" />
        {t('peek.loading')}
      </div>
    );
  } else if (!tree) {
    treePane = <div className="peek-modal__status peek-modal__status--error">{t('peek.couldNotRead')}</div>;
  } else if (filtering) {
    treePane =
      flat.length === 0 ? (
        <div className="peek-modal__status">{t('peek.noFilesMatch', { search })}</div>
      ) : (
        <div className="peek-modal__tree" role="list">
          {flat.map((file) => {
            const glyph = fileGlyph(file.name);
            const folder = folderPart(file.path);
            return (
              <button
                key={file.path}
                type="button"
                role="listitem"
                className={`peek-tree-node peek-tree-node--file peek-tree-node--flat peek-tree-node--clickable${selection?.path === file.path ? ' peek-tree-node--selected' : ''}`}
                onClick={() => setSelection(file)}
              >
                <span className="peek-tree-file-icon" aria-hidden="true" style={glyphStyle(glyph, 'var(--text-muted)')}>
                  {glyph.icon}
                </span>
                <span className="peek-tree-filepath">
                  {folder ? <span className="peek-tree-dir">{folder}/</span> : null}
                  {file.name}
                </span>
                <span className="peek-tree-size">{formatSize(file.size, t)}</span>
              </button>
            );
          })}
        </div>
      );
  } else if (tree.length === 0) {
    treePane = <div className="peek-modal__status">{t('peek.emptyFolder')}</div>;
  } else {
    treePane = (
      <div className="peek-modal__tree" role="tree">
        {renderNodes(tree, '', 0)}
      </div>
    );
  }

  return createPortal(
    <div className="modal-overlay peek-overlay" onClick={onBackdrop}>
      <div ref={dialogRef} tabIndex={-1} className={`peek-modal${selection ? ' peek-modal--split' : ''}`} role="dialog" aria-modal="true" aria-labelledby={`${id}-title`}>
        <div className="peek-modal__header">
          <div className="peek-modal__title-row">
            <span className="peek-modal__pack-icon" aria-hidden="true">
              {packGlyph(packType)}
            </span>
            <div>
              <h2 className="peek-modal__title" id={`${id}-title`}>
                {t('peek.peekInside')}
              </h2>
              <div className="peek-modal__subtitle">
                <span className="peek-modal__subtitle-name">{stripFormatting(addonName)}</span>
                {!loading && tree ? (
                  <>
                    <span className="peek-modal__dot-sep">•</span>
                    <span className="peek-modal__file-count" data-testid="peek-file-count">
                      {t('peek.fileCount', { count: fileCount })}
                    </span>
                    {truncated ? <span className="peek-modal__truncated"> {t('peek.truncated')}</span> : null}
                  </>
                ) : null}
              </div>
            </div>
          </div>
          <div className="peek-modal__header-actions">
            <button type="button" className="btn btn--secondary btn--sm" onClick={() => openPath(addonPath)}>
              <Icon name="folderOpen" size={14} />
              {t('peek.openFolder')}
            </button>
            <button type="button" className="peek-modal__close" title={t('common.close')} aria-label={t('common.close')} onClick={onClose}>
              <Icon name="x" size={16} />
            </button>
          </div>
        </div>

        <div className="peek-modal__panes">
          <div className="peek-modal__left">
            <div className="peek-modal__search">
              <SearchBar size="sm" value={search} onChange={setSearch} placeholder={t('search.filterFiles')} clearLabel={t('common.clear')} autoFocus />
              {!loading && tree && allDirs.length > 0 ? (
                <div className="peek-modal__tree-actions">
                  <button
                    type="button"
                    className="btn btn--secondary btn--sm peek-modal__action-btn"
                    disabled={filtering}
                    onClick={() => setExpanded(allExpanded ? new Set() : new Set(allDirs))}
                  >
                    {allExpanded ? t('peek.collapseAll') : t('peek.expandAll')}
                  </button>
                </div>
              ) : null}
            </div>
            {treePane}
          </div>
          {selection ? (
            <div className="peek-preview">
              <FilePreview
                key={selection.path}
                selection={selection}
                filePath={fullPath(addonPath, selection.path)}
                onOpen={openPath}
                onClose={() => setSelection(null)}
              />
            </div>
          ) : null}
        </div>
      </div>
    </div>,
    document.body,
  );
}

interface FilePreviewProps {
  selection: Selection;
  filePath: string;
  onOpen: (path: string) => void;
  onClose: () => void;
}

interface TextReply {
  content: string;
  size: number;
  truncated: boolean;
  binary: boolean;
}

function FilePreview({ selection, filePath, onOpen, onClose }: FilePreviewProps) {
  const { t } = useTranslation();
  const kind = fileKind(selection.name);
  const [text, setText] = useState<TextReply | null>(null);
  const [loading, setLoading] = useState(kind === 'text');
  const [failed, setFailed] = useState(false);
  const [imageSize, setImageSize] = useState<{ width: number; height: number } | null>(null);
  const [imageFailed, setImageFailed] = useState(false);

  useEffect(() => {
    if (kind !== 'text') return;
    let current = true;
    window.api
      .readAddonFile(filePath)
      .then((reply: TextReply | null) => {
        if (!current) return;
        if (reply) setText(reply);
        else setFailed(true);
      })
      .catch(() => {
        if (current) setFailed(true);
      })
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [filePath, kind]);

  const glyph = fileGlyph(selection.name);
  const noPreview = (
    <div className="peek-preview__no-preview">
      <span className="peek-preview__no-preview-icon" aria-hidden="true" style={glyphStyle(glyph, 'var(--text-muted)')}>
        {glyph.icon}
      </span>
      <p>{t('peek.noPreview')}</p>
      <button type="button" className="btn btn--secondary btn--sm" onClick={() => onOpen(filePath)}>
        {t('peek.openFile')}
      </button>
    </div>
  );
  const header = (
    <div className="peek-preview__header">
      <span className="peek-preview__file">
        <span className="peek-tree-file-icon" aria-hidden="true" style={glyphStyle(glyph, 'var(--text-muted)')}>
          {glyph.icon}
        </span>
        <span className="peek-preview__filename" title={selection.name}>
          {selection.name}
        </span>
      </span>
      {selection.size !== undefined ? <span className="peek-preview__meta">{formatSize(selection.size, t)}</span> : null}
      {imageSize ? (
        <>
          <span className="peek-preview__dot-sep">•</span>
          <span className="peek-preview__meta" data-testid="image-size">{`${imageSize.width} × ${imageSize.height} px`}</span>
        </>
      ) : null}
      <div className="peek-preview__actions">
        <button type="button" className="btn btn--secondary btn--sm" onClick={() => onOpen(filePath)}>
          {t('peek.openFile')}
        </button>
        <button type="button" className="peek-preview__btn" title={t('peek.closePreview')} aria-label={t('peek.closePreview')} onClick={onClose}>
          <Icon name="x" size={14} />
        </button>
      </div>
    </div>
  );
  const body = (content: ReactNode) => (
    <>
      {header}
      <div className="peek-preview__body">{content}</div>
    </>
  );

  if (kind === 'text') {
    if (loading)
      return body(
        <div className="peek-modal__status">
          <span className="peek-modal__spinner" />
          {t('peek.loading')}
        </div>,
      );
    if (failed || !text) return body(<div className="peek-modal__status peek-modal__status--error">{t('peek.couldNotRead')}</div>);
    if (text.binary) return body(noPreview);
    return (
      <CodeViewer
        code={text.content}
        filename={selection.name}
        isTruncated={text.truncated}
        fileSize={selection.size}
        onOpen={() => onOpen(filePath)}
        onClosePreview={onClose}
      />
    );
  }

  if (kind === 'image') {
    const smooth = smoothImage(selection.name, imageSize);
    return body(
      imageFailed ? (
        noPreview
      ) : (
        <div className="peek-preview__image-wrap">
          <div className="peek-preview__image-frame">
            <img
              src={localFileFileUrl(filePath)}
              alt={selection.name}
              className={smooth ? 'peek-preview__image peek-preview__image--smooth' : 'peek-preview__image peek-preview__image--pixelated'}
              onLoad={(event) => setImageSize({ width: event.currentTarget.naturalWidth, height: event.currentTarget.naturalHeight })}
              onError={() => setImageFailed(true)}
            />
          </div>
        </div>
      ),
    );
  }

  return body(
    <div className="peek-preview__audio-wrap">
      <SoundPlayer src={localFileFileUrl(filePath)} filePath={filePath} fileName={selection.name} />
    </div>,
  );
}
