// The avatar grid of the signed-in view, and the round avatar of its header.
import { useTranslation } from 'react-i18next';

import { Icon } from '../../components/Icon';
import { localFileIconUrl } from '../../lib/localFile';
import type { BuiltInAvatar } from './accountRules';
import { cx } from './parts';

export interface AvatarPickerProps {
  presets: BuiltInAvatar[];
  selectedPreset: string | null;
  selectedAvatarUrl: string | null;
  uploading: boolean;
  onSelectPreset: (id: string) => void;
  onUploadCustom: () => void;
}

export function AvatarPicker({ presets, selectedPreset, selectedAvatarUrl, uploading, onSelectPreset, onUploadCustom }: AvatarPickerProps) {
  const { t } = useTranslation();
  return (
    <div className="avatar-picker">
      <div className="avatar-picker__grid">
        {presets.map((preset) => {
          const selected = !selectedAvatarUrl && selectedPreset === preset.id;
          return (
            <button
              key={preset.id}
              type="button"
              className={cx('avatar-tile', selected && 'avatar-tile--selected')}
              title={preset.label}
              aria-pressed={selected}
              onClick={() => onSelectPreset(preset.id)}
            >
              <span className="avatar-tile__thumb">
                {preset.path ? <img src={localFileIconUrl(preset.path)} alt="" draggable={false} /> : <Icon name="user" size={22} />}
              </span>
              <span className="avatar-tile__label">{preset.label}</span>
              {selected ? (
                <span className="avatar-tile__check" aria-hidden="true">
                  <Icon name="check" size={12} strokeWidth={3} />
                </span>
              ) : null}
            </button>
          );
        })}
        <button
          type="button"
          className={cx('avatar-tile', 'avatar-tile--custom', selectedAvatarUrl && 'avatar-tile--selected')}
          title={t('avatar.uploadCustom')}
          aria-pressed={Boolean(selectedAvatarUrl)}
          disabled={uploading}
          onClick={onUploadCustom}
        >
          <span className="avatar-tile__thumb">
            {selectedAvatarUrl ? <img src={selectedAvatarUrl} alt={t('avatar.customAvatarAlt')} draggable={false} /> : <Icon name="upload" size={20} />}
          </span>
          <span className="avatar-tile__label">{uploading ? t('common.uploading') : t('avatar.custom')}</span>
          {selectedAvatarUrl ? (
            <span className="avatar-tile__check" aria-hidden="true">
              <Icon name="check" size={12} strokeWidth={3} />
            </span>
          ) : null}
        </button>
      </div>
      <p className="avatar-picker__hint">{t('avatar.formatHint')}</p>
    </div>
  );
}

export interface AvatarDisplayProps {
  avatarPreset: string | null | undefined;
  avatarUrl: string | null | undefined;
  builtInAvatarById: ReadonlyMap<string, BuiltInAvatar>;
  size?: number;
  altText: string;
}

// An uploaded picture first, then the preset's image, else a person icon.
export function AvatarDisplay({ avatarPreset, avatarUrl, builtInAvatarById, size = 80, altText }: AvatarDisplayProps) {
  const presetPath = avatarPreset ? builtInAvatarById.get(avatarPreset)?.path : null;
  const source = avatarUrl || (presetPath ? localFileIconUrl(presetPath) : null);
  return (
    <span className="avatar-display" style={{ width: size, height: size }}>
      {source ? <img src={source} alt={altText} draggable={false} /> : <Icon name="user" size={Math.round(size * 0.45)} />}
    </span>
  );
}
