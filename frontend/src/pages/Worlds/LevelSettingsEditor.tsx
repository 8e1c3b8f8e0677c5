// The world settings, game rules and cheats of level.dat. Rules and cheats save at once; the
// world settings and the tick speed wait for their save buttons.
import { useState, type InputHTMLAttributes, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon, type IconName } from '../../components/Icon';
import { SelectDropdown } from '../../components/SelectDropdown';
import { ToggleSwitch } from '../../components/ToggleSwitch';
import { intOr, integerOf, isOn, type NbtRoot } from './levelDat';
import type { LevelSettings } from './useLevelSettings';

interface Rule {
  label: string;
  entry: string;
}

const GAME_RULE_GROUPS: ReadonlyArray<{ title: string; icon: IconName; rules: Rule[] }> = [
  {
    title: 'gameRules.groupPlayer',
    icon: 'user',
    rules: [
      { label: 'gameRules.showCoordinates', entry: 'showcoordinates' },
      { label: 'gameRules.immediateRespawn', entry: 'doimmediaterespawn' },
    ],
  },
  {
    title: 'gameRules.groupCombat',
    icon: 'shield',
    rules: [
      { label: 'gameRules.pvp', entry: 'pvp' },
      { label: 'gameRules.fallDamage', entry: 'falldamage' },
      { label: 'gameRules.fireDamage', entry: 'firedamage' },
      { label: 'gameRules.drowningDamage', entry: 'drowningdamage' },
    ],
  },
  {
    title: 'gameRules.groupEnvironment',
    icon: 'globe',
    rules: [
      { label: 'gameRules.fireSpreads', entry: 'dofiretick' },
      { label: 'gameRules.tntExplodes', entry: 'tntexplodes' },
      { label: 'gameRules.mobLoot', entry: 'domobloot' },
      { label: 'gameRules.naturalRegeneration', entry: 'naturalregeneration' },
      { label: 'gameRules.tileDrops', entry: 'dotiledrops' },
      { label: 'gameRules.respawnBlocksExplode', entry: 'respawnblocksexplode' },
    ],
  },
];

const CYCLE_RULES: Rule[] = [
  { label: 'gameRules.daylightCycle', entry: 'dodaylightcycle' },
  { label: 'gameRules.weatherCycle', entry: 'doweathercycle' },
  { label: 'gameRules.mobSpawning', entry: 'domobspawning' },
  { label: 'gameRules.mobGriefing', entry: 'mobgriefing' },
  { label: 'gameRules.entityDrops', entry: 'doentitydrops' },
];

const COMMAND_RULES: Rule[] = [
  { label: 'gameRules.keepInventory', entry: 'keepinventory' },
  { label: 'gameRules.commandBlocks', entry: 'commandblocksenabled' },
  { label: 'gameRules.educationFeatures', entry: 'educationFeaturesEnabled' },
];

const GAME_RULE_COUNT = GAME_RULE_GROUPS.reduce((sum, group) => sum + group.rules.length, 0);
const CHEAT_COUNT = 1 + CYCLE_RULES.length + COMMAND_RULES.length + 1;

const GAME_MODE_OPTIONS = [
  { value: 0, label: 'gameMode.survival' },
  { value: 1, label: 'gameMode.creative' },
  { value: 2, label: 'gameMode.adventure' },
];
const DIFFICULTY_OPTIONS = [
  { value: 0, label: 'difficulty.peaceful' },
  { value: 1, label: 'difficulty.easy' },
  { value: 2, label: 'difficulty.normal' },
  { value: 3, label: 'difficulty.hard' },
];

export interface Sections {
  worldSettings: boolean;
  gameRules: boolean;
  cheats: boolean;
}

