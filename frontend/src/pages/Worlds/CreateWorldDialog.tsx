// The dialog that makes a new world from the choices of the game's own creation screen.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Modal } from '../../components/Modal';
import { SelectDropdown } from '../../components/SelectDropdown';
import { errorText } from '../../lib/errors';
import type { AddToast } from '../../stores/toasts';
import { INITIAL_CREATE_FIELDS, SPECTATOR, achievementsDisabled, createWorldOptions, type CreateFields } from './model';

interface CommandReply {
  success?: boolean;
  message?: string;
}

const WORLD_TYPES = [
  { value: 1, label: 'world.generatorInfinite' },
  { value: 2, label: 'world.generatorFlat' },
  { value: 0, label: 'world.generatorOld' },
];
const GAME_MODES = [
  { value: 0, label: 'gameMode.survival' },
  { value: 1, label: 'gameMode.creative' },
  { value: 2, label: 'gameMode.adventure' },
  { value: SPECTATOR, label: 'gameMode.spectator' },
];
const DIFFICULTIES = [
  { value: 0, label: 'difficulty.peaceful' },
  { value: 1, label: 'difficulty.easy' },
  { value: 2, label: 'difficulty.normal' },
  { value: 3, label: 'difficulty.hard' },
];
const OPTIONS: ReadonlyArray<{ field: 'cheatsEnabled' | 'showCoordinates' | 'startWithMap' | 'bonusChest'; label: string }> = [
  { field: 'cheatsEnabled', label: 'world.enableCheats' },
  { field: 'showCoordinates', label: 'world.showCoordinates' },
  { field: 'startWithMap', label: 'world.startWithMap' },
  { field: 'bonusChest', label: 'world.bonusChest' },
];

export interface CreateWorldDialogProps {
  onClose: () => void;
  onCreated: () => void;
  addToast: AddToast;
}

export function CreateWorldDialog({ onClose, onCreated, addToast }: CreateWorldDialogProps) {
  const { t } = useTranslation();
  const [fields, setFields] = useState<CreateFields>(INITIAL_CREATE_FIELDS);
  const [creating, setCreating] = useState(false);
  const set = <K extends keyof CreateFields>(key: K, value: CreateFields[K]) => setFields((current) => ({ ...current, [key]: value }));
  const noAchievements = achievementsDisabled(fields);

  const submit = async () => {
    setCreating(true);
    try {
      const reply = (await window.api.createWorld(createWorldOptions(fields, t('world.myWorldDefault')))) as CommandReply | null;
      if (reply?.success) {
        addToast('success', t('toast.worldCreated'));
        setFields(INITIAL_CREATE_FIELDS);
        onCreated();
      } else {
        addToast('error', reply?.message || t('toast.genericError'));
      }
    } catch (error) {
      addToast('error', t('toast.failedCreateWorld', { error: errorText(error) }));
    } finally {
      setCreating(false);
    }
  };

  const select = (label: string, key: 'generatorType' | 'gameMode' | 'difficulty', options: typeof WORLD_TYPES) => (
    <div className="create-world__field">
      <span className="create-world__label">{t(label)}</span>
      <SelectDropdown<number>
        value={fields[key]}
        options={options.map((option) => ({ value: option.value, label: t(option.label) }))}
        onChange={(value) => set(key, value)}
        width="100%"
        disabled={creating}
        ariaLabel={t(label)}
      />
    </div>
  );

  return (
    <Modal
      title={t('modal.createNewWorld')}
      width={500}
      busy={creating}
      dialogClassName="create-world"
      bodyClassName="create-world__body"
      onClose={onClose}
      actions={
        <>
          <button type="button" className="btn btn--secondary" disabled={creating} onClick={onClose}>
            {t('common.cancel')}
          </button>
          <button type="button" className="btn btn--primary" disabled={creating} onClick={() => void submit()}>
            {creating ? t('button.creating') : t('button.createWorld')}
          </button>
        </>
      }
    >
      <form
        className="create-world__form"
        onSubmit={(event) => {
          event.preventDefault();
          if (!creating) void submit();
        }}
      >
        <span className={noAchievements ? 'create-world__pill create-world__pill--off' : 'create-world__pill'}>
          {noAchievements ? t('world.achievementsDisabled') : t('world.achievementsEnabled')}
        </span>

        <fieldset className="create-world__section" disabled={creating}>
          <legend className="create-world__section-title">{t('world.basic')}</legend>
          <label className="create-world__field">
            <span className="create-world__label">{t('world.worldName')}</span>
            <input className="input" value={fields.name} placeholder={t('world.myWorldOptional')} autoFocus onChange={(event) => set('name', event.target.value)} />
          </label>
          <label className="create-world__field">
            <span className="create-world__label">{t('world.seed')}</span>
            <input className="input" value={fields.seed} placeholder={t('world.random')} onChange={(event) => set('seed', event.target.value)} />
          </label>
          {select('world.worldType', 'generatorType', WORLD_TYPES)}
        </fieldset>

        <fieldset className="create-world__section" disabled={creating}>
          <legend className="create-world__section-title">{t('world.gameplay')}</legend>
          <div className="create-world__row">
            {select('world.gameMode', 'gameMode', GAME_MODES)}
            {select('world.difficulty', 'difficulty', DIFFICULTIES)}
          </div>
        </fieldset>

        <fieldset className="create-world__section" disabled={creating}>
          <legend className="create-world__section-title">{t('world.options')}</legend>
          <div className="create-world__options">
            {OPTIONS.map(({ field, label }) => (
              <label key={field} className="create-world__option">
                <input type="checkbox" className="checkbox-custom" checked={fields[field]} onChange={(event) => set(field, event.target.checked)} />
                <span className="create-world__option-label">{t(label)}</span>
                <span className={fields[field] ? 'create-world__option-state create-world__option-state--on' : 'create-world__option-state'}>
                  {fields[field] ? t('common.yes') : t('common.no')}
                </span>
              </label>
            ))}
          </div>
        </fieldset>
        {/* Enter in a field submits. */}
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
