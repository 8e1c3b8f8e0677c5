// The side panel of one add-on card: figures, subpacks, the worlds that use it, the manifest's
// technical details and the entry's actions. Removal and export belong to the page.
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';

import { ByosItemBackupToggle } from '../../components/ByosItemBackupToggle';
import { Icon, type IconName } from '../../components/Icon';
import { MinecraftText } from '../../components/MinecraftText';
import { usePanelEscape, usePanelFocusReturn } from '../../components/modalStack';
import { formatDate, formatRelativeTime, formatSize, timeOf } from '../../lib/format';
import { localFileIconUrl } from '../../lib/localFile';
import { stripFormatting } from '../../lib/minecraftText';
import type { AddToast } from '../../stores/toasts';
import { sizeOf, typeGlyph, versionText, type LibraryItem, type LibraryPair } from './model';

export type DetailTarget = { kind: 'pack'; pack: LibraryItem } | { kind: 'pair'; pair: LibraryPair };
export type InstallState = 'installed' | 'cloud_only' | 'partial';

export interface PackDetails {
  formatVersion?: unknown;
  minEngineVersion?: number[];
  packScope?: string;
  modules?: Array<{ type?: string; version?: number[] }>;
  authors?: string[];
  license?: string;
  url?: string;
  generatedWith?: string;
}

export interface DetailSummary {
  packs: LibraryItem[];
  displayName: string;
  description: string;
  totalSize: number;
  lastModified: number;
  development: boolean;
  installState: InstallState;
  accent: string;
}

const TYPE_ACCENTS: Record<string, string> = {
  behavior: 'var(--type-behavior)',
  skin: 'var(--type-skin)',
  world: 'var(--type-world)',
};

export function summarizeTarget(target: DetailTarget): DetailSummary {
  const packs = target.kind === 'pack' ? [target.pack] : [target.pair.resourcePack, target.pair.behaviorPack];
  const cloudOnly = packs.filter((pack) => pack.isCloudOnly === true).length;
  const installState: InstallState = cloudOnly === 0 ? 'installed' : cloudOnly === packs.length ? 'cloud_only' : 'partial';
  if (target.kind === 'pack') {
    const { pack } = target;
    return {
      packs,
      displayName: pack.name,
      description: pack.description ?? '',
      totalSize: sizeOf(pack),
      lastModified: timeOf(pack.lastModified),
      development: pack.isDevelopment === true,
      installState,
      accent: TYPE_ACCENTS[pack.type] ?? 'var(--type-resource)',
    };
  }
  const { pair } = target;
  return {
    packs,
    displayName: pair.name,
    description: pair.behaviorPack.description || pair.resourcePack.description || '',
    totalSize: sizeOf(pair.resourcePack) + sizeOf(pair.behaviorPack),
    lastModified: Math.max(timeOf(pair.resourcePack.lastModified), timeOf(pair.behaviorPack.lastModified)),
    development: pair.resourcePack.isDevelopment === true || pair.behaviorPack.isDevelopment === true,
    installState,
    accent: 'var(--type-addon, var(--accent))',
  };
}

// The highest of the packs' minimum game versions, compared number by number (a missing number
// counts as 0); null when no pack names one.
export function highestEngineVersion(details: Array<PackDetails | null | undefined>): number[] | null {
  let best: number[] | null = null;
  for (const entry of details) {
    const version = entry?.minEngineVersion;
    if (!Array.isArray(version) || version.length === 0) continue;
    if (!best || compareVersions(version, best) > 0) best = version;
  }
  return best;
}

function compareVersions(a: number[], b: number[]): number {
  for (let i = 0; i < Math.max(a.length, b.length); i++) {
    const diff = (a[i] ?? 0) - (b[i] ?? 0);
    if (diff !== 0) return diff;
  }
  return 0;
}

// A subpack's name shows its first line only.
const firstLine = (name: string) => name.split(/\r?\n|\r/, 1)[0];

export interface AddonDetailPanelProps {
  target: DetailTarget;
  closing: boolean;
  onClose: () => void;
  activeWorlds: LibraryItem[];
  onWorldClick: (world: LibraryItem) => void;
  isGlobalResource: boolean;
  companion: LibraryItem | null;
  // Names (else uuids) of the packs these need that are not installed.
  missingCompanions?: string[];
  onPeek: (pack: LibraryItem) => void;
  onOpenFolder: (path: string) => void;
  onExport: (pack: LibraryItem) => void;
  onRequestDelete: () => void;
  addToast: AddToast;
}

