import { Component, Suspense, useEffect, useState, type ErrorInfo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';

import { EmptyState } from '../components/EmptyState';
import { ToastStack } from '../components/ToastStack';
import { addToast } from '../stores/toasts';
import { accentForVariant, applyAccent, applyColorMode } from '../themes/theme';
import { useByosStatus } from './hooks';
import { FILL_ROUTES, PAGES, SKINS_PATH, pageForPath } from './routes';
import { Sidebar } from './Sidebar';
import { TitleBar } from './TitleBar';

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

export function AppLayout() {
  const { pathname } = useLocation();
  const byosStatus = useByosStatus();
  const onSkins = pathname === SKINS_PATH;
  const [skinsCreated, setSkinsCreated] = useState(onSkins);
  const fill = FILL_ROUTES.has(pathname);
  const page = pageForPath(pathname);

  useRootAttributes();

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
      <TitleBar byosStatus={byosStatus} />
      <div className="app-layout" data-testid="app-shell">
        <Sidebar />
        <main className={fill ? 'main-content main-content--no-scroll' : 'main-content'}>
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
      <ToastStack />
    </>
  );
}
