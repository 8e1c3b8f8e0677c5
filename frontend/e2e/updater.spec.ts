// The update control end to end: the real program in an install folder of its own, its endpoints
// file naming the release host fake and its key. The published 2.3.0 is a script that records
// the arguments it was started with.
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { fakeRequests, startFakes, stopFakes } from './fakes';
import { BINARY, expect, invoke, markChangelogSeen, startServe, stopServe, test } from './serve';

// Publishes a release on the fake host; `programVersion` makes its program answer with another
// version, so that its install fails.
async function publish(host: string, release: { version: string; notes?: string; programVersion?: string; versionWaitsFor?: string }): Promise<void> {
  const published = await fetch(`${host}/__fake/release`, { method: 'POST', body: JSON.stringify(release) });
  expect(published.ok).toBe(true);
}

// A release package was fetched from the host.
async function packageFetched(host: string): Promise<boolean> {
  return (await fakeRequests(host)).some((r) => r.method === 'GET' && r.path.endsWith('.zip'));
}

// A release install folder holding a copy of the program; gives the program's path.
function installFolder(root: string): string {
  mkdirSync(path.join(root, 'bin'));
  const program = path.join(root, 'bin', 'tessaline');
  copyFileSync(BINARY, program);
  chmodSync(program, 0o755);
  writeFileSync(path.join(root, '.tessaline-install'), 'release\n');
  return program;
}

test('a newer release is found, downloaded and installed from the title bar', async ({ page }) => {
  test.setTimeout(90_000);
  const fakes = await startFakes(['release']);
  const root = mkdtempSync(path.join(tmpdir(), 'tessaline-install-'));
  let app: Awaited<ReturnType<typeof startServe>> | undefined;
  try {
    const host = fakes.urls.release;
    await publish(host, { version: '2.3.0', notes: 'Faster installs' });
    const program = installFolder(root);

    app = await startServe(['--port', '0'], { TESSALINE_ENDPOINTS: fakes.endpointsFile }, { binary: program });
    await markChangelogSeen(app);
    await page.goto(app.url);

    const status = page.locator('.titlebar__status');
    const button = page.locator('.titlebar__update-btn');
    await expect(page.locator('.titlebar__version')).toHaveText('v2.2.1');
    // The program's own check a few seconds after start finds the release and fetches it. The
    // user's check waits for it: were it first, that check's "checking" could come between the
    // "Ready to install" below and the click, and the control rightly ignores a click then.
    await expect.poll(() => packageFetched(host), { timeout: 30_000 }).toBe(true);
    await invoke(app, 'updater_check');
    await expect(status).toHaveText('Ready to install v2.3.0', { timeout: 30_000 });
    await expect(page.locator('.titlebar__updater')).toHaveClass(/update-ready/);
    await expect(button).toHaveText('Restart to install');
    const packages = (await fakeRequests(host)).filter((r) => r.method === 'GET' && r.path.endsWith('.zip'));
    expect(packages.map((r) => r.path)).toEqual(['/releases/tessaline-2.3.0.zip']);

    // Installing restarts the program: the keyboard's way in asks first, with the notes.
    const launched = path.join(root, 'launched-with.txt');
    await status.focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: 'Install Tessaline v2.3.0?' });
    await expect(dialog).toContainText('Faster installs');
    await expect(dialog).toContainText('If you choose Later, the update is installed when you close Tessaline.');
    await dialog.getByRole('button', { name: 'Later' }).click();
    await expect(dialog).toHaveCount(0);
    await expect(status).toHaveText('Ready to install v2.3.0');
    expect(existsSync(launched)).toBe(false);

    await button.click();
    await dialog.getByRole('button', { name: 'Install now' }).click();
    // The folder now holds 2.3.0, which was started with the arguments of the program it replaced.
    await expect.poll(() => existsSync(launched), { timeout: 20_000 }).toBe(true);
    await expect.poll(() => readFileSync(launched, 'utf8')).toBe('--serve\n--port\n0\n');
    expect(readFileSync(path.join(root, 'share', 'tessaline', 'notes.txt'), 'utf8')).toBe('Tessaline 2.3.0\n');
    expect(readFileSync(program, 'utf8')).toContain('echo "tessaline 2.3.0"');
  } finally {
    if (app) await stopServe(app);
    await stopFakes(fakes);
    rmSync(root, { recursive: true, force: true });
  }
});