// Details of every pack by path, loaded again whenever the panel shows other packs. A reply for
// packs no longer shown is dropped.
function usePackDetails(packs: LibraryItem[]): Record<string, PackDetails | null> {
  const [details, setDetails] = useState<Record<string, PackDetails | null>>({});
  const key = packs.map((pack) => pack.path).join('\n');
  useEffect(() => {
    let current = true;
    setDetails({});
    for (const pack of packs) {
      // A pack known only from the cloud has no folder to read.
      if (pack.isCloudOnly) continue;
      window.api.getPackDetails(pack.path).then(
        (reply) => current && setDetails((was) => ({ ...was, [pack.path]: reply && typeof reply === 'object' ? (reply as PackDetails) : null })),
        () => current && setDetails((was) => ({ ...was, [pack.path]: null })),
      );
    }
    return () => {
      current = false;
    };
    // The pack list is keyed by its paths.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return details;
}

function PackIcon({ pack, size, className }: { pack: LibraryItem; size: number; className: string }) {
  return pack.iconPath ? (
    <img className={className} src={localFileIconUrl(pack.iconPath)} alt="" draggable={false} />
  ) : (
    <span className={`${className} pack-detail__hero-fallback`} aria-hidden="true">
      <Icon name={typeGlyph(pack.type)} size={size} />
    </span>
  );
}

function Stat({ icon, label, value }: { icon: IconName; label: string; value: ReactNode }) {
  const empty = value === null || value === undefined || value === '';
  return (
    <div className="detail-stat">
      <span className="detail-stat-icon">
        <Icon name={icon} size={14} />
      </span>
      <span className={empty ? 'detail-stat-value detail-stat-value--muted' : 'detail-stat-value'}>{empty ? '-' : value}</span>
      <span className="detail-stat-label">{label}</span>
    </div>
  );
}

export function AddonDetailPanel({
  target,
  closing,
  onClose,
  activeWorlds,
  onWorldClick,
  isGlobalResource,
  companion,
  missingCompanions = [],
  onPeek,
  onOpenFolder,
  onExport,
  onRequestDelete,
  addToast,
}: AddonDetailPanelProps) {
  const { t, i18n } = useTranslation();
  const summary = summarizeTarget(target);
  const { packs, installState } = summary;
  const details = usePackDetails(packs);
  const pathsKey = packs.map((pack) => pack.path).join('\n');
  const [openSubpacks, setOpenSubpacks] = useState<ReadonlySet<string>>(new Set());
  const [technicalOpen, setTechnicalOpen] = useState(false);
  const panel = useRef<HTMLElement>(null);
  usePanelEscape(onClose);
  usePanelFocusReturn(panel);

  useEffect(() => {
    setOpenSubpacks(new Set());
    setTechnicalOpen(false);
  }, [pathsKey]);

  const isPair = target.kind === 'pair';
  // Cloud-only packs have no folder on this PC to back up.
  const localPacks = packs.filter((pack) => pack.isCloudOnly !== true && typeof pack.path === 'string' && pack.path.length > 0);
  const typeText = (type: string) => t(`type.${type}`, { defaultValue: type });
  const packLabel = (pack: LibraryItem) => (pack.type === 'behavior' ? t('type.behaviorPack') : t('type.resourcePack'));
  const shortLabel = (pack: LibraryItem) => (pack.type === 'behavior' ? t('badge.behaviorPackShort') : t('badge.resourcePackShort'));
  const engine = highestEngineVersion(packs.map((pack) => details[pack.path]));

  const copy = async (value: string) => {
    try {
      if (!navigator.clipboard) throw new Error('no clipboard');
      await navigator.clipboard.writeText(value);
      addToast('success', t('toast.copiedToClipboard'));
    } catch {
      addToast('error', t('toast.failedCopyToClipboard'));
    }
  };

  const copyValue = (value: string, className: string, shown: ReactNode = value) => (
    <button type="button" className={`detail-copy-value ${className}`} title={t('tooltip.clickToCopy')} onClick={() => void copy(value)}>
      <span className="detail-copy-value__text">{shown}</span>
      <Icon name="copy" size={12} />
    </button>
  );

  const metaRow = (label: string, value: ReactNode) =>
    value === null || value === undefined || value === '' ? null : (
      <div className="detail-panel__meta-item" key={label}>
        <span className="detail-panel__meta-label">{label}</span>
        <span className="detail-panel__meta-value">{value}</span>
      </div>
    );

  const technicalBlock = (pack: LibraryItem) => {
    const info = details[pack.path];
    const modules = Array.isArray(info?.modules)
      ? info!.modules
          .filter((module) => module && typeof module.type === 'string')
          .map((module) => (Array.isArray(module.version) && module.version.length > 0 ? `${module.type} ${module.version.join('.')}` : module.type))
          .join(', ')
      : '';
    const formatVersion = info?.formatVersion === undefined || info?.formatVersion === null ? '' : String(info.formatVersion);
    return (
      <div className="detail-panel__meta" key={pack.path}>
        {isPair ? metaRow(t('meta.pack'), packLabel(pack)) : null}
        {metaRow(t('meta.uuid'), pack.uuid ? copyValue(pack.uuid, 'detail-mono-value') : null)}
        {metaRow(t('meta.manifestFormat'), formatVersion)}
        {metaRow(t('meta.modules'), modules)}
        {metaRow(t('meta.authors'), Array.isArray(info?.authors) ? info!.authors.join(', ') : '')}
        {metaRow(t('meta.license'), info?.license)}
        {metaRow(
          t('meta.homepage'),
          info?.url ? (
            <span title={info.url} className="detail-truncate-value">
              {copyValue(info.url, 'detail-copy-value--url')}
            </span>
          ) : null,
        )}
        {metaRow(t('meta.generatedWith'), info?.generatedWith)}
        {metaRow(t('meta.packScope'), info?.packScope)}
      </div>
    );
  };

  const actionButton = (label: string, icon: IconName, onClick: () => void, pack?: LibraryItem) => {
    const unavailable = pack?.isCloudOnly === true;
    return (
      <button
        key={label}
        type="button"
        className="btn btn--secondary"
        disabled={unavailable}
        title={unavailable ? t('badge.notInstalled') : label}
        onClick={onClick}
      >
        <Icon name={icon} size={15} />
        {label}
      </button>
    );
  };

  const dangerLabel =
    installState === 'installed' ? t('button.removeAddon') : isPair ? t('button.removeDismissAddon') : t('button.dismissFromCloud');

  const first = packs[0];
  const style = { '--detail-accent': summary.accent } as CSSProperties;

  // In the document body: a page entry animation may leave a transform on the page's
  // container, which would pin the fixed panel to the page instead of the window.
  return createPortal(
    <>
      <div className="detail-panel-backdrop" onClick={onClose} />
      <aside
        ref={panel}
        className={`detail-panel detail-panel--pack${closing ? ' detail-panel--closing' : ''}`}
        style={style}
        role="dialog"
        aria-label={stripFormatting(summary.displayName)}
      >
        <div className="pack-detail__hero">
          {first.iconPath ? <img className="pack-detail__hero-blur" src={localFileIconUrl(first.iconPath)} alt="" draggable={false} /> : null}
          {isPair ? (
            <div className="pack-detail__hero-dual">
              <PackIcon pack={packs[0]} size={32} className="pack-detail__hero-icon pack-detail__hero-icon--small" />
              <span className="pack-detail__hero-dual-link">
                <Icon name="link" size={18} />
              </span>
              <PackIcon pack={packs[1]} size={32} className="pack-detail__hero-icon pack-detail__hero-icon--small" />
            </div>
          ) : (
            <PackIcon pack={first} size={44} className="pack-detail__hero-icon" />
          )}
          <button type="button" className="detail-panel__close" title={t('common.close')} aria-label={t('common.close')} onClick={onClose}>
            <Icon name="x" size={16} />
          </button>
        </div>

        <h2 className="detail-panel__name">
          <MinecraftText text={summary.displayName} />
        </h2>

        <div className="pack-detail__badges">
          {isPair ? (
            <>
              <span className="type-badge type-badge--addon">{t('badge.addon')}</span>
              <span className="pack-detail__badges-note">{t('badge.rpAndBp')}</span>
            </>
          ) : (
            <span className={`type-badge type-badge--${first.type}`}>{t('badge.typePack', { type: typeText(first.type) })}</span>
          )}
          {installState === 'cloud_only' ? <span className="type-badge type-badge--cloud">{t('badge.notInstalled')}</span> : null}
          {installState === 'partial' ? <span className="type-badge type-badge--cloud">{t('badge.partiallyInstalled')}</span> : null}
          {companion ? <span className="type-badge type-badge--linked">{t('badge.partOfAddon')}</span> : null}
          {summary.development ? <span className="type-badge type-badge--dev">{t('badge.dev')}</span> : null}
        </div>

        {companion ? (
          <div className="detail-panel__companion">
            <Icon name="link" size={14} />
            <span>{t('detail.linkedWith', { name: stripFormatting(companion.name), type: packLabel(companion) })}</span>
          </div>
        ) : null}

        {missingCompanions.length > 0 ? (
          <div className="detail-panel__missing-companion" role="note">
            <Icon name="warning" size={14} />
            <div>
              <span>{t('detail.missingCompanion', { count: missingCompanions.length })}</span>
              <ul className="detail-panel__missing-companion-list">
                {missingCompanions.map((name) => (
                  <li key={name}>
                    <MinecraftText text={name} />
                  </li>
                ))}
              </ul>
            </div>
          </div>
        ) : null}

        <p className="detail-panel__description">
          {summary.description ? <MinecraftText text={summary.description} /> : t('placeholder.noDescriptionAvailable')}
        </p>

        {installState !== 'installed' ? (
          <div className="detail-panel__cloud-info">
            <Icon name="cloud" size={14} />
            <span>{t('detail.cloudOnlyInfo')}</span>
          </div>
        ) : null}

        <div className="detail-stats">
          <Stat icon="hardDrive" label={t('meta.size')} value={summary.totalSize > 0 ? formatSize(summary.totalSize, t) : null} />
          {isPair ? (
            <>
              <Stat icon="palette" label={t('badge.resourcePackShort')} value={versionText(target.pair.resourcePack.version)} />
              <Stat icon="gear" label={t('badge.behaviorPackShort')} value={versionText(target.pair.behaviorPack.version)} />
            </>
          ) : (
            <>
              <Stat icon="tag" label={t('meta.version')} value={versionText(first.version)} />
              <Stat icon="box" label={t('meta.type')} value={typeText(first.type)} />
            </>
          )}
          <Stat icon="gamepad" label={t('detail.minecraftVersion')} value={engine ? t('detail.minecraftVersionValue', { version: engine.join('.') }) : null} />
        </div>

        {summary.development ? (
          <div className="detail-stats-footer">
            <Icon name="clock" size={13} />
            {summary.lastModified > 0 ? (
              <span title={formatDate(summary.lastModified, true, i18n.language)}>
                {t('detail.modifiedAgo', { time: formatRelativeTime(summary.lastModified, t, i18n.language) })}
              </span>
            ) : (
              <span>{t('meta.modified')}</span>
            )}
          </div>
        ) : null}

        {packs
          .filter((pack) => Array.isArray(pack.subpacks) && pack.subpacks.length > 0)
          .map((pack) => {
            const open = openSubpacks.has(pack.path);
            const subpacks = [...pack.subpacks!].reverse();
            return (
              <div key={pack.path} className="detail-panel__subpacks">
                <button
                  type="button"
                  className="detail-panel__subpacks-toggle"
                  aria-expanded={open}
                  onClick={() =>
                    setOpenSubpacks((was) => {
                      const next = new Set(was);
                      if (next.has(pack.path)) next.delete(pack.path);
                      else next.add(pack.path);
                      return next;
                    })
                  }
                >
                  <Icon name="layers" size={14} />
                  <span>
                    {isPair ? `${shortLabel(pack)} · ` : ''}
                    {t('detail.subpacks', { count: subpacks.length })}
                  </span>
                  <Icon name="chevronDown" size={14} className={`detail-panel__subpacks-chevron${open ? ' detail-panel__subpacks-chevron--open' : ''}`} />
                </button>
                {open ? (
                  <ul className="detail-panel__subpack-list">
                    {subpacks.map((subpack, index) => (
                      <li key={`${subpack.folder_name}-${index}`} className="detail-panel__subpack-item">
                        <span className="detail-panel__subpack-info">
                          <MinecraftText text={firstLine(subpack.name ?? '')} className="detail-panel__subpack-name" />
                          {subpack.folder_name ? <span className="detail-panel__subpack-folder">{subpack.folder_name}</span> : null}
                        </span>
                        <span className="detail-panel__subpack-tier" title={t('tooltip.memoryTier')}>
                          {Array.from({ length: Math.max(1, Number(subpack.memory_tier) || 0) }, (_, i) => (
                            <span key={i} className="detail-panel__subpack-tier-dot" />
                          ))}
                        </span>
                      </li>
                    ))}
                  </ul>
                ) : null}
              </div>
            );
          })}

        <section className="detail-section">
          <h3 className="detail-section__title">{t('detail.usedInWorlds', { count: activeWorlds.length })}</h3>
          {activeWorlds.length === 0 ? (
            <p className="detail-panel__section-empty">{t('detail.notActiveInWorlds')}</p>
          ) : (
            <div className="detail-section__worlds">
              {activeWorlds.map((world) => (
                <button key={world.path} type="button" className="detail-world" title={stripFormatting(world.name)} onClick={() => onWorldClick(world)}>
                  {world.iconPath ? (
                    <img className="detail-world__icon" src={localFileIconUrl(world.iconPath)} alt="" draggable={false} />
                  ) : (
                    <span className="detail-world__icon detail-world__icon--placeholder" aria-hidden="true">
                      <Icon name="globe" size={14} />
                    </span>
                  )}
                  <MinecraftText text={world.name} className="detail-world__name" />
                  <Icon name="arrowRight" size={14} className="detail-world__arrow" />
                </button>
              ))}
            </div>
          )}
        </section>

        <section className="detail-section">
          <button type="button" className="detail-disclosure" aria-expanded={technicalOpen} onClick={() => setTechnicalOpen((was) => !was)}>
            <span>{t('world.technicalDetails')}</span>
            <Icon name="chevronDown" size={14} className={`detail-disclosure__chevron${technicalOpen ? ' detail-disclosure__chevron--open' : ''}`} />
          </button>
          {technicalOpen ? <div className="detail-disclosure-content">{packs.map(technicalBlock)}</div> : null}
        </section>

        {isGlobalResource ? (
          <div className="pack-detail__global-banner">
            <Icon name="globe" size={14} />
            {t('detail.activeInGlobalResources')}
          </div>
        ) : null}

        {localPacks.length > 0 ? (
          <ByosItemBackupToggle
            rootPaths={localPacks.map((pack) => pack.path)}
            item={{ itemType: localPacks[0].type, uuid: localPacks[0].uuid, rootPath: localPacks[0].path }}
            addToast={addToast}
          />
        ) : null}

        <div className="detail-panel__actions">
          {isPair ? (
            <>
              {actionButton(t('button.peekRp'), 'search', () => onPeek(target.pair.resourcePack), target.pair.resourcePack)}
              {actionButton(t('button.peekBp'), 'search', () => onPeek(target.pair.behaviorPack), target.pair.behaviorPack)}
              {actionButton(t('button.openRpFolder'), 'folderOpen', () => onOpenFolder(target.pair.resourcePack.path), target.pair.resourcePack)}
              {actionButton(t('button.openBpFolder'), 'folderOpen', () => onOpenFolder(target.pair.behaviorPack.path), target.pair.behaviorPack)}
            </>
          ) : first.isCloudOnly ? null : (
            <>
              {actionButton(t('common.peekInside'), 'search', () => onPeek(first))}
              {actionButton(t('common.openFolder'), 'folderOpen', () => onOpenFolder(first.path))}
              <button type="button" className="btn btn--primary detail-panel__action--wide" onClick={() => onExport(first)}>
                <Icon name="upload" size={15} />
                {t('button.exportMcpack')}
              </button>
            </>
          )}
          <button type="button" className="btn btn--danger detail-panel__action--wide" onClick={onRequestDelete}>
            <Icon name="trash" size={15} />
            {dangerLabel}
          </button>
        </div>
      </aside>
    </>,
    document.body,
  );
}
