// The list column of the Profiles page: header with the count and "New", the search field, and
// one card per profile (an unsaved new profile first).
import { useTranslation } from 'react-i18next';

import { EmptyState } from '../../components/EmptyState';
import { GeneratedIcon } from '../../components/GeneratedIcon';
import { Icon } from '../../components/Icon';
import { SearchBar } from '../../components/SearchBar';
import { dateOnly, filterProfiles, shownIconSeed, type AddonProfile } from './model';

export interface ProfileListProps {
  profiles: readonly AddonProfile[];
  loading: boolean;
  search: string;
  onSearch: (text: string) => void;
  // The edited name of an unsaved new profile; null when there is none.
  newProfileName: string | null;
  selectedId: string | null;
  onSelect: (profile: AddonProfile) => void;
  onNew: () => void;
}

function SkeletonCard() {
  return (
    <div className="profile-card profile-card--skeleton" aria-hidden="true">
      <div className="skeleton profile-card__icon" />
      <div className="profile-card__info">
        <div className="skeleton skeleton-text" style={{ width: '65%' }} />
        <div className="skeleton skeleton-text skeleton-text--sm" style={{ width: '40%' }} />
      </div>
    </div>
  );
}

export function ProfileList({ profiles, loading, search, onSearch, newProfileName, selectedId, onSelect, onNew }: ProfileListProps) {
  const { t, i18n } = useTranslation();
  const shown = filterProfiles(profiles, search);
  const hasNew = newProfileName !== null;

  let body;
  if (loading) {
    body = (
      <>
        <SkeletonCard />
        <SkeletonCard />
        <SkeletonCard />
      </>
    );
  } else if (shown.length === 0 && !hasNew) {
    body = (
      <div className="profiles-sidebar__empty">
        {search ? (
          <EmptyState type="search" title={t('empty.noProfilesMatch')} description={t('empty.tryDifferentSearch')} />
        ) : (
          <EmptyState type="generic" title={t('empty.noProfilesYet')} description={t('empty.clickNewProfile')} />
        )}
      </div>
    );
  } else {
    body = (
      <>
        {hasNew ? (
          <div className="profile-card profile-card--active profile-card--new" aria-current="true">
            <span className="profile-card__icon profile-card__icon--new" aria-hidden="true">
              <Icon name="plus" size={18} />
            </span>
            <span className="profile-card__info">
              <span className="profile-card__name profile-card__name--new">{newProfileName || t('button.newProfile')}</span>
              <span className="profile-card__meta">{t('status.unsaved')}</span>
            </span>
          </div>
        ) : null}
        {shown.map((profile) => {
          const active = !hasNew && profile.id === selectedId;
          return (
            <button
              key={profile.id}
              type="button"
              className={active ? 'profile-card profile-card--active' : 'profile-card'}
              aria-current={active ? 'true' : undefined}
              onClick={() => onSelect(profile)}
            >
              <span className="profile-card__icon">
                <GeneratedIcon seed={shownIconSeed(profile.iconSeed, profile.id)} size={36} />
              </span>
              <span className="profile-card__info">
                <span className="profile-card__name">{profile.name}</span>
                <span className="profile-card__meta">
                  {t('profile.packCount', { count: profile.packs?.length ?? 0 })} · {dateOnly(profile.updatedAt, i18n.language)}
                </span>
              </span>
            </button>
          );
        })}
      </>
    );
  }

  return (
    <aside className="profiles-sidebar">
      <div className="profiles-sidebar__header">
        <h1 className="profiles-sidebar__title">{t('page.profilesTitle')}</h1>
        {loading ? null : <span className="profiles-sidebar__count">{profiles.length}</span>}
        <button type="button" className="btn btn--primary btn--sm profiles-sidebar__new" onClick={onNew}>
          <Icon name="plus" size={14} />
          {t('button.newProfile')}
        </button>
      </div>
      <div className="profiles-sidebar__search">
        <SearchBar size="sm" value={search} onChange={onSearch} placeholder={t('search.profiles')} />
      </div>
      <div className="profiles-sidebar__list">{body}</div>
    </aside>
  );
}
