// What the Backup page says after Back up now, in English and then in German: the toast and the
// health card name the same cause, in the page's language. A data folder that cannot hold the
// backup state, a file the backup leaves out, and a full Google Drive.
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import type { Page, TestInfo } from '@playwright/test';

import { connectedDrive, QUOTA_ERROR, shotWithToasts } from './backupFlow';
import { injectProviderFault, stopFakes } from './fakes';
import { expect, invoke, type ServedApp, stopServe, test } from './serve';
import { recordToasts, toastsShown } from './toasts';

const GERMAN = { settings: 'Einstellungen', cloud: 'Cloud', backupNow: 'Jetzt sichern', firstBackup: 'Erste Sicherung starten' };

// Clicks the card's backup button and gives the text of the notice it raised.
async function backUp(page: Page, button: string | RegExp): Promise<string> {
  await recordToasts(page);
  // Notices already on screen are not the backup's.
  const before = (await toastsShown(page)).length;
  await page.locator('.byos-health').getByRole('button', { name: button }).click();
  await expect.poll(async () => (await toastsShown(page)).length, { timeout: 60_000 }).toBeGreaterThan(before);
  return (await toastsShown(page))[before];
}

// The same page in German, on the Cloud tab.
async function inGerman(page: Page, served: ServedApp): Promise<void> {
  await invoke(served, 'settings_set', { key: 'language', value: 'de' });
  await page.reload();
  await page.locator('.sidebar__nav').getByRole('link', { name: GERMAN.settings }).click();
  await page.getByRole('tab', { name: GERMAN.cloud }).click();
}

const card = (page: Page) => page.locator('.byos-health');

// The card in view, with the notice beside it.
async function shot(page: Page, testInfo: TestInfo, name: string): Promise<void> {
  await card(page).scrollIntoViewIfNeeded();
  await shotWithToasts(page, testInfo, name);
}

test('a data folder that cannot hold the backup state is named as such, and the connection stays', async ({ page, context }, testInfo) => {
  const { fakes, served } = await connectedDrive(page, context);
  const tmp = path.join(served.appData, 'com.tessaline.app', 'byos-cloud-backup.json.tmp');
  try {
    // Nothing can replace the state file: its temporary sibling is a folder.
    mkdirSync(tmp);
    const toast = await backUp(page, 'Start first backup');
    const cause = 'This device could not save its backup state. Check that its data folder has free space, then try again.';
    expect(toast).toBe(`Backup didn't run: ${cause}`);
    await expect(card(page)).toContainText("The last backup didn't finish");
    await expect(card(page)).toContainText(`Reason: ${cause}`);
    const section = page.locator('.byos-section');
    await expect(section.getByText('The connection service is unavailable', { exact: false })).toHaveCount(0);
    await expect(section.getByText('Connect your storage')).toHaveCount(0);
    await expect(section.getByText('Google Drive connected', { exact: false })).toBeVisible();
    await shot(page, testInfo, 'backup-state-not-saved-en');

    await inGerman(page, served);
    const germanCause = 'Dieses Gerät konnte seinen Backup-Status nicht speichern. Prüfe, ob im Datenordner genug Platz frei ist, und versuche es dann erneut.';
    expect(await backUp(page, GERMAN.backupNow)).toBe(`Die Sicherung wurde nicht ausgeführt: ${germanCause}`);
    await expect(card(page)).toContainText(germanCause);
    await shot(page, testInfo, 'backup-state-not-saved-de');

    // With room again the next backup goes through.
    rmSync(tmp, { recursive: true });
    await backUp(page, GERMAN.backupNow);
    await expect(card(page)).toContainText('Deine Inhalte sind gesichert');
  } finally {
    rmSync(tmp, { recursive: true, force: true });
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('a file left out is one completed backup that names it, in the toast and the card alike', async ({ page, context }, testInfo) => {
  const { fakes, served, game } = await connectedDrive(page, context);
  try {
    const world = game.worlds.find((w) => w.name === 'Island Survival')!;
    execFileSync('mkfifo', [path.join(world.path, 'pipe')]);
    const english = 'Backup completed, but 1 file was left out:\n• Island Survival/pipe (not a regular file)';
    expect(await backUp(page, 'Start first backup')).toBe(english);
    await expect(card(page)).toContainText('Your content is backed up');
    await expect(card(page)).not.toContainText("didn't finish");
    await expect(card(page).locator('.byos-health__left-out')).toHaveText(english, { useInnerText: true });
    await shot(page, testInfo, 'backup-left-out-en');

    // Every run says so while the file stays out.
    await inGerman(page, served);
    const german = 'Sicherung abgeschlossen, aber 1 Datei wurde ausgelassen:\n• Island Survival/pipe (keine normale Datei)';
    await expect(card(page).locator('.byos-health__left-out')).toHaveText(german, { useInnerText: true });
    expect(await backUp(page, GERMAN.backupNow)).toBe(german);
    await expect(card(page)).toContainText('Deine Inhalte sind gesichert');
    await shot(page, testInfo, 'backup-left-out-de');
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('a full Google Drive: the toast says what the card says', async ({ page, context }, testInfo) => {
  const { fakes, served } = await connectedDrive(page, context);
  try {
    await injectProviderFault(fakes.urls['google-drive'], QUOTA_ERROR);
    const full = [
      'Your Google Drive storage is full',
      "The last backup couldn't be saved. Free up space in Google Drive, back up fewer things, or keep fewer backup points, then try again.",
    ];
    const toast = await backUp(page, 'Start first backup');
    expect(toast).toBe(full.join('\n'));
    expect(toast).not.toContain('HTTP');
    for (const line of full) await expect(card(page)).toContainText(line);
    await shot(page, testInfo, 'backup-drive-full-en');

    await inGerman(page, served);
    const toastDe = await backUp(page, GERMAN.backupNow);
    const [title, desc] = toastDe.split('\n');
    expect(title).toBe('Dein Google Drive-Speicher ist voll');
    expect(toastDe).not.toContain('HTTP');
    await expect(card(page)).toContainText(title);
    await expect(card(page)).toContainText(desc);
    await shot(page, testInfo, 'backup-drive-full-de');
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});