function Disclosure({ open, onToggle, title, badge, children }: { open: boolean; onToggle: () => void; title: string; badge?: number; children: ReactNode }) {
  return (
    <section className="detail-section world-detail__settings">
      <button type="button" className="detail-disclosure world-detail__settings-toggle" aria-expanded={open} onClick={onToggle}>
        <span>{title}</span>
        {badge !== undefined ? <span className="nbt-badge-count">{badge}</span> : null}
        <Icon name="chevronDown" size={14} className={open ? 'detail-disclosure__chevron detail-disclosure__chevron--open' : 'detail-disclosure__chevron'} />
      </button>
      {open ? <div className="detail-disclosure-content world-detail__settings-content">{children}</div> : null}
    </section>
  );
}

function Group({ title, icon, children }: { title: string; icon: IconName; children: ReactNode }) {
  return (
    <div className="nbt-settings-group">
      <div className="nbt-settings-group__title">
        <Icon name={icon} size={13} />
        <span>{title}</span>
      </div>
      {children}
    </div>
  );
}

function FlagRow({ root, rule, onChange }: { root: NbtRoot; rule: Rule; onChange: (on: boolean) => void }) {
  const { t } = useTranslation();
  const on = isOn(root, rule.entry);
  return (
    <div className="nbt-row">
      <span className="nbt-row__label">{t(rule.label)}</span>
      <span className={on ? 'nbt-toggle-status nbt-toggle-status--on' : 'nbt-toggle-status'}>{on ? t('common.enabled') : t('common.disabled')}</span>
      <ToggleSwitch checked={on} onChange={(event) => onChange(event.target.checked)} title={t(rule.label)} />
    </div>
  );
}

// A number field that keeps what is typed (a lone "-", an empty field) while it has the focus;
// the entry takes the integer part of every edit.
function NumberField({ value, onChange, ...rest }: { value: number; onChange: (value: number) => void } & Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange'>) {
  const [text, setText] = useState<string | null>(null);
  return (
    <input
      {...rest}
      type="number"
      value={text ?? value}
      onChange={(event) => {
        setText(event.target.value);
        onChange(integerOf(event.target.value));
      }}
      onBlur={() => setText(null)}
    />
  );
}

function Warning({ children }: { children: string }) {
  const { t } = useTranslation();
  return (
    <div className="nbt-warning-banner" role="note">
      <Icon name="warning" size={14} />
      <span>
        <strong>{t('warning.achievementsDisabled')}</strong>: {children}
      </span>
    </div>
  );
}

