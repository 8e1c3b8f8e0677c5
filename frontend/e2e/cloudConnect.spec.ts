// Connecting the user's cloud storage through the serve host, with the hosted back end's fake (and
// its account-connection service) and the storage providers' fakes: the provider's consent page
// sends the browser back to the program's loopback listener, or the redirect arrives as a deep
// link through a second start of the program.
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:net';
import path from 'node:path';
import type { Page } from '@playwright/test';

import { addHostedUser, hostedBackendEnv, putSyncedBackupSettings, startFakes, stopFakes, type RunningFakes } from './fakes';
import { BINARY, expect, invoke, markChangelogSeen, openedUrls, type ServedApp, shellLogFile, startServe, stopServe, test } from './serve';

const EMAIL = 'sam@example.test';
const PASSWORD = 'snowfall42';
const CONNECTED = 'Dropbox connected to your account.';

function env(fakes: RunningFakes): Record<string, string> {
  return { ...hostedBackendEnv(fakes), TESSALINE_ENDPOINTS: fakes.endpointsFile };
}

async function setIdentity(baseUrl: string, email: string) {
  const response = await fetch(`${baseUrl}/__fake/identity`, { method: 'POST', body: JSON.stringify({ email }) });
  if (!response.ok) throw new Error(await response.text());
}

// Schedule "manual_only": the first backup a connect arms would hold the program busy, and a
// connect started meanwhile is refused.
async function signIn(served: ServedApp, fakes: RunningFakes) {
  await addHostedUser(fakes.urls['hosted-backend'], { email: EMAIL, password: PASSWORD }, { username: 'sam', display_name: 'Sam' });
  await markChangelogSeen(served);
  await invoke(served, 'settings_set', { key: 'byosScheduleMode', value: 'manual_only' });
  await invoke(served, 'auth_sign_in', { input: { email: EMAIL, password: PASSWORD } });
}

// The connect results the page hears from now on.
async function listenForConnectResults(page: Page) {
  await page.evaluate(() => {
    const results: unknown[] = [];
    (window as unknown as { connectResults: unknown[] }).connectResults = results;
    (window as unknown as { api: { onByosConnectResult: (f: (r: unknown) => void) => void } }).api.onByosConnectResult((r) => results.push(r));
  });
}
async function connectResults(page: Page): Promise<unknown[]> {
  return page.evaluate(() => (window as unknown as { connectResults: unknown[] }).connectResults);
}

// The Dropbox listener takes the fixed port 53682, which lies in the range the system gives the
// local ends of outgoing connections. Here every connection is a loopback one (the pages, programs
// and fakes of the tests beside this one), so one of them could take that port just before the
// program listens on it, and the program would rightly fail: the fakes keep it reserved instead.
const DROPBOX_PORT = 53682;

// A connect starts once no listener holds the port: a listener the program closes after its reply
// goes a moment later. The probe, like the program's listener, shares the port with the fakes'
// reservation and lets connections in TIME_WAIT be.
async function dropboxPortFree(): Promise<void> {
  const bindable = () =>
    new Promise<boolean>((resolve) => {
      const probe = createServer();
      probe.once('error', () => resolve(false));
      probe.listen(DROPBOX_PORT, '127.0.0.1', () => probe.close(() => resolve(true)));
    });
  await expect.poll(bindable, { message: 'port 53682 is held by another socket', timeout: 60_000 }).toBe(true);
}

interface Status {
  activeProvider: string | null;
  enabled: boolean;
  connections: Record<string, { connected: boolean; accountEmail: string | null }>;
}

