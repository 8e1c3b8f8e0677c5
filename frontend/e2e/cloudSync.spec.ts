// Cloud sync through two serve hosts (devices A and B, each with its own folders) signed in to
// one account on the hosted back end's fake, whose sync tables hold the account's rows; and one
// run on the own web API's family. A screenshot of every state is kept in the test output.
import type { Page, TestInfo } from '@playwright/test';

import {
  addHostedUser,
  fakeRequests,
  hostedBackendEnv,
  scriptHostedRoute,
  startFakes,
  stopFakes,
  toolkitAccountEnv,
  verifyToolkitEmail,
  type RunningFakes,
} from './fakes';
import { prepareGameFolder, type PackSpec } from './gameFolder';
import { expect, invoke, markChangelogSeen, settleAnimations, startServe, stopServe, test, type ServedApp } from './serve';

const EMAIL = 'sync@example.test';
const PASSWORD = 'sync-pass-42';
const SHARED_PACK = 'b4a1c2d3-0000-4000-8000-00000000a11c';
const ONLY_ON_A = 'b4a1c2d3-0000-4000-8000-00000000b0b0';

const shared: PackSpec = { name: 'Shared Skies', type: 'resource', uuid: SHARED_PACK, iconColor: [90, 140, 210], daysAgo: 2 };
const onlyOnA: PackSpec = { name: 'Lantern Lights', type: 'resource', uuid: ONLY_ON_A, iconColor: [230, 190, 80], daysAgo: 1 };

async function shot(page: Page, testInfo: TestInfo, name: string) {
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath(`${name}.png`) });
}

async function device(env: Record<string, string>, packs: PackSpec[]): Promise<ServedApp> {
  const app = await startServe([], env, { prepare: ({ appData }) => void prepareGameFolder(appData, { packs, worlds: [] }) });
  await markChangelogSeen(app);
  return app;
}

async function signIn(app: ServedApp) {
  const reply = (await invoke(app, 'auth_sign_in', { input: { email: EMAIL, password: PASSWORD } })) as { success?: boolean };
  expect(reply.success).toBe(true);
}
const queueLength = async (app: ServedApp) => ((await invoke(app, 'cloud_sync_status')) as { queueLength: number }).queueLength;
const profileNames = async (app: ServedApp) => ((await invoke(app, 'profiles_list')) as Array<{ name: string }>).map((p) => p.name);

async function openCloudTab(page: Page, app: ServedApp) {
  await page.goto(app.url);
  await page.locator('.sidebar__nav').getByRole('link', { name: 'Settings' }).click();
  await page.getByRole('tab', { name: 'Cloud' }).click();
  await expect(page.getByRole('tab', { name: 'Cloud', selected: true })).toBeVisible();
}

async function openPage(page: Page, name: 'Profiles' | 'Addons') {
  await page.locator('.sidebar__nav').getByRole('link', { name, exact: true }).click();
}

const statusLine = (page: Page) => page.locator('.cloud-sync-status');

// The sync routes of the hosted back end: answered by `reply` until the scripts are cleared.
async function scriptSyncRoutes(fakes: RunningFakes, reply: { status?: number; drop?: boolean }, methods = ['GET', 'PATCH', 'POST', 'DELETE']) {
  for (const table of ['synced_addon_profiles', 'synced_pack_metadata'])
    for (const method of methods) await scriptHostedRoute(fakes.urls['hosted-backend'], { method, target: `/rest/v1/${table}`, ...reply });
}
const clearScripts = (fakes: RunningFakes) => fetch(`${fakes.urls['hosted-backend']}/__fake/clear-scripts`, { method: 'POST' });
// Requests to the profile table so far, those of the given methods when named.
const profileRequests = async (fakes: RunningFakes, methods?: string[]) =>
  (await fakeRequests(fakes.urls['hosted-backend'])).filter((r) => r.path === '/rest/v1/synced_addon_profiles' && (!methods || methods.includes(r.method))).length;
// A failed sync is tried again 30 s after the failure; the wait for that retry leaves the run
// itself time on a busy machine.
const RETRIED = { timeout: 30_000 + 45_000 };

