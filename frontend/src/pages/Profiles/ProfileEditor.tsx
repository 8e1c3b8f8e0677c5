// The editor of one profile: toolbar, generated icon, name, description, packs, dates and the
// danger zone; and the block shown while no profile is selected.
import type { RefObject } from 'react';
import { useTranslation } from 'react-i18next';

import { EmptyState } from '../../components/EmptyState';
import { GeneratedIcon } from '../../components/GeneratedIcon';
import { Icon } from '../../components/Icon';
import { MinecraftText } from '../../components/MinecraftText';
import { packKey, type ProfilePackRef } from '../../components/packPicker';
import { localFileIconUrl } from '../../lib/localFile';
import type { AddonInfo } from '../../stores/library';
import {
  DESCRIPTION_MAX_LENGTH,
  NAME_MAX_LENGTH,
  NEW_PROFILE_ID,
  dateOnly,
  packRows,
  packTypeCounts,
  shownIconSeed,
  versionText,
  withoutPack,
  type AddonProfile,
} from './model';

export interface ProfileEditorProps {
  profile: AddonProfile;
  isNew: boolean;
  dirty: boolean;
  saving: boolean;
  name: string;
  description: string;
  packs: ProfilePackRef[];
  seed: number | undefined;
  installedKeys: ReadonlySet<string>;
  installedByKey: ReadonlyMap<string, AddonInfo>;
  nameInput: RefObject<HTMLInputElement | null>;
  onName: (name: string) => void;
  onDescription: (description: string) => void;
  onRegenerate: () => void;
  onPacks: (packs: ProfilePackRef[]) => void;
  onAddPacks: () => void;
  onSave: () => void;
  onDiscard: () => void;
  onDuplicate: () => void;
  onApply: () => void;
  onDelete: () => void;
}

function PackRow({ pack, installed, icon, onRemove }: { pack: ProfilePackRef; installed: boolean; icon: string | null; onRemove: () => void }) {
  const { t } = useTranslation();
  const behavior = pack.type === 'behavior';
  return (
    <li className={installed ? 'profiles-pack-item' : 'profiles-pack-item profiles-pack-item--missing'}>
      <span className={`profiles-pack-item__icon profiles-pack-item__icon--${behavior ? 'behavior' : 'resource'}`} aria-hidden="true">
        {icon ? <img src={localFileIconUrl(icon)} alt="" draggable={false} /> : <span>{behavior ? '⚙️' : '🎨'}</span>}
      </span>
      <span className="profiles-pack-item__info">
        <MinecraftText text={pack.name} className="profiles-pack-item__name" />
        <span className="profiles-pack-item__type">
          {t(behavior ? 'pack.behaviorPackVersion' : 'pack.resourcePackVersion', { version: versionText(pack.version) })}
        </span>
      </span>
      <span className={`profiles-pack-item__status profiles-pack-item__status--${installed ? 'installed' : 'missing'}`}>
        {t(installed ? 'status.installed' : 'status.missing')}
      </span>
      <button type="button" className="profiles-pack-item__remove" title={t('button.removeFromProfile')} aria-label={t('button.removeFromProfile')} onClick={onRemove}>
        <Icon name="x" size={14} />
      </button>
    </li>
  );
}

