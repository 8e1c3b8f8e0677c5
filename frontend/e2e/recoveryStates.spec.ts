// The Recovery Center's states after a real backup to the Google Drive fake: local changes that
// conflict with the backup, and a storage that stops answering.
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import type { Page } from '@playwright/test';

import { injectProviderFault } from './fakes';
import { shot, startBackedUp } from './backupFlow';
import { expect, setServiceClock, test } from './serve';

async function openRecoveryCenter(page: Page) {
  await page.locator('.byos-section').getByRole('button', { name: 'Restore from backup' }).click();
  const dialog = page.getByRole('dialog', { name: /Recovery Center/ });
  await expect(dialog.getByRole('list', { name: 'Saved items' }).getByText('Island Survival')).toBeVisible();
  return dialog;
}

const utcDate = (ms: number) => new Date(ms).toISOString().slice(0, 10);

test('local changes conflict: the world comes back as a new copy beside the original, the pack is overwritten with its saved bytes', async ({ page, context }, testInfo) => {
  test.setTimeout(120_000);
  const app = await startBackedUp(page, context);
  try {
    const world = app.game.worlds.find((w) => w.name === 'Island Survival')!;
    const pack = app.game.packs.find((p) => p.name === 'Crisp Textures')!;
    const icon = path.join(pack.path, 'pack_icon.png');
    const savedIcon = readFileSync(icon);
    // A longer file: its size alone tells it from the saved one, whatever the clock did.
    writeFileSync(icon, Buffer.concat([savedIcon, Buffer.from('changed on this device')]));
    const playedFile = path.join(world.path, 'db', '000007.log');
    writeFileSync(playedFile, 'played after the backup');

    const dialog = await openRecoveryCenter(page);
    const list = dialog.getByRole('list', { name: 'Saved items' });
    const status = dialog.locator('.recovery-status');
    await list.getByRole('button', { name: /Island Survival/ }).click();
    await expect(status).toHaveAttribute('data-status', 'conflict');
    await expect(status).toContainText('Modified locally');
    await shot(page, testInfo, 'recovery-conflict-world');

    const before = Date.now();
    await dialog.getByRole('button', { name: 'Restore to Minecraft' }).click();
    const resolver = page.getByRole('dialog', { name: 'Resolve Restore Conflicts' });
    await expect(resolver.getByRole('radio', { name: /Restore as New Copy \(Safe Default\)/ })).toBeChecked();
    await shot(page, testInfo, 'recovery-conflict-resolver-world');
    await resolver.getByRole('button', { name: 'Apply and Restore' }).click();
    await expect(page.locator('.toast--success', { hasText: 'Restore complete. Worlds restored as copies appear' })).toBeVisible({ timeout: 30_000 });
    const days = new Set([utcDate(before), utcDate(Date.now())]);

    // The original keeps the local change.
    expect(readFileSync(playedFile, 'utf8')).toBe('played after the backup');

    await list.getByRole('button', { name: /Crisp Textures/ }).click();
    await expect(status).toHaveAttribute('data-status', 'conflict');
    await dialog.getByRole('button', { name: 'Restore to Minecraft' }).click();
    await expect(resolver.getByRole('radio', { name: /Skip Pack/ })).toBeChecked();
    await resolver.getByRole('radio', { name: /Overwrite Local Pack/ }).check();
    await shot(page, testInfo, 'recovery-conflict-resolver-pack');
    await resolver.getByRole('button', { name: 'Apply and Restore' }).click();
    await expect(page.locator('.toast--success', { hasText: /^Restore complete\.$/ })).toBeVisible({ timeout: 30_000 });
    await expect.poll(() => readFileSync(icon).equals(savedIcon)).toBe(true);
    await expect(status).toHaveAttribute('data-status', 'in_sync');
    await dialog.getByRole('button', { name: 'Close' }).click();

    await page.locator('.sidebar__nav').getByRole('link', { name: 'Worlds' }).click();
    const names = page.locator('.world-card .addon-card__name');
    await expect(names.filter({ hasText: /^Island Survival \(Restored / })).toHaveCount(1);
    const copyName = (await names.filter({ hasText: /^Island Survival \(Restored / }).textContent())?.trim();
    expect([...days].map((day) => `Island Survival (Restored ${day})`)).toContain(copyName);
    await expect(names.filter({ hasText: /^Island Survival$/ })).toHaveCount(1);
    // The copy is a new item: included by its type, not backed up yet.
    await page.locator('.world-card', { hasText: 'Island Survival (Restored' }).click();
    const panel = page.locator('.detail-panel--world');
    await expect(panel.getByText('Include in Cloud Backup')).toBeVisible();
    await expect(panel.getByText('Not backed up yet')).toBeVisible();
    await shot(page, testInfo, 'recovery-conflict-world-list');
  } finally {
    await app.stop();
  }
});

test('with the storage failing every request, "Refresh list" reports the failure and keeps the lists', async ({ page, context }, testInfo) => {
  test.setTimeout(90_000);
  const app = await startBackedUp(page, context, ['--test-clock']);
  try {
    const dialog = await openRecoveryCenter(page);
    const list = dialog.getByRole('list', { name: 'Saved items' });
    // A refusal that is not retried keeps the test short; the interface's path is the same.
    await injectProviderFault(app.fakes.urls['google-drive'], { path: '/*', times: 0, status: 400, body: { error: { code: 400, message: 'Bad Request' } } });
    // Past the lifetime of the remote index the program keeps, so that the refresh asks the storage.
    await setServiceClock(app.served, Date.now() + 10 * 60_000);

    await dialog.getByRole('button', { name: 'Refresh list' }).click();
    await expect(page.locator('.toast--error', { hasText: /^Failed to load backup versions: \S/ })).toBeVisible({ timeout: 30_000 });
    await expect(list.getByText('Island Survival')).toBeVisible();
    await expect(list.getByText('Dungeon Loot RP')).toBeVisible();
    await expect(dialog.getByRole('button', { name: 'Refresh list' })).toBeEnabled();
    // Not settled: the toast leaves when its animation ends.
    await page.screenshot({ path: testInfo.outputPath('recovery-offline-refresh.png') });
  } finally {
    await app.stop();
  }
});
