// Offers to restore existing cloud backups on a device that has none yet: connect the provider,
// then open the recovery view of the Settings page.
import { useEffect, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { Modal } from '../components/Modal';
import { rememberTab } from '../pages/Settings/model';
import { errorText } from '../lib/errors';
import { providerDisplayNameKey } from '../lib/provider';
import type { BackupStore } from '../stores/backup';
import type { AddToast } from '../stores/toasts';

function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

// The outcome of the restore prompt's sign-in, heard by the shell: the prompt itself may be hidden
// by then (connecting withdraws it).
export function useRestoreSignInOutcome(store: BackupStore, addToast: AddToast): void {
  const { t } = useTranslation();
  const navigate = useNavigate();
  useEffect(
    () =>
      window.api.onByosConnectResult((result: { success?: boolean; message?: string } | null) => {
        // Any outcome ends the wait shown on the prompt's button.
        store.setRestoreConnecting(false);
        if (store.takeSignInWait() === null) return;
        if (!result?.success) {
          addToast('error', result?.message ?? t('toast.failedStartProviderSignIn'));
          return;
        }
        store.withdrawPrompt();
        rememberTab('cloud');
        navigate('/settings?byosRecovery=1');
      }),
    [store, navigate, addToast, t],
  );
}

export function RestorePromptDialog({ provider, store, addToast }: { provider: string; store: BackupStore; addToast: AddToast }) {
  const { t } = useTranslation();
  const busy = useSyncExternalStore(store.subscribe, store.getSnapshot).restoreConnecting;
  const setBusy = (connecting: boolean) => store.setRestoreConnecting(connecting);
  const name = t(providerDisplayNameKey(provider));

  const dismiss = (forever: boolean) => {
    store.withdrawPrompt();
    store.waitForSignIn(null);
    setBusy(false);
    const call = forever ? window.api.dismissByosOnboardingForever() : window.api.dismissByosOnboardingPrompt();
    call.catch(() => undefined);
  };

  const restore = async () => {
    setBusy(true);
    try {
      for (const [key, value] of [['byosEnabled', true], ['byosProvider', provider]] as const) {
        if ((await window.api.setSetting(key, value)) === false) throw new Error(t('toast.settingSaveFailed'));
      }
      const reply = (await window.api.startByosProviderConnect(provider)) as { success?: boolean; authUrl?: string; message?: string } | null;
      if (!reply?.success || !reply.authUrl) {
        addToast('error', reply?.message || t('toast.failedStartProviderSignIn'));
        setBusy(false);
        return;
      }
      store.waitForSignIn(provider);
      await window.api.openExternal(reply.authUrl);
      addToast('info', t('toast.continueSignInBrowser', { provider: name }));
    } catch (error) {
      store.waitForSignIn(null);
      setBusy(false);
      addToast('error', t('toast.couldNotStartRestoreOnboarding', { error: errorText(error) }));
    }
  };

  return (
    <Modal
      title={t('modal.restoreCloudBackupsTitle')}
      width={560}
      dialogStyle={{ maxWidth: '92vw' }}
      busy={busy}
      onClose={() => dismiss(false)}
      actions={
        <>
          <button type="button" className="btn btn--ghost" onClick={() => dismiss(true)}>
            {t('modal.noNever')}
          </button>
          <button type="button" className="btn btn--secondary" onClick={() => dismiss(false)}>
            {t('modal.remindMeLater')}
          </button>
          <button type="button" className="btn btn--primary" disabled={busy} onClick={() => void restore()}>
            {busy ? t('modal.openingSignIn', { provider: name }) : t('modal.restoreFrom', { provider: name })}
          </button>
        </>
      }
    >
      <p dangerouslySetInnerHTML={{ __html: t('modal.restoreCloudBackupsBody1', { provider: escapeHtml(name) }) }} />
      <p>{t('modal.restoreCloudBackupsBody2', { provider: name })}</p>
    </Modal>
  );
}
