// The avatar grid of the signed-in view, and the round avatar of its header.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../components/Icon';
import { httpsUrlOrNull } from '../../lib/links';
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
            {selectedAvatarUrl ? (
              <Picture key={selectedAvatarUrl} src={selectedAvatarUrl} alt={t('avatar.customAvatarAlt')} fallback={<Icon name="user" size={22} />} />
            ) : (
              <Icon name="upload" size={20} />
            )}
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

// A picture that gives way to `fallback` when it cannot be loaded (an uploaded avatar while
// offline, for one).
function Picture({ src, alt, fallback }: { src: string; alt: string; fallback: React.ReactNode }) {
  const [failed, setFailed] = useState<string | null>(null);
  if (failed === src) return <>{fallback}</>;
  return <img src={src} alt={alt} draggable={false} onError={() => setFailed(src)} />;
}

// An uploaded picture first, then the preset's image, else a person icon.
export function AvatarDisplay({ avatarPreset, avatarUrl, builtInAvatarById, size = 80, altText }: AvatarDisplayProps) {
  const presetPath = avatarPreset ? builtInAvatarById.get(avatarPreset)?.path : null;
  const source = httpsUrlOrNull(avatarUrl) || (presetPath ? localFileIconUrl(presetPath) : null);
  const icon = <Icon name="user" size={Math.round(size * 0.45)} />;
  return (
    <span className="avatar-display" style={{ width: size, height: size }}>
      {source ? <Picture key={source} src={source} alt={altText} fallback={icon} /> : icon}
    </span>
  );
}