export function LevelSettingsEditor({ settings, sections, onToggleSection }: { settings: LevelSettings; sections: Sections; onToggleSection: (name: keyof Sections) => void }) {
  const { t } = useTranslation();
  const { edited: root, saved, saving, setEntry, save } = settings;
  if (!root) return null;

  const creativeBefore = isOn(saved, 'hasBeenLoadedInCreative');
  const cheatsOn = isOn(root, 'commandsEnabled');
  const flag = (rule: Rule) => <FlagRow key={rule.entry} root={root} rule={rule} onChange={(on) => setEntry(rule.entry, on ? 1 : 0, 'byte', { saveNow: true })} />;
  const spawn = (axis: 'X' | 'Y' | 'Z') => {
    const key = `Spawn${axis}`;
    const label = t(`world.spawn${axis}`);
    return (
      <label className="nbt-spawn-field" title={label} key={axis}>
        <span className="nbt-spawn-badge">{axis}</span>
        <NumberField
          className="nbt-spawn-input input input--no-spin"
          aria-label={label}
          value={intOr(root, key, 0)}
          onChange={(value) => setEntry(key, value, 'int')}
        />
      </label>
    );
  };

  return (
    <>
      <Disclosure open={sections.worldSettings} onToggle={() => onToggleSection('worldSettings')} title={t('world.worldSettings')}>
        <div className="nbt-settings-card">
          <Group title={t('gameRules.groupGeneral')} icon="sliders">
            <div className="nbt-row nbt-row--select">
              <span className="nbt-row__label">{t('world.gameMode')}</span>
              <SelectDropdown<number>
                value={intOr(root, 'GameType', 0)}
                options={GAME_MODE_OPTIONS.map((o) => ({ value: o.value, label: t(o.label) }))}
                onChange={(value) => setEntry('GameType', value, 'int')}
                renderValue={(option) => option?.label ?? String(intOr(root, 'GameType', 0))}
                width="150px"
                menuAlign="right"
                ariaLabel={t('world.gameMode')}
              />
            </div>
            {!creativeBefore && intOr(root, 'GameType', 0) === 1 ? <Warning>{t('warning.achievementsDisabledCreative')}</Warning> : null}
            <div className="nbt-row nbt-row--select">
              <span className="nbt-row__label">{t('world.difficulty')}</span>
              <SelectDropdown<number>
                value={intOr(root, 'Difficulty', 2)}
                options={DIFFICULTY_OPTIONS.map((o) => ({ value: o.value, label: t(o.label) }))}
                onChange={(value) => setEntry('Difficulty', value, 'int')}
                renderValue={(option) => option?.label ?? String(intOr(root, 'Difficulty', 2))}
                width="150px"
                menuAlign="right"
                ariaLabel={t('world.difficulty')}
              />
            </div>
            <FlagRow root={root} rule={{ label: 'world.requireResourcePacks', entry: 'texturePacksRequired' }} onChange={(on) => setEntry('texturePacksRequired', on ? 1 : 0, 'byte')} />
          </Group>
          <Group title={t('gameRules.groupSpawn')} icon="arrowRight">
            <div className="nbt-spawn-grid">{(['X', 'Y', 'Z'] as const).map(spawn)}</div>
          </Group>
          <div className="nbt-settings-card__footer">
            <button type="button" className="btn btn--primary btn--sm" disabled={saving} onClick={save}>
              {saving ? t('common.saving') : t('button.saveSettings')}
            </button>
          </div>
        </div>
      </Disclosure>

      <Disclosure open={sections.gameRules} onToggle={() => onToggleSection('gameRules')} title={t('world.gameRules')} badge={GAME_RULE_COUNT}>
        <div className="nbt-settings-card">
          {GAME_RULE_GROUPS.map((group) => (
            <Group key={group.title} title={t(group.title)} icon={group.icon}>
              {group.rules.map(flag)}
            </Group>
          ))}
        </div>
      </Disclosure>

      <Disclosure open={sections.cheats} onToggle={() => onToggleSection('cheats')} title={t('world.cheats')} badge={CHEAT_COUNT}>
        <div className="nbt-settings-card">
          <Group title={t('gameRules.groupCheatsMaster')} icon="code">
            <FlagRow
              root={root}
              rule={{ label: 'world.cheatsEnabled', entry: 'commandsEnabled' }}
              onChange={(on) => setEntry('commandsEnabled', on ? 1 : 0, 'byte', { alsoKeys: ['cheatsEnabled'], saveNow: true })}
            />
            {!creativeBefore && (cheatsOn || isOn(root, 'cheatsEnabled')) ? <Warning>{t('warning.achievementsDisabledCheats')}</Warning> : null}
          </Group>
          {cheatsOn ? (
            <>
              <Group title={t('gameRules.groupCycles')} icon="sun">
                {CYCLE_RULES.map(flag)}
              </Group>
              <Group title={t('gameRules.groupCommands')} icon="gamepad">
                {COMMAND_RULES.map(flag)}
              </Group>
              <Group title={t('gameRules.groupAdvanced')} icon="settings">
                <div className="nbt-row nbt-row--number">
                  <span className="nbt-row__label">
                    {t('gameRules.randomTickSpeed')}
                    <span className="nbt-row__hint">{t('gameRules.max4096')}</span>
                  </span>
                  <NumberField
                    className="input input--no-spin nbt-row__number"
                    min={0}
                    max={4096}
                    aria-label={t('gameRules.randomTickSpeed')}
                    value={intOr(root, 'randomtickspeed', 1)}
                    onChange={(value) => setEntry('randomtickspeed', value, 'int')}
                  />
                  <button type="button" className="btn btn--secondary btn--sm" disabled={saving} onClick={save}>
                    {saving ? t('common.saving') : t('common.save')}
                  </button>
                </div>
              </Group>
            </>
          ) : null}
        </div>
      </Disclosure>
    </>
  );
}
