// The Account page through the serve host against the hosted back end's stateful fake: sign-up
// with the mailed code, sign-in, profile and avatar edits, a password change, and a restart
// while the service is gone.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { deflateSync } from 'node:zlib';
import type { Locator, Page, TestInfo } from '@playwright/test';

import { addHostedUser, hostedBackendEnv, hostedEmailedCode, HOSTED_PUBLISHABLE_KEY, startFakes, stopFakes, type RunningFakes } from './fakes';
import { fillGermanSignIn } from './germanSignIn';
import { pauseClockAhead } from './clock';
import { controlsUnderToasts } from './toasts';
import { expect, invoke, markChangelogSeen, settleAnimations, startServe, stopServe, test } from './serve';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes: Buffer): number {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(kind: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(kind, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}
// An RGB picture of two colour bands, not square, so the avatar has to be cropped and scaled.
function bandedPng(width: number, height: number): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows: number[] = [];
  for (let y = 0; y < height; y++) {
    rows.push(0);
    for (let x = 0; x < width; x++) rows.push(...(x < width / 2 ? [40, 120, 220] : [240, 180, 40]));
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.from(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

async function shot(page: Page, testInfo: TestInfo, name: string) {
  await settleAnimations(page);
  await page.screenshot({ path: testInfo.outputPath(`${name}.png`), fullPage: true });
}

async function hosted(fakes: RunningFakes, pathAndQuery: string): Promise<Response> {
  return fetch(`${fakes.urls['hosted-backend']}${pathAndQuery}`, { headers: { apikey: HOSTED_PUBLISHABLE_KEY } });
}

const mailedCode = (fakes: RunningFakes, email: string) => hostedEmailedCode(fakes.urls['hosted-backend'], email);

async function dismissToasts(page: Page) {
  const close = page.getByRole('button', { name: 'Dismiss notification' });
  while ((await close.count()) > 0) await close.first().click();
}

async function openAccount(page: Page) {
  await page.locator('.sidebar__profile-tab').click();
}

// The controls under a notification, with the page's clock stopped: a few frames and timers run
// first, as the notification stack places itself in frames.
function underToastsOnPausedClock(page: Page, controls: Locator[]): () => Promise<string[]> {
  return async () => {
    await page.clock.runFor(20);
    return controlsUnderToasts(page, controls);
  };
}

test('without the hosted service the page says it is not configured', async ({ page, served }, testInfo) => {
  await markChangelogSeen(served);
  await page.goto(served.url);
  await openAccount(page);
  await expect(page.getByRole('heading', { name: 'Auth not configured' })).toBeVisible();
  await expect(page.getByText('Set MAIN_VITE_SUPABASE_URL and MAIN_VITE_SUPABASE_PUBLISHABLE_KEY in your .env file.')).toBeVisible();
  await expect(page.locator('.sidebar__profile-name')).toHaveText('Sign in');
  await shot(page, testInfo, 'account-not-configured');
});

test('an account from sign-up to a new password, and the stored state after a restart without the service', async ({ page }, testInfo) => {
  test.setTimeout(180_000);
  const fakes = await startFakes(['hosted-backend']);
  const home = mkdtempSync(path.join(tmpdir(), 'tessaline-e2e-'));
  const picture = path.join(home, 'portrait.png');
  writeFileSync(picture, bandedPng(96, 64));
  const script = path.join(home, 'dialogs.json');
  writeFileSync(script, JSON.stringify([[picture]]));
  const env = hostedBackendEnv(fakes);
  let served = await startServe(['--dialog-script', script], env, { home });
  try {
    await addHostedUser(fakes.urls['hosted-backend'], { email: 'first@example.test', password: 'first-pass1' }, { username: 'Glacier', display_name: 'First' });
    await markChangelogSeen(served);
    await page.goto(served.url);
    await openAccount(page);
    await expect(page.getByRole('heading', { name: 'Create your account' })).toBeVisible();
    await shot(page, testInfo, 'account-sign-up');

    // The name check ignores letter case, as the profiles table does.
    await page.getByLabel('Display name').fill('Alex Frost');
    await page.getByLabel('Username').fill('glacier');
    await expect(page.getByText('That username is already taken.')).toBeVisible();
    await expect(page.getByRole('button', { name: 'Create account' })).toBeDisabled();
    await shot(page, testInfo, 'account-sign-up-taken');

    await page.getByLabel('Username').fill('alex_frost');
    await page.getByLabel('Email').fill('alex@example.test');
    await page.getByLabel('Password', { exact: true }).fill('snowfall42');
    await expect(page.getByText('Username is available.')).toBeVisible();
    await page.getByRole('button', { name: 'Create account' }).click();
    await expect(page.getByRole('heading', { name: 'Account created' })).toBeVisible();
    await shot(page, testInfo, 'account-created');

    const code = await mailedCode(fakes, 'alex@example.test');
    await page.getByLabel('6-digit verification code').fill(`${code.slice(0, 3)} ${code.slice(3)}`);
    await page.getByRole('button', { name: 'Verify code and go to sign in' }).click();
    await expect(page.getByRole('heading', { name: 'Welcome back' })).toBeVisible();
    await expect(page.getByLabel('Email or Username')).toHaveValue('alex@example.test');
    await page.getByLabel('Password', { exact: true }).fill('snowfall42');
    await shot(page, testInfo, 'account-sign-in');
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();

    await expect(page.getByRole('heading', { name: 'Alex Frost' })).toBeVisible();
    await expect(page.locator('.account-badge--verified')).toHaveText('Verified');
    await expect(page.locator('.sidebar__profile-name')).toHaveText('Alex Frost');
    await expect(page.locator('.sidebar__profile-subtitle')).toHaveText('@alex_frost');
    await shot(page, testInfo, 'account-signed-in');

    // Notifications stand over the save bar's corner.
    await dismissToasts(page);

    // A built-in avatar: saved to the profile row, shown through local-file in the header and the sidebar.
    // Sign-up chose one at random: start from another than the one to pick.
    if ((await page.getByTitle('Glacial Peak').getAttribute('aria-pressed')) === 'true') {
      await page.getByTitle('Diamond Knight').click();
      await page.getByRole('button', { name: 'Save changes' }).click();
      await expect(page.getByText('You have unsaved changes')).toHaveCount(0);
    }
    await page.getByTitle('Glacial Peak').click();
    await expect(page.getByText('You have unsaved changes')).toBeVisible();
    await shot(page, testInfo, 'account-unsaved');
    await page.getByRole('button', { name: 'Save changes' }).click();
    await expect(page.getByText('You have unsaved changes')).toHaveCount(0);
    const profileRow = async () => {
      const rows = (await (await hosted(fakes, `/rest/v1/profiles?id=eq.${encodeURIComponent(await uid())}`)).json()) as Array<Record<string, unknown>>;
      return rows[0];
    };
    const uid = async () => ((await invoke(served, 'auth_get_state')) as { profile: { id: string } }).profile.id;
    await expect.poll(async () => (await profileRow())?.avatar_preset).toBe('ice');
    await expect(page.locator('.account-header .avatar-display img')).toHaveAttribute('src', /local-file.*glacial_peak\.webp/);
    await expect(page.locator('.sidebar__profile-avatar img')).toHaveAttribute('src', /glacial_peak\.webp/);
    await shot(page, testInfo, 'account-preset-saved');

    // A picture from the file dialog: stored by the service as a 512×512 PNG and shown in the header.
    await page.getByTitle('Upload custom avatar').click();
    await expect(page.getByTitle('Upload custom avatar')).toHaveAttribute('aria-pressed', 'true');
    const id = await uid();
    const object = await fetch(`${fakes.urls['hosted-backend']}/storage/v1/object/public/profile-avatars/${id}/avatar.png`);
    expect(object.status).toBe(200);
    const png = Buffer.from(await object.arrayBuffer());
    expect(png.subarray(1, 4).toString('ascii')).toBe('PNG');
    expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([512, 512]);
    const header = page.locator('.account-header .avatar-display img');
    await expect(header).toHaveAttribute('src', new RegExp(`/storage/v1/object/public/profile-avatars/${id}/avatar\\.png`));
    await expect.poll(() => header.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(512);
    await shot(page, testInfo, 'account-custom-avatar');

    await dismissToasts(page);
    // A new password, confirmed with the re-authentication code the service mails.
    await page.getByRole('tab', { name: 'Security' }).click();
    await page.getByLabel('Current password').fill('snowfall42');
    await page.getByLabel('New password').fill('blizzard77');
    await page.getByRole('button', { name: 'Send verification code' }).click();
    await expect(page.getByLabel('Email verification code')).toBeVisible();
    await page.getByLabel('Email verification code').fill(await mailedCode(fakes, 'alex@example.test'));
    await shot(page, testInfo, 'account-security');
    await page.getByRole('button', { name: 'Verify & update' }).click();
    await expect(page.getByLabel('Current password')).toHaveValue('');

    await page.getByRole('button', { name: 'Sign out' }).click();
    await expect(page.getByRole('heading', { name: 'Create your account' })).toBeVisible();
    await expect(page.locator('.sidebar__profile-name')).toHaveText('Sign in');
    await page.getByRole('tab', { name: 'Sign in' }).click();

    // The reset road's forms: the code back end answers a request with the confirmation form.
    await page.getByRole('button', { name: 'Forgot password?' }).click();
    await page.getByLabel('Email address').fill('alex@example.test');
    await shot(page, testInfo, 'account-reset-request');
    await page.getByRole('button', { name: 'Send reset email' }).click();
    await expect(page.getByRole('button', { name: 'Reset Password' })).toBeDisabled();
    await expect(page.getByText('A verification code has been sent to your email.', { exact: false })).toBeVisible();
    await shot(page, testInfo, 'account-reset-code');
    await page.getByRole('button', { name: 'Back to sign in' }).click();
    await page.getByRole('button', { name: 'Back to sign in' }).click();

    await page.getByLabel('Email or Username').fill('alex_frost');
    await page.getByLabel('Password', { exact: true }).fill('snowfall42');
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await expect(page.locator('.toast--error')).toBeVisible();
    await page.getByLabel('Password', { exact: true }).fill('blizzard77');
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await expect(page.getByRole('heading', { name: 'Alex Frost' })).toBeVisible();

    // Started again on the same folders with the service gone: the stored state still shows.
    await stopServe(served, { keepFolders: true });
    await stopFakes(fakes);
    served = await startServe(['--dialog-script', script], env, { home });
    await page.goto(served.url);
    await openAccount(page);
    await expect(page.getByRole('heading', { name: 'Alex Frost' })).toBeVisible();
    await expect(page.getByText('@alex_frost', { exact: true }).first()).toBeVisible();
    // The uploaded picture cannot be fetched: the header falls back to the person icon.
    await expect(page.locator('.account-header .avatar-display svg')).toBeVisible();
    await expect(page.locator('.account-header .avatar-display img')).toHaveCount(0);
    await shot(page, testInfo, 'account-offline-restart');
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('at 1024×640 the sign-up notice keeps off "Verify code and go to sign in"', async ({ page }, testInfo) => {
  const fakes = await startFakes(['hosted-backend']);
  const served = await startServe([], hostedBackendEnv(fakes));
  try {
    await markChangelogSeen(served);
    await page.clock.install();
    await page.setViewportSize({ width: 1024, height: 640 });
    await page.goto(served.url);
    await openAccount(page);
    await page.getByLabel('Display name').fill('Brook Lane');
    await page.getByLabel('Username').fill('brook_lane');
    await page.getByLabel('Email').fill('brook@example.test');
    await page.getByLabel('Password', { exact: true }).fill('riverbed42');
    await expect(page.getByText('Username is available.')).toBeVisible();
    // The page's clock stands still from here to the click on Verify: the notice (4 s) stays for
    // the check and the click however slow the machine, and a notice in the way fails the click.
    await pauseClockAhead(page, 600);
    await page.getByRole('button', { name: 'Create account' }).click();
    await expect(page.getByRole('heading', { name: 'Account created' })).toBeVisible();
    await expect(page.locator('.toast').first()).toBeVisible();
    const verify = page.getByRole('button', { name: 'Verify code and go to sign in' });
    await expect.poll(underToastsOnPausedClock(page, [verify, page.getByLabel('6-digit verification code')])).toEqual([]);
    await shot(page, testInfo, 'account-created-1024');
    const code = await mailedCode(fakes, 'brook@example.test');
    await page.getByLabel('6-digit verification code').fill(code);
    await expect(page.locator('.toast').first()).toBeVisible();
    await verify.click();
    await page.clock.resume();
    await expect(page.getByRole('heading', { name: 'Welcome back' })).toBeVisible();
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('notifications stack above the save bar, and leaving with unsaved changes asks first', async ({ page }, testInfo) => {
  test.setTimeout(120_000);
  const fakes = await startFakes(['hosted-backend']);
  const served = await startServe([], hostedBackendEnv(fakes));
  try {
    await addHostedUser(fakes.urls['hosted-backend'], { email: 'sky@example.test', password: 'sky-pass12' }, { username: 'skylark', display_name: 'Sky Lark' });
    await markChangelogSeen(served);
    await page.clock.install();
    await page.goto(served.url);
    await openAccount(page);
    await page.getByRole('tab', { name: 'Sign in' }).click();
    await page.getByLabel('Email or Username').fill('sky@example.test');
    await page.getByLabel('Password', { exact: true }).fill('sky-pass12');
    // The page's clock stands still through the save bar's checks: the notices (4 s) stay for
    // them and for the clicks however slow the machine, and a notice in the way fails a click.
    await pauseClockAhead(page, 600);
    await page.getByRole('button', { name: 'Sign in', exact: true }).click();
    await expect(page.getByRole('heading', { name: 'Sky Lark' })).toBeVisible();
    // The notice after a sign-in.
    await expect(page.getByText('Cloud Sync feature is now enabled.')).toBeVisible();

    const bar = page.locator('.account-savebar');
    for (const [width, height] of [
      [1440, 900],
      [1024, 640],
    ]) {
      await page.setViewportSize({ width, height });
      await page.getByTitle(width === 1440 ? 'Glacial Peak' : 'Diamond Knight').click();
      await expect(bar).toBeVisible();
      await page.locator('.toast').first().waitFor();
      await expect.poll(underToastsOnPausedClock(page, [bar])).toEqual([]);
      await shot(page, testInfo, `account-unsaved-${width}x${height}`);
      // The bar's buttons take the click, not a notification over them.
      await bar.getByRole('button', { name: 'Save changes' }).click();
      await expect(bar).toHaveCount(0);
    }
    await page.clock.resume();
    await page.setViewportSize({ width: 1440, height: 900 });

    // Unsaved changes hold a move to another page until the user answers.
    await page.getByTitle('Glacial Peak').click();
    await expect(bar).toBeVisible();
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Install' }).click();
    const ask = page.getByRole('dialog');
    await expect(ask.getByText('Your profile changes are not saved yet. Leave this page and lose them?')).toBeVisible();
    await shot(page, testInfo, 'account-leave-asks');
    await ask.getByRole('button', { name: 'Stay on page' }).click();
    await expect(ask).toHaveCount(0);
    await expect(page.getByRole('heading', { name: 'Sky Lark' })).toBeVisible();
    await expect(bar).toBeVisible();

    // Leaving after all drops the changes.
    await page.locator('.sidebar__nav').getByRole('link', { name: 'Install' }).click();
    await ask.getByRole('button', { name: 'Leave without saving' }).click();
    await expect(page.getByRole('heading', { name: 'Install', level: 1 })).toBeVisible();
    await openAccount(page);
    await expect(page.getByRole('heading', { name: 'Sky Lark' })).toBeVisible();
    await expect(bar).toHaveCount(0);
    await expect(page.getByTitle('Diamond Knight')).toHaveAttribute('aria-pressed', 'true');
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test('in German the back end\'s sign-in sentence reads in German', async ({ page }, testInfo) => {
  test.setTimeout(90_000);
  const fakes = await startFakes(['hosted-backend']);
  const served = await startServe([], hostedBackendEnv(fakes));
  try {
    await (await fillGermanSignIn(page, served, fakes.urls['hosted-backend'])).click();
    const toasts = page.locator('.toast__message');
    await expect(toasts.filter({ hasText: 'Erfolgreich angemeldet.' })).toBeVisible();
    await expect(toasts.filter({ hasText: 'Signed in successfully.' })).toHaveCount(0);
    await settleAnimations(page);
    await page.screenshot({ path: testInfo.outputPath('signed-in-de.png') });
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});

test("in German the identity service's own refusals read in German: a wrong code, a wrong password", async ({ page }) => {
  const fakes = await startFakes(['hosted-backend']);
  const served = await startServe([], hostedBackendEnv(fakes));
  try {
    const submit = await fillGermanSignIn(page, served, fakes.urls['hosted-backend']);
    // Enter in the field: after the refusal the focus is in it again, not on the page's body.
    await page.locator('#signin-password').fill('not-the-password1');
    await page.locator('#signin-password').press('Enter');
    await expect(page.locator('.toast--error', { hasText: 'E-Mail-Adresse oder Passwort ist ungültig.' })).toBeVisible();
    await expect(page.locator('.toast', { hasText: 'Invalid login credentials' })).toHaveCount(0);
    await expect(page.locator('#signin-password')).toBeFocused();
    await submit.click();
    await expect(page.locator('.toast--error', { hasText: 'E-Mail-Adresse oder Passwort ist ungültig.' })).toHaveCount(2);
    await expect(submit).toBeFocused();

    await page.getByRole('tab', { name: 'Konto erstellen' }).click();
    await page.locator('#signup-display-name').fill('Brook Lane');
    await page.locator('#signup-username').fill('brook_lane');
    await page.locator('#signup-email').fill('brook@example.test');
    await page.locator('#signup-password').fill('riverbed42');
    await expect(page.getByText('Der Benutzername ist verfügbar.')).toBeVisible();
    await page.locator('.account-form button[type="submit"]').click();
    await expect(page.getByRole('heading', { name: 'Konto erstellt' })).toBeVisible();
    const code = await mailedCode(fakes, 'brook@example.test');
    const wrong = `${(Number(code[0]) + 1) % 10}${code.slice(1)}`;
    await page.locator('#account-verification-code').fill(wrong);
    const verify = page.getByRole('button', { name: 'Code bestätigen und zur Anmeldung' });
    await verify.click();
    await expect(page.locator('.toast--error', { hasText: 'Dieser Code ist falsch oder abgelaufen. Prüfe ihn oder fordere einen neuen an.' })).toBeVisible();
    await expect(verify).toBeFocused();
    await expect(page.locator('.toast', { hasText: 'Token has expired' })).toHaveCount(0);
  } finally {
    await stopServe(served);
    await stopFakes(fakes);
  }
});
