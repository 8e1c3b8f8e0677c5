import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { test, expect } from './serve';

const DIST = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../dist');

function distFiles(dir = DIST, prefix = ''): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? distFiles(path.join(dir, entry.name), `${prefix}/${entry.name}`) : [`${prefix}/${entry.name}`],
  );
}

test('the page loads through the serve host and renders the shell', async ({ page, served }, testInfo) => {
  const consoleErrors: string[] = [];
  page.on('pageerror', (error) => consoleErrors.push(error.message));
  await page.goto(served.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
  await page.screenshot({ path: testInfo.outputPath('shell.png') });
  expect(consoleErrors).toEqual([]);
});

test('every built file is served byte-identical with its type', async ({ request, served }) => {
  const headers = { 'X-Tessaline-Token': served.token };
  for (const file of distFiles()) {
    const response = await request.get(`${served.origin}${file}`, { headers });
    expect(response.status(), file).toBe(200);
    const body = await response.body();
    expect(body.equals(readFileSync(path.join(DIST, file))), file).toBe(true);
    const type = response.headers()['content-type'];
    if (file.endsWith('.js')) expect(type).toContain('javascript');
    if (file.endsWith('.css')) expect(type).toContain('text/css');
    if (file.endsWith('.html')) expect(type).toContain('text/html');
  }
});

test('requests without the token or with a foreign host are refused', async ({ request, served }) => {
  expect((await request.get(`${served.origin}/`)).status()).toBe(403);
  expect((await request.post(`${served.origin}/ipc/settings_get`, { data: {} })).status()).toBe(403);
  const foreign = await request.get(`${served.origin}/`, {
    headers: { 'X-Tessaline-Token': served.token, Host: 'evil.example:80' },
  });
  expect(foreign.status()).toBe(403);
});

test('commands answer through the page bridge with their error texts', async ({ page, served }) => {
  await page.goto(served.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
  const results = await page.evaluate(async () => {
    const transport = (name: string, args: unknown) =>
      fetch(`/ipc/${encodeURIComponent(name)}`, {
        method: 'POST',
        headers: { 'X-Tessaline-Token': sessionStorage.getItem('tessaline:token') ?? '' },
        body: JSON.stringify(args),
      }).then(async (r) => ({
        status: r.status,
        text: await r.text(),
      }));
    return {
      notFound: await transport('settings_get ', {}),
      missing: await transport('dev_log', { level: 'info' }),
      wrongType: await transport('addons_scan', { kind: 5 }),
      devLog: await transport('dev_log', { level: 'info', message: 'hello' }),
    };
  });
  expect(results.notFound).toEqual({ status: 404, text: 'Command settings_get  not found' });
  expect(results.missing.text).toBe(
    'invalid args `message` for command `dev_log`: command dev_log missing required key message',
  );
  expect(results.wrongType.text).toBe(
    'invalid args `kind` for command `addons_scan`: invalid type: integer `5`, expected a string',
  );
  expect(results.devLog).toEqual({ status: 200, text: 'null' });
});
