// The Settings page: eight tabs, each control writing its one key at once. A refused write puts
// the previous value back and says so.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';

import { Icon, type IconName } from '../../components/Icon';
import { errorText, isNotAvailable } from '../../lib/errors';
import type { PageProps } from '../types';
import { INITIAL_GENERAL, TAB_ORDER, isTabId, normalizeGeneral, rememberTab, rememberedTab, type FeedbackStatus, type GeneralSettings, type SettingsTabProps, type TabId, type WriteGeneral } from './model';
import { AboutTab } from './tabs/AboutTab';
import { AppearanceTab } from './tabs/AppearanceTab';
import { CloudTab } from './tabs/CloudTab';
import { DirectoriesTab } from './tabs/DirectoriesTab';
import { InstallationTab } from './tabs/InstallationTab';
import { LanguageTab } from './tabs/LanguageTab';
import { SkinEditorTab } from './tabs/SkinEditorTab';
import { UpdatesTab } from './tabs/UpdatesTab';

import './settings.css';

const TAB_ICONS: Record<TabId, IconName> = {
  cloud: 'cloud',
  directories: 'folder',
  installation: 'download',
  appearance: 'palette',
  skinEditor: 'brush',
  language: 'globe',
  updates: 'refresh',
  about: 'info',
};

interface NavigationState {
  tab?: unknown;
  openFeedbackModal?: unknown;
}

export default function SettingsPage({ addToast }: PageProps) {
  const { t } = useTranslation();
  const location = useLocation();
  const navState = (location.state ?? {}) as NavigationState;
  const [tab, setTab] = useState<TabId>(() => (isTabId(navState.tab) ? navState.tab : rememberedTab()));
  const [general, setGeneralState] = useState<GeneralSettings>(INITIAL_GENERAL);
  const generalRef = useRef(general);
  generalRef.current = general;
  const [loading, setLoading] = useState(true);
  const [feedback, setFeedback] = useState<FeedbackStatus | null>(null);
  const [feedbackOpenRequested, setFeedbackOpenRequested] = useState(navState.openFeedbackModal === true);

  const setGeneral = useCallback((patch: Partial<GeneralSettings>) => {
    setGeneralState((current) => ({ ...current, ...patch }));
  }, []);

  // A navigation that names a tab selects it without remembering it.
  useEffect(() => {
    if (isTabId(navState.tab)) setTab(navState.tab);
    if (navState.openFeedbackModal === true) setFeedbackOpenRequested(true);
  }, [location.key]); // eslint-disable-line react-hooks/exhaustive-deps

  // A recovery request opens the cloud tab; the backup section opens the Recovery Center and
  // removes the query once a provider is connected, so the query stays until then.
  useEffect(() => {
    if (new URLSearchParams(location.search).get('byosRecovery') !== '1') return;
    setTab('cloud');
    rememberTab('cloud');
  }, [location.search]);

  const loadFeedbackStatus = useCallback(() => {
    window.api.getFeedbackStatus().then(
      (status: FeedbackStatus | null) => setFeedback({ canSubmit: status?.canSubmit === true, ...status }),
      // Without the feedback service the row stays hidden; any other failure allows a try.
      (error: unknown) => setFeedback({ canSubmit: !isNotAvailable(error), cooldownUntil: null, remainingDays: 0 }),
    );
  }, []);

  useEffect(() => {
    let alive = true;
    window.api
      .getSettings()
      .then(
        (settings: Record<string, unknown> | null) => {
          if (!alive) return;
          setGeneralState(normalizeGeneral(settings));
          loadFeedbackStatus();
        },
        (error: unknown) => {
          if (alive) addToast('error', t('toast.failedLoadSettings', { error: errorText(error) }));
        },
      )
      .finally(() => {
        if (alive) setLoading(false);
      });
    return () => {
      alive = false;
    };
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  const writeGeneral: WriteGeneral = useCallback(
    async (key, value, options = {}) => {
      const previous = generalRef.current[key];
      if (previous === value && !options.always) return true;
      setGeneralState((current) => ({ ...current, [key]: value }));
      let error: unknown = null;
      let stored = false;
      try {
        stored = (await window.api.setSetting(key, value)) === true;
      } catch (caught) {
        error = caught;
      }
      if (stored) {
        if (options.successToast) addToast('success', options.successToast);
        return true;
      }
      // Only undo what this write did: a later change of the same control stays.
      setGeneralState((current) => (current[key] === value ? { ...current, [key]: previous } : current));
      options.onRevert?.();
      addToast('error', error === null ? t('toast.settingSaveFailed') : t('toast.settingSaveFailedWithError', { error: errorText(error) }));
      return false;
    },
    [addToast, t],
  );

  const selectTab = (next: TabId) => {
    setTab(next);
    rememberTab(next);
  };

  const tabProps: SettingsTabProps = { general, loading, writeGeneral, setGeneral, addToast };

  return (
    <div className="settings-page">
      <header className="settings-page__header">
        <div className="page-header">
          <h1 className="page-header__title">{t('settings.title')}</h1>
          <p className="page-header__subtitle">{t('settings.subtitle')}</p>
        </div>
        <div className="settings-tabs" role="tablist" aria-label={t('settings.title')}>
          {TAB_ORDER.map((id) => (
            <button
              key={id}
              type="button"
              role="tab"
              id={`settings-tab-${id}`}
              aria-selected={tab === id}
              aria-controls="settings-tab-panel"
              className={tab === id ? 'settings-tab settings-tab--active' : 'settings-tab'}
              onClick={() => selectTab(id)}
            >
              <Icon name={TAB_ICONS[id]} size={15} />
              <span>{t(`settings.tabs.${id}`)}</span>
            </button>
          ))}
        </div>
      </header>
      <div className="settings-page__content" id="settings-tab-panel" role="tabpanel" aria-labelledby={`settings-tab-${tab}`} aria-busy={loading}>
        {tab === 'appearance' ? <AppearanceTab {...tabProps} /> : null}
        {tab === 'installation' ? <InstallationTab {...tabProps} /> : null}
        {tab === 'skinEditor' ? <SkinEditorTab addToast={addToast} /> : null}
        {tab === 'updates' ? <UpdatesTab {...tabProps} /> : null}
        {tab === 'cloud' ? <CloudTab {...tabProps} /> : null}
        {tab === 'directories' ? <DirectoriesTab addToast={addToast} loading={loading} /> : null}
        {tab === 'language' ? <LanguageTab addToast={addToast} /> : null}
        {tab === 'about' ? (
          <AboutTab
            addToast={addToast}
            feedback={feedback}
            onFeedbackSent={loadFeedbackStatus}
            feedbackOpenRequested={feedbackOpenRequested}
            onFeedbackOpened={() => setFeedbackOpenRequested(false)}
          />
        ) : null}
      </div>
    </div>
  );
}