test('signed out and loading: the gate, a disabled switch, then the row waiting for its settings', async ({ page }, testInfo) => {
  const fakes = await startFakes(['hosted-backend']);
  await addHostedUser(fakes.urls['hosted-backend'], { email: EMAIL, password: PASSWORD }, { username: 'syncer', display_name: 'Syncer' });
  const app = await device(hostedBackendEnv(fakes), [shared]);
  try {
    await openCloudTab(page, app);
    const gate = page.getByRole('dialog', { name: 'Sign in to use Cloud' });
    await expect(gate).toBeVisible();
    // Under the gate the content is hidden from assistive technology: found by its element.
    const main = page.locator('.setting-row', { hasText: 'Cloud Sync' }).first().locator('input[type="checkbox"]');
    await expect(main).not.toBeChecked();
    await expect(main).toBeDisabled();
    await expect(page.locator('[title="Sign in to enable this feature."]')).toHaveCount(1);
    await expect(statusLine(page)).toHaveCount(0);
    await shot(page, testInfo, 'sync-not-connected');
    await gate.getByRole('button', { name: 'Sign in' }).click();
    await expect(page).toHaveURL(/\/profile$/);

    // Connecting: the settings are held back, the row says it is loading.
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => (release = resolve));
    await signIn(app);
    await page.goto(app.url);
    await expect(page.locator('.sidebar__nav')).toBeVisible();
    await page.route('**/ipc/settings_get', async (route) => {
      await held;
      await route.continue();
    });
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Settings' }).click();
    await page.getByRole('tab', { name: 'Cloud' }).click();
    const loading = page.locator('.setting-row', { hasText: 'Cloud Sync' }).first();
    await expect(loading).toContainText('Loading...');
    await expect(loading.getByRole('checkbox')).toHaveCount(0);
    await shot(page, testInfo, 'sync-connecting');
    release();
    await expect(loading.getByRole('checkbox')).toBeChecked();
    await expect(page.getByRole('dialog', { name: 'Sign in to use Cloud' })).toHaveCount(0);
  } finally {
    await stopServe(app);
    await stopFakes(fakes);
  }
});

