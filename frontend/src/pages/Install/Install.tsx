// The Install page: files and folders go to the installer from the pickers or a drop, older
// versions are confirmed first, and every source's outcome stays in the process log.
import { useCallback, useEffect, useRef, useState, type DragEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { ConfirmDialog } from '../../components/ConfirmDialog';
import { GeneratedIcon } from '../../components/GeneratedIcon';
import { Icon } from '../../components/Icon';
import { focusMainHeading } from '../../components/modalStack';
import { MinecraftText } from '../../components/MinecraftText';
import { errorText, localizeServiceText } from '../../lib/errors';
import { formatDate } from '../../lib/format';
import { randomSeed, seedFromText } from '../../lib/generatedIcon';
import { APP_VERSION } from '../../shell/WhatsNewDialog';
import {
  appendResult,
  batchSummary,
  clearLog,
  DOWNGRADE_CODES,
  entrySummaryLabel,
  hasEntryDetails,
  iconSavedKey,
  isReportable,
  isSkippedDowngrade,
  loadInstallHistoryLimit,
  markIconSaved,
  needsIconSuggestion,
  setReportStatus,
  toggleExpanded,
  useInstallHistory,
  type AddonInstallProblem,
  type AddonInstallReport,
  type AddonInstalledTarget,
  type AddonVersionConflict,
  type AddonsInstallResult,
  type InstallHistoryEntry,
} from '../../stores/installHistory';
import type { AddToast } from '../../stores/toasts';
import type { PageProps } from '../types';

import './install.css';

export const SUPPORTED_EXTENSIONS = ['.mcpack', '.mcaddon', '.mcworld', '.mctemplate', '.zip'];

const isSkinImage = (name: string) => name.toLowerCase().endsWith('.png');

// Nothing installable among the dropped names: a skin image gets told where skins go.
function nothingInstallableText(names: string[], t: (key: string) => string): string {
  return names.some(isSkinImage) ? t('toast.skinImageDropped') : t('toast.noValidFiles');
}

type Translate = (key: string, options?: Record<string, unknown>) => string;

const KNOWN_KINDS = new Set(['pack', 'world', 'java_shader', 'java_resource_pack', 'unknown']);
const KNOWN_ACTIONS = new Set(['installed', 'updated', 'downgraded', 'reinstalled']);
const EXTRACTED_PACKS =
  /^(?:extracted|repaired \.mcpack container in staging by unwrapping) (\d+) (?:packs found inside this file|packs inside this file|packs inside this multi-pack file|packs inside this multi pack file|packs found inside this multi-pack file|embedded \.mcpack packs)$/i;

const list = <T,>(value: T[] | null | undefined): T[] => (Array.isArray(value) ? value : []);

export function kindLabel(report: AddonInstallReport, t: Translate): string {
  const kind = report.detectedKind === 'addon_bundle' ? 'bundle' : KNOWN_KINDS.has(report.detectedKind) ? report.detectedKind : 'unknown';
  return t(`install.kind.${kind}`);
}

const actionLabel = (action: string | undefined, t: Translate) => t(`install.action.${action && KNOWN_ACTIONS.has(action) ? action : 'installed'}`);

export function statusLabel(report: AddonInstallReport, t: Translate): string {
  if (isSkippedDowngrade(report)) return t('install.status.skipped');
  if (report.status === 'success') {
    const actions = new Set(list(report.installedItems).filter((item) => item.kind === 'pack').map((item) => item.action ?? 'installed'));
    if (actions.size === 1) return actionLabel([...actions][0], t);
    return t('install.status.installed');
  }
  return t(`install.status.${report.status === 'partial' ? 'partial' : 'failed'}`);
}

// The installer's texts are English and name packs by their UUID; the issue code says what
// happened, so the page tells it in the interface language with what to do about it.
const ISSUE_KEYS: Readonly<Record<string, string>> = {
  'archive-read-failed': 'install.issue.damaged',
  'embedded-archive-read-failed': 'install.issue.damaged',
  'file-not-found': 'install.issue.fileNotFound',
  'unsupported-file-type': 'install.issue.unsupportedType',
  'unsafe-paths': 'install.issue.unsafePaths',
  'unsafe-source-folder': 'install.issue.unsafeSourceFolder',
  'embedded-archive-limit': 'install.issue.tooLarge',
  'nested-archive-depth-limit': 'install.issue.tooLarge',
  'duplicate-pack-uuid-in-batch': 'install.issue.duplicate',
  'java-edition-shader-pack': 'install.issue.javaShader',
  'java-edition-resource-pack': 'install.javaResourcePack',
  'post-install-verification-failed': 'install.issue.copyFailed',
  'move-source-to-trash-failed': 'install.issue.trashFailed',
  'extension-content-mismatch': 'reply.installIssue.extensionMismatch',
  'invalid-archive-content': 'reply.installIssue.invalidContent',
  'no-files': 'reply.installIssue.noFiles',
  'invalid-file-entry': 'reply.installIssue.invalidEntry',
  'invalid-template-manifest': 'reply.installIssue.templateManifest',
  'missing-skins-json': 'reply.installIssue.skinsJsonMissing',
  'unreadable-skins-json': 'reply.installIssue.skinsJsonUnreadable',
  'invalid-skins-json': 'reply.installIssue.skinsJsonInvalid',
  'empty-skins-list': 'reply.installIssue.skinsListEmpty',
  'invalid-skin-entry': 'reply.installIssue.skinEntryInvalid',
  'skin-entry-without-texture': 'reply.installIssue.skinEntryNoTexture',
  'unsafe-skin-texture-path': 'reply.installIssue.skinTexturePathUnsafe',
  'missing-valid-skins': 'reply.installIssue.validSkinsMissing',
};
// The installer's problem texts for a source with nothing to install in it.
const NO_CONTENT = new Set(['No world or pack content was found in this archive', 'No world or pack content was found in this folder']);
const DOWNGRADE_TEXT = /older pack version (\S+) for UUID \S+ because installed version (\S+) is newer/;
const DEPENDENCY_TEXT = /^Pack (\S+) depends on (\S+),/;
// The scan reports its limits and the read failures of a cut-off archive under one code.
const READ_FAILURE = /^Failed to read|larger than its declared size/;

// The name of the pack with this UUID among what the report installed.
function packName(report: AddonInstallReport, uuid: string | undefined): string | null {
  const item = list(report.installedItems).find((target) => target.uuid !== null && target.uuid === uuid);
  return item?.name ?? null;
}

// The extension a source's name ends in, as the installer compares it.
const extensionOf = (name: string) => /\.[^./\\]+$/.exec(name)?.[0].toLowerCase() ?? '';

export function issueText(issue: AddonInstallProblem, report: AddonInstallReport, t: Translate): string {
  if (issue.code === 'missing-pack-dependency') {
    const match = DEPENDENCY_TEXT.exec(issue.message);
    const name = packName(report, match?.[1]);
    if (match && name) return t('install.dependency.missingNamed', { pack: name, uuid: match[2] });
    return t(report.sourceName.toLowerCase().endsWith('.mcaddon') ? 'install.dependency.missingBundle' : 'install.dependency.missing');
  }
  if (DOWNGRADE_CODES.has(issue.code)) {
    const match = DOWNGRADE_TEXT.exec(issue.message);
    return match ? t('install.downgrade.kept', { incoming: match[1], installed: match[2] }) : t('install.downgrade.keptUnknown');
  }
  if (issue.code === 'archive-budget-exceeded') return t(READ_FAILURE.test(issue.message) ? 'install.issue.damaged' : 'install.issue.tooLarge');
  const key = ISSUE_KEYS[issue.code];
  if (key) return t(key, { extension: extensionOf(report.sourceName) });
  // A failure of the page's own call: its text is the back end's, in the interface's language where known.
  return localizeServiceText(issue.message, t);
}

const isTold = (issue: AddonInstallProblem) =>
  issue.code in ISSUE_KEYS || DOWNGRADE_CODES.has(issue.code) || issue.code === 'archive-budget-exceeded';

export function problemMessage(report: AddonInstallReport, t: Translate): string {
  const issues = list(report.issues);
  const special = issues.find((issue) => issue.code === 'missing-pack-dependency') ?? issues.find((issue) => issue.code === 'java-edition-resource-pack');
  if (special) return issueText(special, report, t);
  // A failure the page can tell in its own words, rather than the installer's English.
  const told = issues.find((issue) => issue.severity !== 'warning' && isTold(issue));
  if (told && report.status === 'failed') return issueText(told, report, t);
  if (report.problem && NO_CONTENT.has(report.problem)) return t('install.issue.noContent');
  if (report.problem) return told ? issueText(told, report, t) : localizeServiceText(report.problem, t);
  if (issues.length > 0) return issueText(issues[0], report, t);
  return statusLabel(report, t);
}

function repairText(text: string, t: Translate): string {
  const match = EXTRACTED_PACKS.exec(text);
  return match ? t('install.repairs.extractedPacks', { count: Number(match[1]) }) : text;
}

// The toast that sums up one finished install.
function showResultToast(result: AddonsInstallResult, addToast: AddToast, t: Translate): void {
  const files = list(result.files);
  const failed = files.filter((file) => file.status === 'failed').length;
  const partial = files.filter((file) => file.status === 'partial').length;
  const installed = list(result.installedPacks).length;
  if (failed === 0 && partial === 0 && installed > 0) {
    addToast('success', t('install.installedCount', { count: installed }));
  } else if (installed > 0) {
    addToast('warning', `${t('install.installedCount', { count: installed })}, ${t('install.filesNeedingAttention', { count: failed + partial })}`);
  } else {
    addToast('error', files[0] ? problemMessage(files[0], t) : result.message || t('install.installationFailed'));
  }
}

function unexpectedResult(message: string, t: Translate): AddonsInstallResult {
  const label = t('common.unexpectedError');
  return {
    success: false,
    message,
    installedPacks: [],
    files: [
      {
        sourceFile: label,
        sourceName: label,
        detectedKind: 'unknown',
        status: 'failed',
        installedTargets: [],
        installedItems: [],
        issues: [{ severity: 'error', code: 'unexpected-error', message }],
        repairsApplied: [],
        problem: message,
        details: [],
      },
    ],
  };
}

interface PendingDowngrade {
  paths: string[];
  conflicts: AddonVersionConflict[];
  result: AddonsInstallResult;
}

const versionText = (version: number[] | null | undefined, t: Translate) => (Array.isArray(version) ? version.join('.') : t('common.unknown'));

export default function InstallPage({ addToast }: PageProps) {
  const { t, i18n } = useTranslation();
  const history = useInstallHistory();
  const [dragging, setDragging] = useState(false);
  const dragDepth = useRef(0);
  const dropZone = useRef<HTMLDivElement>(null);
  const [running, setRunning] = useState(0);
  const [pending, setPending] = useState<PendingDowngrade | null>(null);
  const installing = running > 0;

  // The browse buttons give way to the progress while an install runs; when it ends, the one that
  // started it takes the focus back (or the page's heading), so that the keyboard stays on the page.
  const browseButtons = useRef<{ files: HTMLButtonElement | null; folders: HTMLButtonElement | null }>({ files: null, folders: null });
  const startedFrom = useRef<'files' | 'folders' | null>(null);
  const wasInstalling = useRef(false);
  useEffect(() => {
    if (installing) {
      wasInstalling.current = true;
      return;
    }
    if (!wasInstalling.current) return;
    wasInstalling.current = false;
    const from = startedFrom.current;
    startedFrom.current = null;
    const active = document.activeElement;
    if (active && active !== document.body) return;
    const button = from ? browseButtons.current[from] : null;
    if (button?.isConnected) button.focus();
    else focusMainHeading();
  }, [installing]);

  useEffect(() => {
    void loadInstallHistoryLimit();
  }, []);

  const install = useCallback(
    async (paths: string[], allowDowngrades = false) => {
      if (paths.length === 0) return;
      setRunning((count) => count + 1);
      try {
        const result = (await window.api.installAddon(paths, allowDowngrades ? { allowDowngrades: true } : null)) as AddonsInstallResult;
        const conflicts = list(result?.pendingDowngrades);
        if (!allowDowngrades && conflicts.length > 0) {
          setPending({ paths, conflicts, result });
          return;
        }
        appendResult(result);
        showResultToast(result, addToast, t);
      } catch (error) {
        const message = `${t('common.error')}: ${errorText(error)}`;
        appendResult(unexpectedResult(message, t));
        addToast('error', message);
      } finally {
        setRunning((count) => count - 1);
      }
    },
    [addToast, t],
  );

  // Dropped paths are checked by the back end first: only what the installer takes goes on.
  const installDropped = useCallback(
    async (paths: string[]) => {
      let kept: string[];
      try {
        kept = list(await window.api.filterInstallablePaths(paths));
      } catch (error) {
        addToast('error', `${t('common.error')}: ${errorText(error)}`);
        return;
      }
      if (kept.length === 0) {
        addToast('error', nothingInstallableText(paths, t));
        return;
      }
      await install(kept);
    },
    [addToast, install, t],
  );

  useEffect(() => window.api.onFileDrop((paths) => void installDropped(paths)), [installDropped]);

  // The desktop window reports its own drags with window coordinates.
  useEffect(
    () =>
      window.api.onFileDragHover((kind, x, y) => {
        if (kind === 'leave' || kind === 'drop') {
          setDragging(false);
          return;
        }
        const box = dropZone.current?.getBoundingClientRect();
        setDragging(!!box && x >= box.left && x <= box.right && y >= box.top && y <= box.bottom);
      }),
    [],
  );

  // Files dropped beside the drop zone are not opened by the view.
  useEffect(() => {
    const suppress = (event: globalThis.DragEvent) => event.preventDefault();
    window.addEventListener('dragover', suppress);
    window.addEventListener('drop', suppress);
    return () => {
      window.removeEventListener('dragover', suppress);
      window.removeEventListener('drop', suppress);
    };
  }, []);

  const choose = async (pick: () => Promise<string[] | null>, files: boolean) => {
    try {
      const paths = list(await pick());
      // A chosen skin image is told where skins go, as a dropped one is; the rest installs.
      const skins = files ? paths.filter(isSkinImage) : [];
      if (skins.length > 0) {
        addToast('error', t('toast.skinImageDropped'));
        if (skins.length === paths.length) return;
      }
      await install(skins.length > 0 ? paths.filter((p) => !isSkinImage(p)) : paths);
    } catch (error) {
      addToast('error', `${t('common.error')}: ${errorText(error)}`);
    }
  };
  const browseFiles = () => {
    if (installing) return;
    startedFrom.current = 'files';
    void choose(() => window.api.openFileDialog(), true);
  };
  const browseFolders = () => {
    if (installing) return;
    startedFrom.current = 'folders';
    void choose(() => window.api.openFoldersDialog(), false);
  };

  const onDragEnter = (event: DragEvent) => {
    event.preventDefault();
    dragDepth.current += 1;
    setDragging(true);
  };
  const onDragLeave = (event: DragEvent) => {
    event.preventDefault();
    dragDepth.current = Math.max(0, dragDepth.current - 1);
    if (dragDepth.current === 0) setDragging(false);
  };
  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    dragDepth.current = 0;
    setDragging(false);
    // The desktop window sends the paths itself.
    if (window.api.hasNativeFileDrop) return;
    const transfer = event.dataTransfer;
    const files = Array.from(transfer?.files ?? []);
    const items = Array.from(transfer?.items ?? []);
    const usable = files.filter((file, index) => {
      const entry = items[index]?.webkitGetAsEntry?.();
      return entry?.isDirectory === true || SUPPORTED_EXTENSIONS.some((ext) => file.name.toLowerCase().endsWith(ext));
    });
    if (usable.length === 0) {
      addToast('error', nothingInstallableText(files.map((file) => file.name), t));
      return;
    }
    const paths = usable.map((file) => (file as File & { path?: unknown }).path).filter((path): path is string => typeof path === 'string' && path.length > 0);
    if (paths.length === 0) {
      addToast('error', t('toast.unableToReadDroppedFiles'));
      return;
    }
    void install(paths);
  };

  const confirmDowngrade = () => {
    if (!pending) return;
    setPending(null);
    void install(pending.paths, true);
  };
  const cancelDowngrade = () => {
    if (!pending) return;
    setPending(null);
    appendResult(pending.result);
    addToast('info', t('install.downgrade.cancelled'));
  };

  const report = async (entry: InstallHistoryEntry) => {
    if (history.reportState[entry.id]) return;
    const file = entry.file;
    setReportStatus(entry.id, 'sending');
    try {
      const reply = (await window.api.submitInstallReport({
        sourceFile: file.sourceFile,
        sourceName: file.sourceName,
        detectedKind: file.detectedKind,
        status: file.status,
        problem: file.problem,
        issues: list(file.issues),
        repairsApplied: list(file.repairsApplied),
        appVersion: APP_VERSION,
        platform: navigator.platform,
        language: i18n.language,
      })) as { success?: boolean; message?: string } | null;
      if (reply?.success === true) {
        setReportStatus(entry.id, 'sent');
        addToast('success', reply.message || t('install.report.sent'));
      } else {
        setReportStatus(entry.id, null);
        addToast('error', reply?.message || t('install.report.failed'));
      }
    } catch (error) {
      setReportStatus(entry.id, null);
      addToast('error', `${t('install.report.failed')}: ${errorText(error)}`);
    }
  };

  const { installed: batchInstalled, attention } = batchSummary(history);

  return (
    <div className="install-page">
      <div className="page-header">
        <h1 className="page-header__title">{t('install.title')}</h1>
        <p className="page-header__subtitle">{t('install.subtitle')}</p>
      </div>

      <div
        ref={dropZone}
        className={`drop-zone${dragging ? ' drop-zone--active' : ''}${installing ? ' drop-zone--busy' : ''}`}
        // The buttons inside serve the keyboard; a click anywhere else opens the file dialog too.
        role="region"
        aria-label={t('install.dragDropTitle')}
        aria-busy={installing}
        onClick={browseFiles}
        onDragEnter={onDragEnter}
        onDragOver={(event) => event.preventDefault()}
        onDragLeave={onDragLeave}
        onDrop={onDrop}
      >
        {installing ? (
          <>
            <div className="drop-zone__spinner" aria-hidden="true" />
            <div className="drop-zone__title">{t('install.installing')}</div>
            <div className="drop-zone__subtitle">{t('install.installingDesc')}</div>
          </>
        ) : (
          <>
            <div className="drop-zone__icon" aria-hidden="true">
              <Icon name="install" size={30} />
            </div>
            <div className="drop-zone__title">{dragging ? t('install.dropFilesHere') : t('install.dragDropTitle')}</div>
            <div className="drop-zone__subtitle">{t('install.clickToBrowse')}</div>
            <div className="drop-zone__actions">
              <button
                ref={(button) => {
                  browseButtons.current.files = button;
                }}
                type="button"
                className="btn btn--primary drop-zone__action-btn"
                onClick={(event) => {
                  event.stopPropagation();
                  browseFiles();
                }}
              >
                <Icon name="file" size={15} />
                {t('install.browseFiles')}
              </button>
              <button
                ref={(button) => {
                  browseButtons.current.folders = button;
                }}
                type="button"
                className="btn btn--secondary drop-zone__action-btn"
                onClick={(event) => {
                  event.stopPropagation();
                  browseFolders();
                }}
              >
                <Icon name="folder" size={15} />
                {t('install.browseFolders')}
              </button>
            </div>
            <div className="drop-zone__formats">
              {SUPPORTED_EXTENSIONS.map((ext) => (
                <span key={ext} className="drop-zone__format">
                  {ext}
                </span>
              ))}
              <span className="drop-zone__format">{t('install.folderFormat')}</span>
            </div>
          </>
        )}
      </div>

      {history.logEntries.length > 0 ? (
        <section className="install-log" aria-labelledby="install-log-title">
          <header className="install-log__header">
            <div>
              <h2 id="install-log-title" className="install-log__title">
                {t('install.processLog')}
              </h2>
              <p className="install-log__summary">
                {t('install.installedCount', { count: batchInstalled })}
                {attention > 0 ? ` ${t('install.filesNeedingAttention', { count: attention })}` : ''}
              </p>
            </div>
            <button type="button" className="install-log__action install-log__action--clear" onClick={clearLog}>
              {t('common.clear')}
            </button>
          </header>
          <ul className="install-log__list">
            {history.logEntries.map((entry) => (
              <LogEntry
                key={entry.id}
                entry={entry}
                expanded={history.expandedKeys.includes(entry.id)}
                reportState={history.reportState[entry.id]}
                iconSaved={history.iconSaved}
                locale={i18n.language}
                onReport={() => void report(entry)}
                addToast={addToast}
              />
            ))}
          </ul>
        </section>
      ) : null}

      {pending ? (
        <ConfirmDialog
          title={t('install.downgrade.title')}
          width="min(680px, 92vw)"
          confirmVariant="primary"
          confirmLabel={t('install.downgrade.button')}
          onConfirm={confirmDowngrade}
          onCancel={cancelDowngrade}
          body={
            <div className="install-downgrade">
              <p>{t('install.downgrade.body')}</p>
              <ul className="install-downgrade__list">
                {pending.conflicts.map((conflict, index) => (
                  <li key={`${conflict.sourceFile}-${conflict.uuid}-${index}`} className="install-downgrade__card">
                    <div className="install-downgrade__name">{conflict.sourceName}</div>
                    <div className="install-downgrade__versions">
                      {versionText(conflict.installedVersion, t)} -&gt; {versionText(conflict.incomingVersion, t)}
                    </div>
                  </li>
                ))}
              </ul>
              <p>{t('install.downgrade.confirm')}</p>
            </div>
          }
        />
      ) : null}
    </div>
  );
}

