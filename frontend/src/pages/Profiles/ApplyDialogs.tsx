// The two dialogs of applying a profile: choosing the world, and confirming an apply when some of
// the profile's packs are not installed.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { ConfirmDialog } from '../../components/ConfirmDialog';
import { EmptyState } from '../../components/EmptyState';
import { Icon } from '../../components/Icon';
import { MinecraftText } from '../../components/MinecraftText';
import { Modal } from '../../components/Modal';
import { SelectDropdown, type SelectOption } from '../../components/SelectDropdown';
import { localFileIconUrl } from '../../lib/localFile';
import type { AddonInfo } from '../../stores/library';
import { packTypeCounts, type AddonProfile, type PendingApply, type ProfilePackRef } from './model';

function WorldOption({ world, chosen }: { world: AddonInfo | undefined; chosen: boolean }) {
  if (!world) return null;
  return (
    <span className="profiles-world-option">
      <span className="profiles-world-option__icon" aria-hidden="true">
        {world.iconPath ? <img src={localFileIconUrl(world.iconPath)} alt="" draggable={false} /> : <span>🌍</span>}
      </span>
      <MinecraftText text={world.name} className="profiles-world-option__name" />
      {chosen ? <Icon name="check" size={14} className="profiles-world-option__check" /> : null}
    </span>
  );
}

export interface ApplyProfileDialogProps {
  profile: AddonProfile;
  worlds: readonly AddonInfo[];
  applying: boolean;
  onApply: (worldPath: string) => void;
  onCancel: () => void;
}

export function ApplyProfileDialog({ profile, worlds, applying, onApply, onCancel }: ApplyProfileDialogProps) {
  const { t } = useTranslation();
  const [chosen, setChosen] = useState<string | null>(null);
  // The first world until the user picks another (also when the list arrives after opening).
  const worldPath = chosen !== null && worlds.some((world) => world.path === chosen) ? chosen : (worlds[0]?.path ?? '');
  const byPath = new Map(worlds.map((world) => [world.path, world]));
  const options: SelectOption<string>[] = worlds.map((world) => ({ value: world.path, label: world.name }));
  const { resource, behavior } = packTypeCounts(profile.packs ?? []);

  return (
    <Modal
      title={t('modal.applyProfileTitle')}
      width={440}
      busy={applying}
      dialogClassName="profiles-apply"
      onClose={onCancel}
      actions={
        <>
          <button type="button" className="btn btn--secondary" disabled={applying} onClick={onCancel}>
            {t('common.cancel')}
          </button>
          <button type="button" className="btn btn--primary" disabled={applying || !worldPath} onClick={() => onApply(worldPath)}>
            {applying ? t('common.applying') : t('button.applyProfile')}
          </button>
        </>
      }
    >
      <p className="profiles-apply__body">{t('modal.applyProfileBody', { name: profile.name })}</p>
      {worlds.length === 0 ? (
        <EmptyState type="world" title={t('empty.noWorldsFound')} description={t('empty.createWorldFirst')} />
      ) : (
        <SelectDropdown<string>
          value={worldPath}
          options={options}
          onChange={setChosen}
          width="100%"
          disabled={applying}
          className="profiles-apply__worlds"
          menuClassName="profiles-apply__menu"
          renderValue={(option) => <WorldOption world={option ? byPath.get(option.value) : undefined} chosen={false} />}
          renderOption={(option, active) => <WorldOption world={byPath.get(option.value)} chosen={active} />}
        />
      )}
      <p className="profiles-apply__summary">
        {t('modal.applyProfileSummary', {
          rpCount: resource,
          rpPlural: resource === 1 ? '' : 's',
          bpCount: behavior,
          bpPlural: behavior === 1 ? '' : 's',
        })}
      </p>
    </Modal>
  );
}

export interface MissingPacksDialogProps {
  pending: PendingApply;
  applying: boolean;
  onApplySubset: () => void;
  onCancel: () => void;
}

function PackList({ packs }: { packs: ProfilePackRef[] }) {
  const { t } = useTranslation();
  return (
    <ul className="profiles-missing-packs__list">
      {packs.map((pack, index) => (
        <li key={`${pack.type}:${pack.uuid}:${index}`} className="profiles-missing-packs__item">
          <span className={`profiles-missing-packs__badge profiles-missing-packs__badge--${pack.type === 'behavior' ? 'behavior' : 'resource'}`}>
            {t(pack.type === 'behavior' ? 'badge.behaviorPackShort' : 'badge.resourcePackShort')}
          </span>
          <MinecraftText text={pack.name} className="profiles-missing-packs__name" />
        </li>
      ))}
    </ul>
  );
}

export function MissingPacksDialog({ pending, applying, onApplySubset, onCancel }: MissingPacksDialogProps) {
  const { t } = useTranslation();
  const leavesOut = pending.missingPacks.length > 0;
  return (
    <ConfirmDialog
      title={t('modal.missingPacksTitle')}
      width={520}
      busy={applying}
      cancelLabel={t('common.doNotApply')}
      confirmLabel={applying ? t('common.applying') : t(leavesOut ? 'common.applySubset' : 'common.applyAnyway')}
      confirmVariant="primary"
      onConfirm={onApplySubset}
      onCancel={onCancel}
      body={
        <div className="profiles-missing-packs">
          {leavesOut ? (
            <>
              <p className="profiles-missing-packs__body">{t('modal.missingPacksBody', { name: pending.profile.name })}</p>
              <PackList packs={pending.missingPacks} />
            </>
          ) : null}
          {pending.needingPacks.length > 0 ? (
            <>
              <p className="profiles-missing-packs__body">{t('modal.missingCompanionsBody', { count: pending.needingPacks.length })}</p>
              <PackList packs={pending.needingPacks} />
            </>
          ) : null}
        </div>
      }
    />
  );
}
