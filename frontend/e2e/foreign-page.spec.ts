// A page of another program on this machine (another port of 127.0.0.1) tries to drive the
// served program: it must neither learn the token nor change a setting, while the program's own
// page keeps working through its bridge.
import { createServer, type IncomingHttpHeaders, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

import { expect, invoke, test } from './serve';

interface ForeignSite {
  origin: string;
  seen: IncomingHttpHeaders[];
  close: () => Promise<void>;
}

function foreignPage(app: string): string {
  return `<!doctype html><html><body>
<iframe name="sink"></iframe>
<form id="form" method="POST" enctype="text/plain" target="sink" action="${app}/ipc/settings_set">
  <input name='{"key":"theme","value":"light","x":"' value='"}'>
</form>
<iframe id="framed" src="${app}/"></iframe>
<script>
window.results = (async () => {
  const out = {};
  document.getElementById('form').submit();
  try {
    await fetch('${app}/ipc/settings_set', { method: 'POST', mode: 'no-cors', credentials: 'include',
      headers: { 'Content-Type': 'text/plain' }, body: JSON.stringify({ key: 'language', value: 'fr' }) });
    out.noCors = 'sent';
  } catch (error) { out.noCors = 'failed'; }
  try {
    out.read = await (await fetch('${app}/?token=x', { credentials: 'include' })).text();
  } catch (error) { out.read = null; }
  await new Promise((resolve) => setTimeout(resolve, 1500));
  try {
    out.framedToken = document.getElementById('framed').contentWindow.sessionStorage.getItem('tessaline:token');
  } catch (error) { out.framedToken = null; }
  return out;
})();
</script></body></html>`;
}

async function startForeignSite(app: string): Promise<ForeignSite> {
  const seen: IncomingHttpHeaders[] = [];
  const server: Server = createServer((request, response) => {
    seen.push(request.headers);
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(foreignPage(app));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    seen,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

test('a page on another port can neither read the token nor change a setting', async ({ page, served }) => {
  const before = (await invoke(served, 'settings_get')) as Record<string, unknown>;
  await page.goto(served.url);
  await expect(page.getByTestId('app-shell')).toBeVisible();
  // The start URL's token leaves the address bar; the page keeps it for its own requests.
  expect(page.url()).not.toContain(served.token);

  const foreign = await startForeignSite(served.origin);
  try {
    const attacker = await page.context().newPage();
    await attacker.goto(`${foreign.origin}/`);
    const results = (await attacker.evaluate(() => (window as unknown as { results: Promise<unknown> }).results)) as {
      read: string | null;
      framedToken: string | null;
    };
    expect(results.read).toBeNull();
    expect(results.framedToken).toBeNull();
    // The browser sends the program's cookies to every port of the host: none may hold the token.
    expect(foreign.seen.length).toBeGreaterThan(0);
    for (const headers of foreign.seen) expect(headers.cookie ?? '').not.toContain(served.token);
    await attacker.close();
  } finally {
    await foreign.close();
  }

  const after = (await invoke(served, 'settings_get')) as Record<string, unknown>;
  expect(after.theme).toBe(before.theme);
  expect(after.language).toBe(before.language);

  // The program's own page still drives it: a reload keeps the token, and events still arrive.
  await page.reload();
  await expect(page.getByTestId('app-shell')).toBeVisible();
  const stored = await page.evaluate(async () => {
    const token = sessionStorage.getItem('tessaline:token') ?? '';
    const response = await fetch('/ipc/settings_get', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Tessaline-Token': token },
      body: '{}',
    });
    return response.status;
  });
  expect(stored).toBe(200);
  const other = before.theme === 'light' ? 'dark' : 'light';
  await invoke(served, 'settings_set', { key: 'theme', value: other });
  await expect(page.locator('html')).toHaveAttribute('data-theme', other);
});
