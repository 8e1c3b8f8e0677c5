// The cards of the Add-ons grid: one for a resource/behaviour pair, one for a single pack.
import type { KeyboardEvent, MouseEvent, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../components/Icon';
import { MinecraftText } from '../../components/MinecraftText';
import { formatSize } from '../../lib/format';
import { localFileIconUrl } from '../../lib/localFile';
import { stripFormatting } from '../../lib/minecraftText';
import { isCloudOnlyAddonPair, sizeOf, typeGlyph, versionText, type LibraryItem, type LibraryPair } from './model';

interface CardFrameProps {
  className: string;
  label: string;
  selectable: boolean;
  selected: boolean;
  backedUp: boolean;
  onClick: (event: MouseEvent | KeyboardEvent) => void;
  children: ReactNode;
}

function CardFrame({ className, label, selectable, selected, backedUp, onClick, children }: CardFrameProps) {
  const { t } = useTranslation();
  const classes = ['addon-card', className, selectable && 'addon-card--selectable', selected && 'addon-card--selected'].filter(Boolean).join(' ');
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
    event.preventDefault();
    onClick(event);
  };
  return (
    <article
      className={classes}
      tabIndex={0}
      aria-label={label}
      aria-selected={selectable ? selected : undefined}
      data-testid="addon-card"
      onClick={onClick}
      onKeyDown={onKeyDown}
    >
      {backedUp ? (
        <span className="addon-card__backup-indicator" title={t('tooltip.protectedInBackup')}>
          <Icon name="check" size={12} strokeWidth={3} />
        </span>
      ) : null}
      {selectable ? (
        <span className="addon-card__checkbox-wrap" aria-hidden="true">
          <span className={selected ? 'addon-card__checkbox addon-card__checkbox--checked' : 'addon-card__checkbox'}>
            {selected ? <Icon name="check" size={12} strokeWidth={3} /> : null}
          </span>
        </span>
      ) : null}
      {children}
    </article>
  );
}

function Glyph({ type, size = 18 }: { type: string; size?: number }) {
  return <Icon name={typeGlyph(type)} size={size} />;
}

function DismissButton({ onDismiss }: { onDismiss: () => void }) {
  const { t } = useTranslation();
  return (
    <button
      type="button"
      className="addon-card__dismiss-btn"
      title={t('tooltip.dismissFromCloud')}
      onClick={(event) => {
        // Dismissing never opens the panel.
        event.stopPropagation();
        onDismiss();
      }}
    >
      {t('common.dismiss')}
    </button>
  );
}

export interface CardProps {
  selectable: boolean;
  selected: boolean;
  onClick: (event: MouseEvent | KeyboardEvent) => void;
  onDismiss: () => void;
}

export function PairCard({ pair, selectable, selected, onClick, onDismiss }: CardProps & { pair: LibraryPair }) {
  const { t } = useTranslation();
  const { resourcePack: rp, behaviorPack: bp } = pair;
  const bothCloud = isCloudOnlyAddonPair(pair);
  const someCloud = rp.isCloudOnly === true || bp.isCloudOnly === true;
  const description = bp.description || rp.description;
  const half = (pack: LibraryItem, side: 'rp' | 'bp') => (
    <span className={`addon-card__dual-icon-half addon-card__dual-icon-half--${side}`}>
      {pack.iconPath ? <img src={localFileIconUrl(pack.iconPath)} alt="" draggable={false} /> : <Glyph type={pack.type} size={14} />}
    </span>
  );
  return (
    <CardFrame
      className={`addon-card--pair${bothCloud ? ' addon-card--cloud-only' : ''}`}
      label={stripFormatting(pair.name)}
      selectable={selectable}
      selected={selected}
      backedUp={rp.isByosBackedUp === true || bp.isByosBackedUp === true}
      onClick={onClick}
    >
      <div className="addon-card__header">
        <span className="addon-card__dual-icon">
          {half(rp, 'rp')}
          {half(bp, 'bp')}
        </span>
        <div className="addon-card__meta">
          <MinecraftText text={pair.name} className="addon-card__name" />
          <div className="addon-card__badges">
            <span className="type-badge type-badge--addon">{t('badge.addon')}</span>
            <span className="addon-card__pair-label">{t('badge.rpBp')}</span>
            {someCloud ? (
              <span className="type-badge type-badge--cloud">
                <Icon name="cloud" size={11} />
                {bothCloud ? t('badge.cloudOnly') : t('badge.partiallyInstalled')}
              </span>
            ) : null}
            {rp.isDevelopment || bp.isDevelopment ? <span className="type-badge type-badge--dev">{t('badge.dev')}</span> : null}
          </div>
        </div>
      </div>
      <p className="addon-card__description">
        {description ? <MinecraftText text={description} /> : <span className="addon-card__placeholder">{t('placeholder.noDescription')}</span>}
      </p>
      <div className="addon-card__footer">
        <span className="addon-card__size">{formatSize(sizeOf(rp) + sizeOf(bp), t)}</span>
        {someCloud ? <DismissButton onDismiss={onDismiss} /> : null}
        <span className="addon-card__version">
          {t('meta.versionPrefix')}
          {versionText(bp.version)}
        </span>
      </div>
    </CardFrame>
  );
}

