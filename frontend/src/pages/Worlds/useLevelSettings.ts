// The selected world's level.dat: loaded when the selection changes, edited entry by entry, and
// saved through the one-slot queue.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { errorText } from '../../lib/errors';
import type { AddToast } from '../../stores/toasts';
import { hasValue, setEntries, type LevelDatDocument, type NbtRoot } from './levelDat';
import { SaveQueue, type SaveRequest } from './saveQueue';

interface Target {
  path: string;
  version: number;
}

interface Documents {
  target: Target | null;
  saved: NbtRoot | null;
  edited: NbtRoot | null;
}

const EMPTY: Documents = { target: null, saved: null, edited: null };

interface CommandReply {
  success?: boolean;
  message?: string;
}

export interface LevelSettings {
  // The document as loaded or last saved, and the one the controls show.
  saved: NbtRoot | null;
  edited: NbtRoot | null;
  saving: boolean;
  // Edits neither saved nor on their way to the file.
  unsaved: boolean;
  setEntry: (key: string, value: number, type: 'byte' | 'int', options?: { alsoKeys?: string[]; saveNow?: boolean }) => void;
  save: () => void;
}

export function useLevelSettings(world: { path: string } | null, closing: boolean, addToast: AddToast): LevelSettings {
  const { t } = useTranslation();
  const [docs, setDocs] = useState<Documents>(EMPTY);
  const [saving, setSaving] = useState(false);
  // The last document handed to the save queue; cleared when its save fails.
  const [requested, setRequested] = useState<NbtRoot | null>(null);
  const docsRef = useRef(docs);
  docsRef.current = docs;
  const selectedPath = useRef<string | null>(null);
  selectedPath.current = world && !closing ? world.path : null;
  const translate = useRef(t);
  translate.current = t;
  const toast = useRef(addToast);
  toast.current = addToast;

  const [queue] = useState(
    () =>
      new SaveQueue(async (request: SaveRequest) => {
        try {
          const reply = (await window.api.writeLevelDat(request.path, request.data, request.version)) as CommandReply | null;
          if (reply?.success) {
            setDocs((current) => (current.target?.path === request.path ? { ...current, saved: request.data } : current));
            toast.current('success', translate.current('toast.worldSettingsSaved'));
          } else {
            setRequested((current) => (current === request.data ? null : current));
            toast.current('error', reply?.message || translate.current('toast.genericError'));
          }
        } catch (error) {
          setRequested((current) => (current === request.data ? null : current));
          toast.current('error', translate.current('toast.failedSaveWorldSettings', { error: errorText(error) }));
        }
      }, setSaving),
  );

  useEffect(() => {
    const path = world && !closing ? world.path : null;
    if (!path || docsRef.current.target?.path !== path) setDocs(EMPTY);
    if (!path) return;
    let current = true;
    (window.api.readLevelDat(path) as Promise<LevelDatDocument | null>).then(
      (reply) => {
        if (!current) return;
        if (!reply || !hasValue(reply.parsed)) setDocs(EMPTY);
        else setDocs({ target: { path, version: reply.version }, saved: reply.parsed, edited: reply.parsed });
      },
      // A refusal says why (a level.dat too large to read); the controls stay empty.
      (error) => {
        if (!current) return;
        setDocs(EMPTY);
        toast.current('error', errorText(error));
      },
    );
    return () => {
      current = false;
    };
    // The world object itself is a dependency: an updated item of the same world reloads.
  }, [world, closing]);

  const saveRoot = useCallback(
    (root: NbtRoot | null) => {
      const { target } = docsRef.current;
      if (!target || !root || target.path !== selectedPath.current) return;
      setRequested(root);
      queue.request({ path: target.path, version: target.version, data: root });
    },
    [queue],
  );

  const setEntry = useCallback<LevelSettings['setEntry']>(
    (key, value, type, options = {}) => {
      const { edited } = docsRef.current;
      if (!edited) return;
      const next = setEntries(edited, [key, ...(options.alsoKeys ?? [])], value, type);
      docsRef.current = { ...docsRef.current, edited: next };
      setDocs(docsRef.current);
      if (options.saveNow) saveRoot(next);
    },
    [saveRoot],
  );

  const save = useCallback(() => saveRoot(docsRef.current.edited), [saveRoot]);

  const unsaved = docs.edited !== null && docs.edited !== docs.saved && docs.edited !== requested;
  return { saved: docs.saved, edited: docs.edited, saving, unsaved, setEntry, save };
}
