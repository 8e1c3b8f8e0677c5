import { Component, Suspense, useEffect, useState, type ErrorInfo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';

import { EmptyState } from '../components/EmptyState';
import { focusMainHeading } from '../components/modalStack';
import { EmberHost, SnowLedge } from '../ember/host';
import { ToastStack } from '../components/ToastStack';
import { BackupStore, BackupStoreContext, backupAttention, useBackupSnapshot } from '../stores/backup';
import { LibraryStore, LibraryStoreContext } from '../stores/library';
import { addToast } from '../stores/toasts';
import { accentForVariant, applyAccent, applyColorMode } from '../themes/theme';
import { useBackupFailedToasts, useCloudSyncToast, useEngagementReminders } from './notifications';
import { installLeaveGuard } from './leaveGuard';
import { installTruncatedTitles } from './truncatedText';
import { RestorePromptDialog, useRestoreSignInOutcome } from './RestorePromptDialog';
import { FILL_ROUTES, PAGES, SKINS_PATH, pageForPath } from './routes';
import { Sidebar } from './Sidebar';
import { TitleBar } from './TitleBar';
import { WhatsNewDialog, useWhatsNew } from './WhatsNewDialog';

const SETTINGS_PREFETCH_MS = 250;

function PageLoading() {
  return (
    <div className="page-loading-state">
      <div className="skeleton skeleton-text skeleton-text--xl" style={{ width: 220 }} />
      <div className="skeleton skeleton-text" style={{ width: 320 }} />
    </div>
  );
}

function PageLoadError({ error }: { error: unknown }) {
  const { t } = useTranslation();
  return <EmptyState type="error" title={t('page.loadFailed')} description={error instanceof Error ? error.message : String(error)} />;
}

class PageBoundary extends Component<{ children: ReactNode }, { error: unknown }> {
  state = { error: null as unknown };

  static getDerivedStateFromError(error: unknown) {
    return { error };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error('A page failed to render', error, info.componentStack);
  }

  render() {
    return this.state.error ? <PageLoadError error={this.state.error} /> : this.props.children;
  }
}

// Colour mode from the back end, and the accent of the stored theme.
function useRootAttributes(): void {
  useEffect(() => {
    let alive = true;
    window.api.getActiveTheme().then(
      (mode) => alive && applyColorMode(mode),
      () => undefined,
    );
    window.api.getSettings().then(
      (settings) => alive && applyAccent(accentForVariant(settings, settings?.uiThemeVariant)),
      () => alive && applyAccent('green'),
    );
    const unsubscribe = window.api.onThemeChanged(applyColorMode);
    return () => {
      alive = false;
      unsubscribe();
    };
  }, []);
}

// The first stop of the keyboard on every page: past the title bar and the sidebar, straight to
// the page's own content (its heading, else the content area).
function SkipToContent() {
  const { t } = useTranslation();
  return (
    <button
      type="button"
      className="skip-link"
      onClick={() => {
        if (!focusMainHeading()) document.getElementById('main-content')?.focus();
      }}
    >
      {t('navigation.skipToContent')}
    </button>
  );
}

// The shared stores live as long as the shell: the backup status and the library lists.
export function AppLayout() {
  const [backupStore] = useState(() => new BackupStore(window.api));
  const [libraryStore] = useState(() => new LibraryStore(window.api, addToast));

  useEffect(() => installLeaveGuard(), []);
  useEffect(() => installTruncatedTitles(), []);

  useEffect(() => {
    backupStore.start();
    libraryStore.start(backupStore);
    return () => {
      libraryStore.stop();
      backupStore.stop();
    };
  }, [backupStore, libraryStore]);

  return (
    <BackupStoreContext.Provider value={backupStore}>
      <LibraryStoreContext.Provider value={libraryStore}>
        <ShellFrame backupStore={backupStore} libraryStore={libraryStore} />
      </LibraryStoreContext.Provider>
    </BackupStoreContext.Provider>
  );
}

function ShellFrame({ backupStore, libraryStore }: { backupStore: BackupStore; libraryStore: LibraryStore }) {
  const { pathname } = useLocation();
  const { status: byosStatus, restorePrompt } = useBackupSnapshot();
  const attention = backupAttention(byosStatus);
  const [whatsNewOpen, closeWhatsNew] = useWhatsNew();
  const whatsNewShown = whatsNewOpen && !restorePrompt;
  const onSkins = pathname === SKINS_PATH;
  const [skinsCreated, setSkinsCreated] = useState(onSkins);
  const fill = FILL_ROUTES.has(pathname);
  const page = pageForPath(pathname);

  useRootAttributes();
  useBackupFailedToasts();
  useRestoreSignInOutcome(backupStore, addToast);
  useCloudSyncToast();
  useEngagementReminders({ pathname, restorePromptShown: restorePrompt !== null, whatsNewShown });

  useEffect(() => {
    void libraryStore.routeChanged(pathname);
  }, [libraryStore, pathname]);

  useEffect(() => {
    if (onSkins) setSkinsCreated(true);
  }, [onSkins]);

  useEffect(() => {
    const timer = setTimeout(() => void PAGES.settings.preload().catch(() => undefined), SETTINGS_PREFETCH_MS);
    return () => clearTimeout(timer);
  }, []);

  const SkinsPage = PAGES.skins.Component;
  const PageComponent = page?.Component;

  return (
    <>
      <SkipToContent />
      <TitleBar byosStatus={byosStatus} />
      <div className="app-layout" data-testid="app-shell">
        <Sidebar backupNeedsAttention={attention !== null} />
        <main id="main-content" tabIndex={-1} className={fill ? 'main-content main-content--no-scroll' : 'main-content'}>
          {/* Keyed by path so that every visit rebuilds the page and replays its entry transition. */}
          <div
            key={pathname}
            className={fill ? 'route-transition route-transition--fill' : 'route-transition'}
            style={onSkins ? { display: 'none' } : undefined}
          >
            {PageComponent ? (
              <PageBoundary>
                <Suspense fallback={<PageLoading />}>
                  <PageComponent addToast={addToast} />
                </Suspense>
              </PageBoundary>
            ) : null}
          </div>
          {skinsCreated ? (
            // Created on the first visit and kept afterwards, so the skin editor keeps its state.
            <div className="route-transition route-transition--fill skins-route" style={{ display: onSkins ? 'flex' : 'none' }}>
              <PageBoundary>
                <Suspense fallback={<PageLoading />}>
                  <SkinsPage addToast={addToast} />
                </Suspense>
              </PageBoundary>
            </div>
          ) : null}
        </main>
      </div>
      {restorePrompt ? <RestorePromptDialog provider={restorePrompt} store={backupStore} addToast={addToast} /> : null}
      {whatsNewShown ? <WhatsNewDialog onClose={closeWhatsNew} /> : null}
      <SnowLedge />
      <ToastStack />
      <EmberHost />
    </>
  );
}
