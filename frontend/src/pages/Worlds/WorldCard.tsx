import type { MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../components/Icon';
import { MinecraftText } from '../../components/MinecraftText';
import { formatDate, formatSize } from '../../lib/format';
import { localFileIconUrl } from '../../lib/localFile';
import { suppressTextSelection } from '../../lib/rangeSelect';
import { GAME_MODE_BADGES, difficultyKey, gameModeKey, packCounts, worldDay, type WorldItem } from './model';

export interface WorldCardProps {
  world: WorldItem;
  selectable: boolean;
  selected: boolean;
  onClick: (event: MouseEvent, world: WorldItem) => void;
}

export function WorldCard({ world, selectable, selected, onClick }: WorldCardProps) {
  const { t } = useTranslation();
  const modeKey = gameModeKey(world.gameType);
  const difficulty = difficultyKey(world.difficulty);
  const day = worldDay(world.timeTicks);
  const counts = packCounts(world);
  const badge = typeof world.gameType === 'number' ? GAME_MODE_BADGES[world.gameType] : undefined;
  const details = [difficulty ? t(difficulty) : null, day > 0 ? t('stat.days', { count: day }) : null].filter(Boolean).join(' · ');
  const classes = ['addon-card', 'world-card', selectable && 'addon-card--selectable', selected && 'addon-card--selected'].filter(Boolean).join(' ');

  return (
    <div
      className={classes}
      role="button"
      tabIndex={0}
      aria-pressed={selectable ? selected : undefined}
      data-path={world.path}
      onMouseDown={suppressTextSelection}
      onClick={(event) => onClick(event, world)}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') {
          event.preventDefault();
          onClick(event as unknown as MouseEvent, world);
        }
      }}
    >
      {world.isByosBackedUp ? (
        <span className="addon-card__backup-indicator" title={t('tooltip.protectedInBackup')}>
          <Icon name="shield" size={12} />
        </span>
      ) : null}
      {selectable ? (
        <span className="addon-card__checkbox-wrap" aria-hidden="true">
          <span className={selected ? 'addon-card__checkbox addon-card__checkbox--checked' : 'addon-card__checkbox'}>
            {selected ? <Icon name="check" size={12} /> : null}
          </span>
        </span>
      ) : null}
      <div className="addon-card__header">
        <div className="addon-card__icon world-card__icon">
          {world.iconPath ? <img src={localFileIconUrl(world.iconPath)} alt="" draggable={false} loading="lazy" /> : <Icon name="globe" size={24} />}
        </div>
        <div className="addon-card__meta">
          <MinecraftText className="addon-card__name" text={world.name} />
          <div className="world-card__meta-details">
            <span className={badge ? `type-badge type-badge--${badge}` : 'type-badge type-badge--world'}>{modeKey ? t(modeKey) : t('type.world')}</span>
            {details ? <span className="world-card__details-text">{details}</span> : null}
          </div>
        </div>
      </div>
      <div className="world-card__packs-preview">
        {counts.resource === 0 && counts.behavior === 0 ? (
          <span className="world-card__no-packs">{t('world.noActivePacks')}</span>
        ) : (
          <>
            {counts.resource > 0 ? <span className="world-card__pack-count world-card__pack-count--rp">{t('world.rpCount', { count: counts.resource })}</span> : null}
            {counts.behavior > 0 ? <span className="world-card__pack-count world-card__pack-count--bp">{t('world.bpCount', { count: counts.behavior })}</span> : null}
          </>
        )}
      </div>
      <div className="addon-card__footer">
        <span className="addon-card__size">{formatSize(typeof world.size === 'number' ? world.size : 0, t)}</span>
        {world.lastModified ? <span className="addon-card__date">{formatDate(world.lastModified as Date | string, false)}</span> : null}
      </div>
    </div>
  );
}
