// The Cloud Backup section of the Settings page through the serve host, signed in on the hosted
// back end's fake.
import type { Page, TestInfo } from '@playwright/test';

import { connectedDrive, QUOTA_ERROR, SERVER_ERROR } from './backupFlow';
import {
  addHostedUser,
  clearHostedScripts,
  heldHostedFunctions,
  hostedBackendEnv,
  injectProviderFault,
  releaseHostedFunctions,
  scriptHostedFunction,
  startFakes,
  stopFakes,
} from './fakes';
import { prepareGameFolder, sampleContent } from './gameFolder';
import { expect, invoke, markChangelogSeen, openedUrls, type ServedApp, setServiceClock, settleAnimations, shellLogFile, startServe, stopServe, test } from './serve';

// The section lies below the fold of the tab: it is scrolled into view first.
async function shot(page: Page, testInfo: TestInfo, name: string) {
  await page.locator('.byos-section').scrollIntoViewIfNeeded();
  await page.mouse.move(0, 0);
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath(`${name}.png`) });
}

test('a signed-in user without a storage connection is offered the set-up', async ({ page }, testInfo) => {
  const fakes = await startFakes(['hosted-backend']);
  const served = await startServe([], hostedBackendEnv(fakes));
  try {
    await addHostedUser(fakes.urls['hosted-backend'], { email: 'sam@example.test', password: 'snowfall42' }, { username: 'sam', display_name: 'Sam' });
    await markChangelogSeen(served);
    // No automatic backup may race the test's own.
    await invoke(served, 'settings_set', { key: 'byosScheduleMode', value: 'manual_only' });
    await invoke(served, 'auth_sign_in', { input: { email: 'sam@example.test', password: 'snowfall42' } });
    await page.goto(served.url);
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Settings' }).click();
    await page.getByRole('tab', { name: 'Cloud' }).click();

    const section = page.locator('.byos-section');
    await expect(section.getByRole('heading', { name: 'Back up your worlds and packs' })).toBeVisible();
    for (const step of ['Connect your storage', 'Choose what to back up', 'Run your first backup']) {
      await expect(section.getByText(step, { exact: true })).toBeVisible();
    }
    await expect(section.getByRole('button', { name: 'Google Drive' })).toBeVisible();
    await expect(section.getByRole('button', { name: 'Dropbox' })).toBeVisible();
    await expect(section.getByRole('button', { name: 'OneDrive' })).toHaveCount(0);
    await shot(page, testInfo, 'cloud-backup-not-connected');
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

// Signed in, with backups on manual so that no automatic backup starts.
async function signIn(served: ServedApp, hosted: string) {
  await addHostedUser(hosted, { email: 'sam@example.test', password: 'snowfall42' }, { username: 'sam', display_name: 'Sam' });
  await markChangelogSeen(served);
  await invoke(served, 'settings_set', { key: 'byosScheduleMode', value: 'manual_only' });
  await invoke(served, 'auth_sign_in', { input: { email: 'sam@example.test', password: 'snowfall42' } });
}

async function openCloudTab(page: Page, url: string) {
  await page.goto(url);
  await page.locator('.sidebar__nav').getByRole('link', { name: 'Settings' }).click();
  await page.getByRole('tab', { name: 'Cloud' }).click();
}

test('while the connection service holds its answer the section says it is loading', async ({ page }, testInfo) => {
  const fakes = await startFakes(['hosted-backend']);
  const hosted = fakes.urls['hosted-backend'];
  const served = await startServe([], hostedBackendEnv(fakes));
  try {
    await scriptHostedFunction(hosted, { function: 'byos-connection', action: 'status', hold: true, times: 1 });
    await signIn(served, hosted);
    // The sign-in's own resolution waits on the service; the page asks while it does.
    await expect.poll(() => heldHostedFunctions(hosted)).toBe(1);
    await openCloudTab(page, served.url);

    const section = page.locator('.byos-section');
    const notice = section.locator('.byos-notice');
    await expect(notice).toHaveText('Loading your account connection…');
    for (const provider of ['Google Drive', 'Dropbox']) await expect(section.getByRole('button', { name: provider })).toBeDisabled();
    await shot(page, testInfo, 'cloud-backup-loading-connection');

    await releaseHostedFunctions(hosted);
    await expect(notice).toHaveCount(0);
    for (const provider of ['Google Drive', 'Dropbox']) await expect(section.getByRole('button', { name: provider })).toBeEnabled();
  } finally {
    await releaseHostedFunctions(hosted);
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('with the connection service unavailable nothing can be started until it answers again', async ({ page, context }, testInfo) => {
  test.setTimeout(90_000);
  const { fakes, served } = await connectedDrive(page, context, ['--test-clock']);
  const hosted = fakes.urls['hosted-backend'];
  try {
    const section = page.locator('.byos-section');
    const notice = section.locator('.byos-notice');
    await expect(section.getByRole('button', { name: 'Start first backup' })).toBeEnabled();
    // A minute on, the scheduler asks the service again, which now answers 503 every time.
    const now = Date.now();
    await setServiceClock(served, now);
    await scriptHostedFunction(hosted, { function: 'byos-connection', action: 'status', status: 503, body: { error: 'Service Unavailable' } });
    await setServiceClock(served, now + 61_000);

    await expect(notice).toHaveText('The connection service is unavailable. Your backups are safe; we will retry.');
    for (const provider of ['Google Drive', 'Dropbox']) await expect(section.getByRole('button', { name: provider })).toBeDisabled();
    await expect(section.getByRole('button', { name: /^(Backup Now|Start first backup)$/ })).toHaveCount(0);
    await shot(page, testInfo, 'cloud-backup-offline');

    // Answering again, the next look at the status brings the connection back.
    await clearHostedScripts(hosted);
    await openCloudTab(page, served.url);
    await expect(section.getByText('Google Drive connected (drive-user@example.test).')).toBeVisible();
    await expect(notice).toHaveCount(0);
    await expect(section.getByRole('button', { name: 'Start first backup' })).toBeEnabled();
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('connecting Google Drive, then a first backup', async ({ page, context }, testInfo) => {
  test.setTimeout(90_000);
  const fakes = await startFakes(['hosted-backend', 'google-drive']);
  const logFile = shellLogFile();
  const served = await startServe(['--shell-log', logFile], { ...hostedBackendEnv(fakes), TESSALINE_ENDPOINTS: fakes.endpointsFile }, {
    prepare: ({ appData }) => void prepareGameFolder(appData, sampleContent()),
  });
  try {
    const identity = await fetch(`${fakes.urls['google-drive']}/__fake/identity`, { method: 'POST', body: JSON.stringify({ email: 'sam@drive.test' }) });
    expect(identity.ok).toBe(true);
    await addHostedUser(fakes.urls['hosted-backend'], { email: 'sam@example.test', password: 'snowfall42' }, { username: 'sam', display_name: 'Sam' });
    await markChangelogSeen(served);
    // No automatic backup may race the test's own.
    await invoke(served, 'settings_set', { key: 'byosScheduleMode', value: 'manual_only' });
    await invoke(served, 'auth_sign_in', { input: { email: 'sam@example.test', password: 'snowfall42' } });
    await page.goto(served.url);
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Settings' }).click();
    await page.getByRole('tab', { name: 'Cloud' }).click();

    const section = page.locator('.byos-section');
    await section.getByRole('button', { name: 'Google Drive' }).click();
    await expect(section.getByText('Opening Google Drive sign-in...')).toBeVisible();
    await expect(page.getByText('Continue sign-in with Google Drive in your browser.')).toBeVisible();
    await shot(page, testInfo, 'cloud-backup-connecting');
    await expect.poll(() => openedUrls(logFile).length).toBe(1);
    const tab = await context.newPage();
    await tab.goto(openedUrls(logFile)[0]);
    await expect(tab.getByRole('heading', { name: 'Google Drive connected' })).toBeVisible();
    await tab.close();
    await expect(section.getByText('Ready for your first backup')).toBeVisible();
    await shot(page, testInfo, 'cloud-backup-ready');

    await section.getByRole('button', { name: 'Start first backup' }).click();
    await expect(page.getByText('Backup complete.')).toBeVisible({ timeout: 30_000 });
    await expect(section.getByText('Your content is backed up')).toBeVisible();
    await expect(section.locator('.byos-facts__item', { hasText: 'Backup points' })).toContainText('1');
    await expect(section.getByText('Google Drive connected (sam@drive.test).')).toBeVisible();
    await expect(section.getByText(/^Backup storage used by this app: /)).toBeVisible();
    await shot(page, testInfo, 'cloud-backup-healthy');
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

// The files the Drive fake holds, as its own API lists them.
async function driveFileCount(driveUrl: string): Promise<number> {
  const response = await fetch(`${driveUrl}/drive/v3/files?pageSize=1000&q=${encodeURIComponent('trashed = false')}`, { headers: { Authorization: 'Bearer test-access-token' } });
  if (!response.ok) throw new Error(await response.text());
  return ((await response.json()) as { files: unknown[] }).files.length;
}

test('disconnecting keeps the backups unless their deletion is ticked', async ({ page, context }, testInfo) => {
  test.setTimeout(120_000);
  const { fakes, served, logFile } = await connectedDrive(page, context);
  try {
    const section = page.locator('.byos-section');
    const drive = fakes.urls['google-drive'];
    await section.getByRole('button', { name: 'Start first backup' }).click();
    await expect(page.getByText('Backup complete.')).toBeVisible({ timeout: 30_000 });
    const stored = await driveFileCount(drive);
    expect(stored).toBeGreaterThan(0);

    await section.getByRole('button', { name: 'Disconnect' }).click();
    let dialog = page.getByRole('dialog', { name: 'Disconnect Google Drive' });
    await dialog.getByRole('button', { name: 'Disconnect' }).click();
    await expect(section.getByRole('heading', { name: 'Back up your worlds and packs' })).toBeVisible();
    expect(await driveFileCount(drive)).toBe(stored);

    await section.getByRole('button', { name: 'Google Drive' }).click();
    await expect.poll(() => openedUrls(logFile).length).toBe(2);
    const tab = await context.newPage();
    await tab.goto(openedUrls(logFile)[1]);
    await expect(tab.getByRole('heading', { name: 'Google Drive connected' })).toBeVisible();
    await tab.close();
    await section.getByRole('button', { name: 'Disconnect' }).click();
    dialog = page.getByRole('dialog', { name: 'Disconnect Google Drive' });
    await dialog.getByRole('checkbox', { name: 'Also delete my Tessaline backups on Google Drive' }).check();
    await expect(dialog.getByRole('button', { name: 'Disconnect' })).toHaveClass(/btn--danger/);
    await shot(page, testInfo, 'cloud-backup-disconnect-delete');
    await dialog.getByRole('button', { name: 'Disconnect' }).click();
    await expect(section.getByRole('heading', { name: 'Back up your worlds and packs' })).toBeVisible();
    await expect.poll(() => driveFileCount(drive)).toBeLessThan(stored);
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('a backup whose uploads fail says why and when it tries again', async ({ page, context }, testInfo) => {
  test.setTimeout(90_000);
  const { fakes, served } = await connectedDrive(page, context);
  try {
    const section = page.locator('.byos-section');
    await injectProviderFault(fakes.urls['google-drive'], SERVER_ERROR);
    await section.getByRole('button', { name: 'Start first backup' }).click();
    await expect(section.getByText("The last backup didn't finish")).toBeVisible({ timeout: 30_000 });
    await expect(section.getByText(/^Reason: .*Backend Error/)).toBeVisible();
    await expect(section.getByText(/^We'll try again /)).toBeVisible();
    await shot(page, testInfo, 'cloud-backup-failing');
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('a full Drive shows the storage-full state', async ({ page, context }, testInfo) => {
  test.setTimeout(90_000);
  const { fakes, served } = await connectedDrive(page, context);
  try {
    const section = page.locator('.byos-section');
    await injectProviderFault(fakes.urls['google-drive'], QUOTA_ERROR);
    await section.getByRole('button', { name: 'Start first backup' }).click();
    await expect(section.getByText('Your Google Drive storage is full')).toBeVisible({ timeout: 30_000 });
    await shot(page, testInfo, 'cloud-backup-quota');
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});
