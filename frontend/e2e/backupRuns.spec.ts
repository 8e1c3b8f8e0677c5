// Backup runs seen from the whole window through the serve host, with Google Drive connected on
// its fake: the backed-up marks of the library cards, and what the shell shows when automatic
// runs fail (toast, Dashboard banner, the Settings entry's mark).
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import type { Page } from '@playwright/test';

import { connectedDrive, QUOTA_ERROR, SERVER_ERROR, shotWithToasts as shot } from './backupFlow';
import { injectProviderFault, stopFakes } from './fakes';
import { expect, invoke, type ServedApp, setServiceClock, stopServe, test } from './serve';
import { recordToasts, toastsShown } from './toasts';

interface Status {
  running?: boolean;
  lastBackupAt?: string | null;
  lastError?: string | null;
  pausedReason?: string | null;
  retryNextAt?: string | null;
}

const status = async (served: ServedApp) => (await invoke(served, 'byos_status')) as Status;

// The "Cloud backup failed" notices the page has shown (one stays only 12 s).
const failureToasts = async (page: Page) => (await toastsShown(page)).filter((text) => text.startsWith('Cloud backup failed')).length;

test('after a backup the Add-ons and Worlds cards mark exactly the backed-up items', async ({ page, context }, testInfo) => {
  test.setTimeout(120_000);
  const { fakes, served, game } = await connectedDrive(page, context);
  try {
    // Left out: behaviour packs by their kind, one resource pack and one world by their own keys.
    const candidates = (await invoke(served, 'byos_list_backup_candidates', { includeSizes: false })) as Array<{ scopeKey: string; rootPath: string }>;
    const keyOf = (folder: string) => candidates.find((candidate) => candidate.rootPath === folder)!.scopeKey;
    const crisp = game.packs.find((pack) => pack.name === 'Crisp Textures')!;
    const plots = game.worlds.find((world) => world.name === 'Creative Plots')!;
    await invoke(served, 'settings_set', { key: 'byosIncludeBehaviorPacks', value: false });
    await invoke(served, 'settings_set', { key: 'byosExcludedItems', value: [keyOf(crisp.path), keyOf(plots.path)] });

    const section = page.locator('.byos-section');
    await section.getByRole('button', { name: 'Start first backup' }).click();
    await expect(page.getByText('Backup complete.')).toBeVisible({ timeout: 30_000 });

    const marked = (card: ReturnType<Page['locator']>) => card.locator('.addon-card__backup-indicator');
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Addons' }).click();
    const addons: Array<[string, boolean]> = [
      ['Dungeon Loot', true],
      ['Crisp Textures', false],
      ['Smarter Villagers', false],
      // Development packs are in by default.
      ['Work In Progress', true],
    ];
    for (const [name, backedUp] of addons) {
      const card = page.locator('.addon-card', { hasText: name });
      await expect(card).toHaveCount(1);
      await expect(marked(card), name).toHaveCount(backedUp ? 1 : 0);
    }
    await shot(page, testInfo, 'backup-marks-addons');

    await page.locator('.sidebar__nav').getByRole('link', { name: 'Worlds' }).click();
    for (const [name, backedUp] of [['Island Survival', true], ['Creative Plots', false]] as Array<[string, boolean]>) {
      const card = page.locator('.world-card', { hasText: name });
      await expect(card).toHaveCount(1);
      await expect(marked(card), name).toHaveCount(backedUp ? 1 : 0);
    }
    await shot(page, testInfo, 'backup-marks-worlds');
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('a scheduled backup failing on every try raises one toast, not one per minute', async ({ page, context }, testInfo) => {
  test.setTimeout(240_000);
  const { fakes, served, game } = await connectedDrive(page, context, ['--test-clock']);
  try {
    // Daily at 12:00 local time. Switching to daily backs up at once (none today yet): that
    // run succeeds, so the failing one is the next day's.
    const today = new Date(2030, 2, 4, 8, 0, 0).getTime();
    await setServiceClock(served, today);
    await invoke(served, 'settings_set', { key: 'byosDailyTime', value: '12:00' });
    await invoke(served, 'settings_set', { key: 'byosScheduleMode', value: 'daily' });
    await expect.poll(async () => (await status(served)).lastBackupAt ?? null, { timeout: 30_000 }).not.toBeNull();
    await expect.poll(async () => (await status(served)).running).toBe(false);

    await page.locator('.sidebar__nav').getByRole('link', { name: 'Dashboard' }).click();
    await recordToasts(page);
    await injectProviderFault(fakes.urls['google-drive'], SERVER_ERROR);
    // A changed world, so that every run has something to upload.
    writeFileSync(path.join(game.worlds[0].path, 'notes.txt'), 'changed since the last backup');

    // The clock moves a minute at a time; the scheduler ticks after each move. Retries come 1, 2
    // and 4 minutes after a failure, so 12:02 is no attempt: a run there (the daily time due
    // again) would move the last retry time off 12:07.
    const start = new Date(2030, 2, 5, 12, 0, 0).getTime();
    const minute = 60_000;
    let retryNextAt: string | null | undefined = null;
    for (let step = 0; step <= 3; step += 1) {
      await setServiceClock(served, start + step * minute);
      if (step === 0) {
        const toast = page.locator('.toast', { hasText: 'Cloud backup failed' });
        await expect(toast).toBeVisible({ timeout: 90_000 });
        await expect(toast).toContainText("We'll retry automatically.");
        await shot(page, testInfo, 'backup-scheduled-failure-toast');
      }
      if (step !== 2) {
        const before = retryNextAt;
        await expect.poll(async () => (await status(served)).retryNextAt ?? null, { timeout: 90_000 }).not.toBe(before);
        await expect.poll(async () => (await status(served)).running, { timeout: 90_000 }).toBe(false);
        retryNextAt = (await status(served)).retryNextAt;
      }
    }
    // Three attempts (12:00, 12:01, 12:03): the last one's retry is four minutes after it.
    const last = await status(served);
    expect(last.running).toBe(false);
    expect(Date.parse(last.retryNextAt!)).toBe(start + 3 * minute + 4 * minute);
    expect(await failureToasts(page)).toBe(1);
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('a failing start-up backup raises the toast, the Dashboard banner and the Settings mark; a full Drive says so', async ({ page, context }, testInfo) => {
  test.setTimeout(180_000);
  const { fakes, served } = await connectedDrive(page, context, ['--test-clock']);
  const drive = fakes.urls['google-drive'];
  try {
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Dashboard' }).click();
    await injectProviderFault(drive, SERVER_ERROR);
    const now = Date.now();
    await setServiceClock(served, now);
    // The new schedule asks for the start-up backup again.
    await invoke(served, 'settings_set', { key: 'byosScheduleMode', value: 'startup_only' });

    const toast = page.locator('.toast', { hasText: 'Cloud backup failed' });
    await expect(toast).toBeVisible({ timeout: 60_000 });
    await expect(toast).toContainText('A scheduled backup failed:');
    const banner = page.locator('.byos-attention-banner');
    await expect(banner).toContainText("The last backup didn't finish");
    await expect(banner).toContainText('Your content may not be backed up until this is fixed.');
    const settingsMark = page.locator('.sidebar__nav').getByRole('status', { name: 'Cloud Backup needs attention' });
    await expect(settingsMark).toBeVisible();
    await shot(page, testInfo, 'backup-startup-failing-dashboard');

    // The retry meets a full Drive. It comes when the status says: on a busy machine the start-up
    // check can run again (an account event re-arms it) and fail once more, which doubles the wait.
    let retryAt = 0;
    await expect
      .poll(async () => {
        const current = await status(served);
        retryAt = current.retryNextAt ? Date.parse(current.retryNextAt) : 0;
        return !current.running && retryAt > now;
      })
      .toBe(true);
    await fetch(`${drive}/__fake/clear-faults`, { method: 'POST' });
    await injectProviderFault(drive, QUOTA_ERROR);
    await setServiceClock(served, retryAt + 1_000);
    const quotaToast = page.locator('.toast', { hasText: 'Your Google Drive storage is full' });
    await expect(quotaToast).toBeVisible({ timeout: 60_000 });
    await expect(quotaToast).toContainText('Cloud backup failed');
    await expect(banner).toContainText('Your Google Drive storage is full');
    await expect(settingsMark).toBeVisible();
    await shot(page, testInfo, 'backup-startup-quota-dashboard');

    await quotaToast.getByRole('button', { name: 'Open backup settings' }).click();
    await expect(quotaToast).toHaveCount(0);
    await expect(page.getByRole('tab', { name: 'Cloud', selected: true })).toBeVisible();
    const section = page.locator('.byos-section');
    await expect(section.getByText('Your Google Drive storage is full')).toBeVisible();
    await expect(section.getByText(/^The last backup couldn't be saved\. Free up space in Google Drive/)).toBeVisible();
    await section.scrollIntoViewIfNeeded();
    await shot(page, testInfo, 'backup-startup-quota-settings');
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});
