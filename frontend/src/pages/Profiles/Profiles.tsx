// The Add-on profiles page: the stored profiles in a list column, one profile at a time in the
// editor (name, description, generated icon, packs), and applying a profile to a world.
import { Suspense, lazy, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { ConfirmDialog } from '../../components/ConfirmDialog';
import { installedPackByKey, installedPackKeys, type ProfilePackRef } from '../../components/packPicker';
import { errorText } from '../../lib/errors';
import { effectiveIconSeed, randomSeed } from '../../lib/generatedIcon';
import { useLibrary, useLibraryStore, type AddonInfo, type AddonPair } from '../../stores/library';
import type { PageProps } from '../types';
import { ApplyProfileDialog, MissingPacksDialog } from './ApplyDialogs';
import { ProfileEditor, NoProfileSelected } from './ProfileEditor';
import { ProfileList } from './ProfileList';
import { NEW_PROFILE_ID, asProfiles, packsNeedingMissing, splitInstalled, type AddonProfile, type PendingApply } from './model';

import './profiles.css';

const PackPickerModal = lazy(() => import('../../components/PackPickerModal'));

interface ApplyReply {
  success?: boolean;
  message?: string;
}

// The list with the profile put in place of the entry with its id, or added at the end.
function withProfile(list: readonly AddonProfile[], profile: AddonProfile): AddonProfile[] {
  return list.some((entry) => entry.id === profile.id) ? list.map((entry) => (entry.id === profile.id ? profile : entry)) : [...list, profile];
}

// What the page reads of the shell: the installed packs, their pairs and the worlds.
export interface ProfilesViewProps extends PageProps {
  addons: AddonInfo[];
  addonPairs: AddonPair[];
  worlds: AddonInfo[];
  addonsLoaded: boolean;
  ensureAddonsLoaded: () => Promise<void>;
  refreshWorlds: (force: boolean) => unknown;
  // The pack lists as they stand at the moment of the call (after a load the page waited for).
  currentPacks: () => { addons: readonly AddonInfo[]; addonPairs: readonly AddonPair[] };
}

export default function ProfilesPage({ addToast }: PageProps) {
  const library = useLibrary();
  const store = useLibraryStore();
  return (
    <ProfilesView
      addToast={addToast}
      addons={library.addons}
      addonPairs={library.addonPairs}
      worlds={library.worlds}
      addonsLoaded={library.addonsLoaded}
      ensureAddonsLoaded={library.ensureAddonsLoaded}
      refreshWorlds={(force) => library.refreshWorlds(force)}
      currentPacks={store.getState}
    />
  );
}

export function ProfilesView({ addToast, addons, addonPairs, worlds, addonsLoaded, ensureAddonsLoaded, refreshWorlds, currentPacks }: ProfilesViewProps) {
  const { t } = useTranslation();

  const [profiles, setProfiles] = useState<AddonProfile[]>([]);
  const [loading, setLoading] = useState(true);
  const [selected, setSelected] = useState<AddonProfile | null>(null);
  const [isNew, setIsNew] = useState(false);
  const [editName, setEditName] = useState('');
  const [editDescription, setEditDescription] = useState('');
  const [editPacks, setEditPacks] = useState<ProfilePackRef[]>([]);
  const [editSeed, setEditSeed] = useState<number | undefined>(undefined);
  const [dirty, setDirty] = useState(false);
  const [saving, setSaving] = useState(false);
  const [applying, setApplying] = useState(false);
  const [search, setSearch] = useState('');
  const [pickerOpen, setPickerOpen] = useState(false);
  const [applyOpen, setApplyOpen] = useState(false);
  const [deleteOpen, setDeleteOpen] = useState(false);
  const [pendingApply, setPendingApply] = useState<PendingApply | null>(null);
  const nameInput = useRef<HTMLInputElement>(null);
  // The latest list, for an apply that reads it after waiting.
  const profilesRef = useRef(profiles);
  profilesRef.current = profiles;
  const applyingRef = useRef(false);

  const installedKeys = useMemo(() => installedPackKeys(addons, addonPairs), [addons, addonPairs]);
  const installedByKey = useMemo(() => installedPackByKey(addons, addonPairs), [addons, addonPairs]);
  const pickable = useMemo(() => addons.filter((pack) => pack.type === 'resource' || pack.type === 'behavior'), [addons]);

  // The list: read when the page opens and again whenever a profile changes anywhere.
  useEffect(() => {
    let live = true;
    const reload = () =>
      window.api.listProfiles().then(
        (reply) => {
          if (live) setProfiles(asProfiles(reply));
        },
        (error: unknown) => {
          if (live) addToast('error', t('toast.failedRefreshProfiles', { error: errorText(error) }));
        },
      );
    void reload().finally(() => {
      if (live) setLoading(false);
    });
    const stop = window.api.onProfilesChanged(() => void reload());
    return () => {
      live = false;
      stop();
    };
  }, []);

  const focusName = () => {
    nameInput.current?.focus();
  };

  const selectProfile = useCallback((profile: AddonProfile) => {
    setSelected(profile);
    setEditName(profile.name);
    setEditDescription(profile.description);
    setEditPacks([...(profile.packs ?? [])]);
    setEditSeed(profile.iconSeed);
    setDirty(false);
    setIsNew(false);
  }, []);

  const startNew = () => {
    const seed = randomSeed();
    const now = new Date().toISOString();
    setSelected({ id: NEW_PROFILE_ID, name: '', description: '', packs: [], createdAt: now, updatedAt: now, iconSeed: seed });
    setEditName('');
    setEditDescription('');
    setEditPacks([]);
    setEditSeed(seed);
    setDirty(true);
    setIsNew(true);
    setTimeout(focusName, 50);
  };

  const edit = <T,>(set: (value: T) => void) => (value: T) => {
    set(value);
    setDirty(true);
  };

  // Creates or updates the selected profile; the stored profile, or null when nothing was saved.
  const save = async (): Promise<AddonProfile | null> => {
    if (!selected) return null;
    const name = editName.trim();
    if (!name) {
      addToast('error', t('validation.profileNameRequired'));
      focusName();
      return null;
    }
    setSaving(true);
    try {
      const description = editDescription.trim();
      if (isNew) {
        const created = (await window.api.createProfile(name, description, editPacks, editSeed ?? randomSeed())) as AddonProfile;
        setProfiles((list) => withProfile(list, created));
        setSelected(created);
        setEditSeed(created.iconSeed);
        setIsNew(false);
        setDirty(false);
        addToast('success', t('toast.profileCreated', { name: created.name }));
        return created;
      }
      const updates = { name, description, packs: editPacks, iconSeed: effectiveIconSeed(editSeed, selected.id) };
      const updated = (await window.api.updateProfile(selected.id, updates)) as AddonProfile | null;
      if (!updated) return null;
      setProfiles((list) => withProfile(list, updated));
      setSelected(updated);
      setEditSeed(updated.iconSeed);
      setDirty(false);
      addToast('success', t('toast.profileSaved', { name: updated.name }));
      return updated;
    } catch (error) {
      addToast('error', t('toast.failedSaveProfile', { error: errorText(error) }));
      return null;
    } finally {
      setSaving(false);
    }
  };

  const discard = () => {
    if (!selected) return;
    if (isNew) {
      setSelected(null);
      setIsNew(false);
      setDirty(false);
      return;
    }
    selectProfile(profiles.find((profile) => profile.id === selected.id) ?? selected);
  };

  const duplicate = async () => {
    if (!selected || isNew) return;
    try {
      const copy = (await window.api.duplicateProfile(selected.id)) as AddonProfile | null;
      if (!copy) return;
      setProfiles((list) => withProfile(list, copy));
      selectProfile(copy);
      addToast('success', t('toast.duplicatedProfile', { name: copy.name }));
    } catch (error) {
      addToast('error', t('toast.failedDuplicateProfile', { error: errorText(error) }));
    }
  };

  const remove = async () => {
    if (!selected || isNew) return;
    const { id, name } = selected;
    try {
      // A profile that is already gone (false) is as good as deleted.
      await window.api.deleteProfile(id);
      setProfiles((list) => list.filter((profile) => profile.id !== id));
      setSelected(null);
      setIsNew(false);
      setDirty(false);
      addToast('success', t('toast.profileDeleted', { name }));
    } catch (error) {
      addToast('error', t('toast.failedDeleteProfile', { error: errorText(error) }));
    } finally {
      setDeleteOpen(false);
    }
  };

  // The stored version of the selection, which the apply dialog shows.
  const storedSelection = selected && !isNew ? (profiles.find((profile) => profile.id === selected.id) ?? selected) : null;

  const runApply = async (profile: AddonProfile, worldPath: string) => {
    applyingRef.current = true;
    setApplying(true);
    try {
      const reply = (await window.api.applyProfile(profile, worldPath)) as ApplyReply | null;
      if (reply?.success) {
        addToast('success', reply.message ?? '');
        void refreshWorlds(true);
      } else {
        addToast('error', reply?.message ?? '');
      }
    } catch (error) {
      addToast('error', t('toast.failedApplyProfile', { error: errorText(error) }));
    } finally {
      applyingRef.current = false;
      setApplying(false);
      setApplyOpen(false);
      setPendingApply(null);
    }
  };

  const startApply = async (worldPath: string) => {
    if (!selected || isNew || applyingRef.current) return;
    applyingRef.current = true;
    setApplying(true);
    let handedOver = false;
    try {
      if (!addonsLoaded) await ensureAddonsLoaded();
      let profile: AddonProfile | null;
      if (dirty) {
        profile = await save();
        if (!profile) return;
      } else {
        profile = profilesRef.current.find((entry) => entry.id === selected.id) ?? selected;
      }
      // The pack lists as they stand now, also when they were loaded just above.
      const current = currentPacks();
      const { installed, missing } = splitInstalled(profile.packs ?? [], installedPackKeys(current.addons, current.addonPairs));
      // A pack that needs one missing here (a resource pack made for a behaviour pack) is named first.
      const needing = packsNeedingMissing(installed, current.addons, current.addonPairs);
      if (missing.length > 0 || needing.length > 0) {
        setPendingApply({ worldPath, profile, installedPacks: installed, missingPacks: missing, needingPacks: needing });
        setApplyOpen(false);
        return;
      }
      handedOver = true;
      applyingRef.current = false;
      await runApply(profile, worldPath);
    } catch (error) {
      addToast('error', t('toast.failedApplyProfile', { error: errorText(error) }));
    } finally {
      if (!handedOver) {
        applyingRef.current = false;
        setApplying(false);
      }
    }
  };

  const openPicker = async () => {
    if (!addonsLoaded) await ensureAddonsLoaded();
    setPickerOpen(true);
  };

  const newExists = isNew && selected !== null;

  return (
    <div className="profiles-layout">
      <ProfileList
        profiles={profiles}
        loading={loading}
        search={search}
        onSearch={setSearch}
        newProfileName={newExists ? editName : null}
        selectedId={selected && !isNew ? selected.id : null}
        onSelect={selectProfile}
        onNew={startNew}
      />
      <section className="profiles-editor">
        {selected ? (
          <ProfileEditor
            profile={selected}
            isNew={isNew}
            dirty={dirty}
            saving={saving}
            name={editName}
            description={editDescription}
            packs={editPacks}
            seed={editSeed}
            installedKeys={installedKeys}
            installedByKey={installedByKey}
            nameInput={nameInput}
            onName={edit(setEditName)}
            onDescription={edit(setEditDescription)}
            onRegenerate={() => edit(setEditSeed)(randomSeed())}
            onPacks={edit(setEditPacks)}
            onAddPacks={() => void openPicker()}
            onSave={() => void save()}
            onDiscard={discard}
            onDuplicate={() => void duplicate()}
            onApply={() => setApplyOpen(true)}
            onDelete={() => setDeleteOpen(true)}
          />
        ) : (
          <NoProfileSelected onNew={startNew} />
        )}
      </section>

      {pickerOpen ? (
        <Suspense fallback={null}>
          <PackPickerModal
            title={t('modal.addPacksTitle')}
            getConfirmLabel={(count) => (count > 0 ? t('button.addPacks', { count }) : t('button.updateSelection'))}
            addons={pickable}
            addonPairs={addonPairs}
            alreadySelected={editPacks.map((pack) => pack.uuid)}
            onConfirm={(packs) => {
              setEditPacks(packs);
              setDirty(true);
              setPickerOpen(false);
            }}
            onCancel={() => setPickerOpen(false)}
          />
        </Suspense>
      ) : null}

      {applyOpen && storedSelection ? (
        <ApplyProfileDialog
          profile={storedSelection}
          worlds={worlds}
          applying={applying}
          onApply={(worldPath) => void startApply(worldPath)}
          onCancel={() => setApplyOpen(false)}
        />
      ) : null}

      {pendingApply ? (
        <MissingPacksDialog
          pending={pendingApply}
          applying={applying}
          onApplySubset={() => void runApply({ ...pendingApply.profile, packs: pendingApply.installedPacks }, pendingApply.worldPath)}
          onCancel={() => setPendingApply(null)}
        />
      ) : null}

      {deleteOpen && selected && !isNew ? (
        <ConfirmDialog
          title={t('modal.deleteProfileTitle')}
          body={t('modal.deleteProfileBody', { name: selected.name })}
          confirmLabel={t('common.delete')}
          width={380}
          onConfirm={() => void remove()}
          onCancel={() => setDeleteOpen(false)}
        />
      ) : null}
    </div>
  );
}
