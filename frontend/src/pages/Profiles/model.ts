// The Profiles page's records and the pure rules it applies to them.
import { installedPackByKey, missingDependencies, packKey, type ProfilePackRef } from '../../components/packPicker';
import type { AddonInfo, AddonPair } from '../../stores/library';
import { formatDate } from '../../lib/format';
import { effectiveIconSeed } from '../../lib/generatedIcon';

export type { ProfilePackRef };

export interface AddonProfile {
  id: string;
  name: string;
  description: string;
  packs: ProfilePackRef[];
  createdAt: string;
  updatedAt: string;
  iconSeed?: number;
}

// An apply waiting for the user to accept leaving out the packs that are not installed, or
// applying packs that need packs that are not installed.
export interface PendingApply {
  worldPath: string;
  profile: AddonProfile;
  installedPacks: ProfilePackRef[];
  missingPacks: ProfilePackRef[];
  // Installed packs of the profile whose manifest names a pack that is not installed.
  needingPacks: ProfilePackRef[];
}

// The id an unsaved new profile goes by until it is created.
export const NEW_PROFILE_ID = '__new__';

export const NAME_MAX_LENGTH = 80;
export const DESCRIPTION_MAX_LENGTH = 300;

// Profiles whose lower-cased name holds the lower-cased search text; neither is trimmed.
export function filterProfiles(profiles: readonly AddonProfile[], search: string): AddonProfile[] {
  if (!search) return [...profiles];
  const needle = search.toLowerCase();
  return profiles.filter((profile) => (profile.name ?? '').toLowerCase().includes(needle));
}

export function packTypeCounts(packs: readonly ProfilePackRef[]): { resource: number; behavior: number } {
  let resource = 0;
  let behavior = 0;
  for (const pack of packs) {
    if (pack.type === 'resource') resource++;
    else if (pack.type === 'behavior') behavior++;
  }
  return { resource, behavior };
}

// The rows of the editor's pack list: resource packs, then behaviour packs, each in list order.
export function packRows(packs: readonly ProfilePackRef[]): ProfilePackRef[] {
  return [...packs.filter((pack) => pack.type === 'resource'), ...packs.filter((pack) => pack.type === 'behavior')];
}

// Takes out every entry of the same pack (uuid and type).
export function withoutPack(packs: readonly ProfilePackRef[], pack: ProfilePackRef): ProfilePackRef[] {
  return packs.filter((entry) => entry.uuid !== pack.uuid || entry.type !== pack.type);
}

export function splitInstalled(packs: readonly ProfilePackRef[], installedKeys: ReadonlySet<string>): { installed: ProfilePackRef[]; missing: ProfilePackRef[] } {
  const installed: ProfilePackRef[] = [];
  const missing: ProfilePackRef[] = [];
  for (const pack of packs) (installedKeys.has(packKey(pack)) ? installed : missing).push(pack);
  return { installed, missing };
}

// The packs of the list that need a pack no installed pack is (their manifest depends on it).
export function packsNeedingMissing(packs: readonly ProfilePackRef[], addons: readonly AddonInfo[], pairs: readonly AddonPair[]): ProfilePackRef[] {
  const byKey = installedPackByKey(addons, pairs);
  return packs.filter((pack) => {
    const installed = byKey.get(packKey(pack));
    return installed !== undefined && missingDependencies(installed, addons, pairs).length > 0;
  });
}

export function versionText(version: readonly number[] | undefined): string {
  return Array.isArray(version) ? version.join('.') : '';
}

// The seed a profile's icon is drawn from; an unsaved profile goes by its placeholder id.
export function shownIconSeed(iconSeed: unknown, id: string): number {
  return effectiveIconSeed(iconSeed, id);
}

// The list as the back end sends it; anything else reads as no profiles.
export function asProfiles(reply: unknown): AddonProfile[] {
  return Array.isArray(reply) ? (reply as AddonProfile[]) : [];
}

// The date of an instant text without the time; a text that is no instant is shown as it is.
export function dateOnly(text: string | undefined, locale?: string): string {
  if (!text) return '';
  return Number.isNaN(Date.parse(text)) ? text : formatDate(text, false, locale);
}
