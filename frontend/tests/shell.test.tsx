import { act, fireEvent, render, renderHook, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// A Skins page with state of its own, to see whether it survives a visit elsewhere.
vi.mock('../src/pages/Skins/Skins', () => ({
  default: function SkinsPage() {
    const [clicks, setClicks] = useState(0);
    return <button onClick={() => setClicks((n) => n + 1)}>skin edits: {clicks}</button>;
  },
}));

import { i18n } from '../src/i18n';
import { AppLayout } from '../src/shell/AppLayout';
import { installContextMenuGuard } from '../src/shell/contextMenu';
import { LAUNCH_TIMEOUT_MS } from '../src/shell/hooks';
import { installLeaveGuard, useLeaveGuard } from '../src/shell/leaveGuard';
import { ROUTES } from '../src/shell/routes';
import { prepareStart } from '../src/shell/startup';
import { fakeBackend, type Reply } from './backend';

function renderShell(path = '/', replies: Record<string, Reply> = {}) {
  const backend = fakeBackend(replies);
  const view = render(
    <MemoryRouter initialEntries={[path]}>
      <AppLayout />
    </MemoryRouter>,
  );
  return { ...backend, view };
}

const sidebar = () => within(document.querySelector('.sidebar') as HTMLElement);
const routeArea = () => document.querySelector('.main-content > .route-transition') as HTMLElement;

beforeEach(async () => {
  await i18n.changeLanguage('en');
  for (const name of ['data-theme', 'data-ui-accent']) document.documentElement.removeAttribute(name);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('routes', () => {
  const headings: Record<string, string | RegExp> = {
    '/': /^Good (morning|afternoon|evening)$/,
    '/marketplace': 'Marketplace',
    '/addons': 'Addons',
    '/worlds': 'Worlds',
    '/addon-profiles': 'Profiles',
    '/profile': 'Auth not configured',
    '/install': 'Install',
    '/settings': 'Settings',
  };

  it.each(ROUTES.map((route) => route.path))('%s renders inside the frame', async (path) => {
    renderShell(path);
    expect(await within(routeArea()).findByRole('heading', { name: headings[path] })).toBeInTheDocument();
    expect(document.querySelector('.titlebar')).not.toBeNull();
    expect(document.querySelector('.sidebar')).not.toBeNull();
    const fill = ['/addons', '/marketplace', '/worlds', '/addon-profiles', '/settings'].includes(path);
    expect(routeArea().classList.contains('route-transition--fill')).toBe(fill);
    expect(document.querySelector('.main-content')!.classList.contains('main-content--no-scroll')).toBe(fill);
  });

  it('an unknown path leaves the page area empty and no entry active', () => {
    renderShell('/nowhere');
    expect(routeArea()).toBeEmptyDOMElement();
    expect(document.querySelector('.sidebar__link--active')).toBeNull();
    expect(document.querySelector('.sidebar__marketplace-btn--active')).toBeNull();
  });

  it('marks the current page in the sidebar', async () => {
    renderShell('/');
    fireEvent.click(sidebar().getByRole('link', { name: 'Worlds' }));
    expect(await screen.findByRole('heading', { name: 'Worlds' })).toBeInTheDocument();
    expect(sidebar().getByRole('link', { name: 'Worlds' })).toHaveClass('sidebar__link--active');
    expect(sidebar().getByRole('link', { name: 'Worlds' })).toHaveAttribute('aria-current', 'page');
    expect(sidebar().getByRole('link', { name: 'Dashboard' })).not.toHaveClass('sidebar__link--active');
  });

  it('keeps the Skins page alive while other pages are shown', async () => {
    renderShell('/skins');
    const skins = await screen.findByRole('button', { name: 'skin edits: 0' });
    fireEvent.click(skins);
    fireEvent.click(skins);
    expect(routeArea()).toHaveStyle({ display: 'none' });

    fireEvent.click(sidebar().getByRole('link', { name: 'Addons' }));
    await screen.findByRole('heading', { name: 'Addons' });
    expect(screen.getByRole('button', { name: 'skin edits: 2', hidden: true }).closest('.skins-route')).toHaveStyle({ display: 'none' });

    fireEvent.click(sidebar().getByRole('link', { name: 'Skins' }));
    const again = screen.getByRole('button', { name: 'skin edits: 2' });
    expect(again).toBe(skins);
    expect(again.closest('.skins-route')).toHaveStyle({ display: 'flex' });
  });
});

describe('title bar', () => {
  it('its buttons drive the window; only the bar and its title move it', () => {
    const { commands } = renderShell('/', { window_minimize: null, window_maximize: null, window_close: null });
    for (const name of ['Minimize', 'Maximize', 'Close']) fireEvent.click(screen.getByRole('button', { name }));
    expect(commands().filter((c) => c.startsWith('window_'))).toEqual(['window_minimize', 'window_maximize', 'window_close']);

    expect(document.querySelector('.titlebar')).toHaveAttribute('data-tessaline-drag-region');
    expect(document.querySelector('.titlebar__title')).toHaveAttribute('data-tessaline-drag-region');
    expect(document.querySelector('.titlebar__logo')).toHaveAttribute('data-tessaline-drag-region');
    expect(document.querySelectorAll('.titlebar button[data-tessaline-drag-region]')).toHaveLength(0);
    expect(screen.getByText('v2.2.1')).toBeInTheDocument();
  });

  it('asks before closing while a backup runs, and shows its progress', async () => {
    const running = { running: true, currentProgress: { operation: 'backup', percent: 41.6 } };
    const { commands, emit } = renderShell('/', { byos_status: running, window_close: null });
    expect(await screen.findByRole('button', { name: /Backing up 42%/ })).toBeInTheDocument();
    act(() => emit('byos:status-changed', { running: true, currentProgress: { operation: 'restore', percent: 7 } }));
    expect(screen.getByRole('button', { name: /Restoring 7%/ })).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.getByRole('dialog', { name: 'Backup or Restore in Progress' })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Keep Running' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(commands()).not.toContain('window_close');

    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    fireEvent.click(screen.getByRole('button', { name: 'Exit Anyway' }));
    expect(commands()).toContain('window_close');

    act(() => emit('byos:status-changed', { running: false }));
    expect(screen.queryByRole('button', { name: /Restoring/ })).toBeNull();
  });

  it('moves its chip with the progress events inside a large item, and not after the job ended', async () => {
    const running = { running: true, currentProgress: { operation: 'backup', stage: 'syncing', percent: 10 } };
    const { emit } = renderShell('/', { byos_status: running });
    expect(await screen.findByRole('button', { name: /Backing up 10%/ })).toBeInTheDocument();
    act(() => emit('byos:progress', { operation: 'backup', stage: 'syncing', percent: 23, completed: 1, total: 8, itemBytes: 5 << 20, itemTotalBytes: 40 << 20 }));
    expect(screen.getByRole('button', { name: /Backing up 23%/ })).toBeInTheDocument();
    act(() => emit('byos:status-changed', { running: false }));
    act(() => emit('byos:progress', { operation: 'backup', stage: 'uploading', percent: 60 }));
    expect(screen.queryByRole('button', { name: /Backing up/ })).toBeNull();
  });
});

describe('game card', () => {
  const card = () => document.querySelector('.sidebar__launch-card') as HTMLElement;
  const subtitle = () => document.querySelector('.sidebar__launch-subtitle')!.textContent;

  it('shows a game that cannot be asked about as not installed, and ignores clicks', async () => {
    const { commands } = renderShell('/');
    await act(async () => undefined);
    expect(subtitle()).toBe('Not Installed');
    expect(card()).toHaveClass('sidebar__launch-card--disabled');
    fireEvent.click(card());
    expect(commands()).not.toContain('minecraft_launch');
  });

  it('launches from idle, follows the status, and gives up waiting after 10 s', async () => {
    vi.useFakeTimers();
    const signals: unknown[] = [];
    const onSignal = (event: Event) => signals.push((event as CustomEvent).detail);
    window.addEventListener('ember:signal', onSignal);
    const { commands, emit } = renderShell('/', { minecraft_status: 'installed', minecraft_launch: null });
    await act(async () => undefined);
    expect(subtitle()).toBe('Launch');

    fireEvent.click(card());
    expect(subtitle()).toBe('Launching...');
    expect(commands()).toContain('minecraft_launch');
    expect(signals).toEqual([{ kind: 'minecraft', status: 'launching' }]);
    act(() => emit('minecraft:status-changed', 'installed')); // still starting
    expect(subtitle()).toBe('Launching...');
    fireEvent.click(card());
    expect(commands().filter((c) => c === 'minecraft_launch')).toHaveLength(1);

    act(() => vi.advanceTimersByTime(LAUNCH_TIMEOUT_MS));
    expect(subtitle()).toBe('Launch');

    fireEvent.click(card());
    act(() => emit('minecraft:status-changed', 'running'));
    expect(subtitle()).toBe('Running');
    expect(document.querySelector('.sidebar__launch-play')).toHaveClass('sidebar__launch-play--active', 'sidebar__launch-play--running');
    act(() => vi.advanceTimersByTime(LAUNCH_TIMEOUT_MS));
    expect(subtitle()).toBe('Running');
    window.removeEventListener('ember:signal', onSignal);
  });
});

describe('profile tab', () => {
  it('shows the signed-in identity and falls back to the sign-in texts', async () => {
    const { emit, setReply } = renderShell('/', {
      identity_get_active: { username: 'Steve', subtitle: 'steve@example.org', avatarPath: '/avatars/a b.png' },
    });
    expect(await screen.findByText('Steve')).toBeInTheDocument();
    expect(document.querySelector('.sidebar__profile-avatar img')).toHaveAttribute('src', '/local-file/icon?path=%2Favatars%2Fa%20b.png');

    setReply('identity_get_active', new Error('auth_get_state failed'));
    act(() => emit('auth:state-changed', { authenticated: false }));
    expect(await screen.findByText('Sign in')).toBeInTheDocument();
    expect(screen.getByText('Sign in to your account')).toBeInTheDocument();
  });
});

describe('root attributes and start-up', () => {
  it('takes the colour mode from the back end and follows its changes', async () => {
    const { emit } = renderShell('/', {
      theme_get_active: 'light',
      settings_get: { uiThemeVariant: 'classic', uiThemeAccentClassic: 'purple' },
    });
    await act(async () => undefined);
    expect(document.documentElement).toHaveAttribute('data-theme', 'light');
    expect(document.documentElement).toHaveAttribute('data-ui-accent', 'violet');
    act(() => emit('theme:changed', 'dark'));
    expect(document.documentElement).toHaveAttribute('data-theme', 'dark');
  });

  it('starts with the defaults when the settings cannot be read', async () => {
    fakeBackend();
    document.documentElement.setAttribute('data-ui-accent', 'red');
    expect(await prepareStart()).toEqual({ preference: 'system', language: 'en', systemLanguage: 'en' });
    expect(document.documentElement).toHaveAttribute('data-ui-theme', 'bedrock');
    expect(document.documentElement).toHaveAttribute('data-ui-accent', 'green');
  });

  it('applies the stored look and language, storing a corrected preference', async () => {
    const { calls } = fakeBackend({
      settings_get: { uiThemeVariant: 'workshop', uiThemeAccentWorkshop: '', language: 'DE' },
      settings_set: true,
    });
    expect(await prepareStart()).toEqual({ preference: 'en', language: 'en', systemLanguage: 'en' });
    expect(document.documentElement).toHaveAttribute('data-ui-accent', 'brown');
    expect(calls).toContainEqual({ command: 'settings_set', args: { key: 'language', value: 'en' } });
  });
});

describe('context menu', () => {
  it.each([
    ['<input type="search">', false],
    ['<input type="TEXT">', false],
    ['<textarea></textarea>', false],
    ['<div contenteditable="true"><b>x</b></div>', false],
    ['<input type="checkbox">', true],
    ['<button>x</button>', true],
    ['<p>text</p>', true],
  ])('%s: page menu suppressed = %s', (markup, suppressed) => {
    const stop = installContextMenuGuard();
    const host = document.createElement('div');
    host.innerHTML = markup;
    document.body.append(host);
    const target = host.querySelector('b') ?? host.firstElementChild!;
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    target.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(suppressed);
    host.remove();
    stop();
  });
});

describe('the leave guard', () => {
  it('holds a move to another page until the user agrees, and lets moves within the page through', () => {
    window.history.replaceState(null, '', '#/profile');
    const undo = installLeaveGuard();
    const asked: Array<() => void> = [];
    const pops = vi.fn();
    window.addEventListener('popstate', pops);
    try {
      const guard = renderHook(({ active }) => useLeaveGuard(active, (proceed) => asked.push(proceed)), { initialProps: { active: true } });
      window.history.pushState(null, '', '#/profile?tab=security');
      expect(window.location.hash).toBe('#/profile?tab=security');
      window.history.pushState({ idx: 2 }, '', '#/install');
      window.history.replaceState(null, '', '#/settings');
      expect(window.location.hash).toBe('#/profile?tab=security');
      expect(asked).toHaveLength(2);

      // Agreeing makes the held move and tells the router as a history step does.
      asked[0]();
      expect(window.location.hash).toBe('#/install');
      expect(window.history.state).toEqual({ idx: 2 });
      expect(pops).toHaveBeenCalledTimes(1);

      // With nothing unsaved, moves go through at once.
      guard.rerender({ active: false });
      window.history.pushState(null, '', '#/worlds');
      expect(window.location.hash).toBe('#/worlds');
      expect(asked).toHaveLength(2);
      guard.unmount();
    } finally {
      window.removeEventListener('popstate', pops);
      undo();
    }
  });
});