interface LogEntryProps {
  entry: InstallHistoryEntry;
  expanded: boolean;
  reportState: 'sending' | 'sent' | undefined;
  iconSaved: string[];
  locale: string;
  onReport: () => void;
  addToast: AddToast;
}

function LogEntry({ entry, expanded, reportState, iconSaved, locale, onReport, addToast }: LogEntryProps) {
  const { t } = useTranslation();
  const file = entry.file;
  const status = isSkippedDowngrade(file) ? 'skipped' : file.status === 'success' ? 'success' : file.status === 'partial' ? 'partial' : 'failed';
  const badge = { success: '\u2713', partial: '!', failed: '\u2715', skipped: '\u2013' }[status];
  // A source that was not installed says why on its row, not only under Details.
  const summary =
    status === 'skipped' || status === 'failed' ? problemMessage(file, t) : entrySummaryLabel(file, kindLabel(file, t), statusLabel(file, t), problemMessage(file, t));
  const details = hasEntryDetails(file);

  const openFolder = (path: string) => {
    window.api.openPath(path).catch((error: unknown) => addToast('error', `${t('common.error')}: ${errorText(error)}`));
  };

  return (
    <li className="install-log__entry" data-entry-id={entry.id}>
      <div className="install-log__row">
        <span className={`install-log__status install-log__status--${status}`} aria-hidden="true">
          {badge}
        </span>
        <div className="install-log__main">
          <div className="install-log__name" title={file.sourceFile}>
            {file.sourceName}
          </div>
          {/* One line of its own direction: in Arabic the outcome comes first, from the right. */}
          <div className="install-log__meta" dir="auto">
            <span className="install-log__entry-summary">{summary}</span>
            <span aria-hidden="true">{' \u00b7 '}</span>
            <time dateTime={new Date(entry.timestamp).toISOString()}>{formatDate(entry.timestamp, true, locale)}</time>
          </div>
        </div>
        <div className="install-log__actions">
          {isReportable(file) ? (
            <button
              type="button"
              className="install-log__action install-log__action--report"
              title={t('install.report.tooltip')}
              disabled={reportState !== undefined}
              onClick={onReport}
            >
              {reportState === 'sending' ? t('install.report.sending') : reportState === 'sent' ? `\u2713 ${t('install.report.sentShort')}` : t('install.report.button')}
            </button>
          ) : null}
          {details ? (
            <button type="button" className="install-log__action" aria-expanded={expanded} onClick={() => toggleExpanded(entry.id)}>
              {expanded ? t('install.detailsHide') : t('install.detailsShow')}
              <Icon name={expanded ? 'chevronDown' : 'chevronRight'} size={14} />
            </button>
          ) : null}
        </div>
      </div>
      {expanded && details ? (
        <div className="install-log__details">
          {list(file.installedItems).length > 0 ? (
            <div className="install-section">
              <h3 className="install-section__title">{t('install.section.installedItems')}</h3>
              <ul className="install-section__list">
                {list(file.installedItems).map((target, index) => (
                  <li key={`${target.installPath}-${index}`} className="install-target">
                    <div className="install-target__row">
                      <span className="install-log__badge">{actionLabel(target.action, t)}</span>
                      <MinecraftText className="install-target__name" text={target.name} />
                      <button type="button" className="install-target__folder" title={t('common.openFolder')} onClick={() => openFolder(target.installPath)}>
                        <Icon name="folder" size={13} />
                        {target.folderName}
                      </button>
                    </div>
                    {needsIconSuggestion(target) && !iconSaved.includes(iconSavedKey(entry.id, target)) ? (
                      <IconSuggestion entryId={entry.id} target={target} addToast={addToast} />
                    ) : null}
                  </li>
                ))}
              </ul>
            </div>
          ) : null}
          {list(file.repairsApplied).length > 0 ? (
            <div className="install-section">
              <h3 className="install-section__title">{t('install.section.repairsApplied')}</h3>
              <ul className="install-section__list">
                {list(file.repairsApplied).map((repair, index) => (
                  <li key={index} className="install-section__text">
                    {repairText(repair, t)}
                  </li>
                ))}
              </ul>
            </div>
          ) : null}
          {list(file.issues).length > 0 ? (
            <div className="install-section">
              <h3 className="install-section__title">{t('install.section.needsAttention')}</h3>
              <ul className="install-section__list">
                {list(file.issues).map((issue, index) => (
                  <li key={index} className="install-issue">
                    <span className={`install-issue__mark install-issue__mark--${issue.severity === 'warning' ? 'warning' : 'error'}`} aria-hidden="true">
                      {issue.severity === 'warning' ? '!' : '\u2715'}
                    </span>
                    <span>{issueText(issue, file, t)}</span>
                  </li>
                ))}
              </ul>
            </div>
          ) : null}
        </div>
      ) : null}
    </li>
  );
}

