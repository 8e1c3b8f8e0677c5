// The Account page's Google and Xbox buttons through the serve host with the identity-toolkit back
// end: the address the page hands to the system opener (recorded, nothing launched) is opened in
// a second tab, the fake's sign-in page sends the browser back to the program's loopback listener,
// and the page follows the outcome. Then a sign-up whose e-mail link is confirmed while the page
// waits.
import type { BrowserContext, Page, TestInfo } from '@playwright/test';

import { startFakes, stopFakes, toolkitAccountEnv, verifyToolkitEmail } from './fakes';
import { expect, markChangelogSeen, openedUrls, settleAnimations, shellLogFile, startServe, stopServe, test } from './serve';
import { recordToasts, toastsShown } from './toasts';

async function shot(page: Page, testInfo: TestInfo, name: string) {
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath(`${name}.png`), fullPage: true });
}

// The address the page asked the system to open (the newest), opened as the user's browser would.
async function finishInBrowser(context: BrowserContext, logFile: string, count: number, testInfo: TestInfo, name: string) {
  await expect.poll(() => openedUrls(logFile).length).toBe(count);
  const address = openedUrls(logFile)[count - 1];
  const tab = await context.newPage();
  await tab.goto(address);
  await expect(tab.getByRole('heading', { name: "You're signed in" })).toBeVisible();
  await expect(tab.getByText("You're all set.")).toBeVisible();
  await tab.screenshot({ path: testInfo.outputPath(`${name}.png`) });
  await tab.close();
  return address;
}

async function dismissToasts(page: Page) {
  const close = page.getByRole('button', { name: 'Dismiss notification' });
  while ((await close.count()) > 0) await close.first().click();
}

test('Google sign-in, an Xbox link and a confirmed sign-up with the identity toolkit', async ({ page, context }, testInfo) => {
  test.setTimeout(120_000);
  const fakes = await startFakes(['toolkit-account']);
  const logFile = shellLogFile();
  const served = await startServe(['--shell-log', logFile], toolkitAccountEnv(fakes));
  try {
    await markChangelogSeen(served);
    await page.goto(served.url);
    // The notices come while the test is in the second tab.
    await recordToasts(page);
    await page.locator('.sidebar__profile-tab').click();
    await page.getByRole('tab', { name: 'Sign in' }).click();
    await expect(page.getByRole('button', { name: 'Sign in with Google' })).toBeVisible();
    await shot(page, testInfo, 'browser-sign-in-buttons');

    await page.getByRole('button', { name: 'Sign in with Google' }).click();
    const address = await finishInBrowser(context, logFile, 1, testInfo, 'browser-google-all-set');
    // The address names the fake's Google page and the program's own listener.
    expect(address).toContain('/o/oauth2/v2/auth?client_id=google-client&redirect_uri=http%3A%2F%2Flocalhost%3A');
    await expect.poll(() => toastsShown(page)).toContain('Signed in with Google.');
    await expect(page.getByRole('tab', { name: 'Security' })).toBeVisible();
    await expect(page.locator('.sidebar__profile-name')).not.toHaveText('Sign in');
    await shot(page, testInfo, 'browser-google-signed-in');
    await dismissToasts(page);
    // The Security tab lists the Google identity of this sign-in and offers Xbox.
    await page.getByRole('tab', { name: 'Security' }).click();
    await expect(page.getByText('Connected as player.google@example.test')).toBeVisible();

    await page.getByRole('button', { name: 'Connect Xbox' }).click();
    await finishInBrowser(context, logFile, 2, testInfo, 'browser-xbox-all-set');
    await expect.poll(() => toastsShown(page)).toContain('Xbox account connected.');
    await expect(page.getByText('Connected as player.xbox@example.test')).toBeVisible();
    await expect(page.getByRole('button', { name: 'Connect Xbox' })).toHaveCount(0);
    await shot(page, testInfo, 'browser-xbox-connected');
    await dismissToasts(page);

    // Signed out, a new account by e-mail: the page waits for the link and signs in on return.
    await page.getByRole('button', { name: 'Sign out' }).click();
    await expect(page.getByRole('button', { name: 'Sign up with Google' })).toBeVisible();
    await page.getByLabel('Display name').fill('Frost Walker');
    await page.getByLabel('Username').fill('frost_walker');
    await page.getByLabel('Email').fill('frost@example.test');
    await page.getByLabel('Password', { exact: true }).fill('snowfall42');
    await expect(page.getByText('Username is available.')).toBeVisible();
    await page.getByRole('button', { name: 'Create account' }).click();
    await expect(page.getByRole('heading', { name: 'Check your email' })).toBeVisible();
    await shot(page, testInfo, 'browser-check-email');
    await verifyToolkitEmail(fakes.urls['toolkit-account'], 'frost@example.test');
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await expect(page.getByText("Email verified. You're signed in.")).toBeVisible();
    await expect(page.getByRole('heading', { name: 'Frost Walker' })).toBeVisible();
    await shot(page, testInfo, 'browser-email-verified');
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});