test('an update downloaded before the page loaded shows on every load and in Settings → Updates', async ({ page }) => {
  test.setTimeout(60_000);
  const fakes = await startFakes(['release']);
  const root = mkdtempSync(path.join(tmpdir(), 'tessaline-install-'));
  let app: Awaited<ReturnType<typeof startServe>> | undefined;
  try {
    const host = fakes.urls.release;
    await publish(host, { version: '2.3.0', notes: 'Faster installs' });
    app = await startServe(['--port', '0'], { TESSALINE_ENDPOINTS: fakes.endpointsFile }, { binary: installFolder(root) });
    await markChangelogSeen(app);
    // The program's own check after start fetches the release; no page is open to hear of it.
    const served = app;
    await expect.poll(async () => ((await invoke(served, 'updater_status')) as { status: string }).status, { timeout: 30_000 }).toBe('downloaded');

    const status = page.locator('.titlebar__status');
    const button = page.locator('.titlebar__updater > .titlebar__update-btn');
    await page.goto(app.url);
    await expect(status).toHaveText('Ready to install v2.3.0');
    await expect(button).toHaveText('Restart to install');
    await page.reload();
    await expect(status).toHaveText('Ready to install v2.3.0');

    await page.locator('.sidebar__nav').getByRole('link', { name: 'Settings' }).click();
    await page.getByRole('tab', { name: 'Updates' }).click();
    await expect(page.locator('.settings-updates__status')).toHaveText('Ready to install v2.3.0');
    await expect(page.locator('.settings-updates__action')).toHaveText('Restart to install');
    // What happens to a downloaded update, as it happens.
    await expect(page.getByText('Tessaline asks before it restarts to install one, and installs a downloaded update when you close it.', { exact: false })).toBeVisible();
    // Nothing was fetched again for the loads.
    const packages = (await fakeRequests(host)).filter((r) => r.method === 'GET' && r.path.endsWith('.zip'));
    expect(packages).toHaveLength(1);
  } finally {
    if (app) await stopServe(app);
    await stopFakes(fakes);
    rmSync(root, { recursive: true, force: true });
  }
});

test('a release that failed to install stays in sight on the user\'s check and can be downloaded again', async ({ page }, testInfo) => {
  test.setTimeout(120_000);
  const fakes = await startFakes(['release']);
  const root = mkdtempSync(path.join(tmpdir(), 'tessaline-install-'));
  let app: Awaited<ReturnType<typeof startServe>> | undefined;
  try {
    const host = fakes.urls.release;
    await publish(host, { version: '2.3.0', notes: 'Faster installs', programVersion: '2.2.9' });
    const program = installFolder(root);
    app = await startServe(['--port', '0'], { TESSALINE_ENDPOINTS: fakes.endpointsFile }, { binary: program });
    await markChangelogSeen(app);
    await invoke(app, 'settings_set', { key: 'language', value: 'de' });
    // The program's own check a few seconds after start finds the release and fetches it. The page
    // opens after it: that check's news would otherwise reach whichever page is open when it ends.
    await expect.poll(() => packageFetched(host), { timeout: 30_000 }).toBe(true);
    await page.goto(app.url);

    const status = page.locator('.titlebar__status');
    const button = page.locator('.titlebar__updater > .titlebar__update-btn');
    const banner = page.locator('.update-popover');
    await expect(page.getByTestId('app-shell')).toBeVisible();
    // The control learns of the fetched release when the page loads, or from the download's end.
    await expect(status).toHaveText('Bereit zur Installation von v2.3.0', { timeout: 30_000 });
    await button.click();
    await page.getByRole('dialog', { name: 'Tessaline v2.3.0 installieren?' }).getByRole('button', { name: 'Jetzt installieren' }).click();
    await expect(status).toHaveText('Aktualisierung fehlgeschlagen');
    await expect(status).toHaveAttribute('title', /2\.2\.9/);
    await expect(banner).toBeVisible();
    await expect(button).toHaveText('Erneut herunterladen');

    // A fresh load still shows the failure; a check started later still says why, and offers the
    // release again.
    await page.reload();
    await expect(status).toHaveText('Aktualisierung fehlgeschlagen');
    await expect(button).toHaveText('Erneut herunterladen');
    await invoke(app, 'updater_check');
    await expect(status).toHaveText('Aktualisierung fehlgeschlagen');
    // Why, in German too.
    await expect(status).toHaveAttribute('title', 'Diese Aktualisierung konnte nicht installiert werden: das entpackte Update meldet die Version "tessaline 2.2.9" statt 2.3.0');
    await expect(banner).toBeVisible();
    await expect(button).toHaveText('Erneut herunterladen');
    await page.screenshot({ path: testInfo.outputPath('update-failed-de.png') });

    // The release is mended on the host: downloaded again from the failure, it installs.
    await publish(host, { version: '2.3.0', notes: 'Faster installs' });
    await button.click();
    await expect(status).toHaveText('Bereit zur Installation von v2.3.0', { timeout: 30_000 });
    const packages = (await fakeRequests(host)).filter((r) => r.method === 'GET' && r.path.endsWith('.zip'));
    expect(packages).toHaveLength(2);
    await button.click();
    await page.getByRole('dialog').getByRole('button', { name: 'Jetzt installieren' }).click();
    await expect.poll(() => existsSync(path.join(root, 'launched-with.txt')), { timeout: 20_000 }).toBe(true);
    expect(readFileSync(program, 'utf8')).toContain('echo "tessaline 2.3.0"');
  } finally {
    if (app) await stopServe(app);
    await stopFakes(fakes);
    rmSync(root, { recursive: true, force: true });
  }
});