export function ProfileEditor(props: ProfileEditorProps) {
  const { profile, isNew, dirty, saving, name, description, packs, seed, installedKeys, installedByKey, nameInput } = props;
  const { t, i18n } = useTranslation();
  const counts = packTypeCounts(packs);
  const title = isNew ? t('button.newProfile') : name || profile.name;

  return (
    <>
      <div className="profiles-editor__toolbar">
        <h2 className="profiles-editor__title">
          <span className="profiles-editor__title-text">{title}</span>
          {dirty ? <span className="profiles-editor__unsaved">{t('status.unsavedParen')}</span> : null}
        </h2>
        <div className="profiles-editor__actions">
          {isNew ? null : (
            <>
              <button type="button" className="btn btn--secondary btn--sm" onClick={props.onApply}>
                <Icon name="play" size={14} />
                {t('button.applyToWorld')}
              </button>
              <button type="button" className="btn btn--secondary btn--sm" onClick={props.onDuplicate}>
                <Icon name="copy" size={14} />
                {t('common.duplicate')}
              </button>
            </>
          )}
          {dirty ? (
            <button type="button" className="btn btn--ghost btn--sm" onClick={props.onDiscard}>
              {t('common.discard')}
            </button>
          ) : null}
          <button type="button" className="btn btn--primary btn--sm" disabled={saving || !dirty} onClick={props.onSave}>
            {saving ? t('common.saving') : isNew ? t('button.createProfile') : t('common.save')}
          </button>
        </div>
      </div>

      <div className="profiles-editor__body">
        <div className="profiles-field">
          <span className="profiles-field__label">{t('label.profileIcon')}</span>
          <div className="profiles-icon-setting">
            <GeneratedIcon className="profiles-icon-setting__preview" seed={shownIconSeed(seed, isNew ? NEW_PROFILE_ID : profile.id)} size={72} label={t('label.profileIcon')} />
            <div className="profiles-icon-setting__text">
              <p className="profiles-icon-setting__desc">{t('profileIcon.description')}</p>
              <button type="button" className="btn btn--secondary btn--sm" onClick={props.onRegenerate}>
                <Icon name="refresh" size={14} />
                {t('profileIcon.regenerate')}
              </button>
            </div>
          </div>
        </div>

        <label className="profiles-field">
          <span className="profiles-field__label">{t('label.profileName')}</span>
          <input
            ref={nameInput}
            type="text"
            className="profiles-field__input"
            value={name}
            maxLength={NAME_MAX_LENGTH}
            placeholder={t('placeholder.profileName')}
            onChange={(event) => props.onName(event.target.value)}
          />
        </label>

        <label className="profiles-field">
          <span className="profiles-field__label">
            {t('label.description')} <span className="profiles-field__optional">{t('label.optional')}</span>
          </span>
          <textarea
            className="profiles-field__textarea"
            value={description}
            maxLength={DESCRIPTION_MAX_LENGTH}
            rows={3}
            placeholder={t('placeholder.profileDescription')}
            onChange={(event) => props.onDescription(event.target.value)}
          />
        </label>

        <div className="profiles-packs">
          <div className="profiles-packs__header">
            <span className="profiles-packs__title">{t('label.packs')}</span>
            <span className="profiles-packs__count">{t('profile.packCounts', { resource: counts.resource, behavior: counts.behavior })}</span>
            <button type="button" className="btn btn--secondary btn--sm profiles-packs__add" onClick={props.onAddPacks}>
              <Icon name={packs.length === 0 ? 'plus' : 'edit'} size={14} />
              {packs.length === 0 ? t('button.addPacksToProfile') : t('button.editPacks')}
            </button>
          </div>
          {packs.length === 0 ? (
            <p className="profiles-packs__empty">{t('empty.noPacksAdded')}</p>
          ) : (
            <ul className="profiles-packs__list">
              {packRows(packs).map((pack, index) => {
                const key = packKey(pack);
                return (
                  <PackRow
                    key={`${key}:${index}`}
                    pack={pack}
                    installed={installedKeys.has(key)}
                    icon={installedByKey.get(key)?.iconPath ?? null}
                    onRemove={() => props.onPacks(withoutPack(packs, pack))}
                  />
                );
              })}
            </ul>
          )}
        </div>

        {isNew ? null : (
          <>
            <div className="profiles-metadata">
              <span>{t('metadata.created', { date: dateOnly(profile.createdAt, i18n.language) })}</span>
              <span>{t('metadata.updated', { date: dateOnly(profile.updatedAt, i18n.language) })}</span>
            </div>
            <div className="profiles-danger-zone">
              <div className="profiles-danger-zone__text">
                <h3 className="profiles-danger-zone__title">{t('modal.deleteProfileTitle')}</h3>
                <p className="profiles-danger-zone__desc">{t('dangerZone.deleteProfileDesc')}</p>
              </div>
              <button type="button" className="btn btn--danger btn--sm" onClick={props.onDelete}>
                <Icon name="trash" size={14} />
                {t('common.delete')}
              </button>
            </div>
          </>
        )}
      </div>
    </>
  );
}

export function NoProfileSelected({ onNew }: { onNew: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="profiles-editor__none">
      <EmptyState
        type="generic"
        title={t('empty.noProfileSelected')}
        description={t('empty.noProfileSelectedDesc')}
        action={
          <button type="button" className="btn btn--primary btn--sm" onClick={onNew}>
            <Icon name="plus" size={14} />
            {t('button.newProfile')}
          </button>
        }
      />
    </div>
  );
}
