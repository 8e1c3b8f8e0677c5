import { useTranslation } from 'react-i18next';
import { Link, useLocation } from 'react-router-dom';

import { Icon, type IconName } from '../components/Icon';
import { SnowPile } from '../ember/host';
import { httpsUrlOrNull } from '../lib/links';
import { localFileIconUrl } from '../lib/localFile';
import { useActiveIdentity, useGameStatus, type LaunchState } from './hooks';
import { PAGES } from './routes';

const NAV_ENTRIES: ReadonlyArray<{ path: string; labelKey: string; icon: IconName }> = [
  { path: '/', labelKey: 'navigation.dashboard', icon: 'dashboard' },
  { path: '/addons', labelKey: 'navigation.addons', icon: 'addons' },
  { path: '/worlds', labelKey: 'navigation.worlds', icon: 'worlds' },
  { path: '/addon-profiles', labelKey: 'navigation.profiles', icon: 'profiles' },
  { path: '/skins', labelKey: 'navigation.skins', icon: 'skins' },
  { path: '/install', labelKey: 'navigation.install', icon: 'install' },
  { path: '/settings', labelKey: 'navigation.settings', icon: 'settings' },
];

const cx = (...names: Array<string | false | null | undefined>) => names.filter(Boolean).join(' ');

const SUBTITLE_KEYS: Record<LaunchState, string> = {
  idle: 'sidebar.launch',
  launching: 'sidebar.launching',
  running: 'sidebar.running',
  not_installed: 'sidebar.notInstalled',
};

function GameCard() {
  const { t } = useTranslation();
  const { state, launch } = useGameStatus();
  const title = t('sidebar.minecraftTitle');
  const subtitle = state ? t(SUBTITLE_KEYS[state]) : t('common.loading');
  const clickable = state === 'idle';
  const active = state === 'launching' || state === 'running';
  return (
    <div
      className={cx('sidebar__launch-card', !clickable && 'sidebar__launch-card--disabled')}
      role="button"
      tabIndex={clickable ? 0 : -1}
      aria-disabled={!clickable}
      title={`${title} - ${subtitle}`}
      onClick={launch}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          launch();
        }
      }}
    >
      <div className="sidebar__launch-icon">
        <Icon name="gamepad" size={18} />
      </div>
      <div className="sidebar__launch-info">
        <div className="sidebar__launch-title">
          {title}
          <span className="sidebar__launch-be">{t('sidebar.minecraftEdition')}</span>
        </div>
        <div
          className={cx(
            'sidebar__launch-subtitle',
            state === 'running' && 'sidebar__launch-subtitle--running',
            state === 'not_installed' && 'sidebar__launch-subtitle--error',
          )}
        >
          {subtitle}
        </div>
      </div>
      <div
        className={cx(
          'sidebar__launch-play',
          active && 'sidebar__launch-play--active',
          state === 'running' && 'sidebar__launch-play--running',
          !clickable && !active && 'sidebar__launch-play--disabled',
        )}
        aria-hidden="true"
      >
        <Icon name="play" size={13} />
      </div>
    </div>
  );
}

function ProfileTab({ pathname }: { pathname: string }) {
  const { t } = useTranslation();
  const identity = useActiveIdentity(pathname);
  const known = identity !== undefined;
  const name = !known ? t('common.loading') : identity?.username || t('sidebar.signIn');
  const subtitle = !known ? t('common.loading') : identity?.subtitle || t('sidebar.signInSubtitle');
  const avatar = httpsUrlOrNull(identity?.avatarUrl) || (identity?.avatarPath ? localFileIconUrl(identity.avatarPath) : null);
  return (
    <Link
      to="/profile"
      className={cx('sidebar__profile-tab', pathname === '/profile' && 'sidebar__profile-tab--active')}
      aria-current={pathname === '/profile' ? 'page' : undefined}
    >
      <span className="sidebar__profile-avatar">
        {avatar ? <img src={avatar} alt="" draggable={false} /> : <Icon name="user" size={18} />}
      </span>
      <span className="sidebar__profile-info">
        <span className="sidebar__profile-name">{name}</span>
        <span className="sidebar__profile-subtitle">{subtitle}</span>
      </span>
      <Icon name="chevronRight" size={14} className="sidebar__profile-chevron" />
    </Link>
  );
}

export interface SidebarProps {
  // Set while the cloud backup needs the user's attention: a dot on the Settings entry.
  backupNeedsAttention?: boolean;
}

export function Sidebar({ backupNeedsAttention = false }: SidebarProps) {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const preloadSettings = () => void PAGES.settings.preload().catch(() => undefined);
  return (
    <aside className="sidebar">
      <GameCard />
      <div className="sidebar__section-label">{t('sidebar.library')}</div>
      <nav className="sidebar__nav">
        {NAV_ENTRIES.map((entry) => {
          const active = pathname === entry.path;
          const isSettings = entry.path === '/settings';
          return (
            <Link
              key={entry.path}
              to={entry.path}
              className={cx('sidebar__link', active && 'sidebar__link--active')}
              aria-current={active ? 'page' : undefined}
              title={t(entry.labelKey)}
              onPointerEnter={isSettings ? preloadSettings : undefined}
              onFocus={isSettings ? preloadSettings : undefined}
            >
              <Icon name={entry.icon} size={18} />
              <span>{t(entry.labelKey)}</span>
              {isSettings && backupNeedsAttention ? (
                <span className="sidebar__link-dot" role="status" aria-label={t('sidebar.backupNeedsAttention')} title={t('sidebar.backupNeedsAttention')} />
              ) : null}
            </Link>
          );
        })}
      </nav>
      <div className="sidebar__marketplace-wrapper">
        <Link
          to="/marketplace"
          className={cx('sidebar__marketplace-btn', pathname === '/marketplace' && 'sidebar__marketplace-btn--active')}
          aria-current={pathname === '/marketplace' ? 'page' : undefined}
        >
          <span className="sidebar__marketplace-glow" />
          <span className="sidebar__marketplace-icon">
            <Icon name="marketplace" size={18} />
          </span>
          <span className="sidebar__marketplace-info">
            <span className="sidebar__marketplace-title">{t('navigation.marketplace')}</span>
            <span className="sidebar__marketplace-subtitle">{t('sidebar.marketplaceSubtitle')}</span>
          </span>
          <span className="sidebar__marketplace-shimmer" />
        </Link>
        <SnowPile />
      </div>
      <div className="sidebar__footer">
        <ProfileTab pathname={pathname} />
      </div>
    </aside>
  );
}
