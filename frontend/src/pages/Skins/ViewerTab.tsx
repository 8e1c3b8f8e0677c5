// The Viewer tab: the skin packs with their skins, and the chosen skin on the 3D model.
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { EmptyState } from '../../components/EmptyState';
import { Icon } from '../../components/Icon';
import { SelectDropdown } from '../../components/SelectDropdown';
import { localFileUrl } from '../../bridge/transport';
import { formatSize } from '../../lib/format';
import { SkinThumbnail } from './SkinImages';
import { SkinViewer3D, type SkinAnimation } from './viewer/SkinViewer3D';
import { modelOf, type SkinLibrary, type SkinLibraryEntry, type SkinPackEntry } from './types';

export interface ViewerTabProps {
  library: SkinLibrary | null;
  loading: boolean;
  selected: SkinLibraryEntry | null;
  onSelect: (entry: SkinLibraryEntry) => void;
  search: string;
  onSearch: (text: string) => void;
  animation: SkinAnimation;
  onAnimation: (animation: SkinAnimation) => void;
  model: 'classic' | 'slim';
  onModel: (model: 'classic' | 'slim') => void;
  onRefresh: () => void;
  onEdit: () => void;
}

// Packs listed for a search: a pack whose name matches shows none of its skins unless they match too.
export function filterPacks(packs: readonly SkinPackEntry[], search: string): Array<{ pack: SkinPackEntry; skins: SkinLibraryEntry[] }> {
  if (!search) return packs.map((pack) => ({ pack, skins: pack.skins }));
  const needle = search.toLowerCase();
  return packs
    .map((pack) => ({ pack, skins: pack.skins.filter((skin) => skin.name.toLowerCase().includes(needle)) }))
    .filter(({ pack, skins }) => skins.length > 0 || pack.name.toLowerCase().includes(needle));
}

