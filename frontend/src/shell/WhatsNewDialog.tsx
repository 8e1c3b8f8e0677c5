// Shown once after an update to a new major version: a short list of highlights.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { version } from '../../package.json';
import { Modal } from '../components/Modal';
import { LINKS } from '../lib/links';
import { WHATS_NEW_DELAY_MS, shouldShowWhatsNew } from './reminders';

export const APP_VERSION: string = version;

// Whether the dialog is open: decided once per page load from the stored last-seen version.
export function useWhatsNew(): [boolean, () => void] {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    let alive = true;
    let timer: ReturnType<typeof setTimeout> | null = null;
    window.api.getSettings().then(
      (settings: Record<string, unknown> | null) => {
        if (!alive || !shouldShowWhatsNew(APP_VERSION, settings?.lastSeenChangelogVersion)) return;
        timer = setTimeout(() => {
          if (!alive) return;
          setOpen(true);
          window.api.setSetting('lastSeenChangelogVersion', APP_VERSION).catch(() => undefined);
        }, WHATS_NEW_DELAY_MS);
      },
      () => undefined,
    );
    return () => {
      alive = false;
      if (timer) clearTimeout(timer);
    };
  }, []);
  return [open, () => setOpen(false)];
}

// Fixed English copy: it describes this release and is not translated.
export function WhatsNewDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const major = APP_VERSION.split('.')[0];
  return (
    <Modal
      title={`What's new in Tessaline ${major}`}
      width={560}
      dialogClassName="whats-new"
      dialogStyle={{ maxWidth: '92vw' }}
      onClose={onClose}
      actions={
        <>
          <button type="button" className="btn btn--secondary" onClick={onClose}>
            {t('common.close')}
          </button>
          <button type="button" className="btn btn--primary" onClick={() => window.api.openExternal(LINKS.changelog).catch(() => undefined)}>
            {t('updater.viewChangelog')}
          </button>
        </>
      }
    >
      <p className="whats-new__intro">This version brings a number of improvements. Here are the highlights:</p>
      <ul className="whats-new__list">
        <li>A more careful installer that checks every pack and world before it replaces anything.</li>
        <li>Three interface styles, each with five accent colours and a light and a dark mode.</li>
        <li>Backups of your worlds, packs and skins to your own cloud storage, with restore on any device.</li>
      </ul>
    </Modal>
  );
}
