// The Cloud Backup section of the Settings page through the serve host, signed in on the hosted
// back end's fake.
import type { Page, TestInfo } from '@playwright/test';

import { addHostedUser, hostedBackendEnv, startFakes, stopFakes } from './fakes';
import { expect, invoke, markChangelogSeen, settleAnimations, startServe, stopServe, test } from './serve';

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
