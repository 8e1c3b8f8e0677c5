// The Recovery Center and the per-item backup toggle through the serve host, signed in on the
// hosted back end's fake.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { ACCOUNT, connectDrive, shot, startBackedUp } from './backupFlow';
import { addHostedUser, clearHostedConnection, hostedBackendEnv, putSyncedBackupSettings, startFakes, stopFakes } from './fakes';
import { prepareGameFolder, sampleContent, sharedGameRoot } from './gameFolder';
import { expect, invoke, markChangelogSeen, openedUrls, shellLogFile, startServe, stopServe, test } from './serve';

test('without a storage connection the toggle stays hidden and the recovery request waits in the address', async ({ page }, testInfo) => {
  const fakes = await startFakes(['hosted-backend']);
  const served = await startServe([], hostedBackendEnv(fakes), { prepare: ({ appData }) => void prepareGameFolder(appData, sampleContent()) });
  try {
    await addHostedUser(fakes.urls['hosted-backend'], { email: 'sam@example.test', password: 'snowfall42' }, { username: 'sam', display_name: 'Sam' });
    await markChangelogSeen(served);
    // Backups stay off: turned on without a connection, the shell would offer the restore prompt.
    await invoke(served, 'auth_sign_in', { input: { email: 'sam@example.test', password: 'snowfall42' } });

    await page.goto(served.url);
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Worlds' }).click();
    await page.locator('.world-card', { hasText: 'Island Survival' }).click();
    const panel = page.locator('.detail-panel--world');
    await expect(panel.getByRole('button', { name: 'Open Folder' })).toBeVisible();
    // The toggle asks the status first; give its answer time to arrive before looking.
    await page.evaluate(() => window.api.getByosStatus());
    await expect(panel.getByText('Include in Cloud Backup')).toHaveCount(0);
    await expect(panel.getByRole('button', { name: 'Version history' })).toHaveCount(0);
    await shot(page, testInfo, 'recovery-not-connected-world-panel');

    await page.goto(`${served.url.split('#')[0]}#/settings?byosRecovery=1`);
    await expect(page.getByRole('tab', { name: 'Cloud', selected: true })).toBeVisible();
    await expect(page.locator('.byos-section').getByRole('heading', { name: 'Back up your worlds and packs' })).toBeVisible();
    await expect(page.getByRole('dialog', { name: /Recovery Center/ })).toHaveCount(0);
    expect(page.url()).toContain('byosRecovery=1');
    await shot(page, testInfo, 'recovery-not-connected-query-kept');
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('a backed-up world and add-on: the Recovery Center lists both in sync and exports the world, the world panel shows its toggle and history', async ({ page, context }, testInfo) => {
  // A guard against a hang: a connect, a first backup and the steps after it take this checked
  // build over 90 s on two busy cores.
  test.setTimeout(120_000);
  const exportFolder = mkdtempSync(path.join(tmpdir(), 'tessaline-export-'));
  const exported = path.join(exportFolder, 'Island Survival.mcworld');
  const script = path.join(exportFolder, 'dialogs.json');
  // The one save dialog answers with the archive's path.
  writeFileSync(script, JSON.stringify([[exported]]));
  const app = await startBackedUp(page, context, ['--dialog-script', script]);
  const { served, game } = app;
  // Icons the page asks for: only those that exist (the world has none, the packs have theirs).
  const icons: Array<{ url: string; status: number }> = [];
  page.on('response', (response) => {
    if (response.url().includes('/local-file/icon')) icons.push({ url: decodeURIComponent(response.url()), status: response.status() });
  });
  try {
    await page.locator('.byos-section').getByRole('button', { name: 'Restore from backup' }).click();
    const dialog = page.getByRole('dialog', { name: /Recovery Center/ });
    const list = dialog.getByRole('list', { name: 'Saved items' });
    for (const name of ['Island Survival', 'Dungeon Loot RP', 'Dungeon Loot BP']) await expect(list.getByText(name, { exact: true })).toBeVisible();
    const histories = (await invoke(served, 'byos_list_item_histories')) as Array<{ itemType: string; iconPath?: string }>;
    expect(histories.filter((history) => history.iconPath !== undefined && !existsSync(history.iconPath))).toEqual([]);
    await expect(list.locator('img.recovery-row__icon')).toHaveCount(histories.filter((history) => history.iconPath !== undefined).length);
    await expect(list.locator('.recovery-row__icon--glyph')).toHaveCount(histories.filter((history) => history.iconPath === undefined).length);
    expect(icons.filter((icon) => icon.status !== 200 || icon.url.includes('world_icon'))).toEqual([]);
    await expect(dialog.locator('.recovery-status')).toHaveAttribute('data-status', 'in_sync');
    await shot(page, testInfo, 'recovery-healthy-list');
    // Right after the backup there is nothing to restore: no confirmation, only the note.
    await dialog.locator('.recovery-toolbar').getByRole('button', { name: 'Restore everything' }).click();
    await expect(page.locator('.toast--info', { hasText: 'Everything is in sync' })).toBeVisible();
    await expect(page.getByRole('dialog', { name: 'Recover All Items' })).toHaveCount(0);
    // Not settled: the note leaves when its animation ends.
    await page.screenshot({ path: testInfo.outputPath('recovery-healthy-in-sync.png') });

    // Export writes the world's saved archive where the save dialog says.
    await list.getByRole('button', { name: /Island Survival/ }).click();
    await dialog.getByRole('button', { name: 'Export as .mcworld' }).click();
    await expect(page.locator('.toast--success', { hasText: /Island Survival/ })).toBeVisible();
    expect(readFileSync(exported).subarray(0, 4).toString('latin1')).toBe('PK\x03\x04');
    await dialog.getByRole('button', { name: 'Close' }).click();

    // The world panel: the toggle reads its backup, and "Version history" opens the dialog on it.
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Worlds' }).click();
    await page.locator('.world-card', { hasText: 'Island Survival' }).click();
    const panel = page.locator('.detail-panel--world');
    await expect(panel.getByText(/^Backed up /)).toBeVisible();
    await panel.locator('.byos-item-toggle').scrollIntoViewIfNeeded();
    await shot(page, testInfo, 'recovery-healthy-world-toggle');
    await panel.getByRole('button', { name: 'Version history' }).click();
    await expect(dialog.getByRole('button', { name: /Island Survival/, pressed: true })).toBeVisible();
    await shot(page, testInfo, 'recovery-healthy-version-history');
    await dialog.getByRole('button', { name: 'Close' }).click();

    // Switching the resource pack off writes its key to the skipped items.
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Addons' }).click();
    await page.locator('.addon-card', { hasText: 'Crisp Textures' }).click();
    const addonPanel = page.locator('.detail-panel--pack');
    await expect(addonPanel.getByText('Include in Cloud Backup')).toBeVisible();
    const candidates = (await invoke(served, 'byos_list_backup_candidates', { includeSizes: false })) as Array<{ scopeKey: string; rootPath: string }>;
    const crisp = game.packs.find((pack) => pack.name === 'Crisp Textures')!;
    const key = candidates.find((candidate) => candidate.rootPath === crisp.path)!.scopeKey;
    await addonPanel.locator('.byos-item-toggle .toggle-switch').click();
    await expect
      .poll(() => {
        const config = JSON.parse(readFileSync(path.join(served.appData, 'com.tessaline.app', 'config.json'), 'utf8')) as Record<string, unknown>;
        return config.byosExcludedItems;
      })
      .toEqual([key]);
    await shot(page, testInfo, 'recovery-toggle-off');
  } finally {
    await app.stop();
    rmSync(exportFolder, { recursive: true, force: true });
  }
});


test('restoring everything brings back a missing pack and asks about a world played since its backup', async ({ page, context }, testInfo) => {
  test.setTimeout(120_000);
  const app = await startBackedUp(page, context);
  const { game } = app;
  try {
    const crisp = game.packs.find((pack) => pack.name === 'Crisp Textures')!;
    const manifest = readFileSync(path.join(crisp.path, 'manifest.json'), 'utf8');
    rmSync(crisp.path, { recursive: true, force: true });
    const island = game.worlds.find((world) => world.name === 'Island Survival')!;
    const played = path.join(island.path, 'db', '000007.ldb');
    mkdirSync(path.dirname(played), { recursive: true });
    writeFileSync(played, 'recent play');
    // The unchanged world must stay the very folder it is.
    const plots = game.worlds.find((world) => world.name === 'Creative Plots')!;
    const plotsFolder = statSync(plots.path).ino;

    await page.locator('.byos-section').getByRole('button', { name: 'Restore from backup' }).click();
    const dialog = page.getByRole('dialog', { name: /Recovery Center/ });
    await expect(dialog.getByRole('list', { name: 'Saved items' }).getByText('Crisp Textures', { exact: true })).toBeVisible();
    await dialog.locator('.recovery-toolbar').getByRole('button', { name: 'Restore everything' }).click();
    const confirm = page.getByRole('dialog', { name: 'Recover All Items' });
    await expect(confirm.getByText('1 item has local modifications that differ from the backup.')).toBeVisible();
    await expect(confirm.locator('.recovery-stats dd')).toHaveText(['5', '1', '1']);
    await confirm.getByRole('radio', { name: /^Review Each Item/ }).check();
    await shot(page, testInfo, 'recovery-everything-confirm-conflict');
    await confirm.getByRole('button', { name: 'Proceed with Recovery' }).click();

    const conflicts = page.getByRole('dialog', { name: 'Resolve Restore Conflicts' });
    await expect(conflicts.locator('fieldset.recovery-conflict')).toHaveCount(1);
    const world = conflicts.locator('fieldset.recovery-conflict', { hasText: 'Island Survival' });
    await world.getByRole('radio', { name: /^Skip/ }).check();
    await shot(page, testInfo, 'recovery-everything-conflict-world');
    await conflicts.getByRole('button', { name: 'Apply and Restore' }).click();
    await expect(page.locator('.toast--success', { hasText: 'Restore complete.' })).toBeVisible({ timeout: 30_000 });

    expect(readFileSync(path.join(crisp.path, 'manifest.json'), 'utf8')).toBe(manifest);
    expect(readFileSync(played, 'utf8')).toBe('recent play');
    expect(statSync(plots.path).ino).toBe(plotsFolder);
  } finally {
    await app.stop();
  }
});

test('a second device restores from the prompt: connecting opens the Recovery Center, restoring everything brings the world back', async ({ page, context }, testInfo) => {
  test.setTimeout(120_000);
  const first = await startBackedUp(page, context);
  const { fakes } = first;
  const env = { ...hostedBackendEnv(fakes), TESSALINE_ENDPOINTS: fakes.endpointsFile };
  const secondLog = shellLogFile();
  let second: Awaited<ReturnType<typeof startServe>> | null = null;
  try {
    await stopServe(first.served);
    await putSyncedBackupSettings(fakes, ACCOUNT, { byos_enabled: true, byos_provider: 'google_drive' });
    // The account's storage connection is gone (a disconnected one would keep the prompt away,
    // see below): the new device has to connect again to reach the backups.
    await clearHostedConnection(fakes, ACCOUNT);

    // A fresh data folder on the same account.
    second = await startServe(['--shell-log', secondLog], env, { prepare: ({ appData }) => void prepareGameFolder(appData, { packs: [], worlds: [] }) });
    await markChangelogSeen(second);
    await invoke(second, 'auth_sign_in', { input: ACCOUNT });
    await page.goto(second.url);
    const prompt = page.getByRole('dialog', { name: 'Restore your cloud backups on this device' });
    await expect(prompt).toBeVisible();
    await shot(page, testInfo, 'recovery-second-device-prompt');
    await prompt.getByRole('button', { name: 'Restore from Google Drive' }).click();
    await expect(prompt.getByRole('button', { name: 'Opening Google Drive sign-in...' })).toBeVisible();
    await expect.poll(() => openedUrls(secondLog).length).toBe(1);
    const tab = await context.newPage();
    await tab.goto(openedUrls(secondLog)[0]);
    await expect(tab.getByRole('heading', { name: 'Google Drive connected' })).toBeVisible();
    await tab.close();

    const dialog = page.getByRole('dialog', { name: /Recovery Center/ });
    await expect(dialog.getByRole('list', { name: 'Saved items' }).getByText('Island Survival')).toBeVisible();
    expect(page.url()).not.toContain('byosRecovery');
    await shot(page, testInfo, 'recovery-second-device-center');

    // Nothing is on this device yet: restoring everything asks once, then brings the world back.
    await expect(dialog.locator('.recovery-banner--info').getByRole('button', { name: 'Restore everything' })).toBeVisible();
    await dialog.locator('.recovery-toolbar').getByRole('button', { name: 'Restore everything' }).click();
    const confirm = page.getByRole('dialog', { name: 'Recover All Items' });
    await expect(confirm.getByRole('button', { name: 'Proceed with Recovery' })).toBeEnabled();
    await shot(page, testInfo, 'recovery-second-device-confirm');
    await confirm.getByRole('button', { name: 'Proceed with Recovery' }).click();
    await expect(page.locator('.toast--success', { hasText: 'Restore complete.' })).toBeVisible({ timeout: 30_000 });
    // The restored backup point counts as seen: the suggestion to restore goes away.
    await expect(dialog.locator('.recovery-banner--info')).toHaveCount(0);
    await expect(dialog.locator('.recovery-status')).toHaveAttribute('data-status', 'in_sync');
    const worlds = path.join(sharedGameRoot(second.appData), 'minecraftWorlds');
    const restoredNames = () =>
      readdirSync(worlds)
        .filter((folder) => existsSync(path.join(worlds, folder, 'level.dat')) && existsSync(path.join(worlds, folder, 'levelname.txt')))
        .map((folder) => readFileSync(path.join(worlds, folder, 'levelname.txt'), 'utf8'));
    expect(restoredNames()).toContain('Island Survival');
    await dialog.getByRole('button', { name: 'Close' }).click();
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Worlds' }).click();
    await expect(page.locator('.world-card .addon-card__name', { hasText: /^Island Survival$/ })).toBeVisible();
    await shot(page, testInfo, 'recovery-second-device-restored');
  } finally {
    if (second) await stopServe(second);
    await first.stop();
  }
});

test('after a disconnect that kept the backups a new device is not asked to restore, and connecting there finds the kept backups', async ({ page, context }, testInfo) => {
  test.setTimeout(120_000);
  const first = await startBackedUp(page, context);
  let second: Awaited<ReturnType<typeof startServe>> | null = null;
  try {
    const section = page.locator('.byos-section');
    await section.getByRole('button', { name: 'Disconnect' }).click();
    await page.getByRole('dialog', { name: 'Disconnect Google Drive' }).getByRole('button', { name: 'Disconnect' }).click();
    await expect(section.getByRole('heading', { name: 'Back up your worlds and packs' })).toBeVisible();
    await stopServe(first.served);

    // The account's connection now reads "disconnected": a deliberate disconnect on every device.
    const logFile = shellLogFile();
    second = await startServe(['--shell-log', logFile], { ...hostedBackendEnv(first.fakes), TESSALINE_ENDPOINTS: first.fakes.endpointsFile }, {
      prepare: ({ appData }) => void prepareGameFolder(appData, { packs: [], worlds: [] }),
    });
    await markChangelogSeen(second);
    await invoke(second, 'auth_sign_in', { input: ACCOUNT });
    const app = second;
    // The account's settings have arrived once backups read as on here.
    await expect.poll(async () => ((await invoke(app, 'byos_status')) as { enabled?: boolean }).enabled).toBe(true);
    expect(((await invoke(app, 'byos_status')) as { onboardingPromptPending?: boolean }).onboardingPromptPending).toBe(false);

    await page.goto(second.url);
    await connectDrive(page, context, logFile, "Backups found that aren't on this PC");
    await expect(page.getByRole('dialog', { name: 'Restore your cloud backups on this device' })).toHaveCount(0);
    await section.getByRole('button', { name: 'Restore from backup' }).click();
    const dialog = page.getByRole('dialog', { name: /Recovery Center/ });
    await expect(dialog.getByRole('list', { name: 'Saved items' }).getByText('Island Survival')).toBeVisible();
    await shot(page, testInfo, 'recovery-after-disconnect-new-device');
  } finally {
    if (second) await stopServe(second);
    await first.stop();
  }
});
