// The text preview of the Peek Inside window: badge, line numbers, colouring, JSON formatting,
// find-in-file, wrap and copy. Read only.
import { Fragment, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../../components/Icon';
import { formatSize } from '../../../lib/format';
import { PlayerIcon } from './PlayerIcon';
import { BADGES, findMatches, formatJson, languageOf, splitByMatches, tokenizeText, type Match } from './codeModel';

export interface CodeViewerProps {
  code: string;
  filename: string;
  isTruncated?: boolean;
  fileSize?: number;
  onOpen: () => void;
  onClosePreview: () => void;
}

export function CodeViewer({ code, filename, isTruncated = false, fileSize, onOpen, onClosePreview }: CodeViewerProps) {
  const { t } = useTranslation();
  const language = languageOf(filename);
  const badge = BADGES[language];
  const formatted = useMemo(() => (language === 'json' ? formatJson(code) : null), [code, language]);
  const [showFormatted, setShowFormatted] = useState(true);
  const [wrap, setWrap] = useState(false);
  const [copied, setCopied] = useState(false);
  const [findOpen, setFindOpen] = useState(false);
  const [findText, setFindText] = useState('');
  const [current, setCurrent] = useState(0);
  const inputRef = useRef<HTMLInputElement>(null);
  const lineRefs = useRef<Array<HTMLDivElement | null>>([]);

  useEffect(() => setShowFormatted(true), [code]);
  const shown = formatted !== null && showFormatted ? formatted : code;
  const lines = useMemo(() => shown.split('\n'), [shown]);
  const tokens = useMemo(() => tokenizeText(shown, language), [shown, language]);
  const matches = useMemo(() => findMatches(lines, findText), [lines, findText]);
  const matchesByLine = useMemo(() => {
    const byLine = new Map<number, Array<Match & { index: number }>>();
    matches.forEach((m, index) => {
      const list = byLine.get(m.line) ?? [];
      list.push({ ...m, index });
      byLine.set(m.line, list);
    });
    return byLine;
  }, [matches]);
  const active = matches.length === 0 || current >= matches.length ? 0 : current;

  useEffect(() => setCurrent(0), [findText]);

  // The browser's own find would search the page, not the file.
  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'f') {
        event.preventDefault();
        setFindOpen(true);
        window.setTimeout(() => inputRef.current?.select(), 50);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  useEffect(() => {
    if (!findOpen) return;
    const timer = window.setTimeout(() => inputRef.current?.focus(), 50);
    return () => window.clearTimeout(timer);
  }, [findOpen]);

  useEffect(() => {
    if (matches.length === 0) return;
    const line = lineRefs.current[matches[active].line];
    line?.scrollIntoView?.({ block: 'nearest', behavior: 'smooth' });
  }, [active, matches]);

  useEffect(() => {
    if (!copied) return;
    const timer = window.setTimeout(() => setCopied(false), 2000);
    return () => window.clearTimeout(timer);
  }, [copied]);

  const step = (by: number) => {
    if (matches.length === 0) return;
    setCurrent((active + by + matches.length) % matches.length);
  };
  const closeFind = () => {
    setFindText('');
    setFindOpen(false);
  };
  const onFindKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      step(event.shiftKey ? -1 : 1);
    } else if (event.key === 'Escape') {
      // Closes the find bar only, not the preview around it.
      event.preventDefault();
      event.stopPropagation();
      closeFind();
    }
  };
  const copy = () => {
    navigator.clipboard
      ?.writeText(shown)
      .then(() => setCopied(true))
      .catch(() => undefined);
  };

  const [r, g, b] = badge.rgb;
  const button = (on: boolean) => (on ? 'peek-preview__btn peek-preview__btn--active' : 'peek-preview__btn');
  return (
    <>
      <div className="peek-preview__header">
        <span className="peek-preview__file">
          <span className="peek-preview__lang-badge" style={{ color: `rgb(${r}, ${g}, ${b})`, background: `rgba(${r}, ${g}, ${b}, 0.12)` }}>
            {badge.label}
          </span>
          <span className="peek-preview__filename" title={filename}>
            {filename}
          </span>
        </span>
        <span className="peek-preview__meta">
          <span className="peek-preview__dot-sep">•</span>
          {t('peek.linesCount', { count: lines.length })}
          {fileSize !== undefined ? (
            <>
              <span className="peek-preview__dot-sep">•</span>
              {formatSize(fileSize, t)}
            </>
          ) : null}
        </span>
        <div className="peek-preview__actions">
          {formatted !== null ? (
            <button
              type="button"
              className={button(showFormatted)}
              title={showFormatted ? t('peek.showRaw') : t('peek.formatCode')}
              aria-label={showFormatted ? t('peek.showRaw') : t('peek.formatCode')}
              onClick={() => setShowFormatted((was) => !was)}
            >
              <span aria-hidden="true">{'{ }'}</span>
            </button>
          ) : null}
          <button
            type="button"
            className={button(findOpen)}
            title={t('peek.findInCode')}
            aria-label={t('peek.findInCode')}
            onClick={() => (findOpen ? closeFind() : setFindOpen(true))}
          >
            <Icon name="search" size={14} />
          </button>
          <button
            type="button"
            className={button(wrap)}
            title={wrap ? t('peek.unwrap') : t('peek.wrap')}
            aria-label={wrap ? t('peek.unwrap') : t('peek.wrap')}
            onClick={() => setWrap((was) => !was)}
          >
            <PlayerIcon name="wrap" size={14} />
          </button>
          <button
            type="button"
            className={button(false)}
            title={copied ? t('peek.copied') : t('peek.copyCode')}
            aria-label={copied ? t('peek.copied') : t('peek.copyCode')}
            onClick={copy}
          >
            {copied ? <Icon name="check" size={14} /> : <Icon name="copy" size={14} />}
            {copied ? <span>{t('peek.copied')}</span> : null}
          </button>
          <span className="peek-preview__header-divider" />
          <button type="button" className="btn btn--secondary btn--sm" onClick={onOpen}>
            {t('peek.openFile')}
          </button>
          <button type="button" className={button(false)} title={t('peek.closePreview')} aria-label={t('peek.closePreview')} onClick={onClosePreview}>
            <Icon name="x" size={14} />
          </button>
        </div>
      </div>
      {isTruncated ? <div className="peek-preview__notice">{t('peek.previewTruncated')}</div> : null}
      <div className="peek-preview__body">
        <div className="code-viewer">
          {findOpen ? (
            <div className="code-viewer__search-bar">
              <div className="code-viewer__search-input-wrap">
                <input
                  ref={inputRef}
                  type="text"
                  value={findText}
                  placeholder={t('peek.findPlaceholder')}
                  aria-label={t('peek.findPlaceholder')}
                  onChange={(event) => setFindText(event.target.value)}
                  onKeyDown={onFindKey}
                />
              </div>
              <span className="code-viewer__match-count">
                {findText.trim() === '' ? '' : matches.length === 0 ? t('peek.noMatches') : `${active + 1} of ${matches.length}`}
              </span>
              <div className="code-viewer__search-nav">
                <button type="button" className={button(false)} title={t('peek.previousMatch')} aria-label={t('peek.previousMatch')} disabled={matches.length === 0} onClick={() => step(-1)}>
                  <PlayerIcon name="chevronUp" size={14} />
                </button>
                <button type="button" className={button(false)} title={t('peek.nextMatch')} aria-label={t('peek.nextMatch')} disabled={matches.length === 0} onClick={() => step(1)}>
                  <Icon name="chevronDown" size={14} />
                </button>
                <button type="button" className={button(false)} title={t('common.close')} aria-label={t('common.close')} onClick={closeFind}>
                  <Icon name="x" size={14} />
                </button>
              </div>
            </div>
          ) : null}
          <div className={`code-viewer__body${wrap ? ' code-viewer__body--wrap' : ''}`} data-testid="code-body">
            <div className="code-viewer__content">
              {tokens.map((lineTokens, index) => {
                const pieces = splitByMatches(lineTokens, matchesByLine.get(index) ?? []);
                return (
                  <div
                    key={index}
                    className="code-viewer__line"
                    ref={(element) => {
                      lineRefs.current[index] = element;
                    }}
                  >
                    <span className="code-viewer__line-number">{index + 1}</span>
                    <span className="code-viewer__line-content">
                      {pieces.length === 0
                        ? ' '
                        : pieces.map((piece, at) => {
                            const classes = [piece.type === 'text' ? '' : `token-${piece.type}`];
                            if (piece.match >= 0) classes.push('code-match');
                            if (piece.match >= 0 && piece.match === active) classes.push('code-match--active');
                            const className = classes.filter(Boolean).join(' ');
                            return className ? (
                              <span key={at} className={className}>
                                {piece.value}
                              </span>
                            ) : (
                              <Fragment key={at}>{piece.value}</Fragment>
                            );
                          })}
                    </span>
                  </div>
                );
              })}
            </div>
          </div>
        </div>
      </div>
    </>
  );
}