export function PackCard({ pack, linked, selectable, selected, onClick, onDismiss }: CardProps & { pack: LibraryItem; linked: boolean }) {
  const { t } = useTranslation();
  const cloud = pack.isCloudOnly === true;
  return (
    <CardFrame
      className={`addon-card--${pack.type}${cloud ? ' addon-card--cloud-only' : ''}`}
      label={stripFormatting(pack.name)}
      selectable={selectable}
      selected={selected}
      backedUp={pack.isByosBackedUp === true}
      onClick={onClick}
    >
      <div className="addon-card__header">
        <span className="addon-card__icon">
          {pack.iconPath ? <img src={localFileIconUrl(pack.iconPath)} alt="" draggable={false} /> : <Glyph type={pack.type} />}
        </span>
        <div className="addon-card__meta">
          <MinecraftText text={pack.name} className="addon-card__name" />
          <div className="addon-card__badges">
            <span className={`type-badge type-badge--${pack.type}`}>{t(`type.${pack.type}`, { defaultValue: pack.type })}</span>
            {cloud ? (
              <span className="type-badge type-badge--cloud">
                <Icon name="cloud" size={11} />
                {t('badge.cloudOnly')}
              </span>
            ) : null}
            {linked ? <span className="type-badge type-badge--addon addon-card__linked-badge">{t('badge.addon')}</span> : null}
            {pack.isDevelopment ? <span className="type-badge type-badge--dev">{t('badge.dev')}</span> : null}
          </div>
        </div>
      </div>
      <p className="addon-card__description">
        {pack.description ? <MinecraftText text={pack.description} /> : <span className="addon-card__placeholder">{t('placeholder.noDescription')}</span>}
      </p>
      <div className="addon-card__footer">
        <span className="addon-card__size">{formatSize(sizeOf(pack), t)}</span>
        {cloud ? <DismissButton onDismiss={onDismiss} /> : null}
        <span className="addon-card__version">
          {t('meta.versionPrefix')}
          {versionText(pack.version)}
        </span>
      </div>
    </CardFrame>
  );
}

export function SkeletonCard() {
  return (
    <div className="skeleton-addon-card" aria-hidden="true">
      <div className="skeleton-addon-card__header">
        <div className="skeleton skeleton-addon-card__icon" />
        <div className="skeleton-addon-card__info">
          <div className="skeleton skeleton-text skeleton-text--lg" style={{ width: '70%' }} />
          <div className="skeleton skeleton-text skeleton-text--sm" style={{ width: '40%' }} />
        </div>
      </div>
      <div className="skeleton-addon-card__desc">
        <div className="skeleton skeleton-text" style={{ width: '100%' }} />
        <div className="skeleton skeleton-text" style={{ width: '80%' }} />
      </div>
      <div className="skeleton-addon-card__footer">
        <div className="skeleton skeleton-text skeleton-text--sm" style={{ width: 56 }} />
        <div className="skeleton skeleton-text skeleton-text--sm" style={{ width: 40 }} />
      </div>
    </div>
  );
}