export function ViewerTab(props: ViewerTabProps) {
  const { library, loading, selected, onSelect, search, onSearch, animation, onAnimation, model, onModel, onRefresh, onEdit } = props;
  const { t } = useTranslation();
  const [expanded, setExpanded] = useState<Set<string>>(() => new Set());
  const [reset, setReset] = useState<(() => void) | null>(null);
  const packs = library?.packs ?? [];
  const listed = useMemo(() => filterPacks(packs, search), [packs, search]);
  const total = packs.reduce((sum, pack) => sum + pack.skins.length, 0);

  if (loading && !library) {
    return (
      <div className="skins-viewer skins-viewer--loading" aria-busy="true">
        <div className="skins-skeleton" />
        <div className="skins-skeleton skins-skeleton--wide" />
      </div>
    );
  }

  const toggle = (uuid: string) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (next.has(uuid)) next.delete(uuid);
      else next.add(uuid);
      return next;
    });

  return (
    <div className="skins-viewer">
      <aside className="skins-viewer__sidebar">
        <div className="skins-viewer__search">
          <Icon name="search" size={16} />
          <input type="text" className="input" placeholder={t('skins.viewer.searchPlaceholder')} value={search} onChange={(event) => onSearch(event.target.value)} />
          {search ? (
            <button type="button" className="skins-viewer__clear" aria-label={t('skins.viewer.clearSearch')} title={t('skins.viewer.clearSearch')} onClick={() => onSearch('')}>
              <Icon name="x" size={14} />
            </button>
          ) : null}
        </div>
        <div className="skins-viewer__heading">
          <h2>{t('skins.viewer.library')}</h2>
          <button type="button" className="skins-viewer__refresh" title={t('skins.viewer.refresh')} aria-label={t('skins.viewer.refresh')} onClick={onRefresh}>
            <Icon name="refresh" size={16} className={loading ? 'skins-spin' : undefined} />
          </button>
        </div>
        <div className="skins-viewer__packs">
          {packs.length === 0 ? (
            <EmptyState title={t('skins.viewer.noSkins')} description={t('skins.viewer.noSkinsDesc')} />
          ) : (
            listed.map(({ pack, skins }) => {
              const open = expanded.has(pack.uuid);
              return (
                <section key={`${pack.uuid}:${pack.path}`} className="skin-pack">
                  <button type="button" className="skin-pack__header" aria-expanded={open} onClick={() => toggle(pack.uuid)}>
                    <Icon name={open ? 'chevronDown' : 'chevronRight'} size={14} />
                    <span className="skin-pack__name">{pack.name}</span>
                    {pack.isDevelopment ? <span className="skin-badge skin-badge--dev">{t('skins.viewer.devBadge')}</span> : null}
                    <span className="skin-pack__count">{t('skins.viewer.skinCount', { count: skins.length })}</span>
                  </button>
                  {open ? (
                    <div className="skin-pack__skins">
                      {skins.map((skin) => (
                        <button
                          key={skin.id}
                          type="button"
                          className={selected?.id === skin.id ? 'skin-card skin-card--selected' : 'skin-card'}
                          aria-pressed={selected?.id === skin.id}
                          onClick={() => onSelect(skin)}
                        >
                          <SkinThumbnail path={skin.path} />
                          <span className="skin-card__name">{skin.name}</span>
                          <span className="skin-card__model">{t(modelOf(skin) === 'slim' ? 'skins.viewer.modelSlimShort' : 'skins.viewer.modelClassicShort')}</span>
                        </button>
                      ))}
                    </div>
                  ) : null}
                </section>
              );
            })
          )}
        </div>
        {total > 0 ? <div className="skins-viewer__footer">{t('skins.viewer.skinCount', { count: total })}</div> : null}
      </aside>
      <main className="skins-viewer__main">
        {selected ? (
          <>
            <div className="skins-viewer__stage">
              <SkinViewer3D skinUrl={localFileUrl('skin', selected.path)} animation={animation} modelType={model} background="transparent" onReset={(fn) => setReset(() => fn)} />
              <div className="skins-viewer__controls">
                <SelectDropdown
                  value={animation}
                  width="200px"
                  ariaLabel={t('skins.viewer.animations')}
                  prefix={t('skins.viewer.animations')}
                  options={[
                    { value: 'idle', label: t('skins.viewer.animationIdle') },
                    { value: 'walk', label: t('skins.viewer.animationWalk') },
                    { value: 'run', label: t('skins.viewer.animationRun') },
                    { value: 'wave', label: t('skins.viewer.animationWave') },
                  ]}
                  onChange={(value) => onAnimation(value as SkinAnimation)}
                />
                <div className="skin-editor__segmented" role="group">
                  {(['classic', 'slim'] as const).map((value) => (
                    <button
                      key={value}
                      type="button"
                      className={model === value ? 'skin-editor__segment skin-editor__segment--active' : 'skin-editor__segment'}
                      aria-pressed={model === value}
                      onClick={() => onModel(value)}
                    >
                      {t(value === 'classic' ? 'skins.viewer.modelSteve' : 'skins.viewer.modelAlex')}
                    </button>
                  ))}
                </div>
                <button type="button" className="btn btn--secondary btn--sm" onClick={() => reset?.()}>
                  {t('skins.viewer.resetZoom')}
                </button>
              </div>
            </div>
            <div className="skins-viewer__details">
              <div className="skins-viewer__title">
                <h2>{selected.name}</h2>
                <span className="skin-badge">{t(modelOf(selected) === 'slim' ? 'skins.viewer.modelSlimShort' : 'skins.viewer.modelClassicShort')}</span>
              </div>
              <div className="skins-viewer__meta">
                <span>{selected.source === 'pack' ? selected.packName : t('skins.viewer.customSkins')}</span>
                <span>{formatSize(selected.size, t)}</span>
              </div>
              <button type="button" className="btn btn--primary" onClick={onEdit}>
                <Icon name="edit" size={16} />
                {t('skins.viewer.edit')}
              </button>
            </div>
          </>
        ) : (
          <EmptyState title={t('skins.viewer.noActiveSkin')} description={t('skins.viewer.noSkinsDesc')} />
        )}
      </main>
    </div>
  );
}
