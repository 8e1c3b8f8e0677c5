// Which page fills the page area for each path. Every page but the Dashboard is its own
// script, fetched the first time its route is shown.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

import DashboardPage from '../pages/Dashboard/Dashboard';
import type { PageProps } from '../pages/types';

type PageModule = { default: ComponentType<PageProps> };

export interface PageEntry {
  Component: ComponentType<PageProps> | LazyExoticComponent<ComponentType<PageProps>>;
  preload: () => Promise<unknown>;
}

function lazyPage(load: () => Promise<PageModule>): PageEntry {
  let pending: Promise<PageModule> | null = null;
  const preload = () => (pending ??= load());
  return { Component: lazy(preload), preload };
}

export const PAGES = {
  dashboard: { Component: DashboardPage, preload: () => Promise.resolve() } as PageEntry,
  marketplace: lazyPage(() => import('../pages/Marketplace/Marketplace')),
  addons: lazyPage(() => import('../pages/Addons/Addons')),
  worlds: lazyPage(() => import('../pages/Worlds/Worlds')),
  profiles: lazyPage(() => import('../pages/Profiles/Profiles')),
  skins: lazyPage(() => import('../pages/Skins/Skins')),
  account: lazyPage(() => import('../pages/UserProfile/UserProfile')),
  install: lazyPage(() => import('../pages/Install/Install')),
  settings: lazyPage(() => import('../pages/Settings/Settings')),
} satisfies Record<string, PageEntry>;

// The Skins path has no entry: that page lives in its own container so it keeps its state.
export const ROUTES: ReadonlyArray<{ path: string; page: PageEntry }> = [
  { path: '/', page: PAGES.dashboard },
  { path: '/marketplace', page: PAGES.marketplace },
  { path: '/addons', page: PAGES.addons },
  { path: '/worlds', page: PAGES.worlds },
  { path: '/addon-profiles', page: PAGES.profiles },
  { path: '/profile', page: PAGES.account },
  { path: '/install', page: PAGES.install },
  { path: '/settings', page: PAGES.settings },
];

export const SKINS_PATH = '/skins';

// Pages that scroll their own parts: the page area does not scroll as a whole.
export const FILL_ROUTES: ReadonlySet<string> = new Set(['/addons', '/marketplace', '/worlds', '/addon-profiles', '/skins', '/settings']);

export function pageForPath(path: string): PageEntry | undefined {
  return ROUTES.find((route) => route.path === path)?.page;
}
