// The game folders the library scans. The first is the primary folder (minecraftPath); once the
// user changes the list it is stored whole as minecraftPathOverrides, which then replaces the
// detected folders.
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { ConfirmDialog } from '../../../components/ConfirmDialog';
import { Icon } from '../../../components/Icon';
import { errorText, isNotAvailable } from '../../../lib/errors';
import type { AddToast } from '../../../stores/toasts';
import { labelDirectories } from '../model';
import { NotAvailable, SettingsSection } from '../parts';
import { storeSetting } from '../model';

type Pending = { kind: 'change'; index: number } | { kind: 'remove'; index: number } | null;

const samePath = (a: string, b: string) => a.replace(/[\\/]+$/, '') === b.replace(/[\\/]+$/, '');

export function DirectoriesTab({ addToast, loading: pageLoading }: { addToast: AddToast; loading: boolean }) {
  const { t } = useTranslation();
  const [paths, setPaths] = useState<string[]>([]);
  const [loading, setLoading] = useState(true);
  const [unavailable, setUnavailable] = useState(false);
  const [busy, setBusy] = useState(false);
  const [pending, setPending] = useState<Pending>(null);

  const reload = useCallback(async () => {
    try {
      const reply = await window.api.getScannedPaths();
      setPaths(Array.isArray(reply) ? reply.filter((p): p is string => typeof p === 'string') : []);
      setUnavailable(false);
    } catch (error) {
      setPaths([]);
      if (isNotAvailable(error)) setUnavailable(true);
      else addToast('error', t('toast.failedLoadPaths', { error: errorText(error) }));
    } finally {
      setLoading(false);
    }
  }, [addToast, t]);

  useEffect(() => {
    void reload();
  }, [reload]);

  // The library follows: the primary folder holds the add-ons, every folder holds worlds.
  const refreshLibrary = (addons: boolean, worlds: boolean) => {
    if (addons) window.api.refreshAddonLibrary().catch(() => undefined);
    if (worlds) window.api.refreshWorldLibrary().catch(() => undefined);
  };

  const storedFolders = async () => {
    const settings = (await window.api.getSettings().catch(() => null)) as Record<string, unknown> | null;
    return { path: settings?.minecraftPath, overrides: settings?.minecraftPathOverrides };
  };

  // Stores the whole list, and the primary folder when it changed. When the second write is
  // refused the first is undone, so the two keys never disagree.
  const storeList = async (list: string[], primaryChanged: boolean): Promise<boolean> => {
    const before = await storedFolders();
    if (!(await storeSetting('minecraftPathOverrides', list, addToast, t))) return false;
    if (primaryChanged && !(await storeSetting('minecraftPath', list[0] ?? '', addToast, t))) {
      if (Array.isArray(before.overrides)) await window.api.setSetting('minecraftPathOverrides', before.overrides).catch(() => undefined);
      return false;
    }
    return true;
  };

  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } finally {
      setBusy(false);
    }
  };

  const change = (index: number) =>
    run(async () => {
      const picked = await window.api.openDirectoryDialog().catch((error: unknown) => {
        addToast('error', t('toast.failedOpenDialog', { error: errorText(error) }));
        return null;
      });
      if (!picked) return;
      const list = [...paths];
      list[index] = picked;
      const stored = await storeList(list, index === 0);
      await reload();
      if (!stored) return;
      addToast('success', t('toast.directoryUpdated'));
      refreshLibrary(index === 0, index !== 0);
    });

  const add = () =>
    run(async () => {
      const picked = await window.api.openFoldersDialog().catch((error: unknown) => {
        addToast('error', t('toast.failedOpenDialog', { error: errorText(error) }));
        return [] as string[];
      });
      const fresh = (picked ?? []).filter((p) => !paths.some((known) => samePath(known, p)));
      if (fresh.length === 0) {
        if ((picked ?? []).length > 0) addToast('info', t('toast.directoryAlreadyListed'));
        return;
      }
      const list = [...paths, ...fresh];
      const stored = await storeList(list, paths.length === 0);
      await reload();
      if (!stored) return;
      addToast('success', t('toast.directoriesAdded', { count: fresh.length }));
      refreshLibrary(paths.length === 0, true);
    });

  const remove = (index: number) =>
    run(async () => {
      const list = paths.filter((_, i) => i !== index);
      const stored = await storeList(list, index === 0);
      await reload();
      if (!stored) return;
      addToast('success', t('toast.directoryRemoved'));
      refreshLibrary(index === 0 || list.length === 0, true);
    });

  const reset = () =>
    run(async () => {
      const before = await storedFolders();
      let stored = await storeSetting('minecraftPath', '', addToast, t);
      if (stored && !(await storeSetting('minecraftPathOverrides', [], addToast, t))) {
        if (typeof before.path === 'string') await window.api.setSetting('minecraftPath', before.path).catch(() => undefined);
        stored = false;
      }
      await reload();
      if (!stored) return;
      addToast('info', t('toast.pathsReset'));
      refreshLibrary(true, true);
    });

  const confirm = () => {
    const action = pending;
    setPending(null);
    if (action?.kind === 'change') void change(action.index);
    if (action?.kind === 'remove') void remove(action.index);
  };

  const directories = labelDirectories(paths);
  const disabled = busy || loading || pageLoading;

  return (
    <SettingsSection title={t('settings.directories.title')} description={t('settings.directories.description')}>
      {unavailable ? (
        <NotAvailable title={t('settings.directories.unavailableTitle')} description={t('settings.notAvailableInBuild')} />
      ) : (
        <>
          <div className="settings-warning" role="note">
            <Icon name="warning" size={16} />
            <span>{t('settings.directories.warning')}</span>
          </div>
          <ul className="scanned-dir-list" aria-busy={loading}>
            {directories.length === 0 && loading ? <li className="scanned-dir-item scanned-dir-item--loading">{t('settings.directories.loading')}</li> : null}
            {directories.length === 0 && !loading ? <li className="scanned-dir-item scanned-dir-item--empty">{t('settings.directories.none')}</li> : null}
            {directories.map((dir, index) => (
              <li key={`${index}:${dir.path}`} className="scanned-dir-item">
                <div className="scanned-dir-item__top">
                  <span className={dir.label === 'primary' ? 'scanned-dir-item__label scanned-dir-item__label--primary' : 'scanned-dir-item__label'}>
                    {t(`settings.directories.${dir.label}`)}
                  </span>
                </div>
                <div className="scanned-dir-item__row">
                  <input className="input scanned-dir-item__path" value={dir.path} readOnly aria-label={t(`settings.directories.${dir.label}`)} />
                  <button type="button" className="btn btn--ghost btn--sm" title={t('settings.directories.open')} aria-label={t('settings.directories.open')} onClick={() => window.api.openPath(dir.path).catch(() => undefined)}>
                    <Icon name="folderOpen" size={15} />
                  </button>
                  <button type="button" className="btn btn--secondary btn--sm" disabled={disabled} onClick={() => setPending({ kind: 'change', index })}>
                    {t('settings.directories.change')}
                  </button>
                  <button
                    type="button"
                    className="btn btn--ghost btn--sm"
                    disabled={disabled || directories.length < 2}
                    title={t('settings.directories.remove')}
                    aria-label={t('settings.directories.removeNamed', { path: dir.path })}
                    onClick={() => setPending({ kind: 'remove', index })}
                  >
                    <Icon name="trash" size={15} />
                  </button>
                </div>
              </li>
            ))}
          </ul>
          <div className="settings-actions">
            <button type="button" className="btn btn--secondary" disabled={disabled} onClick={() => void add()}>
              <Icon name="plus" size={15} />
              {t('settings.directories.addFolders')}
            </button>
            <button type="button" className="btn btn--ghost" disabled={disabled} onClick={() => void reset()}>
              <Icon name="rotateCcw" size={15} />
              {t('settings.directories.resetToDefault')}
            </button>
          </div>
        </>
      )}
      {pending ? (
        <ConfirmDialog
          title={t('modal.areYouSure')}
          body={pending.kind === 'change' ? t('modal.changeDirectoryWarning') : t('modal.removeDirectoryWarning', { path: paths[pending.index] })}
          confirmLabel={pending.kind === 'change' ? t('settings.directories.chooseFolder') : t('settings.directories.remove')}
          confirmVariant={pending.kind === 'change' ? 'primary' : 'danger'}
          onConfirm={confirm}
          onCancel={() => setPending(null)}
        />
      ) : null}
    </SettingsSection>
  );
}
