// The Recovery Center and the per-item backup toggle through the serve host, signed in on the
// hosted back end's fake.
import type { Page, TestInfo } from '@playwright/test';

import { addHostedUser, hostedBackendEnv, startFakes, stopFakes } from './fakes';
import { prepareGameFolder, sampleContent } from './gameFolder';
import { expect, invoke, markChangelogSeen, settleAnimations, startServe, stopServe, test } from './serve';

async function shot(page: Page, testInfo: TestInfo, name: string) {
  await page.mouse.move(0, 0);
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath(`${name}.png`) });
}

test('without a storage connection the toggle stays hidden and the recovery request waits in the address', async ({ page }, testInfo) => {
  const fakes = await startFakes(['hosted-backend']);
  const served = await startServe([], hostedBackendEnv(fakes), { prepare: ({ appData }) => void prepareGameFolder(appData, sampleContent()) });
  try {
    await addHostedUser(fakes.urls['hosted-backend'], { email: 'sam@example.test', password: 'snowfall42' }, { username: 'sam', display_name: 'Sam' });
    await markChangelogSeen(served);
    await invoke(served, 'auth_sign_in', { input: { email: 'sam@example.test', password: 'snowfall42' } });
    await invoke(served, 'settings_set', { key: 'byosEnabled', value: true });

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