function IconSuggestion({ entryId, target, addToast }: { entryId: string; target: AddonInstalledTarget; addToast: AddToast }) {
  const { t } = useTranslation();
  const [seed, setSeed] = useState(() => seedFromText(target.name || 'pack'));
  const [busy, setBusy] = useState(false);
  const canvas = useRef<HTMLCanvasElement | null>(null);

  const save = async () => {
    setBusy(true);
    try {
      const dataUrl = canvas.current?.toDataURL('image/png') ?? '';
      const base64 = dataUrl.slice(dataUrl.indexOf(',') + 1);
      await window.api.writePackIcon(target.packPath as string, base64);
      addToast('success', t('install.icon.saved'));
      markIconSaved(iconSavedKey(entryId, target));
    } catch (error) {
      addToast('error', t('install.icon.saveFailed', { error: errorText(error) }));
      setBusy(false);
    }
  };

  return (
    <div className="install-icon-card">
      <GeneratedIcon ref={canvas} seed={seed} size={56} label={t('install.icon.missing')} />
      <div className="install-icon-card__text">
        <div className="install-icon-card__title">{t('install.icon.missing')}</div>
        <div className="install-icon-card__hint">{t('install.icon.suggest')}</div>
      </div>
      <div className="install-icon-card__actions">
        <button type="button" className="btn btn--ghost btn--sm" disabled={busy} onClick={() => setSeed(randomSeed())}>
          <Icon name="refresh" size={14} />
          {t('install.icon.regenerate')}
        </button>
        <button type="button" className="btn btn--primary btn--sm" disabled={busy} onClick={() => void save()}>
          {busy ? t('install.icon.saving') : t('install.icon.save')}
        </button>
      </div>
    </div>
  );
}
