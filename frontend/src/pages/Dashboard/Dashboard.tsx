// The home page: a greeting, the library's counts, what changed lately, shortcuts and storage use.
import { useEffect, useMemo, useState, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { EmptyState } from '../../components/EmptyState';
import { Icon, type IconName } from '../../components/Icon';
import { MinecraftText } from '../../components/MinecraftText';
import { PixelIcon } from '../../components/PixelIcon';
import { formatRelativeTime, formatSize } from '../../lib/format';
import { localFileIconUrl } from '../../lib/localFile';
import { providerDisplayNameKey } from '../../lib/provider';
import { useBackupSnapshot, backupAttention, type BackupAttention } from '../../stores/backup';
import { useLibrary, type AddonInfo, type AddonPair } from '../../stores/library';
import { THEME_VARIANT_EVENT } from '../../themes/theme';
import type { PageProps } from '../types';
import { STORAGE_TYPES, buildDashboardModel, storageSegments, type RecentItem, type StorageType } from './model';

import './dashboard.css';

const STAT_COLORS = {
  addons: 'rgba(212, 168, 75, 0.6)',
  resourcePacks: 'rgba(122, 156, 199, 0.6)',
  behaviorPacks: 'rgba(184, 156, 212, 0.6)',
  worlds: 'rgba(124, 184, 124, 0.6)',
} as const;

const STORAGE_COLORS: Record<StorageType, string> = {
  resource: 'rgba(122, 156, 199, 0.5)',
  behavior: 'rgba(184, 156, 212, 0.5)',
  skin: 'rgba(212, 154, 183, 0.5)',
  world: 'rgba(124, 184, 124, 0.5)',
};

const TYPE_KEYS: Record<string, string> = {
  resource: 'type.resource',
  behavior: 'type.behavior',
  skin: 'type.skin',
  world: 'type.world',
};

export function greetingKey(hour: number): string {
  if (hour < 12) return 'greeting.morning';
  if (hour < 17) return 'greeting.afternoon';
  return 'greeting.evening';
}

export function BackupAttentionBanner({ attention }: { attention: BackupAttention }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  return (
    <div className="byos-attention-banner" role="alert">
      <Icon name="warning" size={18} />
      <div className="byos-attention-banner__text">
        <strong>{t(`settings.cloud.byos.health.${attention.kind}.title`, { provider: t(providerDisplayNameKey(attention.provider)) })}</strong>{' '}
        <span>{t('dashboard.byosAttention')}</span>
      </div>
      <button type="button" className="btn btn--secondary btn--sm" onClick={() => navigate('/settings', { state: { tab: 'cloud' } })}>
        {t('toast.byosBackupFailedAction')}
      </button>
    </div>
  );
}

// The theme decides the size of the stat placeholders' circles.
function useThemeVariant(): string {
  const [variant, setVariant] = useState(() => document.documentElement.getAttribute('data-ui-theme') ?? 'bedrock');
  useEffect(() => {
    const onChange = (event: Event) => setVariant(String((event as CustomEvent).detail ?? 'bedrock'));
    window.addEventListener(THEME_VARIANT_EVENT, onChange);
    return () => window.removeEventListener(THEME_VARIANT_EVENT, onChange);
  }, []);
  return variant;
}

function DashboardSkeleton() {
  const circle = useThemeVariant() === 'classic' ? 40 : 36;
  const line = (width: number | string, extra?: CSSProperties) => <div className="skeleton skeleton-text" style={{ width, ...extra }} />;
  return (
    <div className="dashboard dashboard--loading" aria-busy="true">
      <div className="dashboard__hero">
        <div className="skeleton skeleton-text skeleton-text--xl" style={{ width: 200 }} />
        {line(280, { marginTop: 8 })}
      </div>
      <div className="dashboard__stats">
        {[0, 1, 2, 3].map((i) => (
          <div key={i} className="dashboard__stat-card dashboard__stat-card--skeleton">
            <div className="skeleton skeleton-circle" style={{ width: circle, height: circle }} />
            <div className="dashboard__stat-info">
              <div className="skeleton skeleton-text skeleton-text--lg" style={{ width: 36 }} />
              {line(92)}
            </div>
          </div>
        ))}
      </div>
      <div className="dashboard__grid">
        <div className="dashboard__panel dashboard__panel--skeleton">
          {line(160, { marginBottom: 16 })}
          {[65, 57, 49, 41, 33].map((width) => (
            <div key={width} className="skeleton-row">
              <div className="skeleton skeleton-row__icon" />
              <div className="skeleton skeleton-row__text" style={{ width: `${width}%` }} />
              <div className="skeleton skeleton-row__badge" />
            </div>
          ))}
        </div>
        <div className="dashboard__sidebar-panels">
          <div className="dashboard__panel dashboard__panel--skeleton">
            {line(120, { marginBottom: 16 })}
            {[0, 1, 2].map((i) => (
              <div key={i} className="skeleton-row">
                <div className="skeleton skeleton-row__text" style={{ width: '70%' }} />
              </div>
            ))}
          </div>
          <div className="dashboard__panel dashboard__panel--skeleton">
            {line(140, { marginBottom: 16 })}
            <div className="skeleton" style={{ width: '100%', height: 12, borderRadius: 6 }} />
          </div>
        </div>
      </div>
    </div>
  );
}

const STATS: ReadonlyArray<{ key: 'addons' | 'resourcePacks' | 'behaviorPacks' | 'worlds'; label: string; icon: IconName }> = [
  { key: 'addons', label: 'stat.addons', icon: 'addons' },
  { key: 'resourcePacks', label: 'stat.resourcePacks', icon: 'image' },
  { key: 'behaviorPacks', label: 'stat.behaviorPacks', icon: 'code' },
  { key: 'worlds', label: 'stat.worlds', icon: 'worlds' },
];

const QUICK_ACTIONS: ReadonlyArray<{ label: string; desc: string; path: string; icon: IconName }> = [
  { label: 'navigation.marketplace', desc: 'sidebar.marketplaceSubtitle', path: '/marketplace', icon: 'marketplace' },
  { label: 'quickActions.installAddon', desc: 'quickActions.importMcaddon', path: '/install', icon: 'install' },
  { label: 'quickActions.settings', desc: 'quickActions.configurePaths', path: '/settings', icon: 'settings' },
];

export interface DashboardViewProps {
  addons: AddonInfo[];
  addonPairs: AddonPair[];
  worlds: AddonInfo[];
  loading: boolean;
  worldsLoading: boolean;
  byosAttention: BackupAttention | null;
}

export function DashboardView({ addons, addonPairs, worlds, loading, worldsLoading, byosAttention }: DashboardViewProps) {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const model = useMemo(() => buildDashboardModel(addons, addonPairs, worlds), [addons, addonPairs, worlds]);

  if (loading || worldsLoading) return <DashboardSkeleton />;

  const now = new Date();
  const typeText = (type: string) => (TYPE_KEYS[type] ? t(TYPE_KEYS[type]) : type);
  const size = (bytes: number) => formatSize(bytes, t);

  const openItem = (item: RecentItem) => {
    if (item.type === 'world' && worlds.includes(item.source)) {
      navigate('/worlds', { state: { selectWorld: item.source } });
      return;
    }
    const pair = addonPairs.find((p) => p.resourcePack.uuid === item.source.uuid || p.behaviorPack.uuid === item.source.uuid);
    if (pair) navigate('/addons', { state: { selectPair: pair } });
    else navigate('/addons', { state: { selectAddon: item.source } });
  };

  return (
    <div className="dashboard">
      {byosAttention ? <BackupAttentionBanner attention={byosAttention} /> : null}

      <section className="dashboard__hero">
        <div className="dashboard__greeting">
          <h1 className="dashboard__greeting-text">{t(greetingKey(now.getHours()))}</h1>
          <div className="dashboard__greeting-date">
            {now.toLocaleDateString(i18n.language, { weekday: 'long', month: 'long', day: 'numeric' })}
          </div>
          <div className="dashboard__greeting-sub">{t('dashboard.itemSummary', { count: model.summaryCount, size: size(model.totalSize) })}</div>
        </div>
      </section>

      <div className="dashboard__stats">
        {STATS.map((stat) => (
          <div key={stat.key} className="dashboard__stat-card" data-stat={stat.key}>
            <div className="dashboard__stat-icon" style={{ color: STAT_COLORS[stat.key] }}>
              <Icon name={stat.icon} size={18} />
            </div>
            <div className="dashboard__stat-info">
              <div className="dashboard__stat-value">{model.counts[stat.key]}</div>
              <div className="dashboard__stat-label">{t(stat.label)}</div>
            </div>
          </div>
        ))}
      </div>

      <div className="dashboard__grid">
        <section className="dashboard__panel dashboard__panel--recent">
          <div className="dashboard__panel-header">
            <h2 className="dashboard__panel-title">{t('dashboard.recentlyModified')}</h2>
            <button type="button" className="dashboard__panel-action" onClick={() => navigate('/addons')}>
              {t('dashboard.viewAll')}
              <Icon name="arrowRight" size={14} />
            </button>
          </div>
          {model.recent.length === 0 ? (
            <EmptyState type="generic" title={t('empty.noItemsYet')} description={t('empty.noItemsYetDesc')} />
          ) : (
            <ul className="dashboard__recent-list">
              {model.recent.map((item) => (
                <li key={item.id}>
                  <button type="button" className="dashboard__recent-item" title={t('tooltip.clickToViewDetails')} onClick={() => openItem(item)}>
                    {item.iconPath ? (
                      <img className="dashboard__recent-icon" src={localFileIconUrl(item.iconPath)} alt="" draggable={false} />
                    ) : (
                      // Drawn rather than an emoji, which not every system font has.
                      <span className="dashboard__recent-icon dashboard__recent-icon-placeholder" aria-hidden="true">
                        <PixelIcon type={item.type === 'world' ? 'world' : 'addon'} />
                      </span>
                    )}
                    <span className="dashboard__recent-info">
                      <MinecraftText text={item.name} className="dashboard__recent-name" />
                      <span className="dashboard__recent-meta">
                        {formatRelativeTime(item.lastModified, t, i18n.language)} · {size(item.size)}
                      </span>
                    </span>
                    <span className={`type-badge type-badge--${item.type}`}>{typeText(item.type)}</span>
                    {item.isDev ? <span className="type-badge type-badge--dev">{t('badge.dev')}</span> : null}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>

        <div className="dashboard__sidebar-panels">
          <section className="dashboard__panel">
            <div className="dashboard__panel-header">
              <h2 className="dashboard__panel-title">{t('dashboard.quickActions')}</h2>
            </div>
            <div className="dashboard__actions">
              {QUICK_ACTIONS.map((action) => (
                <button key={action.path} type="button" className="dashboard__action-card" title={t(action.desc)} onClick={() => navigate(action.path)}>
                  <span className="dashboard__action-icon">
                    <Icon name={action.icon} size={16} />
                  </span>
                  <span className="dashboard__action-info">
                    <span className="dashboard__action-label">{t(action.label)}</span>
                    <span className="dashboard__action-desc">{t(action.desc)}</span>
                  </span>
                </button>
              ))}
            </div>
          </section>

          <section className="dashboard__panel">
            <div className="dashboard__panel-header">
              <h2 className="dashboard__panel-title">{t('dashboard.storage')}</h2>
              <span className="dashboard__storage-total">{size(model.storageTotal)}</span>
            </div>
            <div className="dashboard__storage-bar">
              {storageSegments(model.storage, model.storageTotal).map((segment) => (
                <div
                  key={segment.type}
                  className="dashboard__storage-segment"
                  title={`${typeText(segment.type)}: ${size(model.storage[segment.type])}`}
                  style={{ width: `${segment.share * 100}%`, background: STORAGE_COLORS[segment.type] ?? 'var(--text-muted)' }}
                />
              ))}
            </div>
            <div className="dashboard__storage-legend">
              {STORAGE_TYPES.filter((type) => model.storage[type] !== 0).map((type) => (
                <div key={type} className="dashboard__storage-legend-item">
                  <span className="dashboard__storage-dot" style={{ background: STORAGE_COLORS[type] }} />
                  <span className="dashboard__storage-legend-label">{typeText(type)}</span>
                  <span className="dashboard__storage-legend-size">{size(model.storage[type])}</span>
                </div>
              ))}
            </div>
          </section>
        </div>
      </div>
    </div>
  );
}

export default function DashboardPage(_props: PageProps) {
  const library = useLibrary();
  const { status } = useBackupSnapshot();
  return (
    <DashboardView
      addons={library.addons}
      addonPairs={library.addonPairs}
      worlds={library.worlds}
      // Until the first add-on load has answered, the page has nothing true to show.
      loading={library.loading || (!library.addonsLoaded && !library.loadError && !library.unavailable)}
      worldsLoading={library.worldsLoading}
      byosAttention={backupAttention(status)}
    />
  );
}
