// The panel of one world: banner, name and rename, statistics, technical details, active packs,
// the level.dat editor and the world's actions.
import { lazy, Suspense, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { ByosItemBackupToggle } from '../../components/ByosItemBackupToggle';
import { Icon, type IconName } from '../../components/Icon';
import { MinecraftText } from '../../components/MinecraftText';
import { usePanelFocusReturn } from '../../components/modalStack';
import type { ProfilePackRef } from '../../components/packPicker';
import { errorText } from '../../lib/errors';
import { formatDate, formatRelativeTime, formatSize } from '../../lib/format';
import { localFileIconUrl } from '../../lib/localFile';
import { stripFormatting } from '../../lib/minecraftText';
import type { AddonInfo, AddonPair } from '../../stores/library';
import type { AddToast } from '../../stores/toasts';
import {
  baseGameVersionText,
  enabledExperiments,
  entryOf,
  flagState,
  gameVersionText,
  inGameDay,
  inGameDuration,
  isOn,
  lastPlayedSeconds,
  numberOf,
  seedText,
  type NbtRoot,
} from './levelDat';
import { LevelSettingsEditor, type Sections } from './LevelSettingsEditor';
import { DIFFICULTY_KEYS, GAME_MODE_KEYS, checkWorldName, groupActivePacks, installedPacksByUuid, packsToSave, type ActivePackRef, type WorldItem } from './model';
import type { LevelSettings } from './useLevelSettings';

const PackPickerModal = lazy(() => import('../../components/PackPickerModal'));

const GENERATOR_KEYS: Readonly<Record<number, string>> = {
  0: 'world.generatorOld',
  1: 'world.generatorInfinite',
  2: 'world.generatorFlat',
};

interface CommandReply {
  success?: boolean;
  message?: string;
}

export interface WorldDetailPanelProps {
  world: WorldItem;
  closing: boolean;
  settings: LevelSettings;
  addons: AddonInfo[];
  addonPairs: AddonPair[];
  ensureAddonsLoaded: () => Promise<void>;
  addToast: AddToast;
  onClose: () => void;
  onRenamed: (name: string) => void;
  onPacksSaved: () => void;
  onRemove: () => void;
}

function Stat({ icon, label, children, muted = false }: { icon: IconName; label: string; children: ReactNode; muted?: boolean }) {
  return (
    <div className="detail-stat">
      <Icon name={icon} size={14} className="detail-stat-icon" />
      <div>
        <div className={muted ? 'detail-stat-value detail-stat-value--muted' : 'detail-stat-value'}>{children}</div>
        <div className="detail-stat-label">{label}</div>
      </div>
    </div>
  );
}

function MetaRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="detail-panel__meta-item">
      <span className="detail-panel__meta-label">{label}</span>
      <span className="detail-panel__meta-value">{children}</span>
    </div>
  );
}

function gameModeText(root: NbtRoot | null, t: (key: string) => string): string {
  if (isOn(root, 'IsHardcore')) return t('gameMode.hardcore');
  const type = entryOf(root, 'GameType')?.value;
  const key = typeof type === 'number' ? GAME_MODE_KEYS[type] : undefined;
  return key ? t(key) : '-';
}

