// A sign-in link arriving as a deep link (a second start of the program) while a sign-up e-mail
// waits: only tokens the hosted service itself vouches for sign the user in.
import { spawnSync } from 'node:child_process';
import path from 'node:path';

import { addHostedUser, hostedBackendEnv, HOSTED_PUBLISHABLE_KEY, startFakes, stopFakes } from './fakes';
import { BINARY, expect, invoke, markChangelogSeen, type ServedApp, startServe, stopServe, test } from './serve';

function openLink(served: ServedApp, link: string) {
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
}

const base64url = (text: string) => Buffer.from(text).toString('base64url');

test('a link with a made-up token for the waiting address and another account\'s refresh token signs nobody in', async ({ page }, testInfo) => {
  test.setTimeout(120_000);
  const fakes = await startFakes(['hosted-backend']);
  const hostedUrl = fakes.urls['hosted-backend'];
  const served = await startServe([], hostedBackendEnv(fakes));
  try {
    await addHostedUser(hostedUrl, { email: 'eve@example.test', password: 'eve-pass12' }, { username: 'eve_elsewhere', display_name: 'Eve Elsewhere' });
    const signIn = await fetch(`${hostedUrl}/auth/v1/token?grant_type=password`, {
      method: 'POST',
      headers: { apikey: HOSTED_PUBLISHABLE_KEY, 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: 'eve@example.test', password: 'eve-pass12' }),
    });
    expect(signIn.status).toBe(200);
    const eve = (await signIn.json()) as { refresh_token: string };

    await markChangelogSeen(served);
    await page.goto(served.url);
    await page.locator('.sidebar__profile-tab').click();
    await page.getByLabel('Display name').fill('New Comer');
    await page.getByLabel('Username').fill('new_comer');
    await page.getByLabel('Email').fill('new@example.test');
    await page.getByLabel('Password', { exact: true }).fill('snowfall42');
    await expect(page.getByText('Username is available.')).toBeVisible();
    await page.getByRole('button', { name: 'Create account' }).click();
    await expect(page.getByRole('heading', { name: 'Account created' })).toBeVisible();

    // Anyone can write a token that names the address the e-mail went to.
    const forged = `${base64url('{"alg":"none"}')}.${base64url(JSON.stringify({ sub: 'x', email: 'new@example.test', exp: 4102444800 }))}.`;
    openLink(served, `tessaline://auth/callback#access_token=${forged}&refresh_token=${eve.refresh_token}&type=signup`);

    await expect(page.getByText('This sign-in link is damaged. Start again from the Account page.')).toBeVisible();
    await page.screenshot({ path: testInfo.outputPath('forged-link-refused.png'), fullPage: true });
    await expect(page.getByText('Signed in successfully.')).toHaveCount(0);
    await expect(page.getByText('Eve Elsewhere')).toHaveCount(0);
    const state = (await invoke(served, 'auth_get_state')) as { authenticated: boolean };
    expect(state.authenticated).toBe(false);
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});