test('two devices on the hosted tables: healthy, failing, offline, cloud-only packs and a conflict', async ({ page, browser }, testInfo) => {
  test.setTimeout(360_000);
  const fakes = await startFakes(['hosted-backend']);
  await addHostedUser(fakes.urls['hosted-backend'], { email: EMAIL, password: PASSWORD }, { username: 'syncer', display_name: 'Syncer' });
  const env = hostedBackendEnv(fakes);
  const a = await device(env, [shared, onlyOnA]);
  const b = await device(env, [shared]);
  // A context of its own: both hosts are 127.0.0.1, and cookies do not tell ports apart.
  const contextB = await browser.newContext();
  const pageB = await contextB.newPage();
  try {
    // Healthy: A's new profile reaches B when B signs in.
    await signIn(a);
    await invoke(a, 'profiles_create', { name: 'Builds', description: '', packs: [] });
    await expect.poll(() => queueLength(a), { timeout: 15_000 }).toBe(0);
    await signIn(b);
    await expect.poll(() => profileNames(b), { timeout: 15_000 }).toEqual(['Builds']);
    await pageB.goto(b.url);
    await openPage(pageB, 'Profiles');
    await expect(pageB.locator('.profile-card', { hasText: 'Builds' })).toBeVisible();
    await shot(pageB, testInfo, 'sync-b-profiles');

    await openCloudTab(page, a);
    await expect(statusLine(page)).toContainText('Cloud Status: Online');
    await expect(page.locator('.cloud-sync-status__dot')).toHaveCSS('background-color', 'rgb(16, 185, 129)');
    await expect(statusLine(page)).toContainText(/Last synced: /);
    await expect(statusLine(page)).not.toContainText('Uploading');
    await shot(page, testInfo, 'sync-healthy');
    const lastSynced = await statusLine(page).locator('span', { hasText: 'Last synced' }).textContent();

    // Failing: the account refuses profile rows; the change waits in the queue.
    for (const method of ['PATCH', 'POST'])
      await scriptHostedRoute(fakes.urls['hosted-backend'], { method, target: '/rest/v1/synced_addon_profiles', status: 500, body: { message: 'boom' } });
    const [builds] = (await invoke(a, 'profiles_list')) as Array<{ id: string }>;
    const writes = await profileRequests(fakes, ['PATCH', 'POST']);
    await invoke(a, 'profiles_update', { id: builds.id, updates: { description: 'Redstone' } });
    await expect(statusLine(page)).toContainText('Uploading 1 pending change');
    // The refused write has come and gone, and the change still waits.
    await expect.poll(() => profileRequests(fakes, ['PATCH', 'POST'])).toBeGreaterThan(writes);
    await expect(statusLine(page)).toContainText('Uploading 1 pending change');
    await expect(statusLine(page).locator('span', { hasText: 'Last synced' })).toHaveText(lastSynced!);
    await shot(page, testInfo, 'sync-failing');
    // Back in service: the retry sends it.
    await clearScripts(fakes);
    await expect(statusLine(page)).not.toContainText('Uploading', RETRIED);

    // Offline: every sync request is dropped; once the service answers again the retry empties the queue.
    await scriptSyncRoutes(fakes, { drop: true });
    const tries = await profileRequests(fakes);
    await invoke(a, 'profiles_update', { id: builds.id, updates: { description: 'Redstone and rails' } });
    await expect(statusLine(page)).toContainText('Uploading 1 pending change');
    await expect(statusLine(page)).toContainText(/Last synced: /);
    // The attempt has met the dropped connection before the service comes back.
    await expect.poll(() => profileRequests(fakes)).toBeGreaterThan(tries);
    await shot(page, testInfo, 'sync-offline');
    await clearScripts(fakes);
    await expect(statusLine(page)).not.toContainText('Uploading', RETRIED);
    await shot(page, testInfo, 'sync-back-online');

    // A pack installed only on A is a cloud-only card on B; the shared one is not.
    await openPage(pageB, 'Addons');
    const cloudCard = pageB.locator('.addon-card', { hasText: 'Lantern Lights' });
    await expect(cloudCard).toContainText('cloud only');
    await expect(pageB.locator('.addon-card', { hasText: 'Shared Skies' })).not.toContainText('cloud only');
    await shot(pageB, testInfo, 'sync-cloud-only');
    await cloudCard.click();
    await pageB.getByRole('button', { name: 'Dismiss from Cloud' }).click();
    const confirm = pageB.getByRole('dialog', { name: 'Dismiss Cloud Addon' });
    await confirm.getByRole('button', { name: 'Dismiss', exact: true }).click();
    await expect(pageB.locator('.toast', { hasText: 'Dismissed "Lantern Lights" from cloud' })).toHaveCount(1);
    await expect(cloudCard).toHaveCount(0);
    await shot(pageB, testInfo, 'sync-dismissed');

    // B deletes "Builds" while offline; A renames it afterwards; back online, B gets the rename.
    await scriptSyncRoutes(fakes, { drop: true });
    await openPage(pageB, 'Profiles');
    const [onB] = (await invoke(b, 'profiles_list')) as Array<{ id: string }>;
    await invoke(b, 'profiles_delete', { id: onB.id });
    await expect.poll(() => queueLength(b)).toBe(1);
    await invoke(a, 'profiles_update', { id: builds.id, updates: { name: 'Builds Renamed' } });
    await expect.poll(() => queueLength(a)).toBe(1);
    await clearScripts(fakes);
    await expect.poll(() => queueLength(a), RETRIED).toBe(0);
    await expect.poll(() => queueLength(b), RETRIED).toBe(0);
    // B syncs again (switching sync on pulls and flushes).
    await invoke(b, 'settings_set', { key: 'cloudSyncEnabled', value: true });
    await expect.poll(() => profileNames(b), { timeout: 15_000 }).toEqual(['Builds Renamed']);
    await pageB.reload();
    await expect(pageB.locator('.profile-card', { hasText: 'Builds Renamed' })).toBeVisible();
    await shot(pageB, testInfo, 'sync-conflict-resolved');
  } finally {
    await contextB.close();
    await stopServe(a);
    await stopServe(b);
    await stopFakes(fakes);
  }
});

test('the web API family: a profile made on A reaches B', async ({ page }, testInfo) => {
  test.setTimeout(120_000);
  const fakes = await startFakes(['toolkit-account']);
  const env = toolkitAccountEnv(fakes);
  const a = await device(env, [shared]);
  const b = await device(env, [shared]);
  try {
    await invoke(a, 'auth_sign_up', { input: { email: EMAIL, password: PASSWORD, username: 'syncer', displayName: 'Syncer' } });
    await verifyToolkitEmail(fakes.urls['toolkit-account'], EMAIL);
    await signIn(a);
    await invoke(a, 'profiles_create', { name: 'Web Builds', description: '', packs: [] });
    await expect.poll(() => queueLength(a), { timeout: 15_000 }).toBe(0);
    await signIn(b);
    await expect.poll(() => profileNames(b), { timeout: 15_000 }).toEqual(['Web Builds']);
    await openCloudTab(page, b);
    await expect(statusLine(page)).toContainText('Cloud Status: Online');
    await expect(statusLine(page)).toContainText(/Last synced: /);
    await expect(statusLine(page)).not.toContainText('Uploading');
    await shot(page, testInfo, 'sync-web-api-healthy');
  } finally {
    await stopServe(a);
    await stopServe(b);
    await stopFakes(fakes);
  }
});