export function WorldDetailPanel({
  world,
  closing,
  settings,
  addons,
  addonPairs,
  ensureAddonsLoaded,
  addToast,
  onClose,
  onRenamed,
  onPacksSaved,
  onRemove,
}: WorldDetailPanelProps) {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const root = settings.edited;
  const [renaming, setRenaming] = useState(false);
  const [renameText, setRenameText] = useState('');
  const [technicalOpen, setTechnicalOpen] = useState(false);
  const [packsOpen, setPacksOpen] = useState(true);
  const [sections, setSections] = useState<Sections>({ worldSettings: false, gameRules: false, cheats: false });
  const [pickerOpen, setPickerOpen] = useState(false);
  const renameInput = useRef<HTMLInputElement>(null);
  const panel = useRef<HTMLElement>(null);
  usePanelFocusReturn(panel);
  const displayName = stripFormatting(world.name);
  const activePacks: ActivePackRef[] = world.activePacks ?? [];
  const installed = useMemo(() => installedPacksByUuid(addons, addonPairs), [addons, addonPairs]);

  // Names and icons of active packs come from the installed add-ons.
  useEffect(() => {
    if (activePacks.length > 0 && installed.size === 0) void ensureAddonsLoaded();
    // Only when another world is shown.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [world.path]);

  useEffect(() => {
    if (closing) {
      setRenaming(false);
      setPickerOpen(false);
    }
  }, [closing]);

  useEffect(() => {
    if (!renaming) return;
    renameInput.current?.focus();
    renameInput.current?.select();
  }, [renaming]);

  const startRename = () => {
    setRenameText(world.name ?? '');
    setRenaming(true);
  };

  const submitRename = async () => {
    const check = checkWorldName(renameText, world.name ?? '');
    if (check.kind === 'unchanged') {
      setRenaming(false);
      return;
    }
    if (check.kind === 'invalid') {
      addToast('error', t(check.messageKey));
      return;
    }
    try {
      const reply = (await window.api.renameWorld(world.path, check.name)) as CommandReply | null;
      if (reply?.success) {
        addToast('success', t('toast.renamedWorld', { name: stripFormatting(check.name) }));
        onRenamed(check.name);
      } else {
        addToast('error', reply?.message || t('toast.genericError'));
      }
    } catch (error) {
      addToast('error', t('toast.failedRenameWorld', { error: errorText(error) }));
    }
    setRenaming(false);
  };

  const copy = async (value: string) => {
    try {
      if (!navigator.clipboard) throw new Error('no clipboard');
      await navigator.clipboard.writeText(value);
      addToast('success', t('toast.copiedToClipboard'));
    } catch {
      addToast('error', t('toast.failedCopyToClipboard'));
    }
  };

  const exportWorld = async () => {
    try {
      const reply = (await window.api.exportWorld(world)) as CommandReply | null;
      if (reply?.success) addToast('success', t('toast.exportedWorld', { name: displayName }));
      else if (reply?.message && reply.message !== 'cancelled') addToast('error', reply.message);
    } catch (error) {
      addToast('error', t('toast.failedExport', { error: errorText(error) }));
    }
  };

  const openFolder = () => {
    window.api.openPath(world.path).catch((error: unknown) => addToast('error', errorText(error)));
  };

  const openManage = async () => {
    await ensureAddonsLoaded();
    setPickerOpen(true);
  };

  const savePacks = async (picked: ProfilePackRef[]) => {
    setPickerOpen(false);
    const packs = packsToSave(picked, activePacks, new Set(installed.keys()));
    try {
      const reply = (await window.api.updateWorldPacks(world.path, packs)) as CommandReply | null;
      if (reply?.success) {
        addToast('success', t('toast.updatedWorldPacks', { name: displayName }));
        onPacksSaved();
      } else {
        addToast('error', reply?.message || t('toast.genericError'));
      }
    } catch (error) {
      addToast('error', t('toast.failedUpdateWorldPacks', { error: errorText(error) }));
    }
  };

  const openPack = (entry: ActivePackRef) => {
    const found = installed.get(entry.packId);
    if (!found) return;
    if (found.pair) navigate('/addons', { state: { selectPair: found.pair } });
    else navigate('/addons', { state: { selectAddon: found.pack } });
  };

  // Statistics: level.dat values, or "-" where it has none.
  const day = inGameDay(root);
  const cheats = flagState(root, 'commandsEnabled');
  const creative = flagState(root, 'hasBeenLoadedInCreative');
  const difficulty = entryOf(root, 'Difficulty')?.value;
  const lastPlayed = lastPlayedSeconds(root);
  const lastSeen = lastPlayed ? new Date(lastPlayed * 1000) : world.lastModified ? new Date(world.lastModified as Date | string) : null;
  const time = numberOf(entryOf(root, 'Time'));
  const generator = entryOf(root, 'Generator')?.value;
  const seed = seedText(root);
  const version = gameVersionText(root);
  const baseVersion = baseGameVersionText(root);
  const experiments = enabledExperiments(root);

  return (
    <>
      <div className="detail-panel-backdrop" onClick={onClose} />
      <aside ref={panel} className={closing ? 'detail-panel detail-panel--world detail-panel--closing world-detail' : 'detail-panel detail-panel--world world-detail'} aria-label={displayName}>
        {world.iconPath ? <div className="world-detail__bg-blur" style={{ backgroundImage: `url("${localFileIconUrl(world.iconPath)}")` }} /> : null}
        <div className="world-detail__banner">
          {world.iconPath ? (
            <img src={localFileIconUrl(world.iconPath)} alt="" draggable={false} />
          ) : (
            <div className="world-detail__banner-placeholder">
              <Icon name="globe" size={48} strokeWidth={1.5} />
            </div>
          )}
          <button type="button" className="world-detail__banner-close detail-panel__close" aria-label={t('common.close')} title={t('common.close')} onClick={onClose}>
            <Icon name="x" size={16} />
          </button>
        </div>

        <div className="world-detail__title-row">
          {renaming ? (
            <input
              ref={renameInput}
              className="input world-detail__rename-input"
              value={renameText}
              aria-label={t('common.rename')}
              onChange={(event) => setRenameText(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === 'Enter') void submitRename();
                if (event.key === 'Escape') {
                  event.stopPropagation();
                  setRenaming(false);
                }
              }}
            />
          ) : (
            <h2 className="detail-panel__name">
              <MinecraftText text={world.name} />
            </h2>
          )}
          <button
            type="button"
            className="btn btn--ghost btn--sm world-detail__rename-btn"
            title={renaming ? t('common.save') : t('common.rename')}
            aria-label={renaming ? t('common.save') : t('common.rename')}
            onClick={() => (renaming ? void submitRename() : startRename())}
          >
            <Icon name={renaming ? 'check' : 'edit'} size={15} />
          </button>
        </div>
        <div className="world-detail__badges">
          <span className="type-badge type-badge--world">{t('type.world')}</span>
        </div>
        {world.description?.trim() ? (
          <p className="detail-panel__description">
            <MinecraftText text={world.description} />
          </p>
        ) : null}

        <div className="detail-stats">
          <Stat icon="sun" label={t('stat.inGameDay')}>{day === null ? '-' : day}</Stat>
          <Stat icon="box" label={t('meta.size')}>{formatSize(typeof world.size === 'number' ? world.size : 0, t)}</Stat>
          <Stat icon="gamepad" label={t('world.gameMode')}>{gameModeText(root, t)}</Stat>
          <Stat icon="sliders" label={t('world.difficulty')}>
            {typeof difficulty === 'number' && DIFFICULTY_KEYS[difficulty] ? t(DIFFICULTY_KEYS[difficulty]) : '-'}
          </Stat>
          <Stat icon="code" label={t('world.cheats')} muted={cheats === 'off'}>
            {cheats === 'absent' ? '-' : cheats === 'on' ? t('common.on') : t('common.off')}
          </Stat>
          <Stat icon="shield" label={t('world.achievements')} muted={creative === 'on'}>
            {!root ? '-' : creative === 'on' ? t('common.disabled') : creative === 'off' ? t('common.enabled') : t('common.unknown')}
          </Stat>
        </div>
        {lastSeen ? (
          <div className="detail-stats-footer" title={formatDate(lastSeen)}>
            <Icon name="clock" size={12} />
            {t('stat.lastPlayedAgo', { when: formatRelativeTime(lastSeen, t, i18n.language) })}
          </div>
        ) : null}

        <section className="detail-section">
          <button type="button" className="detail-disclosure" aria-expanded={technicalOpen} onClick={() => setTechnicalOpen((open) => !open)}>
            <span>{t('world.technicalDetails')}</span>
            <Icon name="chevronDown" size={14} className={technicalOpen ? 'detail-disclosure__chevron detail-disclosure__chevron--open' : 'detail-disclosure__chevron'} />
          </button>
          {technicalOpen ? (
            <div className="detail-disclosure-content detail-panel__meta">
              {seed !== null ? (
                <MetaRow label={t('meta.seed')}>
                  <button type="button" className="detail-copy-value detail-mono-value" title={t('tooltip.clickToCopy')} onClick={() => void copy(seed)}>
                    {seed}
                    <Icon name="copy" size={12} />
                  </button>
                </MetaRow>
              ) : null}
              {generator !== undefined ? (
                <MetaRow label={t('meta.worldType')}>{t(typeof generator === 'number' && GENERATOR_KEYS[generator] ? GENERATOR_KEYS[generator] : 'world.generatorUnknown')}</MetaRow>
              ) : null}
              <MetaRow label={t('meta.folderName')}>
                <button type="button" className="detail-copy-value detail-mono-value detail-truncate-value" title={t('tooltip.clickToCopy')} onClick={() => void copy(world.uuid)}>
                  {world.uuid}
                  <Icon name="copy" size={12} />
                </button>
              </MetaRow>
              {version ? <MetaRow label={t('meta.gameVersion')}>{version}</MetaRow> : null}
              {baseVersion ? <MetaRow label={t('meta.baseGameVersion')}>{baseVersion}</MetaRow> : null}
              {experiments !== null ? (
                <MetaRow label={t('meta.experiments')}>{experiments > 0 ? t('world.experimentsCount', { count: experiments }) : t('world.experimentsNone')}</MetaRow>
              ) : null}
              {creative !== 'absent' ? <MetaRow label={t('meta.loadedInCreative')}>{creative === 'on' ? t('common.yes') : t('common.no')}</MetaRow> : null}
              {time !== null ? <MetaRow label={t('meta.inGameTime')}>{inGameDuration(time)}</MetaRow> : null}
              {lastPlayed ? <MetaRow label={t('meta.lastPlayed')}>{formatDate(new Date(lastPlayed * 1000))}</MetaRow> : null}
              {world.lastModified ? <MetaRow label={t('meta.modified')}>{formatDate(world.lastModified as Date | string)}</MetaRow> : null}
            </div>
          ) : null}
        </section>

        <section className="world-detail__packs">
          <div className="world-detail__packs-header">
            <span className="world-detail__packs-title">{t('world.activePacks', { count: activePacks.length })}</span>
            <button type="button" className="btn btn--secondary btn--sm" title={t('world.managePacks')} onClick={() => void openManage()}>
              {t('common.manage')}
            </button>
            <button
              type="button"
              className="btn btn--ghost btn--sm"
              aria-expanded={packsOpen}
              title={packsOpen ? t('common.collapse') : t('common.expand')}
              aria-label={packsOpen ? t('common.collapse') : t('common.expand')}
              onClick={() => setPacksOpen((open) => !open)}
            >
              <Icon name="chevronDown" size={14} className={packsOpen ? 'detail-disclosure__chevron detail-disclosure__chevron--open' : 'detail-disclosure__chevron'} />
            </button>
          </div>
          {packsOpen ? (
            <div className="world-detail__packs-list">
              {activePacks.length === 0 ? (
                <div className="detail-panel__section-empty">{t('world.noActivePacks')}</div>
              ) : (
                groupActivePacks(activePacks).map((group) => (
                  <div key={group.key}>
                    <div className="world-detail__pack-divider">
                      <span>{t(group.labelKey)}</span>
                    </div>
                    {group.packs.map((entry, index) => {
                      const found = installed.get(entry.packId);
                      const name = found ? found.pack.name : entry.name && entry.name !== entry.packId ? entry.name : entry.packId;
                      const versionText = Array.isArray(entry.version) && entry.version.length > 0 ? `${t('meta.versionPrefix')}${entry.version.join('.')}` : null;
                      const body = (
                        <>
                          <span className="world-detail__pack-icon">
                            {found?.pack.iconPath ? <img src={localFileIconUrl(found.pack.iconPath)} alt="" draggable={false} /> : <span>{entry.type === 'behavior' ? '⚙️' : '🎨'}</span>}
                          </span>
                          <MinecraftText className="world-detail__pack-name" text={name} />
                          {versionText ? <span className="world-detail__pack-version">{versionText}</span> : null}
                          {found ? <Icon name="chevronRight" size={14} className="world-detail__pack-chevron" /> : null}
                        </>
                      );
                      return found ? (
                        <button key={`${entry.packId}-${index}`} type="button" className="world-detail__pack-item world-detail__pack-item--clickable" onClick={() => openPack(entry)}>
                          {body}
                        </button>
                      ) : (
                        <div key={`${entry.packId}-${index}`} className="world-detail__pack-item" title={entry.packId}>
                          {body}
                        </div>
                      );
                    })}
                  </div>
                ))
              )}
            </div>
          ) : null}
        </section>

        <LevelSettingsEditor settings={settings} sections={sections} onToggleSection={(name) => setSections((open) => ({ ...open, [name]: !open[name] }))} />

        <ByosItemBackupToggle rootPaths={[world.path]} item={{ itemType: 'world', uuid: world.uuid, rootPath: world.path }} addToast={addToast} />

        <div className="detail-panel__actions">
          <button type="button" className="btn btn--secondary" onClick={openFolder}>
            <Icon name="folderOpen" size={15} />
            {t('button.openFolder')}
          </button>
          <button type="button" className="btn btn--secondary" onClick={() => void exportWorld()}>
            <Icon name="upload" size={15} />
            {t('button.exportMcworld')}
          </button>
          <button type="button" className="btn btn--danger detail-panel__action--wide" onClick={onRemove}>
            <Icon name="trash" size={15} />
            {t('button.removeWorld')}
          </button>
        </div>
      </aside>

      {pickerOpen ? (
        <Suspense fallback={null}>
          <PackPickerModal
            title={t('modal.manageWorldPacksTitle')}
            getConfirmLabel={() => t('button.savePacks')}
            addons={addons}
            addonPairs={addonPairs}
            alreadySelected={activePacks.map((entry) => entry.packId)}
            onConfirm={(packs) => void savePacks(packs)}
            onCancel={() => setPickerOpen(false)}
          />
        </Suspense>
      ) : null}
    </>
  );
}
