// The Account page: the signed-out view (create an account, sign in) or the signed-in view (the
// profile), following the account state the back end sends.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Icon } from '../../components/Icon';
import type { PageProps } from '../types';
import { SIGNED_OUT, type AuthCallbackResult, type CloudAuthState } from './accountRules';
import { AccountAuthView } from './AccountAuthView';
import { AccountView } from './AccountView';
import { Spinner } from './parts';

import './userProfile.css';

// A passing failure while signed in (the back end unreachable) keeps the signed-in view.
export function nextShownState(shown: CloudAuthState, incoming: CloudAuthState): CloudAuthState {
  if (shown.authenticated && !incoming.authenticated && incoming.error) return shown;
  return incoming;
}

export default function UserProfile({ addToast }: PageProps) {
  const { t } = useTranslation();
  const [state, setState] = useState<CloudAuthState>(SIGNED_OUT);
  const [loading, setLoading] = useState(true);
  const mounted = useRef(true);

  const apply = useCallback((incoming: CloudAuthState | null | undefined) => {
    if (!incoming || typeof incoming !== 'object') return;
    setState((shown) => nextShownState(shown, incoming));
  }, []);

  const fetchState = useCallback(async () => {
    try {
      const fetched: CloudAuthState = await window.api.getCloudAuthState();
      if (mounted.current) apply(fetched);
    } catch {
      // A failed fetch leaves what is shown.
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, [apply]);

  useEffect(() => {
    mounted.current = true;
    void fetchState();
    const offState = window.api.onAuthStateChanged((incoming: CloudAuthState) => apply(incoming));
    const offCallback = window.api.onAuthCallback((result: AuthCallbackResult) => {
      if (!result) return;
      addToast(result.success ? 'success' : 'error', result.message);
      if (result.state) setState(result.state);
      else void fetchState();
    });
    return () => {
      mounted.current = false;
      offState();
      offCallback();
    };
  }, [addToast, apply, fetchState]);

  const refresh = useCallback(() => {
    void fetchState();
  }, [fetchState]);

  let content;
  if (loading) {
    content = (
      <div className="account-loading">
        <Spinner />
      </div>
    );
  } else if (!state.configured) {
    content = (
      <div className="account-not-configured">
        <Icon name="info" size={28} />
        <h1 className="account-not-configured__title">{t('error.authNotConfigured')}</h1>
        <p className="account-not-configured__text">{t('error.authConfigDesc')}</p>
      </div>
    );
  } else if (!state.authenticated || !state.profile) {
    content = <AccountAuthView addToast={addToast} onSuccess={refresh} />;
  } else {
    content = <AccountView addToast={addToast} onSignOut={refresh} cloudState={state} onRefresh={refresh} />;
  }
  return <div className="account-page">{content}</div>;
}