// The program ends with an update downloaded and installs it on its way out; a start in the
// meantime is not handed to the program that is leaving: it waits until that one has ended, and
// then opens. The install is held midway: the new program answers --version only when told.
test('a start while an update installs at exit waits for it and then opens', async ({ page }) => {
  test.setTimeout(120_000);
  const fakes = await startFakes(['release']);
  const root = mkdtempSync(path.join(tmpdir(), 'tessaline-install-'));
  const hold = path.join(root, 'answer-now');
  let leaving: Awaited<ReturnType<typeof startServe>> | undefined;
  let next: Awaited<ReturnType<typeof startServe>> | undefined;
  try {
    const host = fakes.urls.release;
    await publish(host, { version: '2.3.0', notes: 'Faster installs', versionWaitsFor: hold });
    const program = installFolder(root);
    leaving = await startServe(['--port', '0'], { TESSALINE_ENDPOINTS: fakes.endpointsFile }, { binary: program });
    const first = leaving;
    await expect.poll(async () => ((await invoke(first, 'updater_status')) as { status: string }).status, { timeout: 30_000 }).toBe('downloaded');

    const exited = new Promise((resolve) => first.process.once('exit', resolve));
    first.process.kill('SIGTERM');
    // Started at once, on the same folders, while the first one installs.
    const started = startServe(['--port', '0'], { TESSALINE_ENDPOINTS: fakes.endpointsFile }, { binary: program, home: first.home });
    started.catch(() => undefined);
    const waits = 'a new start waits until this one has ended';
    const outcome = await Promise.race([
      expect.poll(() => first.stderr().includes(waits), { timeout: 60_000 }).toBe(true).then(() => 'waiting'),
      started.then(
        () => 'started beside it',
        (error: Error) => `ended: ${error.message.split('\n')[0]}`,
      ),
    ]);
    expect(outcome).toBe('waiting');
    expect(readFileSync(program, 'utf8')).not.toContain('echo "tessaline 2.3.0"');

    writeFileSync(hold, '');
    await exited;
    expect(readFileSync(program, 'utf8')).toContain('echo "tessaline 2.3.0"');
    next = await started;
    await markChangelogSeen(next);
    await page.goto(next.url);
    await expect(page.getByTestId('app-shell')).toBeVisible();
  } finally {
    if (next) await stopServe(next, { keepFolders: true });
    if (leaving) await stopServe(leaving);
    await stopFakes(fakes);
    rmSync(root, { recursive: true, force: true });
  }
});