test('Dropbox connects through the loopback listener and through a second start', async ({ page, context }) => {
  test.setTimeout(150_000);
  const fakes = await startFakes(['hosted-backend', 'dropbox'], { reservePorts: [DROPBOX_PORT] });
  const served = await startServe([], env(fakes));
  try {
    await setIdentity(fakes.urls.dropbox, 'sam@dropbox.test');
    await signIn(served, fakes);
    await page.goto(served.url);
    await listenForConnectResults(page);

    await dropboxPortFree();
    const started = (await invoke(served, 'byos_start_connect', { provider: 'dropbox' })) as Record<string, unknown>;
    expect(Object.keys(started)).toEqual(['authUrl', 'message', 'success']);
    expect(started.message).toBe('Provider authorization started.');
    expect(started.success).toBe(true);

    const tab = await context.newPage();
    await tab.goto(started.authUrl as string);
    expect(tab.url()).toMatch(/^http:\/\/127\.0\.0\.1:53682\/byos\/callback\?state=dropbox%3A[0-9a-f-]{36}&code=/);
    await expect(tab.getByRole('heading', { name: 'Dropbox connected' })).toBeVisible();
    await expect(tab.getByText('You can close this window and return to Tessaline.')).toBeVisible();
    await tab.close();
    await expect.poll(() => connectResults(page)).toEqual([{ success: true, message: CONNECTED }]);

    const status = (await invoke(served, 'byos_status')) as Status;
    expect(status.activeProvider).toBe('dropbox');
    expect(status.enabled).toBe(true);
    expect(status.connections.dropbox).toMatchObject({ connected: true, accountEmail: 'sam@dropbox.test' });
    const settings = (await invoke(served, 'settings_get')) as Record<string, unknown>;
    expect(settings.byosProvider).toBe('dropbox');
    expect(settings.byosEnabled).toBe(true);

    // Again, the redirect arriving as a deep link through a second start of the program.
    await dropboxPortFree();
    const again = (await invoke(served, 'byos_start_connect', { provider: 'dropbox' })) as { authUrl: string; message: string; success: boolean };
    expect(again.success, again.message).toBe(true);
    const consent = await fetch(again.authUrl, { redirect: 'manual' });
    const redirect = new URL(consent.headers.get('location')!);
    const state = redirect.searchParams.get('state')!;
    const code = redirect.searchParams.get('code')!;
    const link = `tessaline://byos/callback?code=${encodeURIComponent(code)}&state=${encodeURIComponent(state)}&provider=dropbox`;
    const second = spawnSync(BINARY, [link], {
      cwd: served.home,
      env: {
        PATH: process.env.PATH ?? '/usr/bin:/bin',
        HOME: served.home,
        XDG_DATA_HOME: path.join(served.home, 'data'),
        XDG_CONFIG_HOME: path.join(served.home, 'config'),
        XDG_RUNTIME_DIR: served.home,
        TMPDIR: served.home,
        APPDATA: served.appData,
        LOCALAPPDATA: path.join(served.home, 'localappdata'),
        DISPLAY: ':nonexistent',
      },
      timeout: 20_000,
    });
    expect(second.status, second.stderr?.toString()).toBe(0);
    await expect.poll(() => connectResults(page)).toEqual([
      { success: true, message: CONNECTED },
      { success: true, message: CONNECTED },
    ]);
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

// The account keeps backups on Google Drive (its synced settings say so) and this device is new:
// the shell offers the restore, which starts the connect.
test('the restore prompt starts the connect through the recording opener', async ({ page, context }) => {
  test.setTimeout(90_000);
  const fakes = await startFakes(['hosted-backend', 'google-drive']);
  const logFile = shellLogFile();
  const served = await startServe(['--shell-log', logFile], env(fakes));
  try {
    await addHostedUser(fakes.urls['hosted-backend'], { email: EMAIL, password: PASSWORD }, { username: 'sam', display_name: 'Sam' });
    await putSyncedBackupSettings(fakes, { email: EMAIL, password: PASSWORD }, { byos_enabled: true, byos_provider: 'google_drive' });
    await markChangelogSeen(served);
    await invoke(served, 'auth_sign_in', { input: { email: EMAIL, password: PASSWORD } });
    await page.goto(served.url);

    // The Settings page takes the recovery request out of the address once it has read it: the
    // addresses the page went through are recorded.
    await page.evaluate(() => {
      const visited: string[] = [];
      (window as unknown as { visited: string[] }).visited = visited;
      const push = history.pushState.bind(history);
      history.pushState = (data, unused, url) => {
        if (url !== undefined && url !== null) visited.push(String(url));
        push(data, unused, url);
      };
    });
    const dialog = page.getByRole('dialog');
    await expect(dialog.getByRole('button', { name: 'Restore from Google Drive' })).toBeVisible();
    await dialog.getByRole('button', { name: 'Restore from Google Drive' }).click();
    await expect.poll(() => openedUrls(logFile).length).toBe(1);

    const tab = await context.newPage();
    await tab.goto(openedUrls(logFile)[0]);
    await expect(tab.getByRole('heading', { name: 'Google Drive connected' })).toBeVisible();
    await tab.close();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { visited: string[] }).visited.some((url) => url.endsWith('#/settings?byosRecovery=1'))))
      .toBe(true);
    await expect(page.getByRole('tab', { name: 'Cloud' })).toHaveAttribute('aria-selected', 'true');
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});
